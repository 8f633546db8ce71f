// The provider registry, the console provider and the modal run of the
// system's dialog programs.
#include "platform/interaction.h"

#include "platform/encoding.h"
#include "platform/process.h"
#include "registry_internal.h"

#include <atomic>
#include <iostream>
#include <string>
#include <unistd.h>

namespace platform::interaction {
namespace {

// Line breaks as the terminal shows them (the programs join lines with CR);
// no other control character reaches the terminal.
std::string forTerminal(std::string_view cp1252) {
    return encoding::toPrintableUtf8(cp1252, true);
}

std::optional<std::string> terminalLine() {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return line;
}

class ConsoleProvider : public Provider {
public:
    int messageBox(window::Hwnd, std::string_view text, std::string_view caption,
                   uint32_t style) override {
        std::cerr << forTerminal(caption) << '\n' << forTerminal(text) << '\n';
        uint32_t buttons = buttonsOf(style);
        if (buttons == MB_OK) {
            std::cerr.flush();
            return IDOK;
        }
        bool yesNo = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
        std::cerr << "(s/n) " << std::flush;
        auto answer = terminalLine();
        if (answer && (*answer == "s" || *answer == "S"))
            return yesNo ? IDYES : IDOK;
        if (answer && (*answer == "n" || *answer == "N"))
            return yesNo ? IDNO : IDCANCEL;
        return cancelAnswer(style);
    }

    std::optional<std::string> openFile(const OpenFileRequest& request) override {
        std::cerr << forTerminal(request.title) << ": " << std::flush;
        auto line = terminalLine();
        if (!line || line->empty())
            return std::nullopt;
        return encoding::fromUtf8(*line);
    }
};

std::atomic<Provider*> current{consoleProvider()};

} // namespace

Provider* consoleProvider() {
    static ConsoleProvider* console = new ConsoleProvider;
    return console;
}

std::optional<uint32_t> Provider::runModal(std::string_view commandLine, window::Hwnd owner) {
    auto child = process::start(commandLine);
    if (!child)
        return std::nullopt;
    if (owner)
        window::enable(owner, false);
    // The wait is the pump's sleep: it returns as soon as the program ends.
    while (!child->wait(10))
        window::pumpOnce();
    if (owner) {
        window::enable(owner, true);
        window::setForeground(owner);
    }
    return child->exitStatus();
}

Provider* setProvider(Provider* provider) {
    return current.exchange(provider ? provider : consoleProvider());
}

Provider* provider() {
    return current.load();
}

// Each of these waits for the user or for another program: what the
// registry's snapshots read before it is not kept across the wait.
int messageBox(window::Hwnd owner, std::string_view text, std::string_view caption,
               uint32_t style) {
    registry::detail::endSharedRead();
    return provider()->messageBox(owner, text, caption, style);
}

std::optional<std::string> openFile(const OpenFileRequest& request) {
    registry::detail::endSharedRead();
    return provider()->openFile(request);
}

std::optional<uint32_t> runModal(std::string_view commandLine, window::Hwnd owner) {
    registry::detail::endSharedRead();
    return provider()->runModal(commandLine, owner);
}

} // namespace platform::interaction
