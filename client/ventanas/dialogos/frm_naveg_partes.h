// What the two halves of the browser dialog (frm_naveg.cpp, the pages and
// lists; frm_naveg_ordenes.cpp, the commands) share.
#pragma once

#include "comun/iconos.h"
#include "comun/textos_interfaz.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <string>

namespace cliente::naveg {

inline constexpr const char* FICHERO_AYUDA = "navegad.hlp";
inline constexpr const char* TITULO_EJECUTABLE = "Busque el archivo ejecutable de su navegador";
// The property that holds a control's help topic in navegad.hlp.
inline constexpr const char* TEMA = "temaAyuda";

inline QString u(const char* texto) {
    return QString::fromUtf8(texto);
}
inline QString u(const std::string& maquinaTexto) {
    return deMaquina(maquinaTexto);
}

inline void tema(QWidget* w, int n) {
    w->setProperty(TEMA, n);
}

// The icon of a program file: the file's first icon, or false.
inline bool iconoFichero(const std::string& ruta, QPixmap* icono) {
    return !ruta.empty() && ExtraerIcono(ruta, icono);
}

// A 16 x 16 picture of a 32 x 32 icon.
inline QPixmap pequeno(const QPixmap& icono) {
    return icono.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace cliente::naveg
