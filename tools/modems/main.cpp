// rundll32.exe "shell32.dll,Control_RunDLL modem.cpl": the modem control
// panel; exit code 0 when the user accepted (the modems are stored), 1 when
// not or when asked for anything else.
#include "panel_modems.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (!modems::esOrdenPanel(argumentos)) {
        std::string linea;
        for (const auto& a : argumentos)
            linea += " " + a;
        std::cerr << "rundll32.exe: no se puede ejecutar:" << linea << "\n";
        // Nobody could answer a box on the offscreen platform.
        if (QApplication::platformName() != QStringLiteral("offscreen"))
            QMessageBox::critical(nullptr, QStringLiteral("Error de Rundll"),
                                  QStringLiteral("No se puede ejecutar:%1")
                                      .arg(QString::fromLocal8Bit(linea.c_str())));
        return 1;
    }
    PanelModems panel;
    return panel.exec() == QDialog::Accepted ? 0 : 1;
}
