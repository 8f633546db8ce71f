// Call waiting and the network answering service around a connection.
#include "nucleo/servicios.h"

#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"

namespace cliente {
namespace {

// The country's default code (HKLM ...\Paises\<country>\general).
std::string codigoPais(const char* valor) {
    std::string codigo;
    LeerRegistro(HKEY_LOCAL_MACHINE,
                 std::string(CLAVE_MIRASOL) + "\\Paises\\" + LeerPaises(QuePais::Actual) +
                     "\\general",
                 valor, &codigo);
    return codigo;
}

struct Textos {
    const char* preguntaDesactivar; // first line; the second is "... marcando " + code + "?"
    const char* segundaDesactivar;
    const char* preguntaActivar;
    const char* segundaActivar;
    const char* esperaDesactivar;
    const char* esperaActivar;
};

const Textos& textos(Servicio s) {
    static const Textos llamada{
        "¿Desea usted desactivar la llamada"_cp1252, "en espera marcando ",
        "¿Desea usted activar la llamada"_cp1252,    "en espera marcando ",
        "Desactivando llamada en espera ...",        "Activando llamada en espera ..."};
    static const Textos contestador{"¿Desea usted desactivar el contestador"_cp1252,
                                    "marcando ",
                                    "¿Desea usted activar el contestador"_cp1252,
                                    "marcando ",
                                    "Desactivando contestador ...",
                                    "Activando contestador ..."};
    return s == Servicio::LlamadaEspera ? llamada : contestador;
}

void cambiar(Servicio s, bool desactivar) {
    AjustesServicio a = LeerServicio(s);
    if (a.noContratado)
        return;
    uint32_t opcion = desactivar ? a.opcionDesactivar : a.opcionActivar;
    const std::string& codigo = desactivar ? a.codigoDesactivar : a.codigoActivar;
    const Textos& t = textos(s);
    if (opcion == SERVICIO_PREGUNTAR) {
        std::string pregunta = std::string(desactivar ? t.preguntaDesactivar : t.preguntaActivar) +
                               "\r" + (desactivar ? t.segundaDesactivar : t.segundaActivar) +
                               codigo + "?";
        if (MensajePregunta(pregunta) != BOTON_SI)
            return;
    } else if (opcion != SERVICIO_SIEMPRE) {
        return;
    }
    ventanas().marcarCodigo(codigo, desactivar ? t.esperaDesactivar : t.esperaActivar);
}

void cambiarServicios(bool desactivar) {
    if (!biblioteca().vbObtenerTipoProveedorTapi || biblioteca().vbObtenerTipoProveedorTapi() != 1)
        return;
    cambiar(Servicio::LlamadaEspera, desactivar);
    cambiar(Servicio::ContestadorRed, desactivar);
}

} // namespace

std::string ClaveServicio(Servicio s) {
    return std::string(CLAVE_MIRASOL) + "\\LineaMultiservicio\\" +
           (s == Servicio::LlamadaEspera ? "LlamadaEspera" : "ContestadorRed");
}

AjustesServicio LeerServicio(Servicio s) {
    AjustesServicio a;
    std::string clave = ClaveServicio(s);
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionActivar", &a.opcionActivar);
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionDesactivar", &a.opcionDesactivar);
    // Anything but the three options counts as "never": nothing is dialled
    // on a value that no dialog can have written.
    if (a.opcionActivar > SERVICIO_PREGUNTAR)
        a.opcionActivar = SERVICIO_NUNCA;
    if (a.opcionDesactivar > SERVICIO_PREGUNTAR)
        a.opcionDesactivar = SERVICIO_NUNCA;
    uint32_t noContrato = 1;
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionNoContrato", &noContrato);
    a.noContratado = noContrato != 0;
    bool llamada = s == Servicio::LlamadaEspera;
    if (!LeerRegistro(HKEY_CURRENT_USER, clave, "CodigoActivar", &a.codigoActivar) ||
        a.codigoActivar.empty())
        a.codigoActivar = codigoPais(llamada ? "ActivarLE" : "ActivarCR");
    if (!LeerRegistro(HKEY_CURRENT_USER, clave, "CodigoDesactivar", &a.codigoDesactivar) ||
        a.codigoDesactivar.empty())
        a.codigoDesactivar = codigoPais(llamada ? "DesactivarLE" : "DesactivarCR");
    return a;
}

bool GuardarServicio(Servicio s, const AjustesServicio& a) {
    std::string clave = ClaveServicio(s);
    return EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionActivar", a.opcionActivar) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionDesactivar", a.opcionDesactivar) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "CodigoActivar",
                            std::string_view(a.codigoActivar)) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "CodigoDesactivar",
                            std::string_view(a.codigoDesactivar)) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionNoContrato",
                            uint32_t(a.noContratado ? 1 : 0));
}

void DesactivarServicios() {
    cambiarServicios(true);
}

void ActivarServicios() {
    cambiarServicios(false);
}

} // namespace cliente
