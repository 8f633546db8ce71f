// _mirasol.exe: the launcher (no command-line options).
#include "lanzador.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    // Qt takes the windows' WM_CLASS from argv[0], the program's path as its
    // starter wrote it; the main window's class instead (the desktop entry's
    // StartupWMClass), so that a dock groups the splash with the main window.
    // Nothing else reads argv[0]: the launcher's own path comes from its
    // executable, and its single-instance object has a fixed name.
    char clase[] = "mirasol";
    argv[0] = clase;
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("2.20.0.0"));
    qtadapter::install();
    qtadapter::applyClassicLook();
    QApplication::setWindowIcon(QIcon(lanzador::rutaRecurso(lanzador::RECURSO_ICONO)));
    lanzador::Lanzador lanzador;
    std::optional<int> fin = lanzador.iniciar();
    if (fin)
        return *fin;
    return aplicacion.exec();
}
