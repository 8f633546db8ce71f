// Reading the machine's registry.
#include "datos_maquina.h"

#include "configuracion.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace red {
namespace {

namespace reg = platform::registry;

// Collects two facts from the registry: the modems installed on the machine, one per subkey of
// this key, and the server address stored under the current user. Neither function reports an
// error. A modem without a usable port is left out of the list, and a missing address comes back
// as an empty string.
constexpr const char* CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";

} // namespace

std::vector<ModemMaquina> modemsDeLaMaquina() {
    std::vector<ModemMaquina> modems;
    for (auto& sub : reg::subkeyNames(reg::LOCAL_MACHINE, CLAVE_MODEMS)) {
        std::string ruta = std::string(CLAVE_MODEMS) + "\\" + sub;
        ModemMaquina m;
        std::string nombre;
        if (!reg::readString(reg::LOCAL_MACHINE, ruta, "AttachedTo", &m.puerto))
            continue;
        // The port names a file under unidades/: only COM1 ... COM99.
        int puerto = platform::files::serialPortNumber(recortar(m.puerto));
        // Zero means the text is no valid port, so the entry is dropped before a name is built
        // from it.
        if (puerto == 0)
            continue;
        // Rebuilt from the number, so the stored name does not depend on how the registry spelt
        // it.
        m.puerto = platform::files::serialPortName(puerto);
        // The description is optional: without one the modem is still listed, with an empty name.
        if (reg::readString(reg::LOCAL_MACHINE, ruta, "DriverDesc", &nombre))
            m.nombre = platform::encoding::toUtf8(nombre);
        modems.push_back(m);
    }
    return modems;
}

std::string servidorDeLaMaquina() {
    std::string direccion;
    if (!reg::readString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                         &direccion))
        return {};
    return std::string(recortar(direccion));
}

} // namespace red
