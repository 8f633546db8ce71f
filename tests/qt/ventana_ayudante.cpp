// A Qt program with one titled window, for the tests that reach a window of
// another process:
//   ventana_ayudante <title in UTF-8> <file>
// Registers the window as its main window, and once the window is on the
// screen writes "<pid> <window handle>" to <file> (whole, by renaming). Ends
// on WM_QUIT with its wParam as exit code, as the adapter's default does.
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: ventana_ayudante <título> <fichero>\n");
        return 2;
    }
    QApplication app(argc, argv);
    qtadapter::install();
    QWidget ventana;
    ventana.setWindowTitle(QString::fromUtf8(argv[1]));
    ventana.resize(240, 120);
    auto* registrada = new qtadapter::Window(&ventana, true);
    ventana.show();

    const std::string fichero = argv[2];
    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        if (!ventana.windowHandle() || !ventana.windowHandle()->isExposed())
            return;
        sondeo.stop();
        std::string temporal = fichero + ".tmp";
        if (FILE* f = std::fopen(temporal.c_str(), "w")) {
            std::fprintf(f, "%d %u\n", static_cast<int>(::getpid()), registrada->handle());
            std::fclose(f);
            std::rename(temporal.c_str(), fichero.c_str());
        }
    });
    sondeo.start(10);
    return app.exec();
}
