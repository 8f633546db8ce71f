// control.exe <applet>: the control panel's applets that the client starts,
// "intl.cpl" (the regional settings) and "modem.cpl" (the modem panel); exit
// code 0 when the user accepted, 1 when not or for any other applet.
#include "dialogo_regional.h"
#include "panel_modems.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    std::string applet = argc > 1 ? argv[1] : "";
    if (regional::esAppletRegional(applet)) {
        DialogoRegional dialogo;
        return dialogo.exec() == QDialog::Accepted ? 0 : 1;
    }
    if (modems::esAppletModems(applet)) {
        PanelModems panel;
        return panel.exec() == QDialog::Accepted ? 0 : 1;
    }
    std::cerr << "control.exe: no existe el elemento del panel de control \"" << applet << "\"\n";
    // Nobody could answer a box on the offscreen platform.
    if (QApplication::platformName() != QStringLiteral("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("Panel de control"),
                              QStringLiteral("No se encuentra el elemento del panel de control "
                                             "\"%1\".")
                                  .arg(QString::fromLocal8Bit(applet.c_str())));
    return 1;
}
