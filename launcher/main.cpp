// _mirasol.exe: the launcher (no command-line options).
#include "lanzador.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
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
