/*
 * Edits the dialing locations in a dialog, on a copy in memory that reaches the telephony store
 * only on Aceptar. One set of fields serves all locations: mostrar() fills it from the entry at
 * `actual_` and recoger() writes it back, so recoger() must run before `actual_` moves to another
 * entry or the list is saved. The combo box and `ubicaciones_` keep the same order, and one index
 * serves both. Deleted entries leave their ids in `eliminadas_` until guardar() applies them, so
 * Cancelar leaves the store as it was.
 */
#include "propiedades_marcado.h"

#include "platform/encoding.h"
#include "qtadapter/text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

using platform::telephony::Location;

namespace {

QLineEdit* campo(const char* nombre) {
    auto* e = new QLineEdit;
    e->setObjectName(nombre);
    e->setMaxLength(32);
    return e;
}

} // namespace

PropiedadesMarcado::PropiedadesMarcado() {
    setObjectName("frmPropiedadesMarcado");
    setWindowTitle(QStringLiteral("Propiedades de marcado"));
    ubicaciones_ = platform::telephony::locations();
    auto actual = platform::telephony::currentLocation();

    // Installed on the dialog, this layout makes it the parent of the widgets added, which are
    // created without one and are destroyed with it.
    auto* capa = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* lblUbicacion = new QLabel(QStringLiteral("Marco &desde:"));
    arriba->addWidget(lblUbicacion);
    cmbUbicacion_ = new QComboBox;
    cmbUbicacion_->setObjectName("cmbUbicacion");
    lblUbicacion->setBuddy(cmbUbicacion_);
    arriba->addWidget(cmbUbicacion_, 1);
    auto* cmdNueva = new QPushButton(QStringLiteral("&Nueva"));
    cmdNueva->setObjectName("cmdNueva");
    arriba->addWidget(cmdNueva);
    cmdEliminar_ = new QPushButton(QStringLiteral("&Eliminar"));
    cmdEliminar_->setObjectName("cmdEliminar");
    arriba->addWidget(cmdEliminar_);
    capa->addLayout(arriba);

    auto* formulario = new QFormLayout;
    txtNombre_ = campo("txtNombre");
    txtNombre_->setMaxLength(64);
    formulario->addRow(QStringLiteral("Nombre:"), txtNombre_);
    cmbPais_ = new QComboBox;
    cmbPais_->setObjectName("cmbPais");
    // The code travels as the item's data: elegirPais() searches by it and recoger() reads it
    // back, so the visible text can change freely.
    for (const auto& p : platform::telephony::countries())
        cmbPais_->addItem(QStringLiteral("%1 (%2)").arg(qtadapter::fromMachine(p.name)).arg(p.code),
                          p.code);
    formulario->addRow(QStringLiteral("País:"), cmbPais_);
    txtPrefijo_ = campo("txtPrefijo");
    formulario->addRow(QStringLiteral("Prefijo:"), txtPrefijo_);
    txtPrefijoLinea_ = campo("txtPrefijoLinea");
    formulario->addRow(QStringLiteral("Línea exterior, llamadas nacionales:"), txtPrefijoLinea_);
    txtPrefijoInternacional_ = campo("txtPrefijoInternacional");
    formulario->addRow(QStringLiteral("Línea exterior, llamadas internacionales:"),
                       txtPrefijoInternacional_);
    chkLlamadaEspera_ = new QCheckBox(QStringLiteral("Desactivar la llamada en espera marcando:"));
    chkLlamadaEspera_->setObjectName("chkLlamadaEspera");
    txtLlamadaEspera_ = campo("txtLlamadaEspera");
    // Its label is the check box, which is no buddy.
    txtLlamadaEspera_->setAccessibleName(
        QStringLiteral("Código para desactivar la llamada en espera"));
    formulario->addRow(chkLlamadaEspera_, txtLlamadaEspera_);
    optTonos_ = new QRadioButton(QStringLiteral("&Tonos"));
    optTonos_->setObjectName("optTonos");
    optPulsos_ = new QRadioButton(QStringLiteral("&Pulsos"));
    optPulsos_->setObjectName("optPulsos");
    // The two buttons end up with the same parent, which makes them exclude each other; mostrar()
    // therefore only has to check one.
    auto* marcado = new QHBoxLayout;
    marcado->addWidget(optTonos_);
    marcado->addWidget(optPulsos_);
    formulario->addRow(QStringLiteral("Marcar por:"), marcado);
    capa->addLayout(formulario);

    auto* botones = new QDialogButtonBox;
    auto* aceptar = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName("cmdAceptar");
    botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName("cmdCancelar");
    capa->addWidget(botones);
    // Once the button is the dialog's: before, the dialog would not know it
    // and would make the first button of the dialog its default.
    aceptar->setDefault(true);

    // textEdited comes from the user's typing and not from setText(), so filling the fields in
    // mostrar() neither ticks the box nor renames an item.
    connect(txtLlamadaEspera_, &QLineEdit::textEdited, this,
            [this] { chkLlamadaEspera_->setChecked(true); });
    connect(txtNombre_, &QLineEdit::textEdited, this,
            [this](const QString& t) { cmbUbicacion_->setItemText(actual_, t); });
    connect(cmdNueva, &QPushButton::clicked, this, &PropiedadesMarcado::nueva);
    connect(cmdEliminar_, &QPushButton::clicked, this, &PropiedadesMarcado::eliminar);
    // When saving fails the dialog stays open with the data still in it.
    connect(botones, &QDialogButtonBox::accepted, this, [this] {
        if (guardar())
            accept();
    });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const auto& l : ubicaciones_)
        cmbUbicacion_->addItem(qtadapter::fromMachine(l.name));
    if (ubicaciones_.empty()) {
        nueva();
    } else {
        // Without a current location, or with one that is not in the list, the first is shown.
        auto it = std::find_if(ubicaciones_.begin(), ubicaciones_.end(),
                               [&](const Location& l) { return actual && l.id == *actual; });
        mostrar(it == ubicaciones_.end() ? 0 : int(it - ubicaciones_.begin()));
    }
    // Connected after the list is filled, since the first addItem() already changes the index.
    // When the signal comes the combo box is at `i` but `actual_` is still the previous entry:
    // recoger() saves the fields there, and only then does mostrar() replace them.
    connect(cmbUbicacion_, &QComboBox::currentIndexChanged, this, [this](int i) {
        recoger();
        mostrar(i);
    });
}

void PropiedadesMarcado::elegirPais(uint32_t codigo) {
    int i = cmbPais_->findData(codigo);
    // A stored country that the list lacks is added as a bare number; otherwise nothing would be
    // selected and recoger() would replace it with 0.
    if (i < 0) {
        cmbPais_->addItem(QString::number(codigo), codigo);
        i = cmbPais_->count() - 1;
    }
    cmbPais_->setCurrentIndex(i);
}

void PropiedadesMarcado::mostrar(int indice) {
    if (indice < 0 || indice >= int(ubicaciones_.size()))
        return;
    actual_ = indice;
    const Location& l = ubicaciones_[size_t(indice)];
    // Held to the end of the function. Without it, choosing the index would call recoger() while
    // the fields still show the previous location, and its data would overwrite the new one.
    QSignalBlocker bloqueo(cmbUbicacion_);
    cmbUbicacion_->setCurrentIndex(indice);
    txtNombre_->setText(qtadapter::fromMachine(l.name));
    elegirPais(l.country);
    txtPrefijo_->setText(qtadapter::fromMachine(l.areaCode));
    txtPrefijoLinea_->setText(qtadapter::fromMachine(l.linePrefix));
    txtPrefijoInternacional_->setText(qtadapter::fromMachine(l.internationalPrefix));
    // The box has no stored value of its own: it is ticked when there is a code, and recoger()
    // stores an empty code when it is not.
    chkLlamadaEspera_->setChecked(!l.callWaiting.empty());
    txtLlamadaEspera_->setText(qtadapter::fromMachine(l.callWaiting));
    (l.pulse ? optPulsos_ : optTonos_)->setChecked(true);
    cmdEliminar_->setEnabled(ubicaciones_.size() > 1);
}

void PropiedadesMarcado::recoger() {
    if (actual_ < 0 || actual_ >= int(ubicaciones_.size()))
        return;
    Location& l = ubicaciones_[size_t(actual_)];
    l.name = qtadapter::toMachine(txtNombre_->text());
    l.country = cmbPais_->currentData().toUInt();
    l.areaCode = qtadapter::toMachine(txtPrefijo_->text());
    l.linePrefix = qtadapter::toMachine(txtPrefijoLinea_->text());
    l.internationalPrefix = qtadapter::toMachine(txtPrefijoInternacional_->text());
    l.callWaiting =
        chkLlamadaEspera_->isChecked() ? qtadapter::toMachine(txtLlamadaEspera_->text()) : "";
    l.pulse = optPulsos_->isChecked();
}

void PropiedadesMarcado::nueva() {
    // Keeps what was typed for the current location before mostrar() refills the fields.
    recoger();
    Location l;
    l.name = qtadapter::toMachine(QStringLiteral("Nueva ubicación"));
    if (actual_ >= 0)
        l.country = ubicaciones_[size_t(actual_)].country;
    ubicaciones_.push_back(l);
    cmbUbicacion_->addItem(qtadapter::fromMachine(l.name));
    mostrar(int(ubicaciones_.size()) - 1);
}

void PropiedadesMarcado::eliminar() {
    if (ubicaciones_.size() < 2 || actual_ < 0)
        return;
    // An entry with id 0 has nothing stored to delete, so only the others are noted.
    if (ubicaciones_[size_t(actual_)].id)
        eliminadas_.push_back(ubicaciones_[size_t(actual_)].id);
    ubicaciones_.erase(ubicaciones_.begin() + actual_);
    {
        // Deleting B from A, B, C leaves `actual_` at 1, which is now C; a signal here would make
        // recoger() write B's fields into C. The -1 below likewise leaves recoger() nothing to
        // write to.
        QSignalBlocker bloqueo(cmbUbicacion_);
        cmbUbicacion_->removeItem(actual_);
    }
    actual_ = -1;
    mostrar(0);
}

bool PropiedadesMarcado::guardar() {
    recoger();
    bool ok = true;
    for (uint32_t id : eliminadas_)
        platform::telephony::deleteLocation(id);
    // Emptied at once, so that a second Aceptar after a failed save does not ask for the same
    // deletions.
    eliminadas_.clear();
    for (auto& l : ubicaciones_) {
        auto id = platform::telephony::saveLocation(l);
        // One failure does not stop the loop: the remaining locations are still saved, and `ok`
        // stays false.
        ok = ok && id;
        if (id)
            l.id = *id;
    }
    // Comes after the loop because a new location has its id only once saved.
    if (ok && actual_ >= 0)
        ok = platform::telephony::setCurrentLocation(ubicaciones_[size_t(actual_)].id);
    if (!ok)
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("No se han podido guardar las ubicaciones."));
    return ok;
}
