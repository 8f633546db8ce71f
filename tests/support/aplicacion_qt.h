// The one QApplication of a widget test process.
#pragma once

#include <QApplication>

inline QApplication& aplicacionQt() {
    static int argc = 1;
    static char nombre[] = "prueba";
    static char* argv[] = {nombre, nullptr};
    static QApplication app(argc, argv);
    return app;
}
