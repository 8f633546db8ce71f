// mslvent.dll: the windows of mirasol.exe (nucleo/modulo_ventanas.h), with
// the two entries the program calls.
#include "comun/ventanas_qt.h"
#include "nucleo/fin_sesion.h"
#include "principal/arranque_normal.h"
#include "principal/instalar_ventanas.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <cstring>

#define MSLVENT_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// The toolkit names the application, and the class of its windows, after
// the program's path; they are to be the same however the program was
// started (C:\castamar\mirasol.exe, a host path), in every mode. The
// application keeps argv for its life, which is the process's.
char nombreAplicacion[sizeof cliente::NOMBRE_APLICACION];

void nombrarAplicacion(char** argv) {
    std::memcpy(nombreAplicacion, cliente::NOMBRE_APLICACION, sizeof nombreAplicacion);
    argv[0] = nombreAplicacion;
}

} // namespace

// The normal start: the program's life with its windows; the exit code.
MSLVENT_EXPORTA int mslventPrincipal(int* argc, char** argv) {
    nombrarAplicacion(argv);
    QApplication aplicacion(*argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::prepareDrawing();
    qtadapter::install();
    // The session's end, after the adapter's own quit request: the program
    // ends as when its user leaves it.
    cliente::VigilarFinSesion();
    cliente::VigilarFinEnVentanas();
    int codigo = cliente::Arrancar(QApplication::arguments().mid(1));
    qtadapter::waitForDrawing();
    return codigo;
}

// The windows made ready for a mode that started without them: the
// application (which lives as long as the process), the machine's look, the
// adapter with its message boxes, and the program's windows for the modules
// beneath them. 1 when they are ready.
MSLVENT_EXPORTA int mslventPreparar(int* argc, char** argv) {
    if (!qApp) {
        nombrarAplicacion(argv);
        new QApplication(*argc, argv);
        qtadapter::applyClassicLook();
        qtadapter::install();
    }
    cliente::InstalarVentanas();
    // The CPI mode watches the session's end already: its handlers and
    // provider come back over the adapter's, and the loop watches the pipe.
    cliente::VigilarFinSesion();
    cliente::VigilarFinEnVentanas();
    return 1;
}
