// Call waiting and the network answering service around a connection.
#include "servicios.h"

#include "dialogs/pais.h"
#include "support/libreria.h"
#include "support/registro.h"
#include "support/textos_interfaz.h"
#include "support/twips.h"
#include "support/ventanas_qt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>

namespace cliente {
namespace {

// Becomes null by itself when the window is destroyed, by marcar or along with its parent, so
// avisoLlamadaEspera never hands out a dangling pointer.
QPointer<FrmAvisoLlamadaEspera> aviso;

// The country's default code (HKLM ...\Paises\<country>\general).
std::string codigoPais(const char* valor) {
    std::string codigo;
    LeerRegistro(HKEY_LOCAL_MACHINE,
                 std::string(CLAVE_MIRASOL) + "\\Paises\\" + LeerPaises(QuePais::Actual) +
                     "\\general",
                 valor, &codigo);
    return codigo;
}

// UTF-8 texts of one service, converted when shown. Each question is split in two because the code
// is inserted after its second line.
struct Textos {
    const char* preguntaDesactivar; // first line; the second is "... marcando " + code + "?"
    const char* segundaDesactivar;
    const char* preguntaActivar;
    const char* segundaActivar;
    const char* esperaDesactivar;
    const char* esperaActivar;
};

const Textos& textos(Servicio s) {
    static const Textos llamada{
        "¿Desea usted desactivar la llamada", "en espera marcando ",
        "¿Desea usted activar la llamada",    "en espera marcando ",
        "Desactivando llamada en espera ...", "Activando llamada en espera ..."};
    static const Textos contestador{
        "¿Desea usted desactivar el contestador", "marcando ",
        "¿Desea usted activar el contestador",    "marcando ",
        "Desactivando contestador ...",           "Activando contestador ..."};
    return s == Servicio::LlamadaEspera ? llamada : contestador;
}

// Runs to the end of the dialling before returning, so DesactivarServicios is finished with both
// codes before its caller goes on.
void marcar(const std::string& codigo, const QString& texto) {
    QWidget* principal = ventanaPrincipal();
    // The library handles messages during the call; with the window disabled the user cannot start
    // another command from it meanwhile.
    if (principal)
        principal->setEnabled(false);
    aviso = new FrmAvisoLlamadaEspera(texto, principal);
    aviso->show();
    // Lets the wait window paint itself before the dialling call takes over the thread.
    QApplication::processEvents();
    // The library pumps the caller's messages while the call lasts, so the
    // main window keeps painting and its timers run.
    if (biblioteca().vbMarcarDigitos)
        biblioteca().vbMarcarDigitos(codigo.c_str());
    // Deleted at once, not later, so the wait window is gone before the main window accepts input
    // again. Deleting a null QPointer does nothing.
    delete aviso;
    if (principal)
        principal->setEnabled(true);
}

// Reads the settings anew on each call, so a change takes effect at the next connection. For
// example, with opcionDesactivar 2 and opcionActivar 1, the user is asked before the dial and
// nothing happens afterwards.
void cambiar(Servicio s, bool desactivar) {
    AjustesServicio a = LeerServicio(s);
    if (a.noContratado)
        return;
    uint32_t opcion = desactivar ? a.opcionDesactivar : a.opcionActivar;
    const std::string& codigo = desactivar ? a.codigoDesactivar : a.codigoActivar;
    const Textos& t = textos(s);
    // For call waiting with the code 123 the box reads "¿Desea usted desactivar la llamada", and
    // on its second line "en espera marcando 123?". Any answer but yes dials nothing.
    if (opcion == SERVICIO_PREGUNTAR) {
        QString pregunta =
            QString::fromUtf8(desactivar ? t.preguntaDesactivar : t.preguntaActivar) + "\r" +
            QString::fromUtf8(desactivar ? t.segundaDesactivar : t.segundaActivar) +
            deMaquina(codigo) + "?";
        if (MensajePregunta(pregunta) != BOTON_SI)
            return;
    } else if (opcion != SERVICIO_SIEMPRE) {
        return;
    }
    marcar(codigo, QString::fromUtf8(desactivar ? t.esperaDesactivar : t.esperaActivar));
}

// Both directions pass through here. Without the library function, or with a provider type other
// than 1, neither the settings are read nor a question asked.
void cambiarServicios(bool desactivar) {
    if (!biblioteca().vbObtenerTipoProveedorTapi || biblioteca().vbObtenerTipoProveedorTapi() != 1)
        return;
    cambiar(Servicio::LlamadaEspera, desactivar);
    cambiar(Servicio::ContestadorRed, desactivar);
}

} // namespace

// Shared by LeerServicio and GuardarServicio, so both work on the same key.
std::string ClaveServicio(Servicio s) {
    return std::string(CLAVE_MIRASOL) + "\\LineaMultiservicio\\" +
           (s == Servicio::LlamadaEspera ? "LlamadaEspera" : "ContestadorRed");
}

// Gives settings ready to use: the options are always one of the three known values, and the codes
// are filled in from the country where the user has none. A stored option of 7 is above 2 and
// becomes 1, never.
AjustesServicio LeerServicio(Servicio s) {
    AjustesServicio a;
    std::string clave = ClaveServicio(s);
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionActivar", &a.opcionActivar);
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionDesactivar", &a.opcionDesactivar);
    // Anything but the three options counts as "never": nothing is dialled
    // on a value that no dialog can have written.
    if (a.opcionActivar > SERVICIO_PREGUNTAR)
        a.opcionActivar = SERVICIO_NUNCA;
    if (a.opcionDesactivar > SERVICIO_PREGUNTAR)
        a.opcionDesactivar = SERVICIO_NUNCA;
    // Starts at 1, so a user without the value counts as not having the service and cambiar stops
    // before any dialling. Any stored number but 0 means the same.
    uint32_t noContrato = 1;
    LeerRegistro(HKEY_CURRENT_USER, clave, "OpcionNoContrato", &noContrato);
    a.noContratado = noContrato != 0;
    bool llamada = s == Servicio::LlamadaEspera;
    // An empty stored code is treated like a missing one: clearing the code brings back the
    // default of the current country, looked up at each reading.
    if (!LeerRegistro(HKEY_CURRENT_USER, clave, "CodigoActivar", &a.codigoActivar) ||
        a.codigoActivar.empty())
        a.codigoActivar = codigoPais(llamada ? "ActivarLE" : "ActivarCR");
    if (!LeerRegistro(HKEY_CURRENT_USER, clave, "CodigoDesactivar", &a.codigoDesactivar) ||
        a.codigoDesactivar.empty())
        a.codigoDesactivar = codigoPais(llamada ? "DesactivarLE" : "DesactivarCR");
    return a;
}

// Writes in this order and stops at the first failure, so after false the values before the failed
// one are already stored. The options are written as given; their range is only enforced on
// reading.
bool GuardarServicio(Servicio s, const AjustesServicio& a) {
    std::string clave = ClaveServicio(s);
    return EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionActivar", a.opcionActivar) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionDesactivar", a.opcionDesactivar) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "CodigoActivar",
                            std::string_view(a.codigoActivar)) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "CodigoDesactivar",
                            std::string_view(a.codigoDesactivar)) &&
           EscribirRegistro(HKEY_CURRENT_USER, clave, "OpcionNoContrato",
                            uint32_t(a.noContratado ? 1 : 0));
}

void DesactivarServicios() {
    cambiarServicios(true);
}

void ActivarServicios() {
    cambiarServicios(false);
}

// CustomizeWindowHint drops the default decorations and only the title is asked for, so there is
// no close button to dismiss the window with during the call.
FrmAvisoLlamadaEspera::FrmAvisoLlamadaEspera(const QString& texto, QWidget* padre)
    : QWidget(padre, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmAvisoLlamadaEspera"));
    setWindowTitle(QStringLiteral("Espere un momento, por favor"));
    auto* fila = new QHBoxLayout(this);
    // The measures are in twips, 1440 to the inch: 240 are a sixth of an inch, 16 pixels at 96
    // dpi.
    fila->setContentsMargins(aPixeles(240), aPixeles(240), aPixeles(240), aPixeles(240));
    fila->setSpacing(aPixeles(240));
    auto* icono = new QLabel(this);
    icono->setObjectName(QStringLiteral("Icono"));
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    fila->addWidget(icono);
    MensajeEspera = new QLabel(texto, this);
    MensajeEspera->setObjectName(QStringLiteral("MensajeEspera"));
    fila->addWidget(MensajeEspera, 1);
    // Comes after the widgets are in the layout, since the size hint depends on them, and before
    // the centring, which uses the final size. The width is at least 4800 twips, 320 pixels at 96
    // dpi, and grows with a longer text.
    setFixedSize(std::max(aPixeles(4800), sizeHint().width()), sizeHint().height());
    setCursor(Qt::WaitCursor);
    // Centred over the main window, as its child window.
    if (padre)
        move(padre->frameGeometry().center() - rect().center());
}

FrmAvisoLlamadaEspera* avisoLlamadaEspera() {
    return aviso;
}

} // namespace cliente
