// The line services dialog.
#include "dialogos/frm_llamada_espera.h"

#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/validador.h"
#include "comun/ventanas_qt.h"
#include "nucleo/servicios.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cliente {
namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The codes are dialled as telephone numbers (at most 127 characters).
constexpr int MAXIMO_CODIGO = 127;

const Servicio SERVICIOS[2] = {Servicio::LlamadaEspera, Servicio::ContestadorRed};

} // namespace

FrmLlamadaEspera::FrmLlamadaEspera(QWidget* padre) : DialogoConfiguracion(padre) {
    setObjectName(QStringLiteral("frmLlamadaEspera"));
    setWindowTitle(u("Línea multiservicio"));
    // The topic of the "Configurar" menu, which opens it.
    AyudaConF1(this, 7);
    for (int s = 0; s < 2; ++s) {
        OpcionDesactivacion[s] = new QButtonGroup(this);
        OpcionActivacion[s] = new QButtonGroup(this);
    }
    Agenda = new QTabBar(this);
    Agenda->setObjectName(QStringLiteral("Agenda"));
    Agenda->addTab(u("Llamada en espera"));
    Agenda->addTab(u("Contestador en red"));
    Agenda->setExpanding(false);
    auto* marco = new QFrame(this);
    marco->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto* paginas = new QGridLayout(marco);
    for (int s = 0; s < 2; ++s) {
        Pagina[s] = crearPagina(s);
        Pagina[s]->setParent(marco);
        paginas->addWidget(Pagina[s], 0, 0);
    }
    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdAceptar->setDefault(true);
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->setSpacing(0);
    todo->addWidget(Agenda);
    todo->addWidget(marco, 1);
    todo->addSpacing(aPixeles(120));
    todo->addLayout(botones);
    setFixedWidth(aPixeles(7200));

    // The stored settings (the answering service's options are 3-5 here).
    for (int s = 0; s < 2; ++s) {
        AjustesServicio a = LeerServicio(SERVICIOS[s]);
        OpcionDesactivacion[s]->button(int(a.opcionDesactivar) + 3 * s)->setChecked(true);
        OpcionActivacion[s]->button(int(a.opcionActivar) + 3 * s)->setChecked(true);
        (s == 0 ? CodigoDesactivacionLE : CodigoDesactivacionCR)
            ->setText(deMaquina(a.codigoDesactivar));
        (s == 0 ? CodigoActivacionLE : CodigoActivacionCR)->setText(deMaquina(a.codigoActivar));
        (s == 0 ? OpcionNoLlamadaEspera : OpcionNoContestadorRed)->setChecked(a.noContratado);
        habilitar(s);
    }
    MostrarPagina(0);
    connect(Agenda, &QTabBar::currentChanged, this, [this](int i) { MostrarPagina(i); });
    for (int s = 0; s < 2; ++s) {
        connect(OpcionDesactivacion[s], &QButtonGroup::idToggled, this,
                [this, s](int, bool) { habilitar(s); });
        connect(OpcionActivacion[s], &QButtonGroup::idToggled, this,
                [this, s](int, bool) { habilitar(s); });
    }
    connect(OpcionNoLlamadaEspera, &QCheckBox::toggled, this, [this] { habilitar(0); });
    connect(OpcionNoContestadorRed, &QCheckBox::toggled, this, [this] { habilitar(1); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

QWidget* FrmLlamadaEspera::crearPagina(int s) {
    bool le = s == 0;
    auto* pagina = new QGroupBox(le ? u("Opciones para la llamada en espera")
                                    : u("Opciones para el contestador en red"));
    pagina->setObjectName(le ? QStringLiteral("FrameLlamadaEspera")
                             : QStringLiteral("FrameContestadorRed"));
    auto* no = new QCheckBox(le ? u("No tengo contratada la llamada en espera")
                                : u("No tengo contratado el contestador automático en red"),
                             pagina);
    no->setObjectName(le ? QStringLiteral("OpcionNoLlamadaEspera")
                         : QStringLiteral("OpcionNoContestadorRed"));
    (le ? OpcionNoLlamadaEspera : OpcionNoContestadorRed) = no;

    const char* inicio[2][3] = {{"Desactivarla siempre marcando", "No desactivarla nunca",
                                 "Antes de desactivarla, pedir confirmación"},
                                {"Desactivarlo siempre marcando", "No desactivarlo nunca",
                                 "Antes de desactivarlo, pedir confirmación"}};
    const char* fin[2][3] = {{"Activarla siempre marcando", "No activarla nunca",
                              "Antes de activarla, pedir confirmación"},
                             {"Activarlo siempre marcando", "No activarlo nunca",
                              "Antes de activarlo, pedir confirmación"}};
    auto grupo = [&](const char* titulo, const char* const textos[3], QButtonGroup* botones,
                     QLineEdit** codigo, const char* nombreCodigo, const char* nombreMarco) {
        auto* g = new QGroupBox(u(titulo), pagina);
        g->setObjectName(QString::fromLatin1(nombreMarco));
        auto* rejilla = new QGridLayout(g);
        for (int i = 0; i < 3; ++i) {
            auto* r = new QRadioButton(u(textos[i]), g);
            r->setObjectName(QString::fromLatin1(botones == OpcionDesactivacion[s]
                                                     ? "OpcionDesactivacion%1"
                                                     : "OpcionActivacion%1")
                                 .arg(i + 3 * s));
            botones->addButton(r, i + 3 * s);
            rejilla->addWidget(r, i, 0);
        }
        *codigo = new QLineEdit(g);
        (*codigo)->setObjectName(QString::fromLatin1(nombreCodigo));
        (*codigo)->setFixedWidth(aPixeles(1200));
        LimitarCampo(*codigo, MAXIMO_CODIGO);
        rejilla->addWidget(*codigo, 0, 1);
        rejilla->setColumnStretch(0, 1);
        return g;
    };
    FrameInicio[s] = grupo("Al iniciar la conexión con Mirasol", inicio[s], OpcionDesactivacion[s],
                           le ? &CodigoDesactivacionLE : &CodigoDesactivacionCR,
                           le ? "CodigoDesactivacionLE" : "CodigoDesactivacionCR",
                           le ? "FrameInicioLE" : "FrameInicioCR");
    FrameFin[s] =
        grupo("Al  finalizar la conexión con Mirasol", fin[s], OpcionActivacion[s],
              le ? &CodigoActivacionLE : &CodigoActivacionCR,
              le ? "CodigoActivacionLE" : "CodigoActivacionCR", le ? "FrameFinLE" : "FrameFinCR");
    auto* explicacion = new QLabel(
        u("Si Vd. tiene activado este servicio en el momento de establecer una sesión con "
          "Mirasol, es posible que su PC pueda verse afectado por la aparición de una llamada, "
          "lo que podría provocar alteraciones en su conexión de datos. Si lo desea, puede "
          "elegir la desactivación automática del servicio en este diálogo."),
        pagina);
    explicacion->setObjectName(QStringLiteral("Explicacion"));
    explicacion->setWordWrap(true);
    auto* todo = new QVBoxLayout(pagina);
    todo->addWidget(explicacion);
    todo->addWidget(no);
    todo->addWidget(FrameInicio[s]);
    todo->addWidget(FrameFin[s]);
    return pagina;
}

void FrmLlamadaEspera::MostrarPagina(int indice) {
    if (Agenda->currentIndex() != indice)
        Agenda->setCurrentIndex(indice);
    Pagina[0]->setVisible(indice == 0);
    Pagina[1]->setVisible(indice == 1);
}

void FrmLlamadaEspera::habilitar(int s) {
    bool contratado = !(s == 0 ? OpcionNoLlamadaEspera : OpcionNoContestadorRed)->isChecked();
    FrameInicio[s]->setEnabled(contratado);
    FrameFin[s]->setEnabled(contratado);
    // The code box of a group whose "never" option is chosen is not used.
    QLineEdit* desactivar = s == 0 ? CodigoDesactivacionLE : CodigoDesactivacionCR;
    QLineEdit* activar = s == 0 ? CodigoActivacionLE : CodigoActivacionCR;
    desactivar->setEnabled(contratado && OpcionDesactivacion[s]->checkedId() != 1 + 3 * s);
    activar->setEnabled(contratado && OpcionActivacion[s]->checkedId() != 1 + 3 * s);
}

void FrmLlamadaEspera::aceptar() {
    bool avisar = false;
    for (int s = 0; s < 2; ++s) {
        AjustesServicio a;
        // Stored as the index within the group of three.
        a.opcionDesactivar = uint32_t(OpcionDesactivacion[s]->checkedId() - 3 * s);
        a.opcionActivar = uint32_t(OpcionActivacion[s]->checkedId() - 3 * s);
        aMaquina((s == 0 ? CodigoDesactivacionLE : CodigoDesactivacionCR)->text(),
                 &a.codigoDesactivar);
        aMaquina((s == 0 ? CodigoActivacionLE : CodigoActivacionCR)->text(), &a.codigoActivar);
        a.noContratado = (s == 0 ? OpcionNoLlamadaEspera : OpcionNoContestadorRed)->isChecked();
        GuardarServicio(SERVICIOS[s], a);
        avisar = avisar || (!a.noContratado && a.opcionActivar != SERVICIO_NUNCA);
    }
    if (avisar)
        MensajeAviso(lineas({"Si la salida de su sesión de Mirasol se produce de forma"_cp1252,
                             "anómala, recuerde activar el servicio de forma manual."_cp1252}));
    accept();
}

void MostrarLineaMultiservicio() {
    FrmLlamadaEspera f(ventanaPrincipal());
    f.exec();
}

} // namespace cliente
