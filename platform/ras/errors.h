// Spanish texts of the dial-up networking error numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ras {

// The Windows-1252 text of `error`, or none when there is no text for it.
std::optional<std::string> errorText(uint32_t error);

} // namespace platform::ras
