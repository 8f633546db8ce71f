// What the demo browser shows for a start page: the page's text as HTML, or a
// short note when there is no page, it lies on the network, or it cannot be
// read.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <string>

namespace navegador {

// The HTML to show for `direccion` (Windows-1252).
QString contenido(const std::string& direccion);

// Puts the page into the browser's window, with its title and, for a local
// page, the page's own place as the base of its relative links.
void presentar(QTextBrowser& ventana, const std::string& direccion);

} // namespace navegador
