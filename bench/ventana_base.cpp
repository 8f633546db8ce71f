// The baseline of ventana_bench: a bare Qt program that shows one main
// window with one label, with the machine's look and adapter as every
// program with windows has them.
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::install();
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Base"));
    new qtadapter::Window(&ventana, true);
    ventana.setCentralWidget(new QLabel(QStringLiteral("Mirasol")));
    ventana.show();
    return QApplication::exec();
}
