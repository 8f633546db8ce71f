// STAND-IN for the country module: the decision, the reconfiguration and the
// country dialog come with their own change, which replaces this file. Here
// the lookups read the installation's country tree and the reconfiguration
// only loads the icon store.
#include "pais.h"

#include "main_window/form_arranque.h"
#include "support/libreria.h"
#include "support/registro.h"
#include "support/textos.h"

namespace cliente {
namespace {

std::string telefono;

// An empty code stands for the current country, which is what the lookups' default argument relies
// on; "34" gives the path ending in "\Paises\34".
std::string clavePais(const std::string& pais) {
    std::string p = pais.empty() ? LeerPaises(QuePais::Actual) : pais;
    return std::string(CLAVE_MIRASOL) + "\\Paises\\" + p;
}

} // namespace

std::string LeerPaises(QuePais cual) {
    std::string valor;
    switch (cual) {
    case QuePais::Regional: {
        // The library function is reached through a pointer that may be null, and then the
        // regional country reads as empty.
        if (!biblioteca().vbObtenerCodigoPais)
            return {};
        char codigo[32] = {};
        biblioteca().vbObtenerCodigoPais(codigo);
        return CortarEnCero(std::string_view(codigo, sizeof codigo));
    }
    case QuePais::Actual:
        LeerRegistro(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\general",
                     "paisActualMirasol", &valor);
        return valor;
    case QuePais::AnteriorRegional:
        LeerRegistro(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\general",
                     "paisAnteriorW95", &valor);
        return valor;
    }
    return valor;
}

bool PaisSoportado(const std::string& pais) {
    // The empty test has to come before clavePais, which would otherwise turn an empty code into
    // the current country and answer for that one.
    return !pais.empty() && ExisteClave({HKEY_LOCAL_MACHINE, clavePais(pais), {}});
}

bool ActualizarPais(bool periodico) {
    if (periodico)
        return false;
    // Without a main window there are no icons to load and the call counts as successful; with
    // one, the result is that of CargarIconos.
    FormArranque* f = formArranque();
    return !f || f->CargarIconos();
}

bool ActualizarConfiguracion() {
    return ActualizarPais(false);
}

bool MostrarLocalizacion() {
    return false;
}

std::vector<std::string> ListarPredefinidas(const std::string& pais) {
    return ListarSubclaves(HKEY_LOCAL_MACHINE, clavePais(pais) + "\\ConexionesPredefinidas");
}

bool EsPredefinida(const std::string& nombre, const std::string& pais) {
    return ExisteClave(
        {HKEY_LOCAL_MACHINE, clavePais(pais) + "\\ConexionesPredefinidas\\" + nombre, {}});
}

bool AccesoInternacional(const std::string& pais) {
    uint32_t acceso = 0;
    // Both conditions are needed: a value that cannot be read means no access, and so does a
    // readable one other than 1, such as 0 or 2.
    return LeerRegistro(HKEY_LOCAL_MACHINE, clavePais(pais) + "\\general", "AccInter", &acceso) &&
           acceso == 1;
}

const std::string& TelefonoMirasol() {
    return telefono;
}

} // namespace cliente
