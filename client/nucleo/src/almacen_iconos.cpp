// The icon store.
#include "nucleo/almacen_iconos.h"

#include "nucleo/mensajes.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/encoding.h"
#include "platform/registry.h"

#include <algorithm>

namespace cliente {
namespace {

namespace reg = platform::registry;

const std::string CLAVE_ICONOS = std::string(CLAVE_MIRASOL) + "\\iconos";

std::vector<EntradaIcono> entradas;

void errorAlmacen() {
    MensajeError(lineas(
        {"Se ha producido un error accediendo al", "registro de configuraciones para leer o",
         "escribir los datos correspondientes a los", "iconos de las conexiones. Reinicie Mirasol",
         "y, si el problema persiste, consulte con el", "proveedor de la aplicación."_cp1252}));
}

// The store written as `nuevas` say, all of it or nothing.
bool escribir(const std::vector<EntradaIcono>& nuevas) {
    reg::Status s = reg::atomically([&] {
        if (!BorrarClave(HKEY_CURRENT_USER, CLAVE_ICONOS))
            return reg::CANTWRITE;
        for (size_t p = 0; p < nuevas.size(); ++p) {
            const EntradaIcono& e = nuevas[p];
            if (!e.enUso)
                continue;
            std::string clave = CLAVE_ICONOS + "\\" + e.nombre;
            if (!EscribirRegistro(HKEY_CURRENT_USER, clave, "NumeroOrden",
                                  static_cast<uint32_t>(p)) ||
                !EscribirRegistro(HKEY_CURRENT_USER, clave, "FicheroIcono",
                                  std::string_view(e.fichero)))
                return reg::CANTWRITE;
        }
        return reg::OK;
    });
    return s == reg::OK;
}

// Makes `nuevas` the store's positions: written, then reported.
bool cambiar(std::vector<EntradaIcono> nuevas) {
    if (!escribir(nuevas)) {
        errorAlmacen();
        return false;
    }
    entradas = std::move(nuevas);
    ventanas().iconosCambiados();
    return true;
}

} // namespace

const std::vector<EntradaIcono>& IconosGuardados() {
    return entradas;
}

bool CargarIconos() {
    bool fallo = !CrearClave(HKEY_CURRENT_USER, CLAVE_ICONOS);
    std::vector<EntradaIcono> leidas;
    std::vector<EntradaIcono> sinSitio;
    if (!fallo) {
        std::vector<std::string> nombres = ListarSubclaves(HKEY_CURRENT_USER, CLAVE_ICONOS);
        leidas.resize(nombres.size());
        for (const std::string& nombre : nombres) {
            std::string clave = CLAVE_ICONOS + "\\" + nombre;
            uint32_t orden = 0;
            std::string fichero;
            if (!LeerRegistro(HKEY_CURRENT_USER, clave, "NumeroOrden", &orden) ||
                !LeerRegistro(HKEY_CURRENT_USER, clave, "FicheroIcono", &fichero)) {
                fallo = true;
                continue;
            }
            EntradaIcono e{true, nombre, fichero};
            if (orden >= leidas.size() || leidas[orden].enUso) {
                sinSitio.push_back(std::move(e));
                continue;
            }
            leidas[orden] = std::move(e);
        }
    }
    if (fallo) {
        errorAlmacen();
        return false;
    }
    size_t libre = 0;
    for (EntradaIcono& e : sinSitio) {
        while (libre < leidas.size() && leidas[libre].enUso)
            ++libre;
        if (libre < leidas.size())
            leidas[libre] = std::move(e);
    }
    if (!sinSitio.empty())
        return cambiar(std::move(leidas));
    entradas = std::move(leidas);
    ventanas().iconosCambiados();
    return true;
}

bool GuardarIconos() {
    return cambiar(entradas);
}

bool AnadirIcono(const std::string& nombre, const std::string& fichero) {
    std::string guardado = fichero;
    Ruta partes = SepararRuta(fichero);
    if (platform::encoding::equalNoCase(partes.directorio, DirectorioIconos()))
        guardado = partes.fichero;
    std::vector<EntradaIcono> nuevas = entradas;
    int p = PosicionIcono(nombre);
    if (p < 0) {
        auto libre = std::find_if(nuevas.begin(), nuevas.end(),
                                  [](const EntradaIcono& e) { return !e.enUso; });
        p = static_cast<int>(libre - nuevas.begin());
        if (libre == nuevas.end())
            nuevas.emplace_back();
    }
    EntradaIcono& e = nuevas[static_cast<size_t>(p)];
    // Nothing to write when the store holds it already (the panel still
    // looks at the file, which an installation may have copied anew).
    if (e.enUso && e.nombre == nombre && e.fichero == guardado) {
        ventanas().iconosCambiados();
        return true;
    }
    e = EntradaIcono{true, nombre, guardado};
    return cambiar(std::move(nuevas));
}

bool QuitarIcono(const std::string& nombre) {
    int p = PosicionIcono(nombre);
    if (p < 0)
        return true;
    std::vector<EntradaIcono> nuevas = entradas;
    nuevas[static_cast<size_t>(p)] = EntradaIcono{};
    return cambiar(std::move(nuevas));
}

bool IntercambiarIconos(int a, int b) {
    int n = static_cast<int>(entradas.size());
    if (a < 0 || b < 0 || a >= n || b >= n)
        return false;
    std::vector<EntradaIcono> nuevas = entradas;
    std::swap(nuevas[static_cast<size_t>(a)], nuevas[static_cast<size_t>(b)]);
    return cambiar(std::move(nuevas));
}

int PosicionIcono(const std::string& nombre) {
    auto i = std::find_if(entradas.begin(), entradas.end(), [&](const EntradaIcono& e) {
        return e.enUso && platform::encoding::equalNoCase(e.nombre, nombre);
    });
    return i == entradas.end() ? -1 : static_cast<int>(i - entradas.begin());
}

} // namespace cliente
