// The country chooser of the international access.
#include "dialogos/frm_sel_pais_ultramar.h"

#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/libreria.h"
#include "nucleo/rutas.h"
#include "nucleo/ultramar.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Resources of a static library are registered by name, outside any namespace.
static void registrarRecursos() {
    // The macro declares the initialiser as an extern function, so it cannot be used inside a
    // namespace; this wrapper lets code within cliente reach it. Without the call the linker may
    // drop the library's resources, and paths starting with ":/cliente/" would find nothing.
    Q_INIT_RESOURCE(cliente);
}

namespace cliente {
namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

QPixmap LogotipoUltramar(QSize tamano) {
    registrarRecursos();
    QPixmap p(QStringLiteral(":/cliente/ultramar.bmp"));
    // Scaling ignores the proportions by default, so the result has exactly the size asked for,
    // stretched if need be.
    return p.size() == tamano ? p : p.scaled(tamano);
}

FrmSelPaisUltramar::FrmSelPaisUltramar(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("frmSelPaisUltramar"));
    setWindowTitle(u("Seleccione el país origen"));
    // The topic of the connection wizard, from whose international page it
    // opens.
    AyudaConF1(this, 5);
    auto* cabecera =
        new QLabel(u(" Seleccione el país desde el que está efectuando la llamada"), this);
    cabecera->setObjectName(QStringLiteral("Cabecera"));
    cabecera->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* logotipo = new QLabel(this);
    logotipo->setObjectName(QStringLiteral("Logotipo"));
    logotipo->setPixmap(LogotipoUltramar(QSize(aPixeles(2400), aPixeles(600))));
    ListaPaises = new QTreeWidget(this);
    ListaPaises->setObjectName(QStringLiteral("ListaPaises"));
    ListaPaises->setRootIsDecorated(false);
    ListaPaises->setHeaderLabels({u("País")});
    ListaPaises->setIconSize(QSize(16, 16));
    // The heading is the list's label, for a screen reader.
    cabecera->setBuddy(ListaPaises);
    // Each row keeps the name and icon file as raw bytes under UserRole and UserRole + 1. The
    // visible text is a converted copy, and aceptar() reads the bytes, so the name never goes back
    // through a conversion.
    for (const PaisUltramar& p : ListarPaisesUltramar()) {
        auto* e = new QTreeWidgetItem(ListaPaises);
        e->setText(0, deMaquina(p.nombre));
        e->setData(0, Qt::UserRole, QByteArray::fromStdString(p.nombre));
        e->setData(0, Qt::UserRole + 1, QByteArray::fromStdString(p.icono));
        QPixmap imagen;
        // An absolute icon path is taken as it is; any other is looked for under
        // DirectorioIconos(). If no picture gets loaded, scaling the null pixmap gives another
        // null one and the row merely has no icon.
        std::string ruta = RutaAbsoluta(p.icono) ? p.icono : DirectorioIconos() + p.icono;
        CargarImagen(ruta, &imagen);
        e->setIcon(0, QIcon(imagen.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    // No row is selected at the start; the selection handler below turns the button on and off.
    cmdAceptar->setEnabled(false);
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(cabecera);
    todo->addWidget(logotipo, 0, Qt::AlignHCenter);
    todo->addWidget(ListaPaises, 1);
    todo->addLayout(botones);
    resize(aPixeles(5900), aPixeles(4800));
    connect(ListaPaises, &QTreeWidget::itemSelectionChanged, this,
            [this] { cmdAceptar->setEnabled(!ListaPaises->selectedItems().isEmpty()); });
    connect(ListaPaises, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmdAceptar->isEnabled())
            aceptar();
    });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Both texts are copied before accept(), because that ends the exec() in ElegirPaisUltramar, which
// then reads them. The list keeps the default single selection, so the first item is the only one.
void FrmSelPaisUltramar::aceptar() {
    QList<QTreeWidgetItem*> e = ListaPaises->selectedItems();
    if (e.isEmpty())
        return;
    pais_ = e.front()->data(0, Qt::UserRole).toByteArray().toStdString();
    icono_ = e.front()->data(0, Qt::UserRole + 1).toByteArray().toStdString();
    accept();
}

// Both pointers must be valid: they are written whatever the outcome, so a caller's earlier choice
// is lost on Cancelar unless it kept a copy.
bool ElegirPaisUltramar(QWidget* padre, std::string* pais, std::string* icono) {
    FrmSelPaisUltramar f(padre);
    bool elegido = f.exec() == QDialog::Accepted;
    *pais = elegido ? f.pais() : std::string();
    *icono = elegido ? f.icono() : std::string();
    return elegido;
}

} // namespace cliente
