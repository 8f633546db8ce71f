// Translation of canonical addresses for a dialling location (translation.h).
#include "platform/translation.h"

#include "platform/modem.h"

#include <cctype>

namespace platform::telephony {
namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

} // namespace

int32_t translate(const Location& here, const Country& home, std::string_view address,
                  Translation* out) {
    *out = {};
    if (address.empty() || address.front() != '+') {
        out->dialable = std::string(address);
        return 0;
    }
    // "+" country code, blanks, an optional "(area)", the number.
    size_t i = 1;
    uint32_t country = 0;
    size_t digits = 0;
    while (i < address.size() && isDigit(address[i]) && digits < 4)
        country = country * 10 + static_cast<uint32_t>(address[i++] - '0'), ++digits;
    if (digits == 0 || (i < address.size() && address[i] != ' ' && address[i] != '('))
        return ERR_INVALID_ADDRESS;
    while (i < address.size() && address[i] == ' ')
        ++i;
    std::string area;
    if (i < address.size() && address[i] == '(') {
        size_t close = address.find(')', i);
        if (close == std::string_view::npos)
            return ERR_INVALID_ADDRESS;
        area = withoutBlanks(address.substr(i + 1, close - i - 1));
        for (char c : area)
            if (!isDigit(c))
                return ERR_INVALID_ADDRESS;
        i = close + 1;
    }
    std::string number = withoutBlanks(address.substr(i));
    if (number.empty() || !modem::dialCharacters(number))
        return ERR_INVALID_ADDRESS;

    std::string dial = here.callWaiting;
    if (country == here.country) {
        dial += here.linePrefix;
        if (here.pulse)
            dial += 'P';
        if (!area.empty() && area == here.areaCode) {
            out->results = TRANSLATERESULT_CANONICAL | TRANSLATERESULT_LOCAL;
        } else {
            dial += home.trunkPrefix;
            dial += area;
            out->results = TRANSLATERESULT_CANONICAL | TRANSLATERESULT_LONGDISTANCE;
        }
    } else {
        dial += here.internationalPrefix;
        if (here.pulse)
            dial += 'P';
        dial += home.internationalPrefix;
        dial += std::to_string(country);
        dial += area;
        out->results = TRANSLATERESULT_CANONICAL | TRANSLATERESULT_INTERNATIONAL;
    }
    dial += number;
    out->dialable = std::move(dial);
    out->destCountry = country;
    return 0;
}

} // namespace platform::telephony
