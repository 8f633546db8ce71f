// winhlp32.exe and winhelp.exe: the machine's help viewer (one program under
// two names). linea_ordenes.h gives its command line.
#include "linea_ordenes.h"
#include "platform/encoding.h"
#include "qtadapter/adapter.h"
#include "ventana_ayuda.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    std::string error;
    auto orden = ayuda::leerOrden(argumentos, &error);
    auto documento = orden ? ayuda::ficheroDeAyuda(orden->fichero) : std::nullopt;
    if (orden && orden->preparar) {
        // No window: the caller waits for this step to end.
        if (!documento) {
            std::cerr << "winhlp32: no se encuentra " << platform::encoding::toUtf8(orden->fichero)
                      << '\n';
            return 1;
        }
        return ayuda::preparar(*documento, std::cerr);
    }

    QApplication aplicacion(argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::install();
    if (!orden) {
        QMessageBox::warning(nullptr, QStringLiteral("Ayuda"),
                             QStringLiteral("Uso: winhlp32 [-g] [-n número] [-p] fichero (%1).")
                                 .arg(QString::fromStdString(error)));
        return 1;
    }
    // A name that is no file of the machine opens the window all the same,
    // which says that the file cannot be opened.
    if (!documento)
        documento = std::filesystem::path();
    if (orden->emergente) {
        auto* emergente = new ayuda::VentanaEmergente(*documento, orden->tema);
        QObject::connect(emergente, &QObject::destroyed, &aplicacion, &QApplication::quit);
        emergente->show();
        return aplicacion.exec();
    }
    ayuda::VentanaAyuda ventana(*documento,
                                QString::fromStdString(platform::encoding::toUtf8(orden->fichero)),
                                orden->tema);
    ventana.show();
    return aplicacion.exec();
}
