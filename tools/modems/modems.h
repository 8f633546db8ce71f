// The machine's modems as the modem control panel edits them: the modem
// class keys (name, maker, model, port, maximum speed, extra settings, log
// switch), the serial ports COM1..COM4 and the host devices their links lead
// to, and the identification inquiry of the diagnostics page. Texts are
// Windows-1252, as the registry holds them.
#pragma once

#include "platform/modem_query.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace modems {

inline constexpr const char* CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";
inline constexpr uint32_t VELOCIDAD_POR_DEFECTO = 115200;
inline constexpr int NUMERO_PUERTOS = 4; // COM1..COM4

struct Modem {
    std::string clave;           // subkey of the class key ("0000"); empty until stored
    std::string nombre;          // DriverDesc: also the dial-up device and telephony line name
    std::string fabricante;      // Manufacturer
    std::string modelo;          // Model
    std::string puerto = "COM1"; // AttachedTo
    uint32_t velocidad = VELOCIDAD_POR_DEFECTO; // VelocidadMaxima, bits per second
    std::string inicializacion;                 // UserInit, without "AT"
    bool registro = false;                      // Registro "1"
};

// The speeds offered for a port, slowest first.
const std::vector<uint32_t>& velocidades();

// The installed modems, in the order of their class subkeys (subkeys without
// DriverDesc are not modems).
std::vector<Modem> leerModems();

// Stores `lista` as the machine's modems: a modem without a key gets the
// first free four-digit one (written back into it), every other subkey
// holding a modem that `lista` no longer names is deleted with what it
// holds. Values the panel does not edit are kept. False at the first write
// the registry refuses.
bool guardarModems(std::vector<Modem>& lista);

// A name for a new modem that no modem of `lista` has: "Módem estándar",
// then "Módem estándar 2", ...
std::string nombreNuevo(const std::vector<Modem>& lista);

// ---- serial ports

// "COM1".."COM4".
std::vector<std::string> puertos();

// Where the link of a port ("COM1") leads on the host; none without a link.
std::optional<std::filesystem::path> destinoPuerto(const std::string& puerto);

// Points the link of a port at a host device (replacing the old link).
bool enlazarPuerto(const std::string& puerto, const std::filesystem::path& dispositivo);

// The host's serial devices that a modem may be on: /dev/ttyS* with a UART
// behind them (or that cannot be asked), /dev/ttyUSB*, /dev/ttyACM*, in
// natural order. `carpeta` is for tests.
std::vector<std::filesystem::path> dispositivosSerie(const std::filesystem::path& carpeta = "/dev");

// ---- diagnostics

// The identification commands of the diagnostics page, in the order sent.
const std::vector<std::string>& ordenesIdentificacion();

// Asks the modem on `puerto` every identification command (see
// platform::modem::query).
platform::modem::QueryError identificar(const std::string& puerto, uint32_t velocidad,
                                        std::vector<platform::modem::Answer>* respuestas);

} // namespace modems

namespace modems {

// Whether rundll32's arguments ask for the modem control panel:
// "shell32.dll,Control_RunDLL modem.cpl" (compared without case; the
// applet's own options after a comma are taken and ignored).
bool esOrdenPanel(const std::vector<std::string>& argumentos);

// Whether a control panel applet name ("modem.cpl", "MODEM.CPL,,1") names
// the modem panel.
bool esAppletModems(std::string_view applet);

} // namespace modems
