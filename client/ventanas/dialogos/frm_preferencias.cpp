// The preferences dialog.
#include "dialogos/frm_preferencias.h"

#include "comun/diseno.h"
#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

namespace cliente {
namespace {

// The dialog stacks three pages in one place under a tab bar, fills them from the registry in
// cargar and writes them back in guardar, which aceptar reaches only when both checks pass. The
// file-wide mascara picks the pages: the constructor copies it to mascara_ and done clears it, so
// it must be set before the dialog is built. A page outside the mask is not loaded, checked or
// saved, and loses its tab. Emptying the log is the exception to this flow: it happens at once,
// whichever button closes the dialog.
const std::string NAVEGADOR = std::string(CLAVE_MIRASOL) + "\\preferencias\\navegador";
const std::string DIARIO = std::string(CLAVE_MIRASOL) + "\\preferencias\\diario";
const std::string TIEMPO = std::string(CLAVE_MIRASOL) + "\\Tiempo conexion";
// Reading and writing share this one name. The ñ goes through _cp1252 here as in "OpcionTamaño",
// and both sides must keep the same bytes or a stored value would not be found again.
const char* const TAMANO = "Tamaño"_cp1252;

constexpr int TEMA_AYUDA = 9;

int mascara = 0;

// The default is already in n when the read starts and the read's result is not looked at, so the
// default comes back whenever LeerRegistro leaves n alone.
uint32_t leerNumero(const std::string& clave, const char* valor, uint32_t defecto) {
    uint32_t n = defecto;
    LeerRegistro(HKEY_CURRENT_USER, clave, valor, &n);
    return n;
}

std::string leerTexto(const std::string& clave, const char* valor, const char* defecto) {
    std::string t = defecto;
    LeerRegistro(HKEY_CURRENT_USER, clave, valor, &t);
    return t;
}

// The three session-log values as they are stored.
struct ValoresDiario {
    // guardar writes these as 1 or 0; cargar takes any value but 0 as set.
    uint32_t activar, limitar;
    // Kbytes as text in the machine's code page, not as a number.
    std::string tamano;
};

// With nothing stored this gives 0, 1 and "32": recording off, the limit on, 32 Kbytes.
ValoresDiario leerDiario() {
    return {leerNumero(DIARIO, "OpcionActivar", 0), leerNumero(DIARIO, "OpcionTamaño"_cp1252, 1),
            leerTexto(DIARIO, TAMANO, "32")};
}

// Writes the three values together, because guardar uses it twice: for the new set and, if the log
// does not open, to put the earlier set back.
void escribirDiario(const ValoresDiario& v) {
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", v.activar);
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionTamaño"_cp1252, v.limitar);
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, TAMANO, std::string_view(v.tamano));
}

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A digits-only text's value, saturated far above any limit a disk holds.
uint64_t valorDigitos(const QString& texto) {
    uint64_t n = 0;
    for (QChar c : texto) {
        // Other characters are skipped, so "12a" gives 12 and an empty text gives 0. Whether the
        // text is digits only is tested apart, in comprobarDiario.
        if (!c.isDigit())
            continue;
        // The cap is applied at each digit, so n * 10 + 9 stays near 1.1 * 10^13 and cannot
        // overflow 64 bits, however long the text. The cap, 2^40, is above any 32-bit size, so a
        // capped limit still compares rightly with the log's size.
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(c.digitValue()), 1ull << 40);
    }
    return n;
}

// The tabs with a narrower margin around their captions: the machine's font
// is wider than the one the dialog's fixed width was drawn for, and the
// three tabs must stand side by side, whole, without scroll buttons.
class EstiloPestanas : public QProxyStyle {
public:
    // Passing the style's name makes the proxy create a base style of its own; passing the
    // application's style object would make the proxy its owner.
    EstiloPestanas() : QProxyStyle(QApplication::style()->name()) {}
    int pixelMetric(PixelMetric metrica, const QStyleOption* opcion,
                    const QWidget* control) const override {
        if (metrica == PM_TabBarTabHSpace)
            return aPixeles(180);
        return QProxyStyle::pixelMetric(metrica, opcion, control);
    }
};

// The dialog's design (client area 4950 x 4530 twips): the tab strip, the
// three pages in one place, the buttons, and the pages' controls in their
// frames.
const Colocacion DISENO[] = {
    {"Agenda", 60, 120, 4830, 315},
    {"Hojas0", 60, 420, 4830, 3480},
    {"Hojas1", 60, 420, 4830, 3480},
    {"Hojas2", 60, 420, 4830, 3480},
    {"cmdAceptar", 2550, 4050, 1125, 345},
    {"cmdCancelar", 3765, 4050, 1125, 345},
    // "Aplicación"
    {"Frame2", 120, 120, 4590, 1680},
    {"OpcionAplicacionPredefinida", 180, 300, 4200, 300},
    {"OpcionAplicacionUsuario", 180, 660, 4200, 300},
    {"AplicacionUsuario", 450, 1080, 2730, 315},
    {"cmdExaminar", 3270, 1065, 1050, 345},
    {"Frame3", 120, 1920, 4590, 1350},
    {"OpcionCierre", 180, 360, 4200, 300},
    {"OpcionDesconexion", 180, 780, 4200, 300},
    // "Diario de sesiones"
    {"FrameDiario", 120, 120, 4590, 3150},
    {"ActivarDiario", 150, 300, 4260, 480},
    {"OpcionTamanoDiario", 150, 870, 4260, 300},
    {"TamanoDiario", 450, 1260, 900, 315},
    {"lblTamano", 1440, 1290, 900, 255},
    {"cmdVaciarDiario", 150, 2250, 1125, 345},
    {"Label2", 1410, 2190, 2940, 480},
    // "Tiempo de conexión": each label of the slider centred under its
    // value's place on the groove (the handle's half width in from either
    // end).
    {"FrameTiempoCx", 120, 120, 4590, 3150},
    {"Label1", 210, 360, 4170, 480},
    {"BarraTiempo", 300, 1020, 3990, 450},
    {"lblBarra0", 75, 1500, 600, 240},
    {"lblBarra1", 1035, 1500, 600, 240},
    {"lblBarra2", 1995, 1500, 600, 240},
    {"lblBarra3", 2955, 1500, 600, 240},
    {"lblBarra4", 3915, 1500, 600, 240},
};

} // namespace

int MascaraPreferencias() {
    return mascara;
}

// Affects only dialogs built afterwards, since an open one works from its own copy. For example,
// PAGINA_DIARIO | PAGINA_TIEMPO is 6 and shows the last two pages.
void FijarMascaraPreferencias(int m) {
    mascara = m;
}

int SegundosConexion() {
    uint32_t s = leerNumero(TIEMPO, "segundos", 90);
    // The test runs on the unsigned value, before the cast, so a huge stored number also falls
    // back to 90. 30 and 150 are accepted; 29 and 151 give 90.
    return s < 30 || s > 150 ? 90 : static_cast<int>(s);
}

frmPreferencias::frmPreferencias(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("frmPreferencias"));
    setWindowTitle(QStringLiteral("Preferencias"));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button asked for here remain.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(aPixeles(4950), aPixeles(4530));
    AyudaConF1(this, TEMA_AYUDA);
    // A copy, so that paginaEnUso gives the same answers for the dialog's whole life even if the
    // shared mask changes meanwhile.
    mascara_ = mascara;

    Agenda = new QTabBar(this);
    auto* estilo = new EstiloPestanas;
    // setStyle does not take ownership; with the tab bar as parent, the style is deleted along
    // with it.
    estilo->setParent(Agenda);
    Agenda->setStyle(estilo);
    Agenda->setObjectName(QStringLiteral("Agenda"));
    Agenda->setDrawBase(false);
    Agenda->setExpanding(false);
    Agenda->setUsesScrollButtons(false);
    Agenda->setElideMode(Qt::ElideNone);
    const char* const pestanas[] = {"Aplicación", "Diario de sesiones", "Tiempo de conexión"};
    for (int i = 0; i < 3; ++i) {
        Agenda->addTab(u(pestanas[i]));
        // The data "hoja1" to "hoja3" stays with its tab when others are removed and the indexes
        // shift; paginaDeTab reads the page from it.
        Agenda->setTabData(i, QStringLiteral("hoja%1").arg(i + 1));
    }

    for (int i = 0; i < 3; ++i) {
        auto* hoja = new QFrame(this);
        // The names "Hojas0" to "Hojas2" must match the rows of DISENO, as must the other
        // controls' names.
        hoja->setObjectName(QStringLiteral("Hojas%1").arg(i));
        hoja->setFrameStyle(QFrame::Panel | QFrame::Raised);
        Hojas[static_cast<size_t>(i)] = hoja;
    }
    crearAplicacion(Hojas[0]);
    crearDiario(Hojas[1]);
    crearTiempo(Hojas[2]);

    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    // Enter pressed in a text field therefore activates Cancelar, not Aceptar.
    cmdCancelar->setDefault(true);
    // Must follow the creation of the pages and buttons: a control made later would not get the
    // help topic.
    for (QWidget* w : findChildren<QWidget*>())
        FijarTemaAyuda(w, TEMA_AYUDA);
    // Comes before the clock picture is placed, because that sum uses the size FrameTiempoCx
    // receives here.
    Colocar(this, DISENO);
    // The clock picture: 22 x 22 pixels, centred in its frame, 180 twips
    // above the frame's bottom edge.
    IconoTiempoCx->setGeometry((FrameTiempoCx->width() - 22) / 2,
                               FrameTiempoCx->height() - aPixeles(180) - 22, 22, 22);

    // Connected only now because adding the first tab already emits currentChanged, and
    // mostrarPagina would then use page pointers that were still null.
    connect(Agenda, &QTabBar::currentChanged, this, &frmPreferencias::mostrarPagina);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmPreferencias::aceptar);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The timer is looked up by name; if there is none, the clock picture simply stays empty.
    auto* reloj = findChild<QTimer*>(QStringLiteral("Timer1"));
    if (reloj)
        connect(reloj, &QTimer::timeout, this, &frmPreferencias::tickReloj);

    // Last, since it needs every control in place and relies on the tab bar's signal being
    // connected.
    cargar();
}

void frmPreferencias::crearAplicacion(QWidget* hoja) {
    Frame2 = new QGroupBox(QStringLiteral("Al conectar con Mirasol"), hoja);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // Both radio buttons have Frame2 as parent, which is what makes them exclude each other.
    OpcionAplicacionPredefinida =
        new QRadioButton(u("Ejecutar la aplicación predefinida para el CPI."), Frame2);
    OpcionAplicacionPredefinida->setObjectName(QStringLiteral("OpcionAplicacionPredefinida"));
    // A starting state only; cargar replaces it with the stored choice when the page is in use.
    OpcionAplicacionPredefinida->setChecked(true);
    OpcionAplicacionUsuario = new QRadioButton(u("Ejecutar la siguiente aplicación:"), Frame2);
    OpcionAplicacionUsuario->setObjectName(QStringLiteral("OpcionAplicacionUsuario"));
    AplicacionUsuario = new QLineEdit(Frame2);
    AplicacionUsuario->setObjectName(QStringLiteral("AplicacionUsuario"));
    // Named by the option that leads to it, not by its frame.
    AplicacionUsuario->setAccessibleName(u("Ejecutar la siguiente aplicación"));
    cmdExaminar = CrearBoton(Frame2, "cmdExaminar", "&Examinar");

    Frame3 = new QGroupBox(QStringLiteral("Otras opciones"), hoja);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    OpcionCierre = new QCheckBox(u("Cerrar la aplicación al desconectar"), Frame3);
    OpcionCierre->setObjectName(QStringLiteral("OpcionCierre"));
    OpcionCierre->setChecked(true);
    OpcionDesconexion = new QCheckBox(u("Desconectar al cerrar la aplicación"), Frame3);
    OpcionDesconexion->setObjectName(QStringLiteral("OpcionDesconexion"));
    OpcionDesconexion->setChecked(true);

    // clicked, unlike toggled, is not emitted by setChecked, so cargar can set the options without
    // running these two methods and disturbing the path field.
    connect(OpcionAplicacionPredefinida, &QRadioButton::clicked, this,
            &frmPreferencias::elegirPredefinida);
    connect(OpcionAplicacionUsuario, &QRadioButton::clicked, this, &frmPreferencias::elegirUsuario);
    connect(cmdExaminar, &QPushButton::clicked, this, &frmPreferencias::examinar);
}

void frmPreferencias::crearDiario(QWidget* hoja) {
    FrameDiario = new QGroupBox(QStringLiteral("Datos del diario de sesiones"), hoja);
    FrameDiario->setObjectName(QStringLiteral("FrameDiario"));
    // The caption does not fit the frame on one line in the machine's font:
    // it breaks after the comma.
    ActivarDiario =
        new QCheckBox(u("Cada vez que conecte con Mirasol,\nanotarlo en el diario."), FrameDiario);
    ActivarDiario->setObjectName(QStringLiteral("ActivarDiario"));
    OpcionTamanoDiario =
        new QCheckBox(u("Limitar el espacio de disco que ocupa el diario."), FrameDiario);
    OpcionTamanoDiario->setObjectName(QStringLiteral("OpcionTamanoDiario"));
    TamanoDiario = new QLineEdit(FrameDiario);
    TamanoDiario->setObjectName(QStringLiteral("TamanoDiario"));
    lblTamano = new QLabel(QStringLiteral("Kbytes"), FrameDiario);
    lblTamano->setObjectName(QStringLiteral("lblTamano"));
    lblTamano->setBuddy(TamanoDiario);
    cmdVaciarDiario = CrearBoton(FrameDiario, "cmdVaciarDiario", "&Vaciar");
    Label2 = new QLabel(u("Haga clic aquí para eliminar el contenido del diario."), FrameDiario);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    // toggled also fires when cargar changes the box, so the size field follows the box in both
    // cases.
    connect(OpcionTamanoDiario, &QCheckBox::toggled, this, [this](bool si) {
        TamanoDiario->setVisible(si);
        lblTamano->setVisible(si);
    });
    connect(cmdVaciarDiario, &QPushButton::clicked, this, &frmPreferencias::vaciar);
}

void frmPreferencias::crearTiempo(QWidget* hoja) {
    FrameTiempoCx = new QGroupBox(QStringLiteral("Cuando llame a Mirasol"), hoja);
    FrameTiempoCx->setObjectName(QStringLiteral("FrameTiempoCx"));
    Label1 = new QLabel(
        u("Si no consigo conectarme en el tiempo seleccionado, colgar y dar un mensaje."),
        FrameTiempoCx);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    BarraTiempo = new QSlider(Qt::Horizontal, FrameTiempoCx);
    BarraTiempo->setObjectName(QStringLiteral("BarraTiempo"));
    // The same limits that SegundosConexion accepts, so a loaded value is never clamped and a
    // saved one is always read back. The five labels stand 30 seconds apart, from 30 to 150.
    BarraTiempo->setRange(30, 150);
    BarraTiempo->setSingleStep(1);
    BarraTiempo->setPageStep(5);
    BarraTiempo->setTickInterval(10);
    BarraTiempo->setTickPosition(QSlider::TicksBelow);
    Label1->setBuddy(BarraTiempo);
    const char* const marcas[] = {"0:30", "1:00", "1:30", "2:00", "2:30"};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(QString::fromLatin1(marcas[i]), FrameTiempoCx);
        l->setObjectName(QStringLiteral("lblBarra%1").arg(i));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblBarra[static_cast<size_t>(i)] = l;
    }
    // Has no row in DISENO; the constructor places it, and tickReloj gives it its first picture.
    IconoTiempoCx = new QLabel(FrameTiempoCx);
    IconoTiempoCx->setObjectName(QStringLiteral("IconoTiempoCx"));
}

bool frmPreferencias::paginaEnUso(int pagina) const {
    // Page n answers to bit 1 << n. With a mask of 2, page 1 is in use and pages 0 and 2 are not;
    // a mask of 0 means all three.
    return mascara_ == 0 || (mascara_ & (1 << pagina)) != 0;
}

void frmPreferencias::cargar() {
    if (paginaEnUso(0)) {
        // Only a stored 1, or no value at all, means the predefined application; any other number
        // selects the user's own.
        bool predefinida = leerNumero(NAVEGADOR, "OpcionArranqueCpi", 1) == 1;
        OpcionAplicacionPredefinida->setChecked(predefinida);
        OpcionAplicacionUsuario->setChecked(!predefinida);
        AplicacionUsuario->setText(predefinida ? QString()
                                               : deMaquina(leerTexto(NAVEGADOR, "Aplicacion", "")));
        Habilitar(AplicacionUsuario, !predefinida);
        Habilitar(cmdExaminar, !predefinida);
        OpcionCierre->setChecked(leerNumero(NAVEGADOR, "OpcionCierre", 1) != 0);
        OpcionDesconexion->setChecked(leerNumero(NAVEGADOR, "OpcionDesconexion", 1) != 0);
    }
    if (paginaEnUso(1)) {
        ValoresDiario v = leerDiario();
        ActivarDiario->setChecked(v.activar != 0);
        OpcionTamanoDiario->setChecked(v.limitar != 0);
        TamanoDiario->setText(deMaquina(v.tamano));
        // Set directly as well, because toggled is silent when the state does not change: the box
        // starts unchecked, so a stored 0 would leave the field and its label showing.
        TamanoDiario->setVisible(v.limitar != 0);
        lblTamano->setVisible(v.limitar != 0);
    }
    if (paginaEnUso(2)) {
        BarraTiempo->setValue(SegundosConexion());
        contador_ = 0;
    }
    // Pages not in use lose their tab, from the last so that indexes hold.
    for (int i = 2; i >= 0; --i) {
        if (paginaEnUso(i))
            continue;
        // Removing the current tab selects another and emits currentChanged, so a page may already
        // be shown during this loop; the steps below settle the final state.
        Agenda->removeTab(i);
        Hojas[static_cast<size_t>(i)]->setEnabled(false);
    }
    // An explicit hide is needed: a child never hidden appears with its parent, and mostrarPagina
    // passes over pages that are not yet visible, as all are before the dialog opens.
    for (QWidget* hoja : Hojas)
        hoja->hide();
    // Called directly because no signal comes when no tab was removed. If no tab is left the index
    // is -1 and no page is shown.
    mostrarPagina(Agenda->currentIndex());
}

// The page of a tab index (tabs of unused pages are gone).
static int paginaDeTab(const QTabBar* agenda, int tab) {
    if (tab < 0)
        return -1;
    QString clave = agenda->tabData(tab).toString();
    // Drops the four letters of "hoja": "hoja3" leaves 3, which gives page 2. If only the last
    // page is in use, tab 0 therefore still leads to page 2.
    return clave.mid(4).toInt() - 1;
}

// The argument is a tab index, not a page number; the two differ once tabs have been removed.
void frmPreferencias::mostrarPagina(int tab) {
    // Hiding and showing pages can move the focus and set off further events, so a nested call
    // returns at once.
    if (cambiando_)
        return;
    cambiando_ = true;
    int pagina = paginaDeTab(Agenda, tab);
    for (int i = 0; i < 3; ++i)
        if (i != pagina && Hojas[static_cast<size_t>(i)]->isVisible())
            Hojas[static_cast<size_t>(i)]->hide();
    if (pagina >= 0) {
        QWidget* hoja = Hojas[static_cast<size_t>(pagina)];
        hoja->setEnabled(true);
        hoja->show();
        // A path left selected, as comprobarAplicacion leaves a rejected one, takes the focus
        // again when its page returns.
        if (pagina == 0 && AplicacionUsuario->hasSelectedText())
            AplicacionUsuario->setFocus();
    }
    cambiando_ = false;
}

void frmPreferencias::elegirPredefinida() {
    // Taken before the field is cleared, so that elegirUsuario has a path to put back. It is kept
    // in this dialog only; guardar stores an empty path for the predefined choice.
    aplicacionGuardada_ = AplicacionUsuario->text();
    AplicacionUsuario->clear();
    Habilitar(AplicacionUsuario, false);
    Habilitar(cmdExaminar, false);
}

void frmPreferencias::elegirUsuario() {
    // Enabled before setFocus below, because a disabled field cannot take the focus.
    Habilitar(AplicacionUsuario, true);
    Habilitar(cmdExaminar, true);
    AplicacionUsuario->setText(aplicacionGuardada_);
    AplicacionUsuario->setFocus();
}

void frmPreferencias::examinar() {
    std::string elegido = ElegirFichero(maquina(u("Busque el archivo ejecutable de la aplicación")),
                                        "Ficheros ejecutables|*.exe");
    // An empty result means nothing was chosen, and the path already in the field stays.
    if (!elegido.empty())
        AplicacionUsuario->setText(deMaquina(elegido));
}

void frmPreferencias::vaciar() {
    // A yes empties the log immediately; cancelling the dialog afterwards does not bring it back.
    if (MensajePregunta(lineas(
            {"¿Desea eliminar toda la información"_cp1252, "del diario de sesiones?"})) == BOTON_SI)
        VaciarDiario();
    // The viewer redraws if it is open (the notice does nothing otherwise).
    AvisarVisor();
}

void frmPreferencias::tickReloj() {
    // While another page is showing the count stands still, and the animation resumes from the
    // same frame.
    if (!Hojas[2]->isVisible())
        return;
    // The hourglass frames of the installation, read once.
    static const std::vector<QPixmap> imagenes = ImagenesArena();
    ++contador_;
    // The count runs from 1 to 13 and then starts again at 1; 0 occurs only before the first tick.
    if (contador_ > 13)
        contador_ = 1;
    QPixmap lienzo(22, 22);
    lienzo.fill(palette().color(QPalette::Window));
    // Cleared at frame 13 and at each restart; the frames between draw over
    // what stands.
    if (contador_ != 13 && contador_ != 1 && !IconoTiempoCx->pixmap().isNull())
        lienzo = IconoTiempoCx->pixmap();
    // Frame 1 uses image 0. If fewer than 13 images were read, the frames without one draw nothing
    // new instead of making at() throw.
    if (static_cast<size_t>(contador_) <= imagenes.size()) {
        QPainter p(&lienzo);
        p.drawPixmap(0, 0, imagenes.at(static_cast<size_t>(contador_ - 1)));
    }
    IconoTiempoCx->setPixmap(lienzo);
}

bool frmPreferencias::comprobarAplicacion() {
    // The path field is enabled just when the user's own application is chosen, so its state
    // stands in for the option.
    if (!paginaEnUso(0) || !AplicacionUsuario->isEnabled())
        return true;
    QString ruta = AplicacionUsuario->text();
    bool valido = true;
    if (ruta.isEmpty()) {
        // Page 0, when in use, is always tab 0, since removing later tabs does not move it.
        Agenda->setCurrentIndex(0);
        MensajeError(lineas({"Especifique el fichero ejecutable", "de la aplicación."_cp1252}));
        valido = false;
    } else {
        std::string enMaquina;
        // The conversion comes first: a path the machine's code page cannot hold is refused before
        // FicheroValido is asked.
        if (!aMaquina(ruta, &enMaquina) || !FicheroValido(enMaquina, ".exe")) {
            Agenda->setCurrentIndex(0);
            MensajeError(lineas({"El fichero no es ejecutable", "o no es accesible."}));
            AplicacionUsuario->selectAll();
            valido = false;
        }
    }
    if (!valido)
        AplicacionUsuario->setFocus();
    return valido;
}

bool frmPreferencias::comprobarDiario() {
    if (!paginaEnUso(1) || !OpcionTamanoDiario->isChecked())
        return true;
    // The tab of page 1 has to be searched for: it is tab 1 with all pages in use, but tab 0 when
    // page 0 is left out.
    auto mostrar = [this] {
        for (int t = 0; t < Agenda->count(); ++t)
            if (paginaDeTab(Agenda, t) == 1)
                Agenda->setCurrentIndex(t);
    };
    QString campo = TamanoDiario->text();
    std::string enMaquina = maquina(campo);
    uint64_t limite = valorDigitos(campo);
    // A backspace character has its own test besides SoloDigitos. The zero test refuses an empty
    // text as well as "0" or "000".
    if (!SoloDigitos(enMaquina) || enMaquina.find('\b') != std::string::npos || limite == 0) {
        mostrar();
        MensajeError(u("El tamaño especificado para el diario de sesiones\r(") + campo +
                     u(") no es válido."));
        return false;
    }
    uint32_t kbytes = 0;
    // Without the log's present size the limit cannot be judged, so a result other than 0 also
    // stops the saving.
    if (biblioteca().vbKbytesDiarioSesiones(&kbytes) != 0) {
        mostrar();
        MensajeErrorDiario();
        return false;
    }
    // The limit may equal what the log already takes but not be less: with 40 Kbytes in use, 40
    // passes and 32 is refused.
    if (kbytes > limite) {
        mostrar();
        MensajeError(u("El tamaño especificado para el diario de sesiones\r(") + campo +
                     u(" Kbytes) no es válido.\r"
                       "Su diario de sesiones ya posee, actualmente, un\r"
                       "tamaño de ") +
                     QString::number(kbytes) +
                     u(" Kbytes\r"
                       "Si desea reducir el tamaño de su diario de sesiones,\r"
                       "debera eliminarlo usando el botón vaciar."));
        return false;
    }
    return true;
}

void frmPreferencias::guardar() {
    if (paginaEnUso(0)) {
        bool predefinida = OpcionAplicacionPredefinida->isChecked();
        EscribirRegistro(HKEY_CURRENT_USER, NAVEGADOR, "OpcionArranqueCpi",
                         uint32_t{predefinida ? 1u : 0u});
        EscribirRegistro(HKEY_CURRENT_USER, NAVEGADOR, "OpcionCierre",
                         uint32_t{OpcionCierre->isChecked() ? 1u : 0u});
        EscribirRegistro(HKEY_CURRENT_USER, NAVEGADOR, "OpcionDesconexion",
                         uint32_t{OpcionDesconexion->isChecked() ? 1u : 0u});
        EscribirRegistro(HKEY_CURRENT_USER, NAVEGADOR, "Aplicacion",
                         predefinida ? QString() : AplicacionUsuario->text());
    }
    if (paginaEnUso(1)) {
        // Read before anything is overwritten, to have the earlier values at hand if the log does
        // not open. Values that were missing come back as the defaults of leerDiario.
        ValoresDiario antes = leerDiario();
        ValoresDiario ahora{ActivarDiario->isChecked() ? 1u : 0u,
                            OpcionTamanoDiario->isChecked() ? 1u : 0u, antes.tamano};
        // A text the machine's code page cannot hold keeps the stored one.
        aMaquina(TamanoDiario->text(), &ahora.tamano);
        escribirDiario(ahora);
        // The new settings are already in the registry when the log is opened; on failure the
        // earlier ones are written back and the dialog still closes.
        if (!AbrirDiario())
            escribirDiario(antes);
    }
    if (paginaEnUso(2))
        EscribirRegistro(HKEY_CURRENT_USER, TIEMPO, "segundos",
                         static_cast<uint32_t>(BarraTiempo->value()));
}

void frmPreferencias::aceptar() {
    // The second check runs only if the first passes, so one problem is reported at a time and the
    // dialog stays open with what was typed.
    if (!comprobarAplicacion() || !comprobarDiario())
        return;
    guardar();
    accept();
}

void frmPreferencias::done(int resultado) {
    // accept, reject and the window's close button all end here, so a mask lasts for one opening
    // and must be set again before the next restricted one.
    mascara = 0;
    DialogoConfiguracion::done(resultado);
}

void MostrarPreferencias(QWidget* padre) {
    // With no parent given, the active window serves, which may itself be null. exec returns only
    // once the dialog is closed, so it can live on the stack.
    frmPreferencias dialogo(padre ? padre : QApplication::activeWindow());
    dialogo.exec();
}

} // namespace cliente
