// The monthly budget dialog.
#include "dialogos/frm_presupuesto.h"

#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

namespace cliente {
namespace {

// The dialog edits one monthly limit, given in minutes or as a cost, or none at all. The
// constructor builds the controls and selects the option matching what sesion::Presupuesto::leer
// returns; from then on habilitar keeps just the chosen option's field enabled. aceptar checks
// only that field, then saves or removes the budget, and closes the dialog only if that worked.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The constructor gives all its options the same parent, which is what makes them exclude each
// other.
QRadioButton* opcion(const char* nombre, const char* texto, QWidget* padre) {
    auto* o = new QRadioButton(u(texto), padre);
    o->setObjectName(QString::fromLatin1(nombre));
    return o;
}

QLineEdit* caja(const char* nombre, const char* accesible, QWidget* padre) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setAccessibleName(u(accesible));
    // Twelve characters leave room for more than 32 bits hold, so aceptar still has to check the
    // range of the minutes.
    c->setMaxLength(12);
    return c;
}

} // namespace

frmPresupuesto::frmPresupuesto(const std::string& moneda, QWidget* padre)
    : DialogoCuentas("frmPresupuesto", "Presupuesto mensual", padre) {

    lblExplicacion = new QLabel(u("Cuando las llamadas de este mes pasen del presupuesto,\n"
                                  "Mirasol se lo dirá antes de cada conexión."),
                                this);
    lblExplicacion->setObjectName(QStringLiteral("lblExplicacion"));
    OpcionSinPresupuesto = opcion("OpcionSinPresupuesto", "&Sin presupuesto", this);
    OpcionMinutos = opcion("OpcionMinutos", "&Minutos de conexión al mes:", this);
    OpcionCoste = opcion("OpcionCoste", "&Coste de las llamadas al mes:", this);
    txtMinutos = caja("txtMinutos", "Minutos de conexión al mes", this);
    txtCoste = caja("txtCoste", "Coste de las llamadas al mes", this);
    lblMoneda = new QLabel(deMaquinaVisible(moneda), this);
    lblMoneda->setObjectName(QStringLiteral("lblMoneda"));

    auto* opciones = new QGridLayout;
    opciones->addWidget(OpcionSinPresupuesto, 0, 0, 1, 3);
    opciones->addWidget(OpcionMinutos, 1, 0);
    opciones->addWidget(txtMinutos, 1, 1);
    opciones->addWidget(OpcionCoste, 2, 0);
    opciones->addWidget(txtCoste, 2, 1);
    opciones->addWidget(lblMoneda, 2, 2);
    opciones->setColumnMinimumWidth(2, lblMoneda->sizeHint().width());
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(lblExplicacion);
    todo->addLayout(opciones);
    terminar(todo);

    sesion::Presupuesto p = sesion::Presupuesto::leer();
    // Minutes are looked at first, so they win if both values should be set.
    if (p.minutos) {
        OpcionMinutos->setChecked(true);
        txtMinutos->setText(QString::number(*p.minutos));
    } else if (p.coste) {
        OpcionCoste->setChecked(true);
        txtCoste->setText(QString::fromStdString(sesion::textoImporte(*p.coste, 4, ',')));
    } else {
        OpcionSinPresupuesto->setChecked(true);
    }
    // OpcionSinPresupuesto needs no connection: choosing it unchecks one of these two, and that
    // one's toggled signal does the work.
    connect(OpcionMinutos, &QRadioButton::toggled, this, &frmPresupuesto::habilitar);
    connect(OpcionCoste, &QRadioButton::toggled, this, &frmPresupuesto::habilitar);
    // Called once by hand, because the options were set before the signals were connected.
    habilitar();
}

// Works only from the options' present state, so it can be called at any time. A disabled field
// keeps its text.
void frmPresupuesto::habilitar() {
    Habilitar(txtMinutos, OpcionMinutos->isChecked());
    Habilitar(txtCoste, OpcionCoste->isChecked());
    Habilitar(lblMoneda, OpcionCoste->isChecked());
}

void frmPresupuesto::aceptar() {
    sesion::Presupuesto p;
    if (OpcionMinutos->isChecked()) {
        bool bien = false;
        qulonglong minutos = txtMinutos->text().trimmed().toULongLong(&bien);
        // The number is read as 64 bits and compared before it is narrowed: 4294967295 passes,
        // 4294967296 is refused. An empty text fails the conversion, and SoloDigitos further
        // demands plain figures.
        if (!bien || minutos > std::numeric_limits<uint32_t>::max() ||
            !SoloDigitos(maquina(txtMinutos->text().trimmed()))) {
            MensajeError(u("Escriba los minutos con cifras (por ejemplo, 600)."));
            txtMinutos->setFocus();
            txtMinutos->selectAll();
            return;
        }
        p.minutos = static_cast<uint32_t>(minutos);
    } else if (OpcionCoste->isChecked()) {
        sesion::Importe coste = 0;
        // On failure the dialog stays open and nothing has been saved.
        if (!LeerImporte(txtCoste, &coste))
            return;
        p.coste = coste;
    }
    // With no budget chosen, quitar is called only if one is stored; if there is none, that counts
    // as success without touching anything.
    bool guardado = p.definido()
                        ? p.guardar()
                        : !sesion::Presupuesto::leer().definido() || sesion::Presupuesto::quitar();
    if (!guardado) {
        MensajeError(u("No se ha podido guardar el presupuesto mensual."));
        return;
    }
    accept();
}

} // namespace cliente
