#include "ventana.h"

#include "pagina.h"
#include "platform/encoding.h"

#include <QTextDocument>
#include <QUrl>

namespace navegador {
namespace {

QString desde1252(const std::string& texto) {
    return QString::fromStdString(platform::encoding::toUtf8(texto));
}

} // namespace

QString contenido(const std::string& direccion) {
    if (direccion.empty())
        return "<p>No hay ninguna página de inicio configurada.</p>";
    Pagina pagina = resolver(direccion);
    if (!pagina.host && !pagina.ajena)
        return "<h1>Página de la red</h1><p>" + desde1252(direccion).toHtmlEscaped() + "</p>";
    std::optional<std::string> html =
        pagina.host ? leerPagina(*pagina.host) : std::optional<std::string>();
    if (!html)
        return "<p>No se encuentra la página " + desde1252(direccion).toHtmlEscaped() + ".</p>";
    return QString::fromStdString(*html);
}

void presentar(QTextBrowser& ventana, const std::string& direccion) {
    ventana.setWindowTitle("Navegador de demostración - " + desde1252(direccion));
    // The page is Windows-1252 text, as every file of the machine: it goes in
    // converted (a source URL would be read as UTF-8).
    if (Pagina pagina = resolver(direccion); pagina.host)
        ventana.document()->setBaseUrl(
            QUrl::fromLocalFile(QString::fromStdString(pagina.host->string())));
    ventana.setHtml(contenido(direccion));
}

} // namespace navegador
