// Reading the machine's registry.
#include "datos_maquina.h"

#include "platform/encoding.h"
#include "platform/registry.h"

namespace platform::registry {
// Weak, so that the simulator also runs on a platform library built without
// the registry (it then sees a machine without modems or server address).
Status openKey(Key parent, std::string_view path, Key* out) __attribute__((weak));
Status closeKey(Key key) __attribute__((weak));
Status enumKey(Key key, uint32_t index, std::string* name) __attribute__((weak));
bool readString(Key root, std::string_view path, std::string_view name, std::string* out)
    __attribute__((weak));
} // namespace platform::registry

namespace red {
namespace {

namespace reg = platform::registry;

constexpr const char* CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";

bool hayRegistro() {
    return reg::openKey && reg::closeKey && reg::enumKey && reg::readString;
}

} // namespace

std::vector<ModemMaquina> modemsDeLaMaquina() {
    std::vector<ModemMaquina> modems;
    if (!hayRegistro())
        return modems;
    reg::Key clase = 0;
    if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_MODEMS, &clase) != reg::OK)
        return modems;
    std::string sub;
    for (uint32_t i = 0; reg::enumKey(clase, i, &sub) == reg::OK; ++i) {
        std::string ruta = std::string(CLAVE_MODEMS) + "\\" + sub;
        ModemMaquina m;
        std::string nombre;
        if (!reg::readString(reg::LOCAL_MACHINE, ruta, "AttachedTo", &m.puerto) || m.puerto.empty())
            continue;
        m.puerto = platform::encoding::fold(m.puerto);
        if (reg::readString(reg::LOCAL_MACHINE, ruta, "DriverDesc", &nombre))
            m.nombre = platform::encoding::toUtf8(nombre);
        modems.push_back(m);
    }
    reg::closeKey(clase);
    return modems;
}

std::string servidorDeLaMaquina() {
    std::string direccion;
    if (!hayRegistro() || !reg::readString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip",
                                           "mirasol", &direccion))
        return {};
    while (!direccion.empty() && (direccion.back() == '\0' || direccion.back() == ' '))
        direccion.pop_back();
    return direccion;
}

} // namespace red
