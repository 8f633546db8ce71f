// The session-log module of the program.
#include "nucleo/diario.h"

#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/textos.h"
#include "sesion.h"

namespace cliente {

std::function<void()> avisoVisor;
std::function<void(bool)> habilitarMenuDiario;

namespace {

bool grabando = false;

const char* const APERTURA = "Apertura del diario de sesiones";
const char* const CIERRE = "Cierre del diario de sesiones";

void escribir(const std::string& accion, const std::string& informacion) {
    std::string linea = sesion::lineaDiario(accion, informacion);
    biblioteca().vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size()));
}

} // namespace

bool AbrirDiario() {
    sesion::Preferencias p = sesion::Preferencias::leer();
    int32_t r = biblioteca().vbAbrirDiarioSesiones(p.limiteDiario);
    if (!p.diarioActivo) {
        CerrarDiario();
        return true;
    }
    if (r != 0) {
        MensajeErrorDiario();
        grabando = false;
        if (habilitarMenuDiario)
            habilitarMenuDiario(false);
        return false;
    }
    if (!grabando) {
        grabando = true;
        escribir(APERTURA, " ");
        AvisarVisor();
    }
    if (habilitarMenuDiario)
        habilitarMenuDiario(true);
    return true;
}

void CerrarDiario() {
    if (!grabando)
        return;
    escribir(CIERRE, " ");
    grabando = false;
    AvisarVisor();
}

void VaciarDiario() {
    biblioteca().vbVaciarDiarioSesiones();
}

void AvisarVisor() {
    if (avisoVisor)
        avisoVisor();
}

void MensajeErrorDiario() {
    MensajeError(lineas({"Se ha producido un error al abrir el diario",
                         "de sesiones. Verifique que su disco no esté"_cp1252,
                         "lleno. Si el problema persiste, consulte con",
                         "el Centro de Atención al Usuario."_cp1252}));
}

bool DiarioAbierto() {
    return grabando;
}

} // namespace cliente
