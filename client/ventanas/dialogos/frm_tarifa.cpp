// The tariff dialog.
#include "dialogos/frm_tarifa.h"

#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace cliente {
namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A box for an amount, with the label that names it (its access key moves
// to the box) in the grid's row.
QLineEdit* campo(QGridLayout* rejilla, int fila, const char* nombre, const char* etiqueta,
                 QLabel** rotulo) {
    // The box and its label start without a parent; adding them to the grid gives them to the
    // widget that the grid is installed on, so the grid must already have one.
    auto* caja = new QLineEdit;
    caja->setObjectName(QString::fromLatin1(nombre));
    // Enough for the longest valid amount: "999999,9999" takes 11 characters. The constructor
    // narrows the currency's box afterwards.
    caja->setMaxLength(12);
    QString texto = u(etiqueta);
    // The spoken name drops the access key mark and the colon: "Minuto &reducido:" becomes "Minuto
    // reducido".
    caja->setAccessibleName(QString(texto).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    auto* l = new QLabel(texto);
    // Skips a prefix of three letters, so "txtMinuto" gives "lblMinuto"; a name passed here must
    // have such a prefix.
    l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(nombre + 3));
    l->setBuddy(caja);
    rejilla->addWidget(l, fila, 0);
    rejilla->addWidget(caja, fila, 1);
    *rotulo = l;
    return caja;
}

QTimeEdit* hora(const char* nombre, const char* accesible) {
    // Without a parent until its row's layout is nested in the frame's layout, which takes
    // ownership of it.
    auto* h = new QTimeEdit;
    h->setObjectName(QString::fromLatin1(nombre));
    h->setDisplayFormat(QStringLiteral("HH:mm"));
    h->setAccessibleName(u(accesible));
    // The box inside takes the focus: a screen reader names it too.
    if (auto* caja = h->findChild<QLineEdit*>())
        caja->setAccessibleName(u(accesible));
    return h;
}

QString textoImporte(sesion::Importe i) {
    return QString::fromStdString(sesion::textoImporte(i, 4, ','));
}

} // namespace

// On failure `importe` is left untouched, and the caller should stop there, since the user has
// already been told.
bool LeerImporte(QLineEdit* caja, sesion::Importe* importe) {
    QString texto = caja->text().trimmed();
    if (texto.isEmpty()) {
        *importe = 0;
        return true;
    }
    if (auto i = sesion::leerImporte(maquina(texto))) {
        *importe = *i;
        return true;
    }
    MensajeError(lineas({"El importe escrito no es válido. Escriba una cantidad"_cp1252,
                         "menor que un millón, con cuatro decimales como"_cp1252,
                         "mucho (por ejemplo, 0,015)."}));
    caja->setFocus();
    // With the whole text selected, the next key typed replaces the rejected amount.
    caja->selectAll();
    return false;
}

// Only makes the buttons; they get their place when the derived constructor calls terminar().
DialogoCuentas::DialogoCuentas(const char* nombre, const char* titulo, QWidget* padre)
    : DialogoConfiguracion(padre) {
    setObjectName(QString::fromLatin1(nombre));
    setWindowTitle(u(titulo));
    // CustomizeWindowHint drops the system's default decorations, leaving just the ones listed: a
    // title and a close button, with no way to maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    AyudaConF1(this, TEMA_TARIFA);
    cmdAceptar = CrearBoton(this, "cmdAceptar", "&Aceptar");
    cmdCancelar = CrearBoton(this, "cmdCancelar", "&Cancelar");
    cmdAceptar->setDefault(true);
    // The lambda calls the virtual aceptar() at the click, when the object is complete, so the
    // derived override runs although the connection is made in the base constructor.
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it last, when every field already belongs to the dialog: the search for the first field
// walks the focus chain as it stands at that moment.
void DialogoCuentas::terminar(QVBoxLayout* columna) {
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    columna->addLayout(botones);
    // The window follows the layout's size hint and cannot be resized by hand.
    columna->setSizeConstraint(QLayout::SetFixedSize);
    // The buttons, made first, would have the focus at the opening (Tab
    // goes round, so their place in the order is right): it starts on the
    // first field instead. (A time box's inner line hands its focus to the
    // box.)
    for (QWidget* w = cmdCancelar->nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (!w->focusProxy() && (w->focusPolicy() & Qt::TabFocus)) {
            // In frmTarifa the connection's label takes no focus, so the search stops at
            // OpcionTarifa. If no widget qualifies, the loop ends on coming round to the dialog
            // itself.
            w->setFocus(Qt::TabFocusReason);
            break;
        }
}

frmTarifa::frmTarifa(const std::string& conexion, QWidget* padre)
    : DialogoCuentas("frmTarifa", "Tarifa", padre), conexion_(conexion) {

    lblConexion = new QLabel(u("Conexión: ") + deMaquinaVisible(conexion), this);
    lblConexion->setObjectName(QStringLiteral("lblConexion"));
    OpcionTarifa = new QCheckBox(u("&Aplicar una tarifa a esta conexión"), this);
    OpcionTarifa->setObjectName(QStringLiteral("OpcionTarifa"));

    FrameImportes = new QGroupBox(QStringLiteral("Importes"), this);
    FrameImportes->setObjectName(QStringLiteral("FrameImportes"));
    auto* importes = new QGridLayout(FrameImportes);
    txtEstablecimiento = campo(importes, 0, "txtEstablecimiento",
                               "&Establecimiento de llamada:", &lblEstablecimiento);
    txtMinuto = campo(importes, 1, "txtMinuto", "&Minuto:", &lblMinuto);
    txtReducido = campo(importes, 2, "txtReducido", "Minuto &reducido:", &lblReducido);
    txtMoneda = campo(importes, 3, "txtMoneda", "M&oneda:", &lblMoneda);
    txtMoneda->setMaxLength(8);

    FrameReducida = new QGroupBox(QStringLiteral("Minuto reducido"), this);
    FrameReducida->setObjectName(QStringLiteral("FrameReducida"));
    OpcionFranja = new QCheckBox(QStringLiteral("&Franja del día, de"), FrameReducida);
    OpcionFranja->setObjectName(QStringLiteral("OpcionFranja"));
    txtDesde = hora("txtDesde", "Principio de la franja");
    txtHasta = hora("txtHasta", "Fin de la franja");
    lblHasta = new QLabel(QStringLiteral("a"), FrameReducida);
    lblHasta->setObjectName(QStringLiteral("lblHasta"));
    OpcionFinDeSemana = new QCheckBox(u("&Sábados y domingos"), FrameReducida);
    OpcionFinDeSemana->setObjectName(QStringLiteral("OpcionFinDeSemana"));
    auto* franja = new QHBoxLayout;
    franja->addWidget(OpcionFranja);
    franja->addWidget(txtDesde);
    franja->addWidget(lblHasta);
    franja->addWidget(txtHasta);
    franja->addStretch();
    auto* reducida = new QVBoxLayout(FrameReducida);
    reducida->addLayout(franja);
    reducida->addWidget(OpcionFinDeSemana);

    auto* todo = new QVBoxLayout(this);
    todo->addWidget(lblConexion);
    todo->addWidget(OpcionTarifa);
    todo->addWidget(FrameImportes);
    todo->addWidget(FrameReducida);
    terminar(todo);

    connect(OpcionTarifa, &QCheckBox::toggled, this, &frmTarifa::habilitar);
    connect(OpcionFranja, &QCheckBox::toggled, this, &frmTarifa::habilitar);
    // Runs after all the controls exist, since it fills them and sets which are enabled.
    cargar();
}

void frmTarifa::cargar() {
    auto t = sesion::Tarifa::leer(conexion_);
    // Without a stored tariff the box stays unticked and the amounts stay empty, which
    // LeerImporte() would read as 0.
    OpcionTarifa->setChecked(t.has_value());
    sesion::Tarifa valores = t.value_or(sesion::Tarifa{});
    if (t) {
        txtEstablecimiento->setText(textoImporte(valores.establecimiento));
        txtMinuto->setText(textoImporte(valores.minuto));
        txtReducido->setText(textoImporte(valores.minutoReducido));
        txtMoneda->setText(deMaquina(valores.moneda));
    }
    // A band needs both ends. The test is whether they are present, not their value, so a band
    // starting at midnight (minute 0) counts.
    bool franja = valores.franjaInicio && valores.franjaFin;
    OpcionFranja->setChecked(franja);
    // A new band offers the night's.
    int desde = franja ? *valores.franjaInicio : 22 * 60,
        hasta = franja ? *valores.franjaFin : 8 * 60;
    // Minutes since midnight become a clock time: 22 * 60 = 1320 gives 22:00, and 8 * 60 = 480
    // gives 08:00. The remainder by 24 turns 1440 into 00:00 instead of an invalid time.
    txtDesde->setTime(QTime(desde / 60 % 24, desde % 60));
    txtHasta->setTime(QTime(hasta / 60 % 24, hasta % 60));
    OpcionFinDeSemana->setChecked(valores.finDeSemana);
    // Called explicitly because setChecked() emits toggled only on a change: a box that was
    // unticked and stays so would leave the frames enabled.
    habilitar();
}

// OpcionTarifa lies outside both frames, so it stays usable to switch them on again.
void frmTarifa::habilitar() {
    bool tarifa = OpcionTarifa->isChecked();
    Habilitar(FrameImportes, tarifa);
    Habilitar(FrameReducida, tarifa);
    // The times depend on both boxes, while OpcionFranja depends on its frame alone, so a band can
    // still be ticked.
    Habilitar(txtDesde, tarifa && OpcionFranja->isChecked());
    Habilitar(txtHasta, tarifa && OpcionFranja->isChecked());
    Habilitar(lblHasta, tarifa && OpcionFranja->isChecked());
}

void frmTarifa::aceptar() {
    if (!OpcionTarifa->isChecked()) {
        // Removal is tried only if a tariff is stored; otherwise a connection that never had one
        // could report a failed removal.
        if (sesion::Tarifa::leer(conexion_) && !sesion::Tarifa::quitar(conexion_)) {
            MensajeError(u("No se ha podido quitar la tarifa."));
            return;
        }
        accept();
        return;
    }
    sesion::Tarifa t;
    // The chain stops at the first bad amount, so there is one message and the focus stays on that
    // box. Values gather in a local tariff, and nothing is stored until guardar().
    if (!LeerImporte(txtEstablecimiento, &t.establecimiento) ||
        !LeerImporte(txtMinuto, &t.minuto) || !LeerImporte(txtReducido, &t.minutoReducido))
        return;
    // A currency the machine cannot hold, or with control characters, is
    // refused.
    auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // The check for control characters compares as unsigned char: the euro sign is 0x80 in
    // Windows-1252, which a signed char would make negative and so below 0x20.
    if (!aMaquina(txtMoneda->text().trimmed(), &t.moneda) ||
        std::any_of(t.moneda.begin(), t.moneda.end(), control)) {
        MensajeError(u("La moneda tiene letras que Mirasol no puede guardar."));
        txtMoneda->setFocus();
        return;
    }
    if (OpcionFranja->isChecked()) {
        // The inverse of cargar(): 22:30 is stored as 22 * 60 + 30 = 1350. The end may come before
        // the start, as in the offered 22:00 to 08:00, which crosses midnight. With the box
        // unticked both ends stay unset.
        t.franjaInicio = txtDesde->time().hour() * 60 + txtDesde->time().minute();
        t.franjaFin = txtHasta->time().hour() * 60 + txtHasta->time().minute();
    }
    t.finDeSemana = OpcionFinDeSemana->isChecked();
    // On failure the dialog stays open with what was typed, so the user can try again.
    if (!t.guardar(conexion_)) {
        MensajeError(u("No se ha podido guardar la tarifa."));
        return;
    }
    accept();
}

} // namespace cliente
