// _mirasol.exe: the launcher (no command-line options).
#include "lanzador.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    qtadapter::install();
    // look
    QApplication::setWindowIcon(QIcon(lanzador::rutaRecurso(lanzador::RECURSO_ICONO)));
    lanzador::Lanzador lanzador;
    std::optional<int> fin = lanzador.iniciar();
    if (fin)
        return *fin;
    return aplicacion.exec();
}
