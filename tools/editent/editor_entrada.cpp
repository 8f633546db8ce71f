/*
 * Shows one phonebook entry in a dialog and writes it back when the user accepts. The constructor
 * reads the entry and the list of devices, then fills the controls from them. guardar copies the
 * controls into that same entry, so fields without a control go back as they were read. The combo
 * box and dispositivos_ share their order, and an index in one is used directly in the other.
 */
#include "editor_entrada.h"

#include "platform/encoding.h"
#include "qtadapter/text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform::ras;

EditorEntrada::EditorEntrada(const std::string& nombre) : nombre_(nombre) {
    setObjectName("frmEntrada");
    setWindowTitle(qtadapter::fromMachine(nombre));
    // When the read fails, whatever it left is cleared and the structure's size is set again,
    // since a zeroed entry would carry size 0.
    if (phonebook::read(nombre, &entrada_) != RAS_OK) {
        entrada_ = {};
        entrada_.entry.size = sizeof(Entry);
    }
    dispositivos_ = phonebook::devices();

    auto* capa = new QVBoxLayout(this);
    auto* lblDispositivo = new QLabel(QStringLiteral("Conectar &mediante:"));
    capa->addWidget(lblDispositivo);
    cmbDispositivo_ = new QComboBox;
    cmbDispositivo_->setObjectName("cmbDispositivo");
    lblDispositivo->setBuddy(cmbDispositivo_);
    auto tipo = phonebook::field(entrada_.entry.deviceType);
    auto actual = phonebook::field(entrada_.entry.deviceName);
    for (const auto& d : dispositivos_) {
        cmbDispositivo_->addItem(qtadapter::fromMachine(d.name));
        // At most 16 characters of the type and 128 of the name are compared, so a longer device
        // name can still match a stored one of that length. Without a match the combo box stays on
        // its first device.
        if (d.type.substr(0, 16) == tipo && d.name.substr(0, 128) == actual)
            cmbDispositivo_->setCurrentIndex(cmbDispositivo_->count() - 1);
    }
    capa->addWidget(cmbDispositivo_);
    chkRemarcar_ = new QCheckBox(QStringLiteral("&Volver a marcar si se pierde la conexión"));
    chkRemarcar_->setObjectName("chkRemarcar");
    chkRemarcar_->setChecked(entrada_.entry.options & OPT_REDIAL_ON_DROP);
    capa->addWidget(chkRemarcar_);

    auto* botones = new QDialogButtonBox;
    auto* aceptar = botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName("cmdAceptar");
    aceptar->setDefault(true);
    // With no device there is nothing valid to store.
    aceptar->setEnabled(!dispositivos_.empty());
    auto* cancelar = botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName("cmdCancelar");
    capa->addWidget(botones);
    // The dialog closes only once the entry is stored; after a failure it stays open with the
    // user's choices.
    connect(botones, &QDialogButtonBox::accepted, this, [this] {
        if (guardar())
            accept();
    });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool EditorEntrada::guardar() {
    int i = cmbDispositivo_->currentIndex();
    // The index is -1 when the list is empty.
    if (i < 0 || i >= int(dispositivos_.size()))
        return false;
    Entry& e = entrada_.entry;
    phonebook::setField(e.deviceType, dispositivos_[size_t(i)].type);
    phonebook::setField(e.deviceName, dispositivos_[size_t(i)].name);
    // Only the redial bit changes; the other options keep their values.
    e.options = chkRemarcar_->isChecked() ? e.options | OPT_REDIAL_ON_DROP
                                          : e.options & ~OPT_REDIAL_ON_DROP;
    // The device data goes back just as it was read, even when another device has been chosen.
    if (phonebook::write(nombre_, e, entrada_.device.data(), uint32_t(entrada_.device.size())) ==
        RAS_OK)
        return true;
    QMessageBox::critical(this, windowTitle(),
                          QStringLiteral("No se ha podido guardar la entrada en la agenda."));
    return false;
}
