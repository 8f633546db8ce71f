// The access network simulator as a whole: reads the configuration and the
// machine, opens the modems' ports, the provider server and the control
// socket, and runs the event loop until asked to stop (SIGTERM, SIGINT, or
// "salir" on the control socket). On the way out every serial link gets its
// earlier target back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace red {

struct Opciones {
    std::filesystem::path maquina;       // empty: platform::machine::root()
    std::filesystem::path configuracion; // empty: a network with nothing configured
    std::vector<std::string> puertos;    // "COM1": modems beside those of the config and machine
};

// Exit status: 0 after a requested stop, 1 when something could not be set up.
int ejecutarSimulador(const Opciones& opciones);

} // namespace red
