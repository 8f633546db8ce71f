// The default phonebook and the dial-up devices of the machine.
//
// An entry is the key HKLM Plataforma\AccesoRemoto\Agenda\<name> with the
// value "Entrada" (REG_BINARY, the 1768-byte Entry record as the caller gave
// it) and, when the entry has device bytes, "Dispositivo" (REG_BINARY, opaque
// to us). Entry names compare without regard to case, as key names do.
//
// Devices are the installed modems (type "modem", named by DriverDesc) in the
// order of their class keys, then the ISDN adapters of
// HKLM Plataforma\AccesoRemoto\RDSI\<n> (type "isdn", "DriverDesc"; an
// adapter is dialled like a modem when its key names a port in "AttachedTo",
// with the commands of its own "UserInit").
#pragma once

#include "platform/ras.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ras::phonebook {

inline constexpr std::string_view AGENDA_KEY = "Plataforma\\AccesoRemoto\\Agenda";
inline constexpr std::string_view ISDN_KEY = "Plataforma\\AccesoRemoto\\RDSI";

// Device bytes are opaque configuration; more than this is refused.
inline constexpr uint32_t MAX_DEVICE_INFO = 64 * 1024;

// A phonebook argument names the default phonebook when it is null or empty;
// there is no other.
bool isDefault(const char* phonebook);

// 1 to 256 characters, none of them "\" or a control character.
bool validName(const char* name);

struct Stored {
    Entry entry{};
    std::vector<uint8_t> device;
};

// 0, ERR_CANNOT_FIND_PHONEBOOK_ENTRY, or ERR_CANNOT_OPEN_PHONEBOOK when the
// stored record is damaged (not 1768 bytes).
uint32_t read(std::string_view name, Stored* out);
bool exists(std::string_view name);
// 0 or ERR_CANNOT_WRITE_PHONEBOOK. The record's first 1768 bytes are stored.
uint32_t write(std::string_view name, const Entry& entry, const uint8_t* device,
               uint32_t deviceSize);
// 0 or ERR_CANNOT_FIND_PHONEBOOK_ENTRY.
uint32_t remove(std::string_view name);

// A device able to dial: what the dialler needs of it.
struct DialDevice {
    std::string type; // "modem", "isdn"
    std::string name;
    std::string port;        // "COM1"; empty when the device cannot be dialled
    std::string userInit;    // extra initialisation commands
    bool log = false;        // the modem log is asked for
    uint32_t speed = 115200; // the port's bits per second ("VelocidadMaxima")
};

std::vector<DialDevice> devices();
std::optional<DialDevice> findDevice(std::string_view type, std::string_view name);

// A fixed-size text field as a string: up to its terminator or its size.
template <size_t N> std::string field(const char (&text)[N]) {
    size_t n = 0;
    while (n < N && text[n])
        ++n;
    return std::string(text, n);
}

// Copies `text` into a fixed-size field, cut to fit, with terminator.
template <size_t N> void setField(char (&out)[N], std::string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(out, n);
    for (size_t i = n; i < N; ++i)
        out[i] = 0;
}

} // namespace platform::ras::phonebook
