// navdemo.exe: the demo machine's browser. It opens the start page it finds
// in its INI file (or the page given on its command line): in a window when
// there is a display, as text on the console otherwise. Pages on the network
// are named only: the demo network serves none.
#include "pagina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/window.h"
#include "qtadapter/adapter.h"
#include "ventana.h"

#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A page's text for the console: its lines, and every other control
// character (a provider's page may hold ESC) written as \xHH.
std::string paraConsola(const QString& texto) {
    QString limpio;
    for (QChar c : texto) {
        char16_t u = c.unicode();
        if ((u < 0x20 && u != '\n') || (u >= 0x7F && u < 0xA0))
            limpio += QString::asprintf("\\x%02X", static_cast<unsigned>(u));
        else
            limpio += c;
    }
    return limpio.toStdString();
}

} // namespace

int main(int argc, char** argv) {
    bool pantalla = platform::window::windowSystem();
    if (!pantalla) {
        // The page is only laid out, for its text; the toolkit still wants a
        // private run-time folder.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            auto carpeta = platform::machine::runDir() / "navdemo";
            std::error_code e;
            std::filesystem::create_directories(carpeta, e);
            std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, e);
            ::setenv("XDG_RUNTIME_DIR", carpeta.c_str(), 1);
        }
    }
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();

    std::string direccion;
    if (argc > 1)
        direccion = platform::encoding::fromUtf8(argv[1]);
    else
        direccion = platform::files::readProfileString(
            navegador::rutaIni(platform::process::ownPath()), "Main", "Home Page");
    if (!pantalla) {
        QTextDocument documento;
        documento.setHtml(navegador::contenido(direccion));
        std::printf("Navegador de demostración: %s\n%s\n",
                    platform::encoding::toPrintableUtf8(direccion).c_str(),
                    paraConsola(documento.toPlainText().trimmed()).c_str());
        return 0;
    }
    QTextBrowser ventana;
    ventana.resize(640, 480);
    navegador::presentar(ventana, direccion);
    ventana.show();
    return app.exec();
}
