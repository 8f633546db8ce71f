// Reading the machine's registry.
#include "datos_maquina.h"

#include "configuracion.h"
#include "platform/encoding.h"
#include "platform/registry.h"

namespace red {
namespace {

namespace reg = platform::registry;

constexpr const char* CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";

} // namespace

std::vector<ModemMaquina> modemsDeLaMaquina() {
    std::vector<ModemMaquina> modems;
    reg::Key clase = 0;
    if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_MODEMS, &clase) != reg::OK)
        return modems;
    std::string sub;
    for (uint32_t i = 0; reg::enumKey(clase, i, &sub) == reg::OK; ++i) {
        std::string ruta = std::string(CLAVE_MODEMS) + "\\" + sub;
        ModemMaquina m;
        std::string nombre;
        if (!reg::readString(reg::LOCAL_MACHINE, ruta, "AttachedTo", &m.puerto))
            continue;
        // The port names a file under unidades/: only COM1 ... COM99.
        m.puerto = platform::encoding::fold(recortar(m.puerto));
        if (!esPuertoSerie(m.puerto))
            continue;
        if (reg::readString(reg::LOCAL_MACHINE, ruta, "DriverDesc", &nombre))
            m.nombre = platform::encoding::toUtf8(nombre);
        modems.push_back(m);
    }
    reg::closeKey(clase);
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
