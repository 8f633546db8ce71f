// The user's regional settings, kept in HKEY_CURRENT_USER
// "Control Panel\International" and changed by the regional-settings program.
#pragma once

#include "platform/api.h"

#include <optional>
#include <string>

namespace platform::locale {

// The country code of the user's locale (the value "iCountry", for instance
// "34"); none when it is not set.
PLATFORM_API std::optional<std::string> countryCode();

// The abbreviated month name (1..12) for "dd-mmm-yyyy" dates, in the user's
// language: "ene", "feb", ... for Spanish (the value "sMonthAbbrev<n>" when
// present, else the Spanish name).
PLATFORM_API std::string abbreviatedMonth(int month);

// The short time format ("sTimeFormat", default "HH:mm:ss").
PLATFORM_API std::string timeFormat();

} // namespace platform::locale
