// User interaction that the system provides to every program: message boxes,
// the open-file dialog and the system's dialog programs run modally. A
// provider does the work: the Qt adapter installs one in the programs with
// windows, the console provider serves command-line tools, and tests install
// a scripted one. Texts are Windows-1252.
#pragma once

#include "platform/api.h"
#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::interaction {

// Styles: one button set, one icon.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_OKCANCEL = 0x01;
inline constexpr uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The button set of a style: one of the four above (its low four bits; a
// set the machine's boxes do not offer shows OK alone).
constexpr uint32_t buttonsOf(uint32_t style) {
    const uint32_t buttons = style & 0x0F;
    if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO)
        return buttons;
    return MB_OK;
}

// What a box of `style` answers when it is closed without a button: Cancel
// where it offers one, No for Yes and No, OK for OK alone. It is also the
// answer that changes nothing, which a box gives when nobody can be asked.
constexpr int cancelAnswer(uint32_t style) {
    switch (buttonsOf(style)) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

// Whether the user may close the box so (Escape, its close box): every box
// but one of Yes and No, which has to be answered with one of them.
constexpr bool userCanCancel(uint32_t style) {
    return buttonsOf(style) != MB_YESNO;
}

// Flags of the file dialog, as the system's programs pass them.
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x0002; // Save: ask before replacing a file
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x0008;     // the current directory stays as it was
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x0800;   // the file's folder must exist
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;   // the file must exist (and its folder)
inline constexpr uint32_t OFN_CREATEPROMPT = 0x2000;    // ask before naming a file to be made

enum class FileDialogKind { Open, Save };

struct OpenFileRequest {
    window::Hwnd owner = 0;
    std::string title; // empty: "Abrir" or "Guardar como"
    // Pairs of description and patterns, all separated by "|"
    // ("Archivos CPI (*.cpi)|*.cpi|Todos los archivos (*.*)|*.*"); a pair's
    // patterns are separated by ";". Empty: every file.
    std::string filter;
    // "" or one that does not exist: the current directory when it lies on a
    // drive of the machine, else the running program's folder, else C:\ (the
    // host's drive z: only when named); a folder without a drive is taken
    // from that one.
    std::string initialDirectory;
    std::string fileName; // offered at the start (a name, or a path in the directory)
    FileDialogKind kind = FileDialogKind::Open;
    // OFN_* flags. Without any a name that leads nowhere is answered as it
    // stands; the default is what the system's programs ask for.
    uint32_t flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    // Added (without its dot) to a name typed without an extension; empty:
    // nothing is added.
    std::string defaultExtension;
};

class PLATFORM_API Provider {
public:
    virtual ~Provider() = default;
    // Shows the box modal to `owner` and gives the button pressed.
    virtual int messageBox(window::Hwnd owner, std::string_view text, std::string_view caption,
                           uint32_t style) = 0;
    // The chosen file's full Windows path, or none when the user cancelled
    // or no dialog could be shown.
    virtual std::optional<std::string> openFile(const OpenFileRequest& request) = 0;
    // What runModal below does; this base runs the program for real, and a
    // scripted provider may answer instead.
    virtual std::optional<uint32_t> runModal(std::string_view commandLine, window::Hwnd owner);
};

// Serves command-line tools: the caption and the text go to stderr in UTF-8.
// MB_OK answers IDOK. A box with a choice reads "s" (yes, or OK) or "n" from
// stdin when stdin is a terminal; otherwise, and on any other answer, it
// gives cancelAnswer, the answer that changes nothing. openFile reads a path
// from a terminal, else none.
PLATFORM_API Provider* consoleProvider();

// The provider in use; the console provider until another is installed.
// Returns the previous one. The caller keeps ownership.
PLATFORM_API Provider* setProvider(Provider* provider);
PLATFORM_API Provider* provider();

PLATFORM_API int messageBox(window::Hwnd owner, std::string_view text, std::string_view caption,
                            uint32_t style);
PLATFORM_API std::optional<std::string> openFile(const OpenFileRequest& request);

// Runs a system dialog program (a Windows command line) modally to `owner`,
// through the provider in use: the owner is disabled, messages are pumped
// (with short sleeps) while the program runs, the owner is enabled and
// brought back afterwards. Gives the program's exit code, or none when it
// could not be started. The wait lasts as long as the program: a dialog
// waits for its user.
PLATFORM_API std::optional<uint32_t> runModal(std::string_view commandLine, window::Hwnd owner);

} // namespace platform::interaction
