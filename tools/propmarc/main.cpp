// propmarc.exe: exit code 0 when the user accepted (the locations are
// stored), 1 when not.
#include "propiedades_marcado.h"
#include "qtadapter/adapter.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    PropiedadesMarcado dialogo;
    return dialogo.exec() == QDialog::Accepted ? 0 : 1;
}
