// estadora.exe --padre <pid> --velocidad <bps> "<entry name>"
#include "qtadapter/adapter.h"
#include "ventana_estado.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    int padre = 0;
    uint32_t velocidad = 0;
    QByteArray entrada;
    // An option counts only if a value follows it; anything else is the entry's name, and the last
    // one wins. A value that is not a number becomes 0.
    for (int i = 1; i < argc; ++i) {
        QByteArray a = argv[i];
        if (a == "--padre" && i + 1 < argc)
            padre = QByteArray(argv[++i]).toInt();
        else if (a == "--velocidad" && i + 1 < argc)
            velocidad = QByteArray(argv[++i]).toUInt();
        else
            entrada = a;
    }
    VentanaEstado ventana(entrada, velocidad);
    // Without --padre nothing is watched. If the parent is already gone, the program ends before
    // showing a window.
    if (padre > 0 && !ventana.vigilarPadre(padre))
        return 1;
    ventana.show();
    return app.exec();
}
