// Screenshots of a test's windows, into build/capturas/ (beside $MIRASOL_BIN).
#pragma once

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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
