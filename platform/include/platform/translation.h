// Translation of a canonical address ("+34 912345678", "+54 (11) 4444555")
// into the string a modem dials from a dialling location: the rule under
// telephony::translateAddress, published apart so that it is tested alone.
#pragma once

#include "platform/api.h"
#include "platform/telephony.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::telephony {

struct Translation {
    std::string dialable;
    uint32_t destCountry = 0; // 0 for an address that is not canonical
    uint32_t results = 0;     // TRANSLATERESULT_*
};

// From `here` (whose country is `home`): the same country gives
// [call-waiting code][outside-line prefix]["P" for pulse][trunk prefix][area][number]
// (area and trunk prefix left out when the area is the location's own);
// another country gives
// [call-waiting code][international outside-line prefix]["P"][international
// prefix][country][area][number]. Blanks are removed from the number. An address without "+" is
// dialled as it stands. 0, or ERR_INVALID_ADDRESS for a malformed canonical address.
PLATFORM_API int32_t translate(const Location& here, const Country& home, std::string_view address,
                               Translation* out);

} // namespace platform::telephony
