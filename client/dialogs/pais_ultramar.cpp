// The country chooser and the extra-wait dialog of the international access.
#include "pais_ultramar.h"

#include "support/imagenes.h"
#include "support/libreria.h"
#include "support/rutas.h"
#include "support/textos_interfaz.h"
#include "support/twips.h"
#include "support/ventanas_qt.h"
#include "workflows/ultramar.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Resources of a static library are registered by name, outside any namespace.
static void registrarRecursos() {
    // Without this call the linker may leave the static library's resource data out of the
    // program, and paths starting with ":/cliente/" would not open. Repeating it is harmless, so
    // LogotipoUltramar calls it on each use.
    Q_INIT_RESOURCE(cliente);
}

namespace cliente {
namespace {

// The literals of this source are UTF-8; texts that come from the country list go through
// deMaquina instead.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QPushButton* boton(QWidget* padre, const char* nombre, const char* texto) {
    auto* b = new QPushButton(u(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

} // namespace

QPixmap LogotipoUltramar(QSize tamano) {
    registrarRecursos();
    QPixmap p(QStringLiteral(":/cliente/ultramar.bmp"));
    // Scaling happens only when the sizes differ, and it ignores the aspect ratio, so the picture
    // fills exactly the requested size even if that distorts it.
    return p.size() == tamano ? p : p.scaled(tamano);
}

FrmSelPaisUltramar::FrmSelPaisUltramar(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("frmSelPaisUltramar"));
    setWindowTitle(u("Seleccione el país origen"));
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
    for (const PaisUltramar& p : ListarPaisesUltramar()) {
        auto* e = new QTreeWidgetItem(ListaPaises);
        e->setText(0, deMaquina(p.nombre));
        // The row keeps the original bytes of the name and of the icon file beside the converted
        // text on show. The method aceptar returns these bytes, so the caller gets the name just
        // as ListarPaisesUltramar gave it, with no conversion back from the display text.
        e->setData(0, Qt::UserRole, QByteArray::fromStdString(p.nombre));
        e->setData(0, Qt::UserRole + 1, QByteArray::fromStdString(p.icono));
        QPixmap imagen;
        // An icon given with an absolute path is used as it is; any other is looked for in the
        // icon folder.
        std::string ruta = RutaAbsoluta(p.icono) ? p.icono : DirectorioIconos() + p.icono;
        CargarImagen(ruta, &imagen);
        // The aspect ratio is kept, so a 32 x 16 picture becomes 16 x 8. A pixmap that is still
        // null stays null when scaled, and the row then simply shows no picture.
        e->setIcon(0, QIcon(imagen.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    cmdAceptar = boton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    // Nothing is selected at first, so the button starts disabled; the selection signal connected
    // below enables it and disables it again when the selection is emptied.
    cmdAceptar->setEnabled(false);
    cmdCancelar = boton(this, "cmdCancelar", "&Cancelar");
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
        // A double click follows the same condition as the button, so it cannot accept while the
        // button is disabled.
        if (cmdAceptar->isEnabled())
            aceptar();
    });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void FrmSelPaisUltramar::aceptar() {
    QList<QTreeWidgetItem*> e = ListaPaises->selectedItems();
    if (e.isEmpty())
        return;
    // The tree is left in its default single-selection mode, so the first selected item is the
    // only one. Both texts must be stored before accept() ends the modal loop, because
    // ElegirPaisUltramar reads them as soon as exec() returns.
    pais_ = e.front()->data(0, Qt::UserRole).toByteArray().toStdString();
    icono_ = e.front()->data(0, Qt::UserRole + 1).toByteArray().toStdString();
    accept();
}

bool ElegirPaisUltramar(QWidget* padre, std::string* pais, std::string* icono) {
    FrmSelPaisUltramar f(padre);
    // The dialog lives on the stack and exec() blocks until it closes, so the results are copied
    // out before it is destroyed. Both outputs are written in either case, which means that
    // neither pointer may be null and that a cancelled choice clears whatever the caller had
    // there.
    bool elegido = f.exec() == QDialog::Accepted;
    *pais = elegido ? f.pais() : std::string();
    *icono = elegido ? f.icono() : std::string();
    return elegido;
}

ModemUltramar::ModemUltramar(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("ModemUltramar"));
    setWindowTitle(u("Configuración avanzada"));
    auto* explicacion = new QLabel(
        u("Si tiene dificultades para conectarse con Mirasol a través del servicio Ultramar, "
          "puede deberse a que su módem no detecte correctamente el momento en que se establece "
          "la conexión con el servicio. Puede configurar manualmente, el tiempo aproximado que "
          "se requiere para establecer dicha conexión."),
        this);
    explicacion->setObjectName(QStringLiteral("Explicacion"));
    explicacion->setWordWrap(true);
    auto* marco = new QGroupBox(u("Configuración"), this);
    marco->setObjectName(QStringLiteral("FrameConfiguracion"));
    // The two radio buttons share marco as parent, which makes them mutually exclusive without a
    // button group.
    OpcionDefecto =
        new QRadioButton(u("Utilizar los valores predeterminados (recomendado)"), marco);
    OpcionDefecto->setObjectName(QStringLiteral("OpcionDefecto"));
    OpcionManual = new QRadioButton(u("Configuración manual (tiempo en segundos)"), marco);
    OpcionManual->setObjectName(QStringLiteral("OpcionManual"));
    Deslizador = new QSlider(Qt::Horizontal, marco);
    Deslizador->setObjectName(QStringLiteral("Deslizador"));
    // The slider works in units of two seconds: its range 5 to 25 stands for the 10 to 50 seconds
    // written on the scale and in the text field. The stored value is the slider's, not the
    // seconds.
    Deslizador->setRange(5, 25);
    Deslizador->setSingleStep(1);
    Deslizador->setPageStep(5);
    Deslizador->setTickPosition(QSlider::TicksBelow);
    Deslizador->setTickInterval(5);
    Escala = new QLabel(marco);
    Escala->setObjectName(QStringLiteral("Escala"));
    auto* escala = new QHBoxLayout(Escala);
    escala->setContentsMargins(0, 0, 0, 0);
    for (const char* n : {"10", "20", "30", "40", "50"}) {
        // A stretch goes before each label except the first, so "10" and "50" sit at the two ends
        // and the others are spread between them, matching the ticks placed every 5 slider steps.
        if (escala->count())
            escala->addStretch();
        escala->addWidget(new QLabel(u(n), Escala));
    }
    Segundos = new QLineEdit(marco);
    Segundos->setObjectName(QStringLiteral("Segundos"));
    Segundos->setReadOnly(true);
    Segundos->setFixedWidth(aPixeles(600));
    Segundos->setAlignment(Qt::AlignRight);
    auto* fila = new QHBoxLayout;
    auto* regla = new QVBoxLayout;
    regla->addWidget(Deslizador);
    regla->addWidget(Escala);
    fila->addSpacing(aPixeles(300));
    fila->addLayout(regla, 1);
    fila->addWidget(Segundos, 0, Qt::AlignTop);
    auto* dentro = new QVBoxLayout(marco);
    dentro->addWidget(OpcionDefecto);
    dentro->addWidget(OpcionManual);
    dentro->addLayout(fila);
    cmdAceptar = boton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    cmdCancelar = boton(this, "cmdCancelar", "&Cancelar");
    cmdAyuda = boton(this, "cmdAyuda", "A&yuda");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    botones->addWidget(cmdAyuda);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(explicacion);
    todo->addWidget(marco);
    todo->addLayout(botones);
    setFixedWidth(aPixeles(6600));

    // A stored 0 means the default wait; the slider then rests at its minimum. Any other value
    // selects the manual option and is clamped to the slider's range: 12 shows 24 seconds, while
    // 40 becomes 25 and shows 50.
    uint32_t espera = LeerEsperaUltramar();
    if (espera == 0) {
        OpcionDefecto->setChecked(true);
        Deslizador->setValue(5);
    } else {
        OpcionManual->setChecked(true);
        Deslizador->setValue(int(std::clamp<uint32_t>(espera, 5, 25)));
    }
    // The signals are connected only further down, so the text and the enabled state for the
    // loaded value have to be set by hand here.
    Segundos->setText(QString::number(Deslizador->value() * 2));
    habilitar();
    // One connection covers both options: choosing either one toggles OpcionDefecto, and by then
    // OpcionManual already has its new state for habilitar to read.
    connect(OpcionDefecto, &QRadioButton::toggled, this, [this] { habilitar(); });
    connect(Deslizador, &QSlider::valueChanged, this,
            [this](int v) { Segundos->setText(QString::number(v * 2)); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdAyuda, &QPushButton::clicked, this, [] {
        std::string orden = "winhlp32 " + DirectorioPrograma() + "mslint.hlp";
        // Both library functions are pointers that may be null. Without CrearTarea the button does
        // nothing; a nonzero result is a descriptor that is released at once, since the dialog
        // does not follow the help program after starting it.
        if (!biblioteca().CrearTarea)
            return;
        uint32_t tarea = biblioteca().CrearTarea(orden.c_str());
        if (tarea && biblioteca().LiberarDescriptorTarea)
            biblioteca().LiberarDescriptorTarea(tarea);
    });
}

// The slider, its scale and the seconds are usable only with the manual option; their values stay
// untouched, so switching to the default and back keeps the chosen time.
void ModemUltramar::habilitar() {
    bool manual = OpcionManual->isChecked();
    Deslizador->setEnabled(manual);
    Escala->setEnabled(manual);
    Segundos->setEnabled(manual);
}

void ModemUltramar::aceptar() {
    if (OpcionDefecto->isChecked()) {
        // Zero is the mark that the constructor reads back as the default option. A manual value
        // can never be mistaken for it, because the slider does not go below 5.
        EscribirEsperaUltramar(0);
    } else {
        MensajeAviso(lineas({"Los parámetros ajustados afectarán a todas sus",
                             "conexiones a través del servicio Ultramar.",
                             "Recuerde reajustar el tiempo de espera en sus",
                             "futuras conexiones desde otras ubicaciones", "internacionales."}));
        // The slider's own value is stored, half of the seconds on show: with "30" in the field,
        // 15 is written, and the next opening doubles it again. The notice above comes first, so
        // the value is written once that call has returned.
        EscribirEsperaUltramar(uint32_t(Deslizador->value()));
    }
    accept();
}

} // namespace cliente
