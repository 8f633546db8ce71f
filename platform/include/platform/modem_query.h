// Asking a modem about itself: the identification commands that a modem
// configuration tool sends (ATI0, AT+GMM ...) and the lines each one
// answers, over the machine's serial port as a dial opens it.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::modem {

struct Answer {
    std::string command;            // as sent, without "AT" ("I3", "+GMM")
    std::vector<std::string> lines; // what came before the final result
    bool answered = false;          // a final result (OK or ERROR) came
    bool ok = false;                // that result was OK
};

enum class QueryError {
    None,
    PortNotFound, // no such port, or its link leads nowhere
    PortInUse,    // another program of the machine (a call) holds it
    PortFailed,   // the port could not be opened or set up
    Silent,       // the modem answered nothing to the first command
};

// Opens `port` ("COM1") raw and exclusively at `bitsPerSecond`, sends
// "AT"+command for each command in turn and collects what it answers within
// `waitMs` machine milliseconds per command. Echoes and RING are passed
// over; only OK and ERROR end a command. A command left without either ends
// the inquiry there, its partial answer kept: a modem that stops answering
// is not asked on.
PLATFORM_API QueryError query(std::string_view port, uint32_t bitsPerSecond,
                              const std::vector<std::string>& commands, uint32_t waitMs,
                              std::vector<Answer>* answers);

} // namespace platform::modem
