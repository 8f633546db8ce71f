// The extra-wait dialog of the international access.
#include "dialogos/modem_ultramar.h"

#include "comun/tema_ayuda.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/libreria.h"
#include "nucleo/rutas.h"
#include "nucleo/ultramar.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace cliente {
namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

ModemUltramar::ModemUltramar(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("ModemUltramar"));
    setWindowTitle(u("Configuración avanzada"));
    // The topic of the connection wizard, from whose international page it
    // opens ("Ayuda" has instructions of its own).
    AyudaConF1(this, 5);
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
    OpcionDefecto =
        new QRadioButton(u("Utilizar los valores predeterminados (recomendado)"), marco);
    OpcionDefecto->setObjectName(QStringLiteral("OpcionDefecto"));
    OpcionManual = new QRadioButton(u("Configuración manual (tiempo en segundos)"), marco);
    OpcionManual->setObjectName(QStringLiteral("OpcionManual"));
    Deslizador = new QSlider(Qt::Horizontal, marco);
    Deslizador->setObjectName(QStringLiteral("Deslizador"));
    // The slider counts in steps of two seconds: 5 to 25 stands for the 10 to 50 seconds written
    // on the scale below it. Changing the range means changing those numbers too.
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
        // A stretch goes before each number except the first, which keeps 10 and 50 at the two
        // ends of the slider and spreads the rest evenly.
        if (escala->count())
            escala->addStretch();
        escala->addWidget(new QLabel(u(n), Escala));
    }
    Segundos = new QLineEdit(marco);
    Segundos->setObjectName(QStringLiteral("Segundos"));
    // The box only displays the slider's value in seconds; nothing reads it back.
    Segundos->setReadOnly(true);
    Segundos->setFixedWidth(aPixeles(600));
    Segundos->setAlignment(Qt::AlignRight);
    // Named by the option that leads to them, not by their frame.
    Deslizador->setAccessibleName(OpcionManual->text());
    Segundos->setAccessibleName(OpcionManual->text());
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
    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    cmdAyuda = CrearBoton(this, "cmdAyuda", "A&yuda");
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

    // The stored wait uses the slider's own unit, not seconds, and 0 means the default values.
    uint32_t espera = LeerEsperaUltramar();
    if (espera == 0) {
        OpcionDefecto->setChecked(true);
        Deslizador->setValue(5);
    } else {
        OpcionManual->setChecked(true);
        // A stored value outside the range is brought to the nearest end: 40 becomes 25 and shows
        // as 50 seconds, 3 becomes 5 and shows as 10. The stored value itself changes only on
        // Aceptar.
        Deslizador->setValue(int(std::clamp<uint32_t>(espera, 5, 25)));
    }
    // The text is set by hand because valueChanged is not connected yet, and moving the slider to
    // the value it already has would not emit it anyway.
    Segundos->setText(QString::number(Deslizador->value() * 2));
    habilitar();
    // One connection serves both options: they share a parent, so they exclude each other, and
    // choosing either one toggles OpcionDefecto.
    connect(OpcionDefecto, &QRadioButton::toggled, this, [this] { habilitar(); });
    // Must double the value just as the initial text does, or the figure would jump at the first
    // move.
    connect(Deslizador, &QSlider::valueChanged, this,
            [this](int v) { Segundos->setText(QString::number(v * 2)); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdAyuda, &QPushButton::clicked, this, [] {
        std::string orden = "winhlp32 " + DirectorioPrograma() + "mslint.hlp";
        // The entry may be absent from the library's table; the button then does nothing.
        if (!biblioteca().CrearTarea)
            return;
        uint32_t tarea = biblioteca().CrearTarea(orden.c_str());
        // A zero means no task was started, so there is no handle to release. Otherwise it is
        // given back at once, since the dialog does not wait for the help window.
        if (tarea && biblioteca().LiberarDescriptorTarea)
            biblioteca().LiberarDescriptorTarea(tarea);
    });
}

// Reads only OpcionManual, so it can run at any time after the controls are made. Disabling Escala
// also greys the numbers, which are its children.
void ModemUltramar::habilitar() {
    bool manual = OpcionManual->isChecked();
    Deslizador->setEnabled(manual);
    Escala->setEnabled(manual);
    Segundos->setEnabled(manual);
}

void ModemUltramar::aceptar() {
    if (OpcionDefecto->isChecked()) {
        // The slider's position is not kept with the default option, so the next opening starts
        // again from 5, that is 10 seconds.
        EscribirEsperaUltramar(0);
    } else {
        // The notice comes before the value is stored, but its result is not used: closing it in
        // any way goes on to the write.
        MensajeAviso(lineas({"Los parámetros ajustados afectarán a todas sus"_cp1252,
                             "conexiones a través del servicio Ultramar."_cp1252,
                             "Recuerde reajustar el tiempo de espera en sus",
                             "futuras conexiones desde otras ubicaciones", "internacionales."}));
        // Stored undoubled, as the constructor expects to read it: 30 seconds on screen is written
        // as 15. The slider's minimum of 5 keeps a manual wait from being taken for the 0 of the
        // default.
        EscribirEsperaUltramar(uint32_t(Deslizador->value()));
    }
    accept();
}

} // namespace cliente
