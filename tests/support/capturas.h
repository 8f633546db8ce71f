// The test process's application in the look the programs give themselves,
// and screenshots of a test's windows into build/capturas/ (beside
// $MIRASOL_BIN).
#pragma once

#include "qtadapter/adapter.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// The one QApplication of the test process. It is never destroyed: Qt's
// clean-up at exit, once the style has been replaced, crashes in static
// destruction.
inline QApplication& aplicacionConAspecto() {
    static QApplication* app = [] {
        static int argc = 1;
        static char nombre[] = "prueba";
        static char* argv[] = {nombre, nullptr};
        auto* a = new QApplication(argc, argv);
        qtadapter::applyClassicLook();
        return a;
    }();
    return *app;
}

// A window that is already placed (a pop-up list) keeps its size.
inline void capturar(QWidget& ventana, const std::string& nombre, bool ajustar = true) {
    const char* bin = std::getenv("MIRASOL_BIN");
    ASSERT_TRUE(bin);
    auto carpeta = std::filesystem::path(bin).parent_path() / "capturas";
    std::filesystem::create_directories(carpeta);
    if (ajustar) {
        ventana.show();
        ventana.adjustSize();
    }
    EXPECT_TRUE(ventana.grab().save(QString::fromStdString((carpeta / (nombre + ".png")).string())))
        << nombre;
}
