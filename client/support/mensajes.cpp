// Message boxes, the file dialog, the screen pointer and the help file.
#include "mensajes.h"

#include "platform/interaction.h"
#include "qtadapter/adapter.h"
#include "rutas.h"
#include "textos.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace cliente {
namespace {

namespace pi = platform::interaction;

QPointer<QWidget> principal;
int punteroPantalla = PUNTERO_DEFECTO;
std::string ficheroAyuda;

platform::window::Hwnd propietario() {
    if (!principal)
        return 0;
    for (QObject* hijo : principal->children())
        if (auto* w = qobject_cast<qtadapter::Window*>(hijo))
            return w->handle();
    return 0;
}

// The box with the no-drop pointer over the program's other windows while it
// is open, and the pointer it had afterwards.
int caja(const QString& texto, const char* tipo, uint32_t estilo) {
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    int boton = pi::messageBox(propietario(), maquina(texto), maquina(tituloCaja(tipo)), estilo);
    FijarPunteroPantalla(anterior);
    return boton;
}

} // namespace

void fijarVentanaPrincipal(QWidget* ventana) {
    principal = ventana;
}

QWidget* ventanaPrincipal() {
    return principal;
}

QString tituloCaja(const char* tipo) {
    QString titulo = principal ? principal->windowTitle() : QStringLiteral("Mirasol");
    return titulo + QStringLiteral(": ") + QString::fromUtf8(tipo);
}

int MensajeError(const QString& texto) {
    return caja(texto, "error", pi::MB_ICONHAND | pi::MB_OK);
}

int MensajeConfirmacion(const QString& texto) {
    return caja(texto, "atención", pi::MB_ICONASTERISK | pi::MB_OKCANCEL);
}

int MensajeAviso(const QString& texto) {
    return caja(texto, "atención", pi::MB_ICONASTERISK | pi::MB_OK);
}

int MensajePregunta(const QString& texto) {
    return caja(texto, "atención", pi::MB_ICONQUESTION | pi::MB_YESNO);
}

QString lineas(std::initializer_list<const char*> partes) {
    QString r;
    for (const char* p : partes) {
        if (!r.isEmpty())
            r += QChar('\r');
        r += QString::fromUtf8(p);
    }
    return r;
}

std::string ElegirFichero(const std::string& titulo, const std::string& filtro,
                          const std::string& directorioInicial, const std::string& fichero,
                          int opciones) {
    (void)opciones; // the provider's dialog always wants an existing file
    pi::OpenFileRequest peticion;
    peticion.owner = propietario();
    peticion.title = titulo;
    peticion.filter = filtro;
    peticion.initialDirectory = directorioInicial.empty() ? std::string("\\") : directorioInicial;
    peticion.fileName = fichero;
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    std::optional<std::string> elegido = pi::openFile(peticion);
    FijarPunteroPantalla(anterior);
    return elegido ? *elegido : fichero;
}

int formaPuntero(int codigo) {
    switch (codigo) {
    case PUNTERO_FLECHA:
        return Qt::ArrowCursor;
    case PUNTERO_TAMANO_HORIZONTAL:
        return Qt::SizeHorCursor;
    case PUNTERO_ESPERA:
        return Qt::WaitCursor;
    case PUNTERO_PROHIBIDO:
        return Qt::ForbiddenCursor;
    case PUNTERO_FLECHA_ESPERA:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

int PunteroPantalla() {
    return punteroPantalla;
}

void FijarPunteroPantalla(int codigo) {
    if (codigo == punteroPantalla)
        return;
    // One override at most: the screen's pointer replaces every window's own
    // while it is not the default.
    if (punteroPantalla != PUNTERO_DEFECTO && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    punteroPantalla = codigo;
    if (codigo != PUNTERO_DEFECTO && qApp)
        QGuiApplication::setOverrideCursor(
            QCursor(static_cast<Qt::CursorShape>(formaPuntero(codigo))));
}

const std::string& FicheroAyuda() {
    return ficheroAyuda;
}

void FijarFicheroAyuda(const std::string& ruta) {
    ficheroAyuda = ruta;
}

std::string CambiarFicheroAyuda(const std::string& fichero) {
    std::string anterior = ficheroAyuda;
    ficheroAyuda = DirectorioPrograma() + fichero;
    return anterior;
}

void RestaurarFicheroAyuda(const std::string& anterior) {
    ficheroAyuda = anterior;
}

} // namespace cliente
