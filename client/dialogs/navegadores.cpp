/*
 * Keeps the browsers Mirasol can launch as registry records under CLAVE_NAVEGADORES, one subkey
 * per browser plus the value "activo" naming the one in use, and runs the dialog that edits them.
 * The free functions read and write the registry and, while a dialog is open, update its lists
 * through the file-level pointer dialogo. Both configuration routes, from the list of known
 * browsers and from the manual page, end in InstalarNavegador. In the dialog, recordado_ holds the
 * chosen name and rellenar_ tells whether the advanced page must be loaded again when it is next
 * shown.
 */
#include "navegadores.h"

#include "main_window/form_arranque.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "support/iconos_pe.h"
#include "support/imagenes.h"
#include "support/libreria.h"
#include "support/registro.h"
#include "support/rutas.h"
#include "support/textos_interfaz.h"
#include "support/twips.h"
#include "support/ventanas_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

namespace cliente {

namespace {

// Parent key of all the records. The value "activo" lives directly in it, and each subkey is named
// after its browser.
const std::string CLAVE_NAVEGADORES = std::string(CLAVE_MIRASOL) + "\\navegadores";
const char* const FICHERO_AYUDA = "navegad.hlp";
const char* const TITULO_EJECUTABLE = "Busque el archivo ejecutable de su navegador";
const char* const ERROR_GUARDANDO = "Error guardando la configuración del navegador.";
const char* const APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char* const VERSION_ACTUAL = "Software\\Microsoft\\Windows\\CurrentVersion";

// The predefined handle values of the four root keys.
constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000;
constexpr uint32_t HKEY_USERS = 0x80000003;

// Both tables are filled by IniciarTablasNavegadores, and code elsewhere depends on their row
// order, so a reordering has to be carried through there too.
std::vector<NavegadorConocido> conocidos;
std::vector<ClaveRaiz> raices;
// The open dialog, or null. Set by the frmNaveg constructor and cleared by its destructor, it is
// not an owner. The free functions test it to decide whether there are lists to update besides the
// registry.
frmNaveg* dialogo = nullptr;

// The argument type picks the decoding. Literals of this source are UTF-8 and take this overload,
// while std::string text, such as names and paths read from the registry, is in the machine's
// encoding and takes the next one. Turning a literal into a std::string before the call would
// therefore decode its accents wrongly.
QString u(const char* texto) {
    return QString::fromUtf8(texto);
}
QString u(const std::string& maquinaTexto) {
    return deMaquina(maquinaTexto);
}

// For "Netscape" this gives CLAVE_NAVEGADORES followed by "\Netscape". The name goes in as it is,
// so a backslash inside it would address a deeper key.
std::string claveNavegador(const std::string& nombre) {
    return CLAVE_NAVEGADORES + "\\" + nombre;
}

// Reads a text value and cuts it at its first NUL, so that a terminator stored with the data does
// not end up in comparisons, paths or labels.
bool leerTexto(uint32_t raiz, const std::string& clave, const char* valor, std::string* texto) {
    if (!LeerRegistro(raiz, clave, valor, texto))
        return false;
    *texto = CortarEnCero(*texto);
    return true;
}

void errorGuardando() {
    MensajeError(u(ERROR_GUARDANDO));
}

void errorNoAlmacenado() {
    MensajeError(lineas({"Mirasol ha detectado que el navegador seleccionado no está",
                         "instalado correctamente. Puede deberse a la corrupción de los",
                         "datos del registro, en cuyo caso deberá instalar el navegador",
                         "nuevamente. Otra posible causa es que Mirasol no reconozca",
                         "correctamente la versión de su navegador. En tal caso,",
                         "instálelo manualmente en la página Configuración Manual."}));
}

// The icon of a program file: the file's first icon, or false.
bool iconoFichero(const std::string& ruta, QPixmap* icono) {
    return !ruta.empty() && ExtraerIcono(ruta, icono);
}

// The result is not checked against the disk. Callers hand it to iconoFichero, which turns an
// empty path down before trying to extract anything.
std::string pathExe(const std::string& nombre) {
    std::string ruta;
    leerTexto(HKEY_CURRENT_USER, claveNavegador(nombre), "pathExe", &ruta);
    return ruta;
}

// The Yes/No/Cancel question (style 35) with the "atención" title.
int preguntaSiNoCancelar(const QString& texto) {
    namespace pi = platform::interaction;
    // The previous pointer is kept and put back after the box, because decidirNetscape calls this
    // with the wait pointer already set and still needs it afterwards.
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    // Style 35 is the question icon (32) plus the Yes/No/Cancel buttons (3). The caller has to
    // tell No from Cancel, so the two-way MensajePregunta would not do here.
    int boton = pi::messageBox(0, maquina(texto), tituloCaja("atención"),
                               pi::MB_ICONQUESTION | pi::MB_YESNOCANCEL);
    FijarPunteroPantalla(anterior);
    return boton;
}

// ---- finding a known browser's files

std::string buscarEjecutable(size_t fila) {
    // Tries the cheapest source first and stops at the first path that is a valid .exe. Rows 0 to
    // 2 look in App Paths, rows 0 and 1 then try the usual program folder, and whatever is left is
    // asked of the user. `fila` must be a valid row of conocidos, since it is not checked here.
    const NavegadorConocido& n = conocidos[fila];
    if (fila <= 2) {
        std::string ruta;
        if (leerTexto(HKEY_LOCAL_MACHINE, APP_PATHS + n.ejecutable, "", &ruta) &&
            FicheroValido(ruta, ".exe"))
            return ruta;
    }
    if (fila <= 1) {
        std::string carpeta;
        if (leerTexto(HKEY_LOCAL_MACHINE, VERSION_ACTUAL, "ProgramFilesDir", &carpeta)) {
            // With ProgramFilesDir "C:\Program Files" and row 1 this builds "C:\Program
            // Files\Netscape\Program\netscape.exe". The table's folder already ends in a
            // backslash, so none is added before the file name.
            std::string ruta = TerminarEnBarra(carpeta) + n.carpeta + n.ejecutable;
            if (FicheroValido(ruta, ".exe"))
                return ruta;
        }
    }
    // The filter is built as description and pattern joined by "|", for example "NCSA
    // Mosaic|mosaic.exe", so that the file box offers just that program. configurarAutomatico
    // takes an empty result as giving up.
    return ElegirFichero(TITULO_EJECUTABLE, n.nombre + "|" + n.ejecutable);
}

// Looks for an INI file named like the program, first in the Windows directory and then beside the
// program. With `preguntar` false the search stays silent, which lets decidirNetscape use it as a
// plain test. With true the user may pick the file, and an empty result means none was chosen.
std::string buscarIni(const std::string& ejecutable, bool preguntar) {
    // The last four characters are taken to be ".exe". The length test keeps the unsigned
    // subtraction from wrapping on a shorter path. For "C:\NS\netscape.exe" the stem is
    // "C:\NS\netscape", so the second candidate is "C:\NS\netscape.ini".
    if (ejecutable.size() > 4) {
        std::string sinExtension = ejecutable.substr(0, ejecutable.size() - 4);
        std::string enWindows = DirectorioWindows() + SepararRuta(sinExtension).fichero + ".ini";
        if (FicheroValido(enWindows, ".ini"))
            return enWindows;
        if (FicheroValido(sinExtension + ".ini", ".ini"))
            return sinExtension + ".ini";
    }
    if (!preguntar)
        return {};
    if (MensajePregunta(lineas({"Mirasol no ha podido encontra el fichero .ini",
                                "correspondiente a su navegador.", "¿Desea buscarlo usted?"})) !=
        BOTON_SI)
        return {};
    // These literals carry accents, so they are decoded from UTF-8 and converted to the machine's
    // encoding before the file box gets them. TITULO_EJECUTABLE is plain ASCII and needs no such
    // step.
    return ElegirFichero(maquina(u("Busque el archivo de iniciación de su navegador")),
                         maquina(u("Ficheros de iniciación|*.ini")));
}

// Where a browser keeps its start page in the registry: root key, subkey and value name. `hay` is
// false when the library gave no data, and raiz then only means something if the library set it.
struct LugarRegistro {
    bool hay = false;
    uint32_t raiz = 0;
    std::string subclave, valor;
};
// Asks the library for the place that belongs to row `fila` of conocidos, so the table's order has
// to agree with the library's numbering. When the library has no such function the result keeps
// its defaults: hay false, raiz 0 and empty texts.
LugarRegistro lugarRegistro(int fila) {
    LugarRegistro l;
    const auto& b = biblioteca();
    if (!b.vbObtenerDatosRegNavegador)
        return l;
    // The buffers start zeroed and are read back over their whole size, then cut at the first NUL.
    // Their size must stay the one that the library's interface defines.
    char subclave[MIRASOL_BUFFER_BLANCOS] = {}, valor[MIRASOL_BUFFER_BLANCOS] = {};
    l.hay = b.vbObtenerDatosRegNavegador(fila, &l.raiz, subclave, valor) != 0;
    l.subclave = CortarEnCero(std::string_view(subclave, sizeof subclave));
    l.valor = CortarEnCero(std::string_view(valor, sizeof valor));
    return l;
}
// The same for a browser that keeps its start page in an INI file: the section and the variable
// inside it.
struct LugarIni {
    bool hay = false;
    std::string seccion, clave;
};
// Counterpart of lugarRegistro for INI files, with the same row numbering and the same defaults
// when the library lacks the function.
LugarIni lugarIni(int fila) {
    LugarIni l;
    const auto& b = biblioteca();
    if (!b.vbObtenerDatosIniNavegador)
        return l;
    char seccion[MIRASOL_BUFFER_BLANCOS] = {}, clave[MIRASOL_BUFFER_BLANCOS] = {};
    l.hay = b.vbObtenerDatosIniNavegador(fila, seccion, clave) != 0;
    l.seccion = CortarEnCero(std::string_view(seccion, sizeof seccion));
    l.clave = CortarEnCero(std::string_view(clave, sizeof clave));
    return l;
}

// Where Netscape keeps its start page: 1 registry, 0 INI file, -1 stop
// (after the not-stored error when it was not decided by a question).
int decidirNetscape(const std::string& nombre, const std::string& ejecutable,
                    const LugarRegistro& lugar) {
    // The wait pointer stays on during the checks. Every outcome is left in r and the function has
    // one exit, so that the pointer is restored on all paths.
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_ESPERA);
    const auto& b = biblioteca();
    // A library without this function counts as "not 32 bits", which leads to the questions below
    // instead of a decision taken from the program file.
    bool bits32 = b.vbFichero32Bits && b.vbFichero32Bits(ejecutable.c_str()) != 0;
    std::string pagina;
    // `datos` asks for more than a known place: the start page value must really be readable
    // there, which shows that the browser has written its configuration on this machine.
    bool datos = lugar.hay && leerTexto(lugar.raiz, lugar.subclave, lugar.valor.c_str(), &pagina);
    int r = -1;
    // A 32-bit program is accepted only with registry data and never falls back to an INI file.
    // For other programs what was found decides: INI and registry ask the user, INI alone asks for
    // confirmation, registry alone gives 1, and neither gives the error and -1.
    if (bits32) {
        if (datos)
            r = 1;
        else
            errorNoAlmacenado();
    } else {
        bool ini = !buscarIni(ejecutable, false).empty();
        if (ini && datos) {
            int boton = preguntaSiNoCancelar(
                deMaquina(lineas({"Mirasol no ha podido determinar el Sistema",
                                  "Operativo para el que ha sido diseñado el"})) +
                u("\rnavegador ") + u(nombre) + u(" seleccionado.\r") +
                u("Su navegador, ¿es de 32 bits (Windows 95 o Windows NT)?"));
            // Yes gives 1 (registry), No gives 0 (INI file) and Cancel leaves -1, on which
            // configurarAutomatico installs nothing.
            r = boton == BOTON_SI ? 1 : boton == BOTON_NO ? 0 : -1;
        } else if (ini) {
            if (MensajePregunta(
                    lineas({"El ejecutable seleccionado esta diseñado para Windows 3.1x",
                            "Desea instalarlo de todas formas?"})) == BOTON_SI)
                r = 0;
        } else if (datos) {
            r = 1;
        } else {
            errorNoAlmacenado();
        }
    }
    FijarPunteroPantalla(anterior);
    return r;
}

// Writes the record's values in their order; the first failure deletes the
// subkey again.
bool escribirRegistro(const std::string& nombre, bool registro, const std::string& ejecutable,
                      const std::string& ini, uint32_t raiz, const std::string& seccion,
                      const std::string& clave) {
    std::string k = claveNavegador(nombre);
    // The && chain stops at the first write that fails. "tipo" is 1 for registry and 0 for INI,
    // and propiedades branches on it. "pathIni" is written only for INI records, and "claveRaiz"
    // is 0 in them.
    bool bien =
        EscribirRegistro(HKEY_CURRENT_USER, k, "tipo", uint32_t(registro ? 1 : 0)) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "pathExe", std::string_view(ejecutable)) &&
        (registro || EscribirRegistro(HKEY_CURRENT_USER, k, "pathIni", std::string_view(ini))) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "claveRaiz", registro ? raiz : 0u) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "seccion", std::string_view(seccion)) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "clave", std::string_view(clave));
    if (!bien) {
        errorGuardando();
        // RefrescarListas shows every subkey as a browser, so a half-written record must not stay
        // behind.
        BorrarClave(HKEY_CURRENT_USER, k);
    }
    return bien;
}

// A 16 x 16 picture of a 32 x 32 icon.
QPixmap pequeno(const QPixmap& icono) {
    return icono.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Help topic numbers of navegad.hlp.
const char* const TEMA = "temaAyuda";

// Attaches a help topic to a control as a dynamic property. TemaAyuda finds it there, so controls
// need no subclass or lookup table.
void tema(QWidget* w, int n) {
    w->setProperty(TEMA, n);
}

} // namespace

// ---- tables

void IniciarTablasNavegadores() {
    // May be called any number of times; only the first call fills the tables. The constructor and
    // both accessors rely on that.
    if (!conocidos.empty())
        return;
    // The row number is used as an identifier: buscarEjecutable and configurarAutomatico test for
    // rows 0, 1 and 2, and lugarRegistro and lugarIni pass the row to the library. New browsers
    // belong at the end, where they are treated as INI browsers.
    conocidos = {
        {"Microsoft Internet Explorer", "iexplore.exe", "Plus!\\Microsoft Internet\\"},
        {"Netscape", "netscape.exe", "Netscape\\Program\\"},
        {"NCSA Mosaic", "mosaic.exe", ""},
        {"Spy Glass Mosaic", "smosaic.exe", ""},
        {"Spy Glass Enhanced Mosaic", "emosaic.exe", ""},
    };
    // listaClavesRaiz is filled in this same order, so configurarManual can use the selected row
    // directly as an index. Row 2, for example, is HKEY_LOCAL_MACHINE.
    raices = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
    };
}

const std::vector<NavegadorConocido>& NavegadoresConocidos() {
    IniciarTablasNavegadores();
    return conocidos;
}
const std::vector<ClaveRaiz>& ClavesRaiz() {
    IniciarTablasNavegadores();
    return raices;
}

// ---- browser functions

std::string ObtenerNavegadorActivo() {
    // An empty result covers both a missing value and a choice that was cleared. Callers treat the
    // two alike, as no active browser.
    std::string activo;
    if (!leerTexto(HKEY_CURRENT_USER, CLAVE_NAVEGADORES, "activo", &activo))
        return {};
    return activo;
}

// An empty name clears the choice. The key is created first because it may not exist before the
// first browser is configured. The dialog is updated only after the write has worked, so its label
// does not show a choice that was not stored.
void FijarNavegadorActivo(const std::string& nombre) {
    if (!CrearClave(HKEY_CURRENT_USER, CLAVE_NAVEGADORES) ||
        !EscribirRegistro(HKEY_CURRENT_USER, CLAVE_NAVEGADORES, "activo",
                          std::string_view(nombre))) {
        errorGuardando();
        return;
    }
    if (dialogo)
        dialogo->MostrarActivo(nombre);
}

// A browser counts as installed when it has a record and the program named there is still a valid
// .exe, so removing the program from disk is enough to make this false. The empty name is turned
// down first, since it would address no record.
bool NavegadorInstalado(const std::string& nombre) {
    if (nombre.empty())
        return false;
    std::string ruta;
    if (!leerTexto(HKEY_CURRENT_USER, claveNavegador(nombre), "pathExe", &ruta))
        return false;
    return FicheroValido(ruta, ".exe");
}

// Removes the record and, if it was the active browser, the choice as well. Without a dialog the
// active name is read from the registry; with one it is taken from the label, and a name that is
// not in the list ends the work after the key is deleted.
void BorrarNavegador(const std::string& nombre) {
    BorrarClave(HKEY_CURRENT_USER, claveNavegador(nombre));
    if (!dialogo) {
        if (ObtenerNavegadorActivo() == nombre)
            FijarNavegadorActivo({});
        return;
    }
    if (!dialogo->QuitarElemento(nombre))
        return;
    // The choice must be cleared before RefrescarListas. That method compares the active name with
    // the records, and finding this one gone it would show its "has been uninstalled" notice for a
    // browser the user has just removed.
    if (deMaquina(nombre) == dialogo->lblNavegadorActivo->text())
        FijarNavegadorActivo({});
    dialogo->RefrescarListas();
}

// Stores a browser's record, updates the open dialog and settles which browser is active.
// `registro` says where the start page lives: true uses raiz, seccion and clave as root, subkey
// and value, while false takes seccion and clave as INI section and variable and first needs the
// INI file.
void InstalarNavegador(const std::string& nombre, const std::string& ejecutable, uint32_t raiz,
                       const std::string& seccion, const std::string& clave, bool registro) {
    std::string ini;
    if (!registro) {
        // Repeats until an INI file is found or the user agrees to cancel; any other answer starts
        // the search again. Nothing has been written yet, so cancelling leaves the registry as it
        // was.
        for (;;) {
            ini = buscarIni(ejecutable, true);
            if (!ini.empty())
                break;
            if (MensajePregunta(lineas({"No ha definido el fichero de iniciación del",
                                        "navegador. ¿Desea cancelar su instalación?"})) == BOTON_SI)
                return;
        }
    }
    // Has to be tested before CrearClave, after which the key would exist in every case and the
    // question about overwriting would come up for new browsers too.
    bool existia = ExisteClave({HKEY_CURRENT_USER, claveNavegador(nombre), ""});
    bool almacenado = false;
    if (existia && MensajePregunta(u("El navegador ") + u(nombre) +
                                   u(" ya existe.\r¿Desea modificar su "
                                     "configuración?")) != BOTON_SI) {
        almacenado = false;
    } else if (!CrearClave(HKEY_CURRENT_USER, claveNavegador(nombre))) {
        errorGuardando();
        return;
    } else {
        almacenado = escribirRegistro(nombre, registro, ejecutable, ini, raiz, seccion, clave);
        // escribirRegistro has already shown its error and removed the key, so a second message is
        // avoided by leaving here.
        if (!almacenado)
            return;
    }
    if (!almacenado) {
        errorNoAlmacenado();
        return;
    }
    if (dialogo) {
        // A name already listed gets its entry rebuilt from the registry, because its program and
        // therefore its icon may have changed. A new name is simply appended. Either way it leaves
        // the list of browsers still to be configured.
        if (dialogo->TieneElemento(nombre)) {
            dialogo->QuitarElemento(nombre);
            dialogo->RefrescarListas();
        } else {
            dialogo->AnadirElemento(nombre);
        }
        dialogo->QuitarConocido(nombre);
    }
    // Three cases follow. With another browser active the user is asked whether to switch. With
    // none active this one is chosen without asking. If it was already the active one, only the
    // confirmation appears and its icon is drawn again.
    std::string activo = ObtenerNavegadorActivo();
    if (!activo.empty() && activo != nombre) {
        if (MensajePregunta(u("El navegador ") + u(nombre) +
                            u(" se ha configurado correctamente.\r¿Desea que Mirasol lo utilice "
                              "cuando se conecte a un servidor WWW?")) == BOTON_SI)
            FijarNavegadorActivo(nombre);
        return;
    }
    if (activo.empty())
        FijarNavegadorActivo(nombre);
    MensajeAviso(u("El navegador ") + u(nombre) + u("\rse ha configurado correctamente."));
    if (dialogo)
        dialogo->RedibujarActivo();
}

void MostrarNavegadores(QWidget* padre) {
    // The local variable hides the file-level pointer of the same name. The constructor sets that
    // pointer to this object and the destructor clears it, so it is valid exactly while the dialog
    // exists.
    frmNaveg dialogo(padre);
    dialogo.exec();
}

// Climbs from the clicked control to the nearest ancestor with a topic. A click inside the browser
// list lands on its viewport, which has none, so the list's own 7 is returned. The climb ends at
// the dialog, and 0 means there is no help for that spot.
int TemaAyuda(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w->property(TEMA).isValid())
            return w->property(TEMA).toInt();
        if (qobject_cast<const QDialog*>(w))
            break;
    }
    return 0;
}

// ---- the dialog

frmNaveg* frmNaveg::abierto() {
    return dialogo;
}

frmNaveg::frmNaveg(QWidget* padre) : DialogoConfiguracion(padre) {
    IniciarTablasNavegadores();
    setObjectName(QStringLiteral("frmNaveg"));
    setWindowTitle(u("Configuración de navegadores"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size is given in twips and the children in pixels. At 15 twips to the pixel it comes to
    // 465 x 430, which leaves the frame (8 + 449) a margin of 8 on the right.
    setFixedSize(aPixeles(6975), aPixeles(6450));
    QPixmap icono = pequeno(ImagenPorDefecto());
    setWindowIcon(QIcon(icono));

    Agenda = new QTabBar(this);
    Agenda->setObjectName(QStringLiteral("Agenda"));
    Agenda->addTab(u("General"));
    Agenda->addTab(u("Configuración avanzada"));
    Agenda->setDrawBase(false);
    Agenda->setGeometry(8, 8, 449, 22);
    tema(Agenda, 4);
    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::StyledPanel);
    marco->setGeometry(8, 29, 449, 355);
    for (int i = 0; i < 2; ++i) {
        Hojas[i] = new QWidget(marco);
        Hojas[i]->setObjectName(QStringLiteral("Hojas%1").arg(i));
        Hojas[i]->setGeometry(2, 2, 445, 351);
    }
    construirGeneral(Hojas[0]);
    construirAvanzada(Hojas[1]);

    cmdTerminar = new QPushButton(u("&Cerrar"), this);
    cmdTerminar->setObjectName(QStringLiteral("cmdTerminar"));
    cmdTerminar->setGeometry(368, 395, 89, 25);
    cmdTerminar->setDefault(true);
    tema(cmdTerminar, 6);

    CuadroInvisible = new QLabel(this);
    CuadroInvisible->setObjectName(QStringLiteral("CuadroInvisible"));
    CuadroInvisible->setFixedSize(32, 32);
    CuadroInvisible->hide();

    connect(Agenda, &QTabBar::currentChanged, this, &frmNaveg::mostrarHoja);
    connect(cmdTerminar, &QPushButton::clicked, this, &QDialog::reject);
    mostrarHoja(0);

    // Loading: buttons off, the help file switched, the lists, the root keys.
    cmdActivar->setEnabled(false);
    cmdEliminar->setEnabled(false);
    cmdPropiedades->setEnabled(false);
    ayudaAnterior_ = CambiarFicheroAyuda(FICHERO_AYUDA);
    // Set before RefrescarListas, which can call FijarNavegadorActivo when the active browser has
    // disappeared; that function reaches this dialog's label through the pointer. The widgets
    // already exist at this point.
    dialogo = this;
    RefrescarListas();
    for (const ClaveRaiz& r : raices)
        listaClavesRaiz->addItem(u(r.nombre));
    rellenar_ = false;
    recordado_.clear();
    comprobarManual();
    // Filtering the whole application lets a click in help mode be caught on any control of the
    // dialog before the control reacts to it. The destructor takes the filter out again.
    qApp->installEventFilter(this);
}

frmNaveg::~frmNaveg() {
    qApp->removeEventFilter(this);
    if (dialogo == this)
        dialogo = nullptr;
}

void frmNaveg::construirGeneral(QWidget* hoja) {
    auto* Frame1 = new QGroupBox(u("Navegadores configurados"), hoja);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(6, 6, 433, 218);
    label1 =
        new QLabel(u("Navegador que utilizará Mirasol al conectar a un servidor WWW:"), Frame1);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setGeometry(12, 20, 409, 16);
    lblNavegadorActivo = new QLabel(Frame1);
    lblNavegadorActivo->setObjectName(QStringLiteral("lblNavegadorActivo"));
    lblNavegadorActivo->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblNavegadorActivo->setAutoFillBackground(true);
    lblNavegadorActivo->setBackgroundRole(QPalette::Base);
    lblNavegadorActivo->setGeometry(12, 44, 361, 22);
    CuadroNavegadorActivo = new QLabel(Frame1);
    CuadroNavegadorActivo->setObjectName(QStringLiteral("CuadroNavegadorActivo"));
    CuadroNavegadorActivo->setGeometry(389, 39, 32, 32);
    Label2 = new QLabel(u("Navegadores disponibles:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(12, 78, 300, 16);
    ListaNavegadores = new QTreeWidget(Frame1);
    ListaNavegadores->setObjectName(QStringLiteral("ListaNavegadores"));
    ListaNavegadores->setGeometry(12, 96, 313, 112);
    ListaNavegadores->setColumnCount(1);
    ListaNavegadores->setHeaderLabels({u("navegador")});
    ListaNavegadores->setRootIsDecorated(false);
    ListaNavegadores->setIconSize(QSize(16, 16));
    ListaNavegadores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaNavegadores->viewport()->installEventFilter(this);
    tema(ListaNavegadores, 7);
    cmdActivar = new QPushButton(u("&Activar"), Frame1);
    cmdActivar->setObjectName(QStringLiteral("cmdActivar"));
    cmdActivar->setGeometry(335, 96, 86, 25);
    tema(cmdActivar, 5);
    cmdEliminar = new QPushButton(u("&Eliminar"), Frame1);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    cmdEliminar->setGeometry(335, 129, 86, 25);
    tema(cmdEliminar, 2);
    cmdPropiedades = new QPushButton(u("&Propiedades"), Frame1);
    cmdPropiedades->setObjectName(QStringLiteral("cmdPropiedades"));
    cmdPropiedades->setGeometry(335, 162, 86, 25);
    tema(cmdPropiedades, 3);

    auto* Frame2 = new QGroupBox(u("Navegadores que pueden configurarse automáticamente:"), hoja);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(6, 230, 433, 115);
    listaNavegadoresComerciales = new QListWidget(Frame2);
    listaNavegadoresComerciales->setObjectName(QStringLiteral("listaNavegadoresComerciales"));
    listaNavegadoresComerciales->setGeometry(12, 22, 313, 82);
    tema(listaNavegadoresComerciales, 9);
    cmdAnadirAutomatico = new QPushButton(u("Con&figurar"), Frame2);
    cmdAnadirAutomatico->setObjectName(QStringLiteral("cmdAnadirAutomatico"));
    cmdAnadirAutomatico->setGeometry(335, 22, 86, 25);
    cmdAnadirAutomatico->setEnabled(false);
    tema(cmdAnadirAutomatico, 4);

    connect(ListaNavegadores, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* e) { clicLista(e); });
    // A double click selects first, so that recordado_ is the item under the pointer when activar
    // reads it.
    connect(ListaNavegadores, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* e) {
        clicLista(e);
        if (cmdActivar->isEnabled())
            activar();
    });
    connect(cmdActivar, &QPushButton::clicked, this, &frmNaveg::activar);
    connect(cmdEliminar, &QPushButton::clicked, this, &frmNaveg::eliminar);
    connect(cmdPropiedades, &QPushButton::clicked, this, &frmNaveg::propiedades);
    connect(listaNavegadoresComerciales, &QListWidget::itemClicked, this,
            [this] { cmdAnadirAutomatico->setEnabled(true); });
    connect(listaNavegadoresComerciales, &QListWidget::itemDoubleClicked, this,
            &frmNaveg::configurarAutomatico);
    connect(cmdAnadirAutomatico, &QPushButton::clicked, this, &frmNaveg::configurarAutomatico);
}

void frmNaveg::construirAvanzada(QWidget* hoja) {
    auto* Frame3 = new QGroupBox(u("Identificación del navegador"), hoja);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(6, 6, 433, 114);
    lblNombreNavegador = new QLabel(u("Nombre:"), Frame3);
    lblNombreNavegador->setObjectName(QStringLiteral("lblNombreNavegador"));
    lblNombreNavegador->setGeometry(12, 26, 100, 16);
    txtNombreNavegador = new QLineEdit(Frame3);
    txtNombreNavegador->setObjectName(QStringLiteral("txtNombreNavegador"));
    txtNombreNavegador->setGeometry(118, 22, 255, 21);
    tema(txtNombreNavegador, 12);
    lblComando = new QLabel(u("Línea de comando:"), Frame3);
    lblComando->setObjectName(QStringLiteral("lblComando"));
    lblComando->setGeometry(12, 56, 104, 16);
    txtPathExe = new QLineEdit(Frame3);
    txtPathExe->setObjectName(QStringLiteral("txtPathExe"));
    txtPathExe->setGeometry(118, 52, 255, 21);
    tema(txtPathExe, 12);
    cmdExaminar = new QPushButton(u("&Examinar"), Frame3);
    cmdExaminar->setObjectName(QStringLiteral("cmdExaminar"));
    cmdExaminar->setGeometry(118, 80, 86, 25);
    tema(cmdExaminar, 13);
    CuadroNavegadorAvanzado = new QLabel(Frame3);
    CuadroNavegadorAvanzado->setObjectName(QStringLiteral("CuadroNavegadorAvanzado"));
    CuadroNavegadorAvanzado->setGeometry(389, 22, 32, 32);

    auto* Frame4 = new QGroupBox(u("Configuración del navegador"), hoja);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setGeometry(6, 126, 433, 219);
    Label4 = new QLabel(u("Configuración almacenada en:"), Frame4);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(12, 24, 250, 16);
    opcionIni = new QRadioButton(u("Fichero .ini"), Frame4);
    opcionIni->setObjectName(QStringLiteral("opcionIni"));
    opcionIni->setGeometry(24, 44, 120, 20);
    tema(opcionIni, 14);
    opcionRegistro = new QRadioButton(u("Registro de Windows"), Frame4);
    opcionRegistro->setObjectName(QStringLiteral("opcionRegistro"));
    opcionRegistro->setGeometry(150, 44, 170, 20);
    opcionRegistro->setChecked(true);
    tema(opcionRegistro, 15);
    Label3 = new QLabel(u("Configuración de la página raíz:"), Frame4);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(12, 74, 250, 16);
    lblSeccion = new QLabel(Frame4);
    lblSeccion->setObjectName(QStringLiteral("lblSeccion"));
    lblSeccion->setGeometry(24, 100, 90, 16);
    txtSeccion = new QLineEdit(Frame4);
    txtSeccion->setObjectName(QStringLiteral("txtSeccion"));
    txtSeccion->setGeometry(118, 96, 303, 21);
    lblClave = new QLabel(Frame4);
    lblClave->setObjectName(QStringLiteral("lblClave"));
    lblClave->setGeometry(24, 128, 90, 16);
    txtClave = new QLineEdit(Frame4);
    txtClave->setObjectName(QStringLiteral("txtClave"));
    txtClave->setGeometry(118, 124, 303, 21);
    listaClavesRaiz = new QListWidget(Frame4);
    listaClavesRaiz->setObjectName(QStringLiteral("listaClavesRaiz"));
    listaClavesRaiz->setGeometry(118, 152, 207, 58);
    tema(listaClavesRaiz, 20);
    cmdAnadirManual = new QPushButton(u("Con&figurar"), Frame4);
    cmdAnadirManual->setObjectName(QStringLiteral("cmdAnadirManual"));
    cmdAnadirManual->setGeometry(335, 152, 86, 25);
    tema(cmdAnadirManual, 15);
    cmdAyudaManual = new QPushButton(u("A&yuda"), Frame4);
    cmdAyudaManual->setObjectName(QStringLiteral("cmdAyudaManual"));
    cmdAyudaManual->setGeometry(335, 185, 86, 25);
    tema(cmdAyudaManual, 22);

    // Any edit re-evaluates whether the form is complete, so code that fills the fields, such as
    // propiedades, does not have to set the button itself.
    for (QLineEdit* t : {txtNombreNavegador, txtPathExe, txtSeccion, txtClave})
        connect(t, &QLineEdit::textChanged, this, &frmNaveg::comprobarManual);
    connect(txtPathExe, &QLineEdit::textChanged, this, [this](const QString& texto) {
        QPixmap icono;
        if (!texto.isEmpty() && iconoFichero(maquina(texto), &icono))
            CuadroNavegadorAvanzado->setPixmap(icono);
        else
            CuadroNavegadorAvanzado->clear();
    });
    // One connection is enough: both radio buttons share a parent and exclude each other, so
    // choosing either of them toggles opcionIni.
    connect(opcionIni, &QRadioButton::toggled, this, &frmNaveg::opcionCambiada);
    connect(listaClavesRaiz, &QListWidget::itemSelectionChanged, this, &frmNaveg::comprobarManual);
    connect(cmdExaminar, &QPushButton::clicked, this, &frmNaveg::examinar);
    connect(cmdAnadirManual, &QPushButton::clicked, this, &frmNaveg::configurarManual);
    connect(cmdAyudaManual, &QPushButton::clicked, this, &frmNaveg::entrarAyuda);
    // Called last because it sets the labels and, through comprobarManual, uses the list and
    // cmdAnadirManual, which must have been created by then.
    opcionCambiada();
}

// Shows one page and hides the other; `indice` must be 0 or 1, as 1 - indice picks the page to
// hide. Both the tab bar and propiedades call it.
void frmNaveg::mostrarHoja(int indice) {
    Hojas[indice]->show();
    Hojas[1 - indice]->hide();
    if (Agenda->currentIndex() != indice) {
        // When the change comes from code, the tab bar would emit currentChanged and enter this
        // method again; the blocker prevents that.
        QSignalBlocker b(Agenda);
        Agenda->setCurrentIndex(indice);
    }
    // Loads the advanced page only if the selection has changed since the last time, so edits
    // survive a visit to the other tab. propiedades clears rellenar_ before it calls back here,
    // which ends the recursion.
    if (indice == 1 && rellenar_)
        propiedades();
}

// Rebuilds both lists from the registry. A known browser is offered for automatic configuration
// only while it has no record, so the two lists do not share one.
void frmNaveg::RefrescarListas() {
    ListaNavegadores->clear();
    IconosNavegadores.clear();
    if (ExisteClave({HKEY_CURRENT_USER, CLAVE_NAVEGADORES, ""})) {
        IconosNavegadores[""] = pequeno(ImagenPorDefecto());
        std::string activo = ObtenerNavegadorActivo();
        lblNavegadorActivo->setText(u(activo));
        if (!activo.empty() && !NavegadorInstalado(activo)) {
            MensajeAviso(
                lineas({"El navegador activo ha sido desinstalado.",
                        "Se eliminará de la lista de navegadores", "disponibles para Mirasol."}));
            // The record goes, and "activo" with it: a name left there
            // would name no record and bring this notice back every time.
            BorrarClave(HKEY_CURRENT_USER, claveNavegador(activo));
            FijarNavegadorActivo({});
            // FijarNavegadorActivo reaches the label only if its write succeeds. Clearing it here
            // as well keeps the removed name off the screen after a failed write.
            lblNavegadorActivo->clear();
        }
        RedibujarActivo();
        for (const std::string& nombre : ListarSubclaves(HKEY_CURRENT_USER, CLAVE_NAVEGADORES))
            AnadirElemento(nombre);
    }
    listaNavegadoresComerciales->clear();
    for (const NavegadorConocido& n : conocidos)
        if (!ExisteClave({HKEY_CURRENT_USER, claveNavegador(n.nombre), ""}))
            listaNavegadoresComerciales->addItem(u(n.nombre));
    cmdAnadirAutomatico->setEnabled(listaNavegadoresComerciales->currentItem() != nullptr);
}

void frmNaveg::MostrarActivo(const std::string& nombre) {
    lblNavegadorActivo->setText(u(nombre));
    RedibujarActivo();
}

// Takes the name from the label and not from the registry, so the label must be set first, as
// MostrarActivo does.
void frmNaveg::RedibujarActivo() {
    std::string activo = maquina(lblNavegadorActivo->text());
    QPixmap icono;
    if (!activo.empty() && iconoFichero(pathExe(activo), &icono))
        CuadroNavegadorActivo->setPixmap(icono);
    else
        CuadroNavegadorActivo->clear();
}

bool frmNaveg::TieneElemento(const std::string& nombre) const {
    for (int i = 0; i < ListaNavegadores->topLevelItemCount(); ++i)
        if (ListaNavegadores->topLevelItem(i)->data(0, Qt::UserRole).toString() == u(nombre))
            return true;
    return false;
}

bool frmNaveg::QuitarElemento(const std::string& nombre) {
    for (int i = 0; i < ListaNavegadores->topLevelItemCount(); ++i) {
        if (ListaNavegadores->topLevelItem(i)->data(0, Qt::UserRole).toString() == u(nombre)) {
            // takeTopLevelItem hands over ownership of the item, so it has to be deleted here. The
            // cached icon goes with it.
            delete ListaNavegadores->takeTopLevelItem(i);
            IconosNavegadores.erase(nombre);
            return true;
        }
    }
    return false;
}

// Appends a browser without looking for duplicates; InstalarNavegador checks with TieneElemento
// first. The name is also stored as the item's user data, which is what the searches and clicLista
// read.
void frmNaveg::AnadirElemento(const std::string& nombre) {
    QPixmap icono;
    auto* elemento = new QTreeWidgetItem(ListaNavegadores, {u(nombre)});
    elemento->setData(0, Qt::UserRole, u(nombre));
    if (iconoFichero(pathExe(nombre), &icono)) {
        CuadroInvisible->setPixmap(icono);
        IconosNavegadores[nombre] = pequeno(icono);
        elemento->setIcon(0, QIcon(IconosNavegadores[nombre]));
    } else {
        // Programs without a usable icon share one default picture, created here if
        // RefrescarListas has not already done so.
        if (!IconosNavegadores.count(""))
            IconosNavegadores[""] = pequeno(ImagenPorDefecto());
        elemento->setIcon(0, QIcon(IconosNavegadores[""]));
    }
}

void frmNaveg::QuitarConocido(const std::string& nombre) {
    // Deleting a QListWidgetItem also takes it out of its list. findItems returned a separate
    // list, so the loop is not disturbed by that.
    for (auto* e : listaNavegadoresComerciales->findItems(u(nombre), Qt::MatchExactly))
        delete e;
    if (!listaNavegadoresComerciales->currentItem())
        cmdAnadirAutomatico->setEnabled(false);
}

void frmNaveg::DeshabilitarBotones() {
    cmdActivar->setEnabled(false);
    cmdEliminar->setEnabled(false);
    cmdPropiedades->setEnabled(false);
}

void frmNaveg::clicLista(QTreeWidgetItem* elemento) {
    std::string nombre = maquina(elemento->data(0, Qt::UserRole).toString());
    // Only a different name marks the advanced page for reloading. Clicking the same browser again
    // keeps what the user may have typed there.
    if (nombre != recordado_) {
        recordado_ = nombre;
        rellenar_ = true;
    }
    cmdActivar->setEnabled(true);
    cmdEliminar->setEnabled(true);
    cmdPropiedades->setEnabled(true);
}

void frmNaveg::activar() {
    if (recordado_.empty())
        return;
    if (!NavegadorInstalado(recordado_)) {
        MensajeAviso(lineas({"El navegador seleccionado ha sido desinstalado. Se",
                             "eliminará de la lista de navegadores disponibles",
                             "para Mirasol. Elija otro navegador activo."}));
        // BorrarNavegador takes the name by reference, so a copy is made before recordado_ is
        // cleared; otherwise it would receive an empty name.
        std::string nombre = recordado_;
        recordado_.clear();
        BorrarNavegador(nombre);
        DeshabilitarBotones();
        return;
    }
    FijarNavegadorActivo(recordado_);
}

void frmNaveg::eliminar() {
    if (recordado_.empty())
        return;
    if (MensajePregunta(u("¿Está seguro que desea eliminar el navegador ") + u(recordado_) +
                        u("?")) != BOTON_SI)
        return;
    std::string nombre = recordado_;
    recordado_.clear();
    BorrarNavegador(nombre);
    DeshabilitarBotones();
}

// Loads the selected record into the advanced page and shows it, or shows an empty form when
// nothing is selected. Fields are filled as they are read, so a value that cannot be read stops
// the loading with an error and leaves the earlier ones on screen.
void frmNaveg::propiedades() {
    // Must come before any mostrarHoja(1), which would otherwise call this method again.
    rellenar_ = false;
    if (recordado_.empty()) {
        limpiarManual();
        mostrarHoja(1);
        return;
    }
    txtNombreNavegador->setText(u(recordado_));
    std::string k = claveNavegador(recordado_);
    uint32_t tipoRegistro = 0, raiz = 0;
    std::string ruta, seccion, clave;
    auto corrupto = [this] {
        MensajeError(lineas({"No se puede leer la configuración del navegador seleccionado.",
                             "La información del registro está corrupta o ha sido",
                             "modificada por otra aplicación. Intente dar de baja",
                             "y volver a dar de alta nuevamente el navegador."}));
        mostrarHoja(1);
    };
    if (!LeerRegistro(HKEY_CURRENT_USER, k, "tipo", &tipoRegistro))
        return corrupto();
    if (tipoRegistro == 0) {
        opcionIni->setChecked(true);
    } else {
        opcionRegistro->setChecked(true);
        if (!LeerRegistro(HKEY_CURRENT_USER, k, "claveRaiz", &raiz))
            return corrupto();
        listaClavesRaiz->clearSelection();
        // Turns the stored handle back into a row. A value that is in none of the four roots
        // leaves the list without a selection, and comprobarManual then keeps the button disabled.
        for (size_t i = 0; i < raices.size(); ++i)
            if (raices[i].valor == raiz)
                listaClavesRaiz->setCurrentRow(int(i));
    }
    if (!leerTexto(HKEY_CURRENT_USER, k, "pathExe", &ruta))
        return corrupto();
    txtPathExe->setText(u(ruta));
    if (!leerTexto(HKEY_CURRENT_USER, k, "seccion", &seccion))
        return corrupto();
    txtSeccion->setText(u(seccion));
    if (!leerTexto(HKEY_CURRENT_USER, k, "clave", &clave))
        return corrupto();
    txtClave->setText(u(clave));
    mostrarHoja(1);
}

void frmNaveg::configurarAutomatico() {
    QListWidgetItem* elegido = listaNavegadoresComerciales->currentItem();
    if (!elegido)
        return;
    std::string nombre = maquina(elegido->text());
    // The list holds only the browsers without a record, so its row numbers differ from the
    // table's. The row is found by name instead.
    size_t fila = 0;
    while (fila < conocidos.size() && conocidos[fila].nombre != nombre)
        ++fila;
    if (fila == conocidos.size())
        return;
    std::string ejecutable = buscarEjecutable(fila);
    if (ejecutable.empty())
        return;
    int f = int(fila);
    // Row 0 always uses the registry, row 1 depends on what decidirNetscape finds or asks, and the
    // others use an INI file. An INI record is stored with root 0.
    if (fila == 0) {
        LugarRegistro l = lugarRegistro(f);
        InstalarNavegador(nombre, ejecutable, l.raiz, l.subclave, l.valor, true);
    } else if (fila == 1) {
        LugarRegistro l = lugarRegistro(f);
        int decision = decidirNetscape(nombre, ejecutable, l);
        if (decision == 1) {
            InstalarNavegador(nombre, ejecutable, l.raiz, l.subclave, l.valor, true);
        } else if (decision == 0) {
            LugarIni i = lugarIni(f);
            InstalarNavegador(nombre, ejecutable, 0, i.seccion, i.clave, false);
        }
    } else {
        LugarIni i = lugarIni(f);
        InstalarNavegador(nombre, ejecutable, 0, i.seccion, i.clave, false);
    }
    // A successful installation removes the item through QuitarConocido, which may leave the list
    // with no current item to configure.
    if (!listaNavegadoresComerciales->currentItem())
        cmdAnadirAutomatico->setEnabled(false);
}

// Checks the typed path from the general to the particular: form, existing drive, fixed disk,
// valid program. The first failure shows its message and empties the path, and nothing is stored.
void frmNaveg::configurarManual() {
    std::string ruta = maquina(txtPathExe->text());
    auto fallo = [this](const QString& texto) {
        MensajeError(texto);
        txtPathExe->clear();
        CuadroNavegadorAvanzado->clear();
    };
    // "c:\ruta\fichero.exe" passes; "fichero.exe" and "c:fichero.exe" do not. The length is tested
    // first, so the two indexes are valid.
    if (ruta.size() < 3 || ruta[1] != ':' || ruta[2] != '\\')
        return fallo(deMaquina(lineas({"La línea de comando debe especificarse",
                                       "con la ruta absoluta, incluida la unidad.",
                                       "Por ejemplo, c:\\ruta\\fichero.exe"})));
    std::string unidad = ruta.substr(0, 2);
    // The cast is needed because toupper is undefined for negative values, which an accented
    // character gives where char is signed. The letter is raised to upper case to compare it with
    // the drive list.
    char letra = char(std::toupper(static_cast<unsigned char>(ruta[0])));
    bool existe = false;
    for (char d : platform::files::drives())
        existe = existe || d == letra;
    if (!existe)
        return fallo(u("La unidad ") + u(unidad) + u(" no es válida."));
    if (platform::files::driveType(letra) != platform::files::DriveType::Fixed)
        return fallo(u("La unidad ") + u(unidad) + u(" no corresponde a un disco fijo."));
    if (!FicheroValido(ruta, ".exe"))
        return fallo(u("El fichero especificado no existe o no es ejecutable."));
    bool registro = !opcionIni->isChecked();
    uint32_t raiz = 0;
    // Without a current row the index would be -1, which becomes a huge number as size_t.
    if (registro && listaClavesRaiz->currentRow() >= 0)
        raiz = raices[size_t(listaClavesRaiz->currentRow())].valor;
    InstalarNavegador(maquina(txtNombreNavegador->text()), ruta, raiz, maquina(txtSeccion->text()),
                      maquina(txtClave->text()), registro);
    limpiarManual();
}

void frmNaveg::limpiarManual() {
    for (QLineEdit* t : {txtNombreNavegador, txtPathExe, txtSeccion, txtClave})
        t->clear();
    CuadroNavegadorAvanzado->clear();
    opcionRegistro->setChecked(true);
    listaClavesRaiz->clearSelection();
    // clearSelection leaves the current row in place, and configurarManual reads the current row
    // while comprobarManual reads the selection, so both are reset.
    listaClavesRaiz->setCurrentRow(-1);
    comprobarManual();
}

void frmNaveg::examinar() {
    std::string ruta = ElegirFichero(TITULO_EJECUTABLE, "Ficheros ejecutables|*.exe");
    // Setting the text fires textChanged, which refreshes the icon and the state of the button.
    txtPathExe->setText(u(ruta));
}

// The same two fields serve both kinds of storage: section and variable for an INI file, key and
// value for the registry. The labels, the help topics and the root key list follow the choice.
void frmNaveg::opcionCambiada() {
    bool ini = opcionIni->isChecked();
    lblSeccion->setText(ini ? u("Sección:") : u("Clave:"));
    lblClave->setText(ini ? u("Variable:") : u("Valor:"));
    tema(txtSeccion, ini ? 16 : 17);
    tema(txtClave, ini ? 18 : 19);
    listaClavesRaiz->setVisible(!ini);
    comprobarManual();
}

// All four texts are required, and registry storage also needs a selected root key. An INI file
// does not, as its list is hidden.
void frmNaveg::comprobarManual() {
    bool completo = !txtNombreNavegador->text().isEmpty() && !txtPathExe->text().isEmpty() &&
                    !txtSeccion->text().isEmpty() && !txtClave->text().isEmpty() &&
                    (opcionIni->isChecked() || !listaClavesRaiz->selectedItems().isEmpty());
    Habilitar(cmdAnadirManual, completo);
}

void frmNaveg::entrarAyuda() {
    MensajeAviso(lineas({"A continuación, posicione el cursor con la",
                         "interrogación sobre el elemento del que",
                         "desea obtener ayuda y haga clic con el ratón."}));
    // The mode lasts for one click: eventFilter ends it at the next mouse press inside the dialog.
    modoAyuda_ = true;
    setCursor(Qt::WhatsThisCursor);
}

bool frmNaveg::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F1 && isActiveWindow())
        return true; // F1 is not this dialog's
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        // The application filter also sees objects that are not widgets, such as the native window
        // that gets the press first. The cast gives null for them and the event goes on until it
        // reaches the control itself.
        if (modoAyuda_ && w && w->window() == this) {
            modoAyuda_ = false;
            unsetCursor();
            // A control without a topic starts nothing. For the browser list the command begins
            // "winhlp32 -p -n 7", followed by the path of the help file.
            if (int n = TemaAyuda(w)) {
                const auto& b = biblioteca();
                std::string orden = "winhlp32 -p -n " + std::to_string(n) + " " +
                                    DirectorioPrograma() + FICHERO_AYUDA;
                if (b.CrearTarea)
                    if (MirasolTarea t = b.CrearTarea(orden.c_str()); t && b.LiberarDescriptorTarea)
                        b.LiberarDescriptorTarea(t);
            }
            // The click is consumed even without a topic, so asking for help on a button does not
            // press it.
            return true;
        }
        if (objeto == ListaNavegadores->viewport()) {
            auto* raton = static_cast<QMouseEvent*>(evento);
            // A press on the empty part of the list drops the selection. Setting rellenar_ makes
            // the advanced page come up blank next time, because propiedades clears the form when
            // no name is remembered.
            if (!ListaNavegadores->itemAt(raton->position().toPoint())) {
                if (!recordado_.empty()) {
                    recordado_.clear();
                    rellenar_ = true;
                }
                ListaNavegadores->clearSelection();
                DeshabilitarBotones();
            }
        }
    }
    return DialogoConfiguracion::eventFilter(objeto, evento);
}

bool frmNaveg::puedeCerrar() {
    if (!lblNavegadorActivo->text().isEmpty())
        return true;
    // The question offers to choose a browser before leaving, so Yes keeps the dialog open and any
    // other answer lets it close.
    return MensajePregunta(lineas({"No se ha definido ningún navegador activo.",
                                   "¿Desea hacerlo antes de finalizar el diálogo?"})) != BOTON_SI;
}

void frmNaveg::done(int resultado) {
    // Returning without calling the base leaves the dialog open. The help file is restored only
    // after this test, since a dialog that stays open still needs its own.
    if (!puedeCerrar())
        return;
    RestaurarFicheroAyuda(ayudaAnterior_);
    DialogoConfiguracion::done(resultado);
}

void frmNaveg::closeEvent(QCloseEvent* evento) {
    // The close box ends in done(), which asks and may keep the dialog.
    QDialog::closeEvent(evento);
}

} // namespace cliente
