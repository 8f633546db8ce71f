// The one text helper of the client's tests: the machine text (Windows-1252)
// of a text written in the tests as UTF-8.
#pragma once

#include "platform/encoding.h"

#include <string>
#include <string_view>

namespace prueba {

inline std::string cp(std::string_view utf8) {
    return platform::encoding::fromUtf8(utf8);
}

} // namespace prueba
