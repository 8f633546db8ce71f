// The connection wizard.
#include "dialogos/form_def_conexion.h"

#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/validador.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_sel_pais_ultramar.h"
#include "dialogos/modem_ultramar.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/ultramar.h"
#include "nucleo/ventanas.h"
#include "platform/encoding.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

// Resources of a static library are registered by name, outside any namespace.
static void registrarRecursos() {
    Q_INIT_RESOURCE(cliente);
}

namespace cliente {
namespace {

// The subkeys of this key are named after the connections; nombreGuardado reads the stored
// spellings from them.
const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives an empty string when the text has a character outside Windows-1252, because aMaquina then
// leaves `s` as it was.
std::string m(const QString& texto) {
    std::string s;
    aMaquina(texto, &s);
    return s;
}

// Hands the widget back with its own type, so that making, naming and storing a control fit in one
// expression.
template <typename T> T* nombrar(T* w, const char* nombre) {
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

// The tall picture at the left of page 1, a resource of the program.
QPixmap dibujoDialogo(QSize tamano) {
    registrarRecursos();
    QPixmap p(QStringLiteral(":/cliente/asistente.bmp"));
    // A picture of another size is stretched to `tamano` without keeping its proportions. Page 1
    // asks for 1800 x 4200 twips, which is 120 x 280 pixels at 96 dpi.
    return p.size() == tamano ? p : p.scaled(tamano);
}

QPixmap iconoFichero(const std::string& fichero) {
    QPixmap p;
    // A bare name such as "cpi.ico" is looked for in the icon folder; an absolute path is taken as
    // it is. The result of CargarImagen can be ignored because `p` holds the default picture when
    // the file cannot be loaded.
    std::string ruta = RutaAbsoluta(fichero) ? fichero : DirectorioIconos() + fichero;
    CargarImagen(ruta, &p);
    return p;
}

// The stored spelling of a connection name (registry names compare without
// regard to case); empty when there is none.
std::string nombreGuardado(const std::string& nombre) {
    // With "Casa" stored, both "casa" and "CASA" give "Casa".
    for (const std::string& n : ListarSubclaves(HKEY_CURRENT_USER, CLAVE_CONEXIONES))
        if (platform::encoding::equalNoCase(n, nombre))
            return n;
    return {};
}

// The icon store's file of a connection; false when it has no icon. The
// store is loaded while there is a main window to show it; without one (the
// CPI mode) the registry is read.
bool iconoGuardado(const std::string& nombre, std::string* fichero) {
    if (ventanaPrincipal()) {
        // Entries of the store that are not in use are passed over, even when their name matches.
        for (const EntradaIcono& i : IconosGuardados())
            if (i.enUso && platform::encoding::equalNoCase(i.nombre, nombre)) {
                *fichero = i.fichero;
                return true;
            }
        return false;
    }
    return LeerRegistro(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\iconos\\" + nombre,
                        "FicheroIcono", fichero);
}

// Removes the connection's icon without asking.
void quitarIcono(const std::string& nombre) {
    std::string fichero;
    if (!iconoGuardado(nombre, &fichero))
        return;
    // The registry key goes first and the store is loaded again after it, so that the icons in
    // memory follow what the registry now holds.
    BorrarClave(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\iconos\\" + nombre);
    if (ventanaPrincipal())
        CargarIconos();
}

} // namespace

// Builds the controls and their connections but reads no connection: the fields are filled by
// primeraActivacion when the dialog is first shown. The page builders run before the buttons
// exist, so no signal may reach validar until BotonDefinirCx has been made; for that reason the
// builders set their initial states before connecting the signals.
FormDefConexion::FormDefConexion(int proposito, const std::string& nombre, const DatosCPI& cpi,
                                 QWidget* padre)
    : DialogoConfiguracion(padre), proposito_(proposito), nombreDado_(nombre), cpi_(cpi) {
    setObjectName(QStringLiteral("FormDefConexion"));
    static const char* const titulos[] = {"Definir conexión", "Instalar CPI", "Modificar conexión",
                                          "Crear icono", "Modificar icono"};
    // The purposes count from 1 and the titles from 0, so purpose 3 takes titulos[2], "Modificar
    // conexión". A purpose outside 1 to 5 gets the nearest title instead of reading past the
    // table.
    setWindowTitle(u(titulos[std::clamp(proposito, 1, 5) - 1]));
    AyudaConF1(this, temaAyuda());

    Agenda = nombrar(new QTabBar(this), "Agenda");
    Agenda->addTab(QStringLiteral("General"));
    // The tab's data names its page, and the last character is the page number: "hoja2" gives 2.
    // The handlers and MostrarPagina go by this data and not by the tab's position, so a new tab
    // needs it too, with a single digit.
    Agenda->setTabData(0, QStringLiteral("hoja1"));
    Agenda->addTab(QStringLiteral("Icono"));
    Agenda->setTabData(1, QStringLiteral("hoja2"));
    Agenda->setDrawBase(true);
    Agenda->setExpanding(false);

    auto* marcoPaginas = new QFrame(this);
    marcoPaginas->setObjectName(QStringLiteral("MarcoPaginas"));
    marcoPaginas->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto* paginas = new QGridLayout(marcoPaginas);
    Pagina1 = nombrar(new QWidget(marcoPaginas), "Pagina1");
    Pagina2 = nombrar(new QWidget(marcoPaginas), "Pagina2");
    Pagina3 = nombrar(new QWidget(marcoPaginas), "Pagina3");
    // The three pages share one cell of the grid; MostrarPagina shows one and hides the other two.
    for (QWidget* p : {Pagina1, Pagina2, Pagina3})
        paginas->addWidget(p, 0, 0);
    crearPagina1();
    crearPagina2();
    crearPagina3();

    BotonAnterior = nombrar(new QPushButton(u("<<&Anterior"), this), "BotonAnterior");
    BotonSiguiente = nombrar(new QPushButton(u("&Siguiente>>"), this), "BotonSiguiente");
    BotonDefinirCx = nombrar(new QPushButton(u("&Aceptar"), this), "BotonDefinirCx");
    BotonCancelarCx = nombrar(new QPushButton(u("&Cancelar"), this), "BotonCancelarCx");
    BotonDefinirCx->setDefault(true);
    // Stays disabled until validar finds the fields complete.
    BotonDefinirCx->setEnabled(false);
    auto* botones = new QHBoxLayout;
    botones->addWidget(BotonAnterior);
    botones->addWidget(BotonSiguiente);
    botones->addStretch();
    botones->addWidget(BotonDefinirCx);
    botones->addWidget(BotonCancelarCx);

    auto* todo = new QVBoxLayout(this);
    todo->setSpacing(0);
    todo->addWidget(Agenda);
    todo->addWidget(marcoPaginas, 1);
    todo->addSpacing(aPixeles(120));
    todo->addLayout(botones);
    // At 96 dpi this is 560 x 380 pixels.
    setFixedSize(aPixeles(8400), aPixeles(5700));

    // Without international access in the country every connection is
    // national: the choice is neither shown nor enabled.
    bool internacional = cliente::AccesoInternacional();
    OpcionesPais->setVisible(internacional);
    // The enabled state is more than looks: accesoCambiado, Completo and valores take the
    // connection as national when this group is disabled, whatever button is checked.
    OpcionesPais->setEnabled(internacional);

    // A click or a key on the tab strip; MostrarPagina's own change of the
    // tab comes back here for the page already shown.
    connect(Agenda, &QTabBar::currentChanged, this, [this](int i) {
        // The index is -1 when the strip has no current tab, and there is no page to show then.
        if (i >= 0)
            MostrarPagina(Agenda->tabData(i).toString().back().digitValue());
    });
    connect(BotonAnterior, &QPushButton::clicked, this, [this] {
        // Back and forward move by position in the strip, so they take in the international tab
        // just while accesoCambiado keeps it there.
        int i = Agenda->currentIndex();
        if (i > 0)
            MostrarPagina(Agenda->tabData(i - 1).toString().back().digitValue());
    });
    connect(BotonSiguiente, &QPushButton::clicked, this, [this] {
        int i = Agenda->currentIndex();
        if (i + 1 < Agenda->count())
            MostrarPagina(Agenda->tabData(i + 1).toString().back().digitValue());
    });
    connect(BotonDefinirCx, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(BotonCancelarCx, &QPushButton::clicked, this, [this] { reject(); });
}

void FormDefConexion::crearPagina1() {
    DibujoDialogo = nombrar(new QLabel(Pagina1), "DibujoDialogo");
    DibujoDialogo->setPixmap(dibujoDialogo(QSize(aPixeles(1800), aPixeles(4200))));
    DibujoDialogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The two radio buttons exclude each other because they have this group as their common
    // parent.
    OpcionesPais = nombrar(new QGroupBox(Pagina1), "OpcionesPais");
    AccesoNacional =
        nombrar(new QRadioButton(u("Estoy llamando desde España"), OpcionesPais), "AccesoNacional");
    AccesoInternacional =
        nombrar(new QRadioButton(u("Estoy llamando desde fuera de España"), OpcionesPais),
                "AccesoInternacional");
    // Set before the connection at the end of this method, so that accesoCambiado does not run
    // while the other pages are still missing.
    AccesoNacional->setChecked(true);
    auto* opciones = new QVBoxLayout(OpcionesPais);
    opciones->addWidget(AccesoNacional);
    opciones->addWidget(AccesoInternacional);

    FrameGeneral = nombrar(new QGroupBox(u("Datos de la conexión"), Pagina1), "FrameGeneral");
    ConexionNombre = nombrar(new QLineEdit(FrameGeneral), "ConexionNombre");
    ConexionTelefono = nombrar(new QLineEdit(FrameGeneral), "ConexionTelefono");
    ConexionUsuario = nombrar(new QLineEdit(FrameGeneral), "ConexionUsuario");
    ConexionClave = nombrar(new QLineEdit(FrameGeneral), "ConexionClave");
    ConexionClave->setEchoMode(QLineEdit::Password);
    // The name is a registry key's name: no "\", which would make it a path.
    LimitarCampo(ConexionNombre, MAXIMO_NOMBRE, QStringLiteral("\\"));
    // The validator holds back what is typed, not what setText puts in the field, which is why
    // nombreAdmitido looks at the name again.
    LimitarCampo(ConexionTelefono, MAXIMO_TELEFONO);
    LimitarCampo(ConexionUsuario, MAXIMO_IDENTIDAD);
    LimitarCampo(ConexionClave, MAXIMO_CLAVE);
    auto* datos = new QFormLayout(FrameGeneral);
    const std::pair<const char*, QLineEdit*> filas[] = {{"Nombre", ConexionNombre},
                                                        {"Teléfono", ConexionTelefono},
                                                        {"Usuario", ConexionUsuario},
                                                        {"Clave", ConexionClave}};
    for (const auto& [texto, campo] : filas) {
        auto* etiqueta = new QLabel(u(texto), FrameGeneral);
        // The caption is named after its field, as in "lblConexionNombre".
        etiqueta->setObjectName(QStringLiteral("lbl") + campo->objectName());
        etiqueta->setBuddy(campo);
        // The layout must not squeeze a caption to make room for its box.
        etiqueta->setMinimumWidth(etiqueta->sizeHint().width());
        datos->addRow(etiqueta, campo);
    }

    auto* derecha = new QVBoxLayout;
    derecha->addWidget(OpcionesPais);
    derecha->addWidget(FrameGeneral);
    derecha->addStretch();
    auto* fila = new QHBoxLayout(Pagina1);
    fila->addWidget(DibujoDialogo, 0, Qt::AlignTop);
    fila->addLayout(derecha, 1);

    // These three fields just bring the accept button up to date. The name has a handler of its
    // own, since a name that already exists loads its connection, and the international button's
    // toggled signal is enough for both buttons because it also fires when the other one is
    // chosen.
    for (QLineEdit* c : {ConexionTelefono, ConexionUsuario, ConexionClave})
        connect(c, &QLineEdit::textChanged, this, [this] { validar(); });
    connect(ConexionNombre, &QLineEdit::textChanged, this, [this] { nombreCambiado(); });
    connect(AccesoInternacional, &QRadioButton::toggled, this, [this] { accesoCambiado(); });
}

void FormDefConexion::crearPagina2() {
    OpcionCrearIcono = nombrar(new QCheckBox(u("Crear un icono asociado a esta conexión"), Pagina2),
                               "OpcionCrearIcono");
    OpcionCrearIcono->setChecked(true);
    FrameIcono = nombrar(new QGroupBox(u("Ubicación del icono"), Pagina2), "FrameIcono");
    auto* lblFichero = nombrar(new QLabel(u("Fichero:"), FrameIcono), "lblFichero");
    FicheroIcono = nombrar(new QLabel(FrameIcono), "FicheroIcono");
    FicheroIcono->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FicheroIcono->setMinimumWidth(aPixeles(3600));
    BotonExaminar = nombrar(new QPushButton(u("&Examinar"), FrameIcono), "BotonExaminar");
    auto* lblIcono = nombrar(new QLabel(u("Icono seleccionado:"), FrameIcono), "lblIcono");
    IconoSeleccionado = nombrar(new QLabel(FrameIcono), "IconoSeleccionado");
    // 600 twips are 40 pixels at 96 dpi, which leaves a margin around a 32 pixel icon.
    IconoSeleccionado->setFixedSize(aPixeles(QSize(600, 600)));
    IconoSeleccionado->setAlignment(Qt::AlignCenter);
    auto* rejilla = new QGridLayout(FrameIcono);
    rejilla->addWidget(lblFichero, 0, 0);
    rejilla->addWidget(FicheroIcono, 0, 1);
    rejilla->addWidget(BotonExaminar, 0, 2);
    rejilla->addWidget(lblIcono, 1, 0);
    rejilla->addWidget(IconoSeleccionado, 1, 1, Qt::AlignLeft);
    rejilla->setColumnStretch(1, 1);
    auto* todo = new QVBoxLayout(Pagina2);
    todo->addWidget(OpcionCrearIcono);
    todo->addWidget(FrameIcono);
    todo->addStretch();
    connect(OpcionCrearIcono, &QCheckBox::toggled, this, [this](bool marcado) {
        // A checked box that is itself disabled does not open the frame: that is how the icon of a
        // predefined connection stays locked after cargarConexion.
        FrameIcono->setEnabled(marcado && OpcionCrearIcono->isEnabled());
        validar();
    });
    connect(BotonExaminar, &QPushButton::clicked, this, [this] { elegirIcono(); });
}

void FormDefConexion::crearPagina3() {
    auto* logotipo = nombrar(new QLabel(Pagina3), "LogotipoUltramar");
    logotipo->setPixmap(LogotipoUltramar(QSize(aPixeles(2400), aPixeles(600))));
    FramePais = nombrar(new QGroupBox(u("La llamada procede de"), Pagina3), "FramePais");
    DibujoPais = nombrar(new QLabel(FramePais), "DibujoPais");
    // The same 32 pixels that mostrarPais scales the country's picture to.
    DibujoPais->setFixedSize(32, 32);
    NombrePais = nombrar(new QLabel(FramePais), "NombrePais");
    QFont negrita = NombrePais->font();
    negrita.setBold(true);
    NombrePais->setFont(negrita);
    cmdExaminarPais = nombrar(new QPushButton(u("&Examinar"), FramePais), "cmdExaminarPais");
    lblCompanias = nombrar(new QLabel(u("Compañía local"), FramePais), "lblCompanias");
    ListaCompanias = nombrar(new QListWidget(FramePais), "ListaCompanias");
    // The list sorts itself, so a row number says nothing about the order in which the companies
    // were read; a company is known by the data kept in its item.
    ListaCompanias->setSortingEnabled(true);
    ListaCompanias->setFixedHeight(aPixeles(900));
    lblCompanias->setBuddy(ListaCompanias);
    // Caption and list stay disabled until mostrarPais finds companies for a country.
    lblCompanias->setEnabled(false);
    ListaCompanias->setEnabled(false);
    auto* pais = new QGridLayout(FramePais);
    auto* dibujo = new QHBoxLayout;
    dibujo->addWidget(DibujoPais);
    dibujo->addWidget(NombrePais, 1);
    pais->addLayout(dibujo, 0, 0);
    pais->addWidget(cmdExaminarPais, 0, 1);
    pais->addWidget(lblCompanias, 1, 0, 1, 2);
    pais->addWidget(ListaCompanias, 2, 0, 1, 2);
    pais->setRowStretch(3, 1);

    FrameTarjeta = nombrar(new QGroupBox(u("Tarjeta de pago"), Pagina3), "FrameTarjeta");
    lblNumeroCuenta = nombrar(new QLabel(u("Nº cuenta para servicio automático"), FrameTarjeta),
                              "lblNumeroCuenta");
    NumeroCuenta = nombrar(new QLineEdit(FrameTarjeta), "NumeroCuenta");
    lblPinCuenta = nombrar(new QLabel(u("PIN"), FrameTarjeta), "lblPinCuenta");
    PinCuenta = nombrar(new QLineEdit(FrameTarjeta), "PinCuenta");
    PinCuenta->setEchoMode(QLineEdit::Password);
    lblNumeroCuenta->setBuddy(NumeroCuenta);
    lblPinCuenta->setBuddy(PinCuenta);
    LimitarCampo(NumeroCuenta, MAXIMO_CUENTA);
    LimitarCampo(PinCuenta, MAXIMO_PIN);
    OpcionTarjetaPersonal =
        nombrar(new QRadioButton(u("Tarjeta personal"), FrameTarjeta), "OpcionTarjetaPersonal");
    OpcionPrepagoInternacional =
        nombrar(new QRadioButton(u("Tarjeta prepago internacional"), FrameTarjeta),
                "OpcionPrepagoInternacional");
    // Checked before its signal is connected below, as tarjetaCambiada ends in validar and the
    // accept button does not exist yet.
    OpcionTarjetaPersonal->setChecked(true);
    auto* tarjeta = new QGridLayout(FrameTarjeta);
    tarjeta->addWidget(OpcionTarjetaPersonal, 0, 0, 1, 2);
    tarjeta->addWidget(OpcionPrepagoInternacional, 1, 0, 1, 2);
    tarjeta->addWidget(lblNumeroCuenta, 2, 0, 1, 2);
    tarjeta->addWidget(NumeroCuenta, 3, 0, 1, 2);
    tarjeta->addWidget(lblPinCuenta, 4, 0);
    tarjeta->addWidget(PinCuenta, 5, 0);
    cmdAvanzado = nombrar(new QPushButton(u("&Configuración avanzada"), Pagina3), "cmdAvanzado");

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(logotipo);
    izquierda->addWidget(FramePais, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(FrameTarjeta);
    derecha->addStretch();
    derecha->addWidget(cmdAvanzado, 0, Qt::AlignRight);
    auto* fila = new QHBoxLayout(Pagina3);
    fila->addLayout(izquierda, 1);
    fila->addLayout(derecha, 1);

    connect(cmdExaminarPais, &QPushButton::clicked, this, [this] { elegirPais(); });
    connect(ListaCompanias, &QListWidget::itemSelectionChanged, this, [this] { validar(); });
    connect(OpcionTarjetaPersonal, &QRadioButton::toggled, this, [this] { tarjetaCambiada(); });
    for (QLineEdit* c : {NumeroCuenta, PinCuenta})
        connect(c, &QLineEdit::textChanged, this, [this] { validar(); });
    connect(cmdAvanzado, &QPushButton::clicked, this, [this] {
        // The dialog is modal over the wizard and its result is not used: nothing in the wizard's
        // own fields depends on it.
        ModemUltramar d(this);
        d.exec();
    });
}

void FormDefConexion::showEvent(QShowEvent* evento) {
    // Show events come again whenever the dialog is shown anew, but the fields are filled at the
    // first one alone; a later filling would overwrite what the user has typed.
    DialogoConfiguracion::showEvent(evento);
    if (primeraActivacion_)
        primeraActivacion();
}

void FormDefConexion::primeraActivacion() {
    // While this is set, validar and nombreCambiado return at once. Without it, filling in the
    // name of an existing connection would load that connection over the values being set here.
    cargando_ = true;
    // Cleared before the work starts, because MostrarPagina runs the message loop and a show event
    // arriving there must not begin a second filling.
    primeraActivacion_ = false;
    if (proposito_ == PROPOSITO_DEFINIR || proposito_ == PROPOSITO_INSTALAR_CPI) {
        ConexionTelefono->setText(deMaquina(TelefonoMirasol()));
        AccesoNacional->setChecked(true);
    }
    if (proposito_ == PROPOSITO_INSTALAR_CPI) {
        // If a connection of this name exists already, its stored data is not fetched: the fields
        // keep the values of the CPI.
        ConexionNombre->setText(deMaquina(cpi_.nombre));
        ConexionUsuario->setText(deMaquina(cpi_.identidad));
        ConexionClave->setText(deMaquina(cpi_.clave));
        OpcionCrearIcono->setChecked(true);
        mostrarIcono(cpi_.icono);
        // The user part of the identity is selected for the user to type his own.
        size_t arroba = cpi_.identidad.find('@');
        // For "usuario@red" the "@" is at 7, so the first 7 characters are selected. Without an
        // "@", find gives npos, substr returns the whole identity and all of it is selected.
        ConexionUsuario->setSelection(0, deMaquina(cpi_.identidad.substr(0, arroba)).size());
    }
    // The comparisons lean on the order of the purposes: those from PROPOSITO_MODIFICAR up start
    // from a connection that exists, and those from PROPOSITO_CREAR_ICONO up open on page 2.
    if (proposito_ >= PROPOSITO_MODIFICAR) {
        cargarConexion(nombreDado_);
        if (proposito_ != PROPOSITO_MODIFICAR) {
            // Only the icon page can be changed.
            Pagina1->setEnabled(false);
            Pagina3->setEnabled(false);
        }
        if (proposito_ == PROPOSITO_CREAR_ICONO) {
            // Here the icon is the point of the dialog, so the box is checked and cannot be
            // cleared. The frame is enabled by hand because the box's own handler keeps it closed
            // while the box is disabled.
            OpcionCrearIcono->setChecked(true);
            OpcionCrearIcono->setEnabled(false);
            FrameIcono->setEnabled(true);
        }
        if (proposito_ == PROPOSITO_MODIFICAR_ICONO)
            OpcionCrearIcono->setEnabled(false);
    }
    // Taken once the fields are filled, so that aceptar can tell the user's changes from what was
    // loaded.
    cargados_ = valores();
    MostrarPagina(proposito_ >= PROPOSITO_CREAR_ICONO ? 2 : 1);
    // Must come before validar, which does nothing while the flag is set and would leave the
    // accept button disabled.
    cargando_ = false;
    validar();
    // The first field, not the tab strip; a CPI's identity with its user
    // part selected, for the user to type his own over it.
    if (proposito_ == PROPOSITO_INSTALAR_CPI)
        ConexionUsuario->setFocus(Qt::TabFocusReason);
    else
        enfocarPagina();
}

// Fills the pages from a stored connection. Returns false, with the fields untouched, when the
// library lacks the function or does not answer 1. It serves both the first showing and
// nombreCambiado, when the user types the name of an existing connection.
bool FormDefConexion::cargarConexion(const std::string& nombre) {
    if (!biblioteca().obtenerConexion)
        return false;
    // The library writes into these buffers, so they are given their full size beforehand. They
    // start as blanks, which are cut off again below.
    std::string tel(MIRASOL_BUFFER_TELEFONO, ' '), id(512, ' '), clave(512, ' ');
    if (biblioteca().obtenerConexion(nombre.c_str(), tel.data(), id.data(), clave.data()) != 1)
        return false;
    // The earlier value is put back at the end instead of false: primeraActivacion calls this with
    // the flag already set and still has fields to fill afterwards.
    bool antes = cargando_;
    cargando_ = true;
    std::string telefono = recortarBlancos(tel.data(), tel.size());
    // The stored telephone can carry more than a number. For the type TIPO_ULTRAMAR its data holds
    // the country, company and card shown on page 3; aceptar packs them the opposite way.
    TelefonoDecodificado t = AnalizarTelefono(telefono);
    if (t.especial && t.tipo == TIPO_ULTRAMAR) {
        AccesoInternacional->setChecked(true);
        DatosTarjeta d = DecodificarTarjeta(t.datos);
        // Must come before the loop, since it empties the company list and fills it for this
        // country.
        mostrarPais(d.pais, IconoPais(d.pais));
        // The comparison is on the machine bytes kept in the item, not on the displayed text. If
        // no company matches, none is selected, and Completo asks for one as long as the list has
        // entries.
        for (int i = 0; i < ListaCompanias->count(); ++i)
            if (ListaCompanias->item(i)->data(Qt::UserRole).toByteArray().toStdString() ==
                d.compania)
                ListaCompanias->setCurrentRow(i);
        bool prepago = d.tipo == TARJETA_PREPAGO;
        (prepago ? OpcionPrepagoInternacional : OpcionTarjetaPersonal)->setChecked(true);
        NumeroCuenta->setText(deMaquina(d.numero));
        PinCuenta->setText(prepago ? QString() : deMaquina(d.pin));
        // Called directly because the toggled signal does not fire when the button was already in
        // the right state.
        tarjetaCambiada();
    } else {
        AccesoNacional->setChecked(true);
    }
    // Called directly for the same reason: the international tab must agree with the connection
    // just loaded even if the choice did not change.
    accesoCambiado();
    ConexionTelefono->setText(deMaquina(platform::encoding::trimBlanks(t.numero)));
    std::string guardado = nombreGuardado(nombre);
    // Typing "casa" when "Casa" is stored turns the field into the stored spelling. When the two
    // agree the field is left alone, as setText would move the user's cursor to the end.
    if (!guardado.empty() && m(ConexionNombre->text()) != guardado)
        ConexionNombre->setText(deMaquina(guardado));
    // Cuts blanks from the right end alone: "ana" followed by 509 blanks gives "ana", " ana" keeps
    // its first blank, and a buffer of nothing but blanks gives an empty text.
    auto derecha = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    // The buffers were trimmed at both ends; the stored texts keep their
    // leading blanks.
    std::string identidad(id.data(), id.size()), contrasena(clave.data(), clave.size());
    ConexionUsuario->setText(deMaquina(derecha(identidad)));
    ConexionClave->setText(deMaquina(derecha(contrasena)));
    std::string fichero;
    bool tiene = iconoGuardado(guardado.empty() ? nombre : guardado, &fichero);
    OpcionCrearIcono->setChecked(tiene);
    mostrarIcono(tiene ? fichero : std::string());
    // The icon of a predefined connection can be seen but not changed: both the box and the frame
    // are locked. nombreCambiado unlocks them when the name becomes one that does not exist.
    bool predefinida = EsPredefinida(guardado.empty() ? nombre : guardado);
    OpcionCrearIcono->setEnabled(!predefinida);
    FrameIcono->setEnabled(!predefinida && OpcionCrearIcono->isChecked());
    cargando_ = antes;
    return true;
}

// Runs at every change of the name. On the way to "casa2" the text passes through "casa"; if that
// connection exists, its data is loaded and stays in the fields when the "2" is added.
void FormDefConexion::nombreCambiado() {
    if (cargando_)
        return;
    std::string nombre = m(ConexionNombre->text());
    if (!nombre.empty() && biblioteca().conexionExistente &&
        biblioteca().conexionExistente(nombre.c_str()) == 1) {
        cargarConexion(nombre);
    } else {
        // Undoes the lock that a predefined connection loaded earlier may have left.
        OpcionCrearIcono->setEnabled(true);
        FrameIcono->setEnabled(OpcionCrearIcono->isChecked());
    }
    // cargarConexion held back the checks while it filled the fields, so the button is brought up
    // to date here.
    validar();
}

// Keeps the international tab in step with the choice on page 1: it is added when wanted and
// absent, removed when present and not wanted, and otherwise left as it is.
void FormDefConexion::accesoCambiado() {
    bool internacional = AccesoInternacional->isChecked() && OpcionesPais->isEnabled();
    int pestana = -1;
    for (int i = 0; i < Agenda->count(); ++i)
        if (Agenda->tabData(i).toString() == QStringLiteral("hoja3"))
            pestana = i;
    if (internacional && pestana < 0) {
        int i = Agenda->addTab(QStringLiteral("Acceso internacional"));
        Agenda->setTabData(i, QStringLiteral("hoja3"));
    } else if (!internacional && pestana >= 0) {
        // Page 3 is left while its tab still exists. MostrarPagina ignores a page without a tab,
        // so after the removal `pagina_` could go on naming a page that cannot be reached.
        if (pagina_ == 3)
            MostrarPagina(1);
        Agenda->removeTab(pestana);
    }
    // The page stays the same, but the number of tabs may not: on page 2 the forward button is
    // enabled with three tabs and disabled with two.
    MostrarPagina(pagina_);
    validar();
}

// The changes of page go through here, so that the tab, `pagina_`, the visible page, the window's
// icon and the two move buttons agree.
void FormDefConexion::MostrarPagina(int pagina) {
    int indice = -1;
    for (int i = 0; i < Agenda->count(); ++i)
        if (Agenda->tabData(i).toString() == QStringLiteral("hoja%1").arg(pagina))
            indice = i;
    // A page without a tab changes nothing. As the tabs name pages 1 to 3, this also keeps
    // `pagina` within the icon table below.
    if (indice < 0)
        return;
    // The tab strip may take a pass of the message loop to report the tab.
    for (int vuelta = 0; Agenda->currentIndex() != indice && vuelta < 10; ++vuelta) {
        // This emits currentChanged, whose handler calls this method again for the same page.
        // Going from page 1 to page 2, the inner call sets `pagina_` and moves the focus; back in
        // the outer call `otra` is false and the focus is not moved twice. The limit of ten turns
        // keeps a strip that does not take the tab from holding the program here.
        Agenda->setCurrentIndex(indice);
        QApplication::processEvents();
    }
    // Compared before `pagina_` is overwritten on the next line; afterwards the two would be
    // equal.
    bool otra = pagina != pagina_;
    pagina_ = pagina;
    // The new page first: hiding the one that holds the focus would hand
    // the focus on along the chain, to whatever button comes next.
    QWidget* nueva = pagina == 1 ? Pagina1 : pagina == 2 ? Pagina2 : Pagina3;
    nueva->setVisible(true);
    for (QWidget* p : {Pagina1, Pagina2, Pagina3})
        if (p != nueva)
            p->setVisible(false);
    static const char* const iconos[] = {"mirasol.ico", "cpi.ico", "fr.ico"};
    setWindowIcon(QIcon(iconoFichero(iconos[pagina - 1])));
    BotonAnterior->setEnabled(indice > 0);
    BotonSiguiente->setEnabled(indice + 1 < Agenda->count());
    // A user who moves along the tab strip stays on it; any other change of
    // page (the buttons, a click on a tab) puts the focus in the page, never
    // on a button that Enter would press.
    if (otra && focusWidget() != Agenda)
        enfocarPagina();
}

// Tries the candidates of the page in order and gives the focus to the first that can take it;
// unused places in the array are null and skipped.
void FormDefConexion::enfocarPagina() {
    QWidget* campos[] = {nullptr, nullptr, nullptr, nullptr};
    if (pagina_ == 1) {
        campos[0] = ConexionNombre;
        campos[1] = ConexionTelefono;
        campos[2] = ConexionUsuario;
        campos[3] = ConexionClave;
    } else if (pagina_ == 2) {
        campos[0] = OpcionCrearIcono;
        campos[1] = BotonExaminar;
    } else {
        campos[0] = cmdExaminarPais;
        // Of the pair of radio buttons, the one that is checked.
        campos[1] =
            OpcionTarjetaPersonal->isChecked() ? OpcionTarjetaPersonal : OpcionPrepagoInternacional;
        campos[2] = NumeroCuenta;
    }
    for (QWidget* c : campos)
        if (c && c->isEnabled() && c->isVisibleTo(this)) {
            // isVisibleTo asks whether the control would show once the dialog does, so the test
            // also holds during the first showing.
            c->setFocus(Qt::TabFocusReason);
            return;
        }
    // A page that cannot be changed in this purpose: the way to the others.
    QWidget* boton = BotonSiguiente->isEnabled() ? BotonSiguiente : BotonAnterior;
    if (boton->isEnabled())
        boton->setFocus(Qt::TabFocusReason);
}

// `fichero_` keeps the name as it was given, bare or with its path, and that is what aceptar
// stores; the label shows the full path. An empty name clears the label and the picture, and
// leaves page 2 incomplete if an icon is wanted.
void FormDefConexion::mostrarIcono(const std::string& fichero) {
    fichero_ = fichero;
    FicheroIcono->setText(
        fichero.empty()
            ? QString()
            : deMaquina(RutaAbsoluta(fichero) ? fichero : DirectorioIconos() + fichero));
    IconoSeleccionado->setPixmap(fichero.empty() ? QPixmap() : iconoFichero(fichero));
    validar();
}

// An empty country clears the picture, and a country without an icon of its own gets
// "mirasol.ico". The company list is rebuilt, so an earlier selection is lost and cargarConexion
// must select the company after this call.
void FormDefConexion::mostrarPais(const std::string& pais, const std::string& icono) {
    pais_ = pais;
    DibujoPais->setPixmap(pais.empty() ? QPixmap()
                                       : iconoFichero(icono.empty() ? "mirasol.ico" : icono)
                                             .scaled(32, 32, Qt::KeepAspectRatio));
    NombrePais->setText(deMaquina(pais));
    ListaCompanias->clear();
    for (const std::string& c : ListarCompanias(pais)) {
        auto* e = new QListWidgetItem(deMaquina(c), ListaCompanias);
        // The company's machine bytes travel with the item, so that valores gives back exactly
        // what was listed, without converting the displayed text.
        e->setData(Qt::UserRole, QByteArray::fromStdString(c));
    }
    // A country without companies leaves the list disabled, and Completo then asks for no
    // selection.
    bool hay = ListaCompanias->count() > 0;
    ListaCompanias->setEnabled(hay);
    lblCompanias->setEnabled(hay);
    validar();
}

void FormDefConexion::tarjetaCambiada() {
    bool personal = OpcionTarjetaPersonal->isChecked();
    NumeroCuenta->setEnabled(true);
    // A prepaid card has no PIN here. The typed one is not erased, merely disabled: Completo and
    // valores ignore it, and it counts again if the user goes back to the personal card.
    PinCuenta->setEnabled(personal);
    lblPinCuenta->setEnabled(personal);
    lblNumeroCuenta->setText(personal ? u("Nº cuenta para servicio automático")
                                      : u("Nº de tarjeta"));
    validar();
}

void FormDefConexion::elegirPais() {
    std::string pais, icono;
    // A cancelled choice leaves the country and the companies as they were.
    if (!ElegirPaisUltramar(this, &pais, &icono))
        return;
    mostrarPais(pais, icono);
    // The country's icon is proposed just when no icon has been chosen; one picked earlier is not
    // replaced.
    if (fichero_.empty())
        mostrarIcono(icono.empty() ? "mirasol.ico" : icono);
}

void FormDefConexion::elegirIcono() {
    std::string ruta =
        ElegirFichero("Seleccione un icono", "Ficheros de iconos|*.ico", DirectorioIconos());
    // An empty path means that no file was chosen, and the present icon stays.
    if (ruta.empty())
        return;
    mostrarIcono(ruta);
}

// Whether the fields of the three pages are enough to define the connection, including pages that
// are not in view. It decides the state of the accept button, and aceptar asks it again before
// doing anything.
bool FormDefConexion::Completo() const {
    bool internacional = AccesoInternacional->isChecked() && OpcionesPais->isEnabled();
    // The telephone may be empty for international access, where the country and card data of page
    // 3 are required instead.
    bool pagina1 = !ConexionNombre->text().isEmpty() && nombreAdmitido() &&
                   !ConexionUsuario->text().isEmpty() && !ConexionClave->text().isEmpty() &&
                   (internacional || !ConexionTelefono->text().isEmpty());
    bool pagina2 = !OpcionCrearIcono->isChecked() || !fichero_.empty();
    // For example, a prepaid card with a country that lists no companies needs the country and the
    // card number alone; a personal card needs its PIN as well.
    bool pagina3 = !internacional ||
                   (!pais_.empty() &&
                    (ListaCompanias->count() == 0 || !ListaCompanias->selectedItems().isEmpty()) &&
                    !NumeroCuenta->text().isEmpty() &&
                    (!OpcionTarjetaPersonal->isChecked() || !PinCuenta->text().isEmpty()));
    return pagina1 && pagina2 && pagina3;
}

bool FormDefConexion::nombreAdmitido() const {
    // A text put in the field (not typed) has passed no validator: a new
    // name with a control character is not defined; a stored one is
    // modified as it is.
    std::string nombre;
    // A name that Windows-1252 cannot hold is refused whether or not it has control characters.
    if (!aMaquina(ConexionNombre->text(), &nombre))
        return false;
    if (std::none_of(nombre.begin(), nombre.end(), platform::encoding::isControl))
        return true;
    return biblioteca().conexionExistente && biblioteca().conexionExistente(nombre.c_str()) == 1;
}

void FormDefConexion::validar() {
    if (cargando_)
        return;
    // Reached from the handlers of the fields, so the button follows each edit.
    BotonDefinirCx->setEnabled(Completo());
}

// The fields as machine text, both for storing and for comparing with `cargados_`. What does not
// apply is left at its default, so leftovers in page 3 of a national connection, or an icon file
// with the box unchecked, do not count as a change.
FormDefConexion::Valores FormDefConexion::valores() const {
    Valores v;
    v.nombre = m(ConexionNombre->text());
    v.telefono = m(ConexionTelefono->text());
    v.identidad = m(ConexionUsuario->text());
    v.clave = m(ConexionClave->text());
    v.crearIcono = OpcionCrearIcono->isChecked();
    v.icono = v.crearIcono ? fichero_ : std::string();
    v.internacional = AccesoInternacional->isChecked() && OpcionesPais->isEnabled();
    if (v.internacional) {
        v.pais = pais_;
        QList<QListWidgetItem*> e = ListaCompanias->selectedItems();
        v.compania =
            e.isEmpty() ? std::string() : e.front()->data(Qt::UserRole).toByteArray().toStdString();
        v.tarjeta = OpcionTarjetaPersonal->isChecked() ? TARJETA_PERSONAL : TARJETA_PREPAGO;
        v.cuenta = m(NumeroCuenta->text());
        // A PIN left in the disabled field does not go with a prepaid card.
        v.pin = v.tarjeta == TARJETA_PERSONAL ? m(PinCuenta->text()) : std::string();
    }
    return v;
}

void FormDefConexion::aceptar() {
    if (!Completo())
        return;
    Valores v = valores();
    const sesion::Biblioteca& b = biblioteca();
    // Asked before definirConexion, since afterwards the connection would exist in either case;
    // the last step needs the earlier answer to know whether one was added.
    bool existe = b.conexionExistente && b.conexionExistente(v.nombre.c_str()) == 1;
    if (existe && proposito_ != PROPOSITO_CREAR_ICONO) {
        // Nothing differs from what primeraActivacion filled in, so the dialog closes without
        // asking or writing.
        if (v == cargados_) {
            accept();
            return;
        }
        QString pregunta = proposito_ == PROPOSITO_MODIFICAR_ICONO
                               ? u("¿Está seguro de modificar el icono de la conexión ")
                               : u("¿Está seguro de modificar la conexión ");
        // An answer other than yes closes the dialog too, and nothing is written.
        if (MensajePregunta(pregunta + deMaquina(v.nombre) + "?") != BOTON_SI) {
            accept();
            return;
        }
    }
    std::string telefono = v.telefono;
    if (v.internacional) {
        // Country, company, account, PIN and card type are packed into one text that is stored
        // within the telephone; cargarConexion takes them apart again.
        std::string datos = CodificarTarjeta({v.pais, v.compania, v.cuenta, v.pin, v.tarjeta});
        telefono = ConstruirTelefonoEspecial(v.telefono, TIPO_ULTRAMAR, datos);
    }
    if (!b.definirConexion || b.definirConexion(v.nombre.c_str(), telefono.c_str(),
                                                v.identidad.c_str(), v.clave.c_str(), 0) != 1) {
        // Returns before the icon is touched: a connection that could not be defined neither gains
        // nor loses one.
        MensajeError(u("Error al definir la conexión ") + deMaquina(v.nombre) + ".");
        accept();
        return;
    }
    if (v.crearIcono) {
        // Without a main window there is no icon panel, so the connection is defined without
        // adding an icon.
        if (ventanaPrincipal())
            AnadirIcono(v.nombre, v.icono);
    } else {
        // An unchecked box removes the icon that the connection had; for one without an icon
        // quitarIcono returns at once.
        quitarIcono(v.nombre);
    }
    // One connection more: the menus that follow the connections.
    if (!existe)
        ventanas().iconosCambiados();
    accept();
}

// Runs the wizard as a modal dialog and returns once it is closed. The result of exec is dropped,
// so the caller is not told whether the connection was accepted.
void MostrarAsistente(int proposito, const std::string& nombre, const DatosCPI& cpi) {
    FormDefConexion f(proposito, nombre, cpi, ventanaPrincipal());
    f.exec();
}

} // namespace cliente
