// The browser configuration dialog frmNaveg: its two pages and lists.
#include "dialogos/frm_naveg.h"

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
