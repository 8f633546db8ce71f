// A label that announces a keyboard shortcut ("&" in its text) must have the
// control it leads to; without one the "&" is shown as it stands.
#pragma once

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

inline void comprobarAtajosDeEtiquetas(QWidget& dialogo) {
    for (QLabel* etiqueta : dialogo.findChildren<QLabel*>()) {
        if (etiqueta->text().contains('&')) {
            EXPECT_NE(etiqueta->buddy(), nullptr) << etiqueta->text().toStdString();
        }
    }
}
