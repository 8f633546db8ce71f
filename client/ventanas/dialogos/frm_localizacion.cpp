// The country dialog.
#include "dialogos/frm_localizacion.h"

#include "comun/diseno.h"
#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/arranque.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

// Resources of a static library are registered by name, outside any namespace.
static void registrarRecursos() {
    Q_INIT_RESOURCE(cliente);
}

namespace cliente {
namespace {

const char* const CLAVE_PAISES = "Software\\Castamar\\Mirasol\\Paises";

// The key of a list item: "A" followed by the country's code.
constexpr int PAPEL_CLAVE = Qt::UserRole;

// The dialog's design (client area 5670 x 5415 twips): the illustration
// (357 x 184 pixels at 96 dpi, stretched to its place on other screens)
// across the top, the options, the list and the buttons.
const Colocacion DISENO[] = {
    {"Image1", 150, 120, 5355, 2760},       {"Frame1", 150, 2940, 5355, 870},
    {"OpcionLista", 150, 240, 5100, 255},   {"OpcionPanelControl", 150, 525, 5100, 255},
    {"ListaPaises", 150, 3900, 5355, 930},  {"cmdAceptar", 2940, 4950, 1230, 345},
    {"cmdCancelar", 4275, 4950, 1230, 345},
};

} // namespace

QImage IlustracionLocalizacion() {
    registrarRecursos();
    return QImage(QStringLiteral(":/cliente/localizacion.bmp"));
}

frmLocalizacion::frmLocalizacion(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("frmLocalizacion"));
    setWindowTitle(QStringLiteral("Seleccione el país donde está ubicado"));
    // The topic of the "Configurar" menu, which opens it.
    AyudaConF1(this, 7);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(aPixeles(5670), aPixeles(5415));

    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setScaledContents(true);
    Image1_->setPixmap(QPixmap::fromImage(IlustracionLocalizacion()));

    Frame1_ = new QGroupBox(QStringLiteral("Opciones"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    OpcionLista_ = new QRadioButton(QStringLiteral("Seleccionar el país de la lista"), Frame1_);
    OpcionLista_->setObjectName(QStringLiteral("OpcionLista"));
    OpcionLista_->setChecked(true);
    OpcionPanelControl_ = new QRadioButton(
        QStringLiteral("Configurar el país en el panel de control de Windows 95."), Frame1_);
    OpcionPanelControl_->setObjectName(QStringLiteral("OpcionPanelControl"));

    ListaPaises_ = new QListWidget(this);
    ListaPaises_->setObjectName(QStringLiteral("ListaPaises"));
    // No label leads to the list: a screen reader names it by the caption.
    ListaPaises_->setAccessibleName(windowTitle());
    ListaPaises_->setViewMode(QListView::ListMode);
    ListaPaises_->setIconSize(QSize(16, 16));
    ListaPaises_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaPaises_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaPaises_->viewport()->installEventFilter(this);

    cmdAceptar_ = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar_->setDefault(true);
    cmdAceptar_->setEnabled(false);
    cmdCancelar_ = CrearBoton(this, "cmdCancelar", "&Cancelar");

    Colocar(this, DISENO);

    connect(OpcionLista_, &QRadioButton::toggled, this, [this] { actualizarAceptar(); });
    connect(OpcionPanelControl_, &QRadioButton::toggled, this, [this] { actualizarAceptar(); });
    connect(ListaPaises_, &QListWidget::itemSelectionChanged, this,
            [this] { actualizarAceptar(); });
    connect(ListaPaises_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (cmdAceptar_->isEnabled())
            aceptar();
    });
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, [this] {
        elegido_.clear();
        reject();
    });

    cargarPaises();
}

bool frmLocalizacion::eventFilter(QObject* objeto, QEvent* evento) {
    // A click where there is no item leaves nothing selected.
    if (objeto == ListaPaises_->viewport() && evento->type() == QEvent::MouseButtonPress) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        if (!ListaPaises_->itemAt(raton->position().toPoint())) {
            ListaPaises_->clearSelection();
            ListaPaises_->setCurrentItem(nullptr, QItemSelectionModel::Clear);
        }
    }
    return DialogoConfiguracion::eventFilter(objeto, evento);
}

void frmLocalizacion::cargarPaises() {
    std::string iconos = DirectorioIconos();
    for (const std::string& pais : ListarSubclaves(HKEY_LOCAL_MACHINE, CLAVE_PAISES)) {
        std::string general = std::string(CLAVE_PAISES) + "\\" + pais + "\\general";
        std::string bandera = "mirasol.ico";
        LeerRegistro(HKEY_LOCAL_MACHINE, general, "bandera", &bandera);
        QPixmap imagen;
        CargarImagen(iconos + bandera, &imagen);
        std::string nombre;
        QString texto = LeerRegistro(HKEY_LOCAL_MACHINE, general, "Pais", &nombre)
                            ? deMaquina(nombre)
                            : QStringLiteral("Desconocido");
        auto* elemento = new QListWidgetItem(
            QIcon(imagen.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)), texto,
            ListaPaises_);
        elemento->setData(PAPEL_CLAVE, QString::fromLatin1("A") + deMaquina(pais));
    }
}

void frmLocalizacion::actualizarAceptar() {
    bool habilitar = OpcionPanelControl_->isChecked() || !ListaPaises_->selectedItems().isEmpty();
    Habilitar(cmdAceptar_, habilitar);
}

void frmLocalizacion::aceptar() {
    if (OpcionPanelControl_->isChecked()) {
        MensajeAviso(
            lineas({"A continaución aparecerá el diálogo de"_cp1252,
                    "configuración regional de Windows 95,"_cp1252,
                    "donde deberá seleccionar alguno de los"_cp1252,
                    "paises en los que puede funcionar Mirasol.",
                    "Después, siga las instrucciones que reciba"_cp1252, "de Windows 95."}));
        const auto& b = biblioteca();
        if (b.CrearTarea) {
            MirasolTarea tarea = b.CrearTarea("control intl.cpl");
            if (tarea && b.LiberarDescriptorTarea)
                b.LiberarDescriptorTarea(tarea);
        }
        elegido_.clear();
        reject();
        TerminarPrograma(SALIDA_FALLO);
        return;
    }
    QList<QListWidgetItem*> seleccion = ListaPaises_->selectedItems();
    if (seleccion.isEmpty())
        return;
    elegido_ = maquina(seleccion.first()->data(PAPEL_CLAVE).toString().mid(1));
    accept();
}

std::string ElegirPais() {
    frmLocalizacion dialogo(ventanaPrincipal());
    dialogo.exec();
    FijarPaisElegido(dialogo.elegido());
    return dialogo.elegido();
}

bool MostrarLocalizacion() {
    std::string elegido = ElegirPais();
    if (ProgramaTerminado() || elegido.empty())
        return false;
    FijarPunteroPantalla(PUNTERO_ESPERA);
    QApplication::processEvents();
    ConfigurarPaisElegido();
    return true;
}

} // namespace cliente
