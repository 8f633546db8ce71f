// STAND-IN for the start-up: the single instance, the start-up codes, the
// country and migration and the CPI mode come with their own change, which
// replaces this file. Here: the library is loaded and initialised, the logo
// loaded and the idle main window shown.
#include "arranque.h"

#include "dialogs/pais.h"
#include "main_window/form_arranque.h"
#include "support/libreria.h"
#include "support/mensajes.h"
#include "support/rutas.h"
#include "support/textos.h"

#include <QApplication>

namespace cliente {

bool IniciarPrograma(const QStringList& argumentos, int* codigo) {
    (void)argumentos;
    *codigo = 0;
    if (!cargarBiblioteca()) {
        MensajeError(lineas({"No se ha podido cargar la librería mirasol.dll.",
                             "Verifique la correcta instalación de la aplicación",
                             "y, si el problema persiste, desinstale e instale",
                             "Mirasol de nuevo."}));
        return false;
    }
    // Made once the library is there: its pictures come from the
    // installation directory that the library gives.
    auto* ventana = new FormArranque;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    biblioteca().iniciarEx(maquina(ventana->windowTitle()).c_str(), ventana->hwnd());
    ActualizarConfiguracion();
    FijarFicheroAyuda(DirectorioPrograma() + "mslgr.hlp");
    ventana->CargarLogotipo();
    ventana->PrepararInicio();
    ventana->show();
    return true;
}

int Arrancar(const QStringList& argumentos) {
    int codigo = 0;
    if (!IniciarPrograma(argumentos, &codigo))
        return codigo;
    return QApplication::exec();
}

} // namespace cliente
