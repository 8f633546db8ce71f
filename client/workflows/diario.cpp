// The session log: opening per the preferences, the recording flag and the
// entries.
#include "diario.h"

#include "main_window/form_arranque.h"
#include "sesion.h"
#include "support/convenciones.h"
#include "support/libreria.h"
#include "support/mensajes.h"
#include "support/registro.h"

#include <cmath>
#include <cstdlib>

namespace cliente {
namespace {

const char* const CLAVE_DIARIO = "Software\\Castamar\\Mirasol\\preferencias\\diario";

// True from the opening entry to the closing one. It only gates the entries: the library's log can
// be open while this is false, as AbrirDiario opens it before looking at OpcionActivar.
bool grabando = false;

// The leading decimal number of a text, rounded; 0 when there is none.
uint32_t numeroInicial(const std::string& texto) {
    // The number may be followed by other text: "32 KB" gives 32. Halves round away from zero.
    const char* inicio = texto.c_str();
    while (*inicio == ' ' || *inicio == '\t')
        ++inicio;
    char* fin = nullptr;
    double valor = std::strtod(inicio, &fin);
    // No digits, zero, a negative number, NaN and infinity all give 0; a number too large for a
    // double becomes infinity, so it ends here and not at the ceiling below.
    if (fin == inicio || !std::isfinite(valor) || valor <= 0)
        return 0;
    // Checked before the cast, since converting a value beyond 32 bits would not keep it:
    // 5000000000 gives 4294967295.
    if (valor >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(std::llround(valor));
}

// Does not look at the recording flag; the callers decide, which lets the closing entry be written
// just before the flag falls.
void escribirEntrada(const std::string& accion, const std::string& informacion) {
    const auto& b = biblioteca();
    if (!b.vbEscribirDiarioSesiones)
        return;
    std::string linea = sesion::lineaDiario(accion, informacion);
    b.vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size()));
}

void habilitarMenuDiario(bool habilitado) {
    if (FormArranque* f = formArranque())
        Habilitar(f->MenuDiario, habilitado);
}

} // namespace

// May be called again while recording, for instance after the preferences change. The initial
// values are the defaults: not recording, limited, size 32.
bool AbrirDiario() {
    uint32_t activar = 0, limitar = 1;
    std::string tamano = "32";
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_DIARIO, "OpcionActivar", &activar);
    // The value names are Windows-1252 bytes. The escape ends at F1 because the "o" after it is no
    // hexadecimal digit.
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_DIARIO, "OpcionTama\xF1o", &limitar);
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_DIARIO, "Tama\xF1o", &tamano);
    // With OpcionTamaño 1 and Tamaño "32" the library gets 32; with OpcionTamaño 0 it gets 0
    // whatever the size says.
    uint32_t limite = limitar != 0 ? numeroInicial(tamano) : 0;
    const auto& b = biblioteca();
    // A library without this function counts as a failed opening.
    int32_t resultado = b.vbAbrirDiarioSesiones ? b.vbAbrirDiarioSesiones(limite) : 1;
    // Only the value 1 turns recording on. The opening result does not matter here, so a failure
    // shows no box when recording is not wanted.
    if (activar != 1) {
        CerrarDiario();
        return true;
    }
    if (resultado != 0) {
        MensajeError(lineas({"Se ha producido un error al abrir el diario",
                             "de sesiones. Verifique que su disco no esté",
                             "lleno. Si el problema persiste, consulte con",
                             "el Centro de Atención al Usuario."}));
        grabando = false;
        habilitarMenuDiario(false);
        return false;
    }
    // A log already being recorded gets no second opening entry.
    if (!grabando) {
        grabando = true;
        escribirEntrada("Apertura del diario de sesiones", " ");
    }
    habilitarMenuDiario(true);
    return true;
}

void CerrarDiario() {
    if (!grabando)
        return;
    escribirEntrada("Cierre del diario de sesiones", " ");
    grabando = false;
}

void AnotarEnDiario(const std::string& accion, const std::string& informacion) {
    if (accion.empty() || !grabando)
        return;
    escribirEntrada(accion, informacion);
}

bool DiarioAbierto() {
    return grabando;
}

} // namespace cliente
