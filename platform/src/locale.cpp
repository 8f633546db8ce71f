// The user's regional settings, read from HKEY_CURRENT_USER
// "Control Panel\International" (values written by the regional-settings
// program). An empty value counts as not set.
#include "platform/locale.h"

#include "platform/registry.h"

#include <array>

namespace platform::locale {
namespace {

constexpr std::string_view INTERNATIONAL = "Control Panel\\International";

constexpr std::array<const char*, 12> SPANISH_MONTHS = {"ene", "feb", "mar", "abr", "may", "jun",
                                                        "jul", "ago", "sep", "oct", "nov", "dic"};

std::optional<std::string> setting(std::string_view name) {
    std::string text;
    if (!registry::readString(registry::CURRENT_USER, INTERNATIONAL, name, &text) || text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> countryCode() {
    return setting("iCountry");
}

std::string abbreviatedMonth(int month) {
    if (month < 1 || month > 12)
        return {};
    return setting("sMonthAbbrev" + std::to_string(month)).value_or(SPANISH_MONTHS[month - 1]);
}

std::string timeFormat() {
    return setting("sTimeFormat").value_or("HH:mm:ss");
}

} // namespace platform::locale
