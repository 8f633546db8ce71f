// The browser configuration dialog frmNaveg: its two pages and lists.
#include "dialogos/frm_naveg.h"

#include "comun/diseno.h"
#include "comun/imagenes.h"
#include "comun/twips.h"
#include "dialogos/frm_naveg_partes.h"
#include "nucleo/mensajes.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

namespace cliente {

using namespace naveg;

namespace {

frmNaveg* abiertoAhora = nullptr;

// The dialog's design (client area 6975 x 6450 twips): the tab strip over
// the frame of the two pages, the button below, and the pages' controls in
// their frames. The browsers' 32 x 32 icons stand in the middle of their
// boxes.
const Colocacion DISENO[] = {
    {"Agenda", 120, 120, 6735, 330},
    {"MarcoHojas", 120, 435, 6735, 5325},
    {"Hojas0", 30, 30, 6675, 5265},
    {"Hojas1", 30, 30, 6675, 5265},
    {"cmdTerminar", 5520, 5925, 1335, 375},
    // "General"
    {"Frame1", 90, 90, 6495, 3270},
    {"label1", 180, 300, 6135, 240},
    {"lblNavegadorActivo", 180, 660, 5415, 330},
    {"CuadroNavegadorActivo", 5835, 585, 480, 480},
    {"Label2", 180, 1170, 4500, 240},
    {"ListaNavegadores", 180, 1440, 4695, 1680},
    {"cmdActivar", 5025, 1440, 1290, 375},
    {"cmdEliminar", 5025, 1935, 1290, 375},
    {"cmdPropiedades", 5025, 2430, 1290, 375},
    {"Frame2", 90, 3450, 6495, 1725},
    {"listaNavegadoresComerciales", 180, 330, 4695, 1230},
    {"cmdAnadirAutomatico", 5025, 330, 1290, 375},
    // "Configuración avanzada"
    {"Frame3", 90, 90, 6495, 1710},
    {"lblNombreNavegador", 180, 390, 1500, 240},
    {"txtNombreNavegador", 1770, 330, 3825, 315},
    {"lblComando", 180, 840, 1560, 240},
    {"txtPathExe", 1770, 780, 3825, 315},
    {"cmdExaminar", 1770, 1200, 1290, 375},
    {"CuadroNavegadorAvanzado", 5835, 330, 480, 480},
    {"Frame4", 90, 1890, 6495, 3285},
    {"Label4", 180, 360, 3750, 240},
    {"opcionIni", 360, 660, 1800, 300},
    {"opcionRegistro", 2250, 660, 2550, 300},
    {"Label3", 180, 1110, 3750, 240},
    {"lblSeccion", 360, 1500, 1350, 240},
    {"txtSeccion", 1770, 1440, 4545, 315},
    {"lblClave", 360, 1920, 1350, 240},
    {"txtClave", 1770, 1860, 4545, 315},
    {"listaClavesRaiz", 1770, 2280, 3105, 870},
    {"cmdAnadirManual", 5025, 2280, 1290, 375},
    {"cmdAyudaManual", 5025, 2775, 1290, 375},
};

} // namespace

void MostrarNavegadores(QWidget* padre) {
    frmNaveg dialogo(padre);
    dialogo.exec();
}

int TemaAyuda(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w->property(naveg::TEMA).isValid())
            return w->property(naveg::TEMA).toInt();
        if (qobject_cast<const QDialog*>(w))
            break;
    }
    return 0;
}

// ---- the dialog

frmNaveg* frmNaveg::abierto() {
    return abiertoAhora;
}

frmNaveg::frmNaveg(QWidget* padre) : DialogoConfiguracion(padre) {
    IniciarTablasNavegadores();
    setObjectName(QStringLiteral("frmNaveg"));
    setWindowTitle(u("Configuración de navegadores"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(aPixeles(6975), aPixeles(6450));
    QPixmap icono = pequeno(ImagenPorDefecto());
    setWindowIcon(QIcon(icono));

    Agenda = new QTabBar(this);
    Agenda->setObjectName(QStringLiteral("Agenda"));
    Agenda->addTab(u("General"));
    Agenda->addTab(u("Configuración avanzada"));
    Agenda->setDrawBase(false);
    tema(Agenda, 4);
    auto* marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("MarcoHojas"));
    marco->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 2; ++i) {
        Hojas[i] = new QWidget(marco);
        Hojas[i]->setObjectName(QStringLiteral("Hojas%1").arg(i));
    }
    construirGeneral(Hojas[0]);
    construirAvanzada(Hojas[1]);

    cmdTerminar = CrearBoton(this, "cmdTerminar", "&Cerrar");
    cmdTerminar->setDefault(true);
    tema(cmdTerminar, 6);

    CuadroInvisible = new QLabel(this);
    CuadroInvisible->setObjectName(QStringLiteral("CuadroInvisible"));
    CuadroInvisible->setFixedSize(32, 32);
    CuadroInvisible->hide();

    Colocar(this, DISENO);

    connect(Agenda, &QTabBar::currentChanged, this, &frmNaveg::mostrarHoja);
    connect(cmdTerminar, &QPushButton::clicked, this, &QDialog::reject);
    mostrarHoja(0);

    // Loading: buttons off, the help file switched, the lists, the root keys.
    cmdActivar->setEnabled(false);
    cmdEliminar->setEnabled(false);
    cmdPropiedades->setEnabled(false);
    ayudaAnterior_ = CambiarFicheroAyuda(FICHERO_AYUDA);
    abiertoAhora = this;
    FijarVistaNavegadores(this);
    RefrescarListas();
    for (const ClaveRaiz& r : ClavesRaiz())
        listaClavesRaiz->addItem(u(r.nombre));
    rellenar_ = false;
    recordado_.clear();
    comprobarManual();
    qApp->installEventFilter(this);
}

frmNaveg::~frmNaveg() {
    qApp->removeEventFilter(this);
    if (abiertoAhora == this) {
        abiertoAhora = nullptr;
        FijarVistaNavegadores(nullptr);
    }
}

void frmNaveg::construirGeneral(QWidget* hoja) {
    auto* Frame1 = new QGroupBox(u("Navegadores configurados"), hoja);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    label1 =
        new QLabel(u("Navegador que utilizará Mirasol al conectar a un servidor WWW:"), Frame1);
    label1->setObjectName(QStringLiteral("label1"));
    lblNavegadorActivo = new QLabel(Frame1);
    lblNavegadorActivo->setObjectName(QStringLiteral("lblNavegadorActivo"));
    lblNavegadorActivo->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblNavegadorActivo->setAutoFillBackground(true);
    lblNavegadorActivo->setBackgroundRole(QPalette::Base);
    CuadroNavegadorActivo = new QLabel(Frame1);
    CuadroNavegadorActivo->setObjectName(QStringLiteral("CuadroNavegadorActivo"));
    CuadroNavegadorActivo->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(u("Navegadores disponibles:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    ListaNavegadores = new QTreeWidget(Frame1);
    ListaNavegadores->setObjectName(QStringLiteral("ListaNavegadores"));
    ListaNavegadores->setColumnCount(1);
    ListaNavegadores->setHeaderLabels({u("navegador")});
    ListaNavegadores->setRootIsDecorated(false);
    ListaNavegadores->setIconSize(QSize(16, 16));
    ListaNavegadores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaNavegadores->viewport()->installEventFilter(this);
    tema(ListaNavegadores, 7);
    Label2->setBuddy(ListaNavegadores);
    cmdActivar = CrearBoton(Frame1, "cmdActivar", "&Activar");
    tema(cmdActivar, 5);
    cmdEliminar = CrearBoton(Frame1, "cmdEliminar", "&Eliminar");
    tema(cmdEliminar, 2);
    cmdPropiedades = CrearBoton(Frame1, "cmdPropiedades", "&Propiedades");
    tema(cmdPropiedades, 3);

    auto* Frame2 = new QGroupBox(u("Navegadores que pueden configurarse automáticamente:"), hoja);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    listaNavegadoresComerciales = new QListWidget(Frame2);
    listaNavegadoresComerciales->setObjectName(QStringLiteral("listaNavegadoresComerciales"));
    tema(listaNavegadoresComerciales, 9);
    // No label leads to the list: a screen reader names it by its frame.
    listaNavegadoresComerciales->setAccessibleName(
        u("Navegadores que pueden configurarse automáticamente"));
    cmdAnadirAutomatico = CrearBoton(Frame2, "cmdAnadirAutomatico", "Con&figurar");
    cmdAnadirAutomatico->setEnabled(false);
    tema(cmdAnadirAutomatico, 4);

    connect(ListaNavegadores, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* e) { clicLista(e); });
    // The keys that move the selection along the list act as a click on
    // the item they select (the focus entering the list, which marks an
    // item without selecting it, does not).
    connect(ListaNavegadores, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* e) {
        if (e && e->isSelected())
            clicLista(e);
    });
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
    connect(listaNavegadoresComerciales, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* e) {
                if (e && e->isSelected())
                    cmdAnadirAutomatico->setEnabled(true);
            });
    connect(listaNavegadoresComerciales, &QListWidget::itemDoubleClicked, this,
            &frmNaveg::configurarAutomatico);
    connect(cmdAnadirAutomatico, &QPushButton::clicked, this, &frmNaveg::configurarAutomatico);
}

void frmNaveg::construirAvanzada(QWidget* hoja) {
    auto* Frame3 = new QGroupBox(u("Identificación del navegador"), hoja);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    lblNombreNavegador = new QLabel(u("Nombre:"), Frame3);
    lblNombreNavegador->setObjectName(QStringLiteral("lblNombreNavegador"));
    txtNombreNavegador = new QLineEdit(Frame3);
    txtNombreNavegador->setObjectName(QStringLiteral("txtNombreNavegador"));
    tema(txtNombreNavegador, 12);
    lblNombreNavegador->setBuddy(txtNombreNavegador);
    lblComando = new QLabel(u("Línea de comando:"), Frame3);
    lblComando->setObjectName(QStringLiteral("lblComando"));
    txtPathExe = new QLineEdit(Frame3);
    txtPathExe->setObjectName(QStringLiteral("txtPathExe"));
    tema(txtPathExe, 12);
    lblComando->setBuddy(txtPathExe);
    cmdExaminar = CrearBoton(Frame3, "cmdExaminar", "&Examinar");
    tema(cmdExaminar, 13);
    CuadroNavegadorAvanzado = new QLabel(Frame3);
    CuadroNavegadorAvanzado->setObjectName(QStringLiteral("CuadroNavegadorAvanzado"));
    CuadroNavegadorAvanzado->setAlignment(Qt::AlignCenter);

    auto* Frame4 = new QGroupBox(u("Configuración del navegador"), hoja);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Label4 = new QLabel(u("Configuración almacenada en:"), Frame4);
    Label4->setObjectName(QStringLiteral("Label4"));
    opcionIni = new QRadioButton(u("Fichero .ini"), Frame4);
    opcionIni->setObjectName(QStringLiteral("opcionIni"));
    tema(opcionIni, 14);
    opcionRegistro = new QRadioButton(u("Registro de Windows"), Frame4);
    opcionRegistro->setObjectName(QStringLiteral("opcionRegistro"));
    opcionRegistro->setChecked(true);
    tema(opcionRegistro, 15);
    Label3 = new QLabel(u("Configuración de la página raíz:"), Frame4);
    Label3->setObjectName(QStringLiteral("Label3"));
    lblSeccion = new QLabel(Frame4);
    lblSeccion->setObjectName(QStringLiteral("lblSeccion"));
    txtSeccion = new QLineEdit(Frame4);
    txtSeccion->setObjectName(QStringLiteral("txtSeccion"));
    lblClave = new QLabel(Frame4);
    lblClave->setObjectName(QStringLiteral("lblClave"));
    txtClave = new QLineEdit(Frame4);
    txtClave->setObjectName(QStringLiteral("txtClave"));
    listaClavesRaiz = new QListWidget(Frame4);
    listaClavesRaiz->setObjectName(QStringLiteral("listaClavesRaiz"));
    tema(listaClavesRaiz, 20);
    lblSeccion->setBuddy(txtSeccion);
    lblClave->setBuddy(txtClave);
    Label3->setBuddy(listaClavesRaiz);
    cmdAnadirManual = CrearBoton(Frame4, "cmdAnadirManual", "Con&figurar");
    tema(cmdAnadirManual, 15);
    cmdAyudaManual = CrearBoton(Frame4, "cmdAyudaManual", "A&yuda");
    tema(cmdAyudaManual, 22);

    for (QLineEdit* t : {txtNombreNavegador, txtPathExe, txtSeccion, txtClave})
        connect(t, &QLineEdit::textChanged, this, &frmNaveg::comprobarManual);
    connect(txtPathExe, &QLineEdit::textChanged, this, [this](const QString& texto) {
        QPixmap icono;
        if (!texto.isEmpty() && iconoFichero(maquina(texto), &icono))
            CuadroNavegadorAvanzado->setPixmap(icono);
        else
            CuadroNavegadorAvanzado->clear();
    });
    connect(opcionIni, &QRadioButton::toggled, this, &frmNaveg::opcionCambiada);
    connect(listaClavesRaiz, &QListWidget::itemSelectionChanged, this, &frmNaveg::comprobarManual);
    connect(cmdExaminar, &QPushButton::clicked, this, &frmNaveg::examinar);
    connect(cmdAnadirManual, &QPushButton::clicked, this, &frmNaveg::configurarManual);
    connect(cmdAyudaManual, &QPushButton::clicked, this, &frmNaveg::entrarAyuda);
    opcionCambiada();
}

void frmNaveg::mostrarHoja(int indice) {
    Hojas[indice]->show();
    Hojas[1 - indice]->hide();
    if (Agenda->currentIndex() != indice) {
        QSignalBlocker b(Agenda);
        Agenda->setCurrentIndex(indice);
    }
    if (indice == 1 && rellenar_)
        propiedades();
}

void frmNaveg::RefrescarListas() {
    ListaNavegadores->clear();
    IconosNavegadores.clear();
    if (ExisteClave({HKEY_CURRENT_USER, CLAVE_NAVEGADORES, ""})) {
        IconosNavegadores[""] = pequeno(ImagenPorDefecto());
        std::string activo = ObtenerNavegadorActivo();
        lblNavegadorActivo->setText(u(activo));
        if (!activo.empty() && !NavegadorInstalado(activo)) {
            MensajeAviso(lineas({"El navegador activo ha sido desinstalado.",
                                 "Se eliminará de la lista de navegadores"_cp1252,
                                 "disponibles para Mirasol."}));
            // The record goes, and "activo" with it: a name left there
            // would name no record and bring this notice back every time.
            BorrarClave(HKEY_CURRENT_USER, ClaveNavegador(activo));
            FijarNavegadorActivo({});
            lblNavegadorActivo->clear();
        }
        RedibujarActivo();
        for (const std::string& nombre : ListarSubclaves(HKEY_CURRENT_USER, CLAVE_NAVEGADORES))
            AnadirElemento(nombre);
    }
    listaNavegadoresComerciales->clear();
    for (const NavegadorConocido& n : NavegadoresConocidos())
        if (!ExisteClave({HKEY_CURRENT_USER, ClaveNavegador(n.nombre), ""}))
            listaNavegadoresComerciales->addItem(u(n.nombre));
    cmdAnadirAutomatico->setEnabled(listaNavegadoresComerciales->currentItem() != nullptr);
}

void frmNaveg::MostrarActivo(const std::string& nombre) {
    lblNavegadorActivo->setText(u(nombre));
    RedibujarActivo();
}

std::string frmNaveg::ActivoMostrado() const {
    return maquina(lblNavegadorActivo->text());
}

void frmNaveg::RedibujarActivo() {
    std::string activo = maquina(lblNavegadorActivo->text());
    QPixmap icono;
    if (!activo.empty() && iconoFichero(EjecutableNavegador(activo), &icono))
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
            delete ListaNavegadores->takeTopLevelItem(i);
            IconosNavegadores.erase(nombre);
            return true;
        }
    }
    return false;
}

void frmNaveg::AnadirElemento(const std::string& nombre) {
    QPixmap icono;
    auto* elemento = new QTreeWidgetItem(ListaNavegadores, {u(nombre)});
    elemento->setData(0, Qt::UserRole, u(nombre));
    if (iconoFichero(EjecutableNavegador(nombre), &icono)) {
        CuadroInvisible->setPixmap(icono);
        IconosNavegadores[nombre] = pequeno(icono);
        elemento->setIcon(0, QIcon(IconosNavegadores[nombre]));
    } else {
        if (!IconosNavegadores.count(""))
            IconosNavegadores[""] = pequeno(ImagenPorDefecto());
        elemento->setIcon(0, QIcon(IconosNavegadores[""]));
    }
}

void frmNaveg::QuitarConocido(const std::string& nombre) {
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

} // namespace cliente
