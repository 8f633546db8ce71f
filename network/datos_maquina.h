// What the simulator reads from the machine's registry: the installed
// modems with the serial port each is attached to, and the network server's
// address that the client's library also uses.
#pragma once

#include <string>
#include <vector>

namespace red {

struct ModemMaquina {
    std::string puerto; // "COM1"
    std::string nombre; // DriverDesc, UTF-8
};

// HKLM System\CurrentControlSet\Services\Class\Modem\<n>: "AttachedTo", "DriverDesc".
std::vector<ModemMaquina> modemsDeLaMaquina();

// HKCU Software\Castamar\Mirasol\ip, value "mirasol"; empty when missing.
std::string servidorDeLaMaquina();

} // namespace red
