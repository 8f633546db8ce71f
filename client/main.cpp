// mirasol.exe: the user interface of Mirasol.
#include "qtadapter/adapter.h"
#include "workflows/arranque.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::install();
    return cliente::Arrancar(QApplication::arguments().mid(1));
}
