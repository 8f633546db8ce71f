// Asking a modem about itself (see platform/modem_query.h).
#include "platform/modem_query.h"

#include "platform/encoding.h"
#include "platform/modem.h"

#include <unistd.h>

namespace platform::modem {
namespace {

// The echo of the command line itself (a modem with E1), or that word.
bool isEchoOf(std::string_view line, std::string_view sent) {
    return encoding::fold(encoding::trimBlanks(line)) == encoding::fold(sent);
}

} // namespace

QueryError query(std::string_view port, uint32_t bitsPerSecond,
                 const std::vector<std::string>& commands, uint32_t waitMs,
                 std::vector<Answer>* answers) {
    answers->clear();
    PortError why = PortError::None;
    int fd = openPort(port, &why, bitsPerSecond);
    if (fd < 0)
        return why == PortError::NotFound ? QueryError::PortNotFound
               : why == PortError::InUse  ? QueryError::PortInUse
                                          : QueryError::PortFailed;

    Line line(fd, nullptr, nullptr);
    QueryError result = QueryError::None;
    for (const auto& command : commands) {
        Answer answer;
        answer.command = command;
        std::string sent = "AT" + command;
        Deadline deadline = Deadline::after(waitMs);
        bool finished = false;
        if (line.send(sent, deadline)) {
            std::string got;
            while (!finished && line.next(&got, deadline) == Line::Wait::Line) {
                // Only OK and ERROR end an identification command: what it
                // answers may well be digits ("336") that a dial would take
                // for a result code.
                Result r = classify(got);
                if (r == Result::Ok || r == Result::Error) {
                    answer.ok = r == Result::Ok;
                    answer.answered = finished = true;
                } else if (!isEchoOf(got, sent) && !isEchoOf(got, "RING")) {
                    answer.lines.push_back(got);
                }
            }
        }
        bool silent = !finished && answer.lines.empty();
        answers->push_back(std::move(answer));
        if (!finished) {
            if (silent && answers->size() == 1) {
                answers->clear();
                result = QueryError::Silent;
            }
            break;
        }
    }
    ::close(fd);
    return result;
}

} // namespace platform::modem
