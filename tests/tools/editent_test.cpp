// The phonebook-entry editor: it offers the machine's devices, stores the
// chosen one and the redial option, and keeps the rest of the entry.
#include "acceso_remoto.h"
#include "aplicacion_qt.h"
#include "atajos.h"
#include "editor_entrada.h"
#include "maquina.h"

#include <QAbstractButton>
#include <cstring>
#include <gtest/gtest.h>

using namespace platform::ras;

namespace {

TEST(EditorEntrada, StoresTheChosenDeviceAndTheRedialOption) {
    // Qt needs its application object before any widget is built, so this precedes the editor.
    aplicacionQt();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem("Primero");
    // The literal is split because a hex escape takes all the hex digits that follow: in one
    // piece, "\xF3dem" would read the d and e as part of the number.
    prueba::instalarModem("Telvox 336 Fax M\xF3"
                          "dem");
    Entry e{};
    e.size = sizeof e;
    // These options do not include the redial bit, so the later check shows both that it is added
    // and that the others survive.
    e.options = 0x114;
    std::strcpy(e.deviceType, "modem");
    std::strcpy(e.deviceName, "Primero");
    std::strcpy(e.localNumber, "0");
    const uint8_t bytes[3] = {7, 8, 9};
    ASSERT_EQ(phonebook::write("---mirasol---", e, bytes, 3), RAS_OK);

    // The entry must be written first: the editor shows its stored device as selected, here index
    // 0 for "Primero".
    EditorEntrada editor("---mirasol---");
    comprobarAtajosDeEtiquetas(editor);
    auto* dispositivo = editor.findChild<QComboBox*>("cmbDispositivo");
    auto* remarcar = editor.findChild<QCheckBox*>("chkRemarcar");
    ASSERT_TRUE(dispositivo && remarcar);
    ASSERT_EQ(dispositivo->count(), 2);
    EXPECT_EQ(dispositivo->currentIndex(), 0);
    EXPECT_EQ(dispositivo->itemText(1), QString::fromUtf8("Telvox 336 Fax Módem"));
    EXPECT_FALSE(remarcar->isChecked());

    dispositivo->setCurrentIndex(1);
    remarcar->setChecked(true);
    // click() runs the connected slots before returning, so the result can be read at once without
    // an event loop.
    editor.findChild<QAbstractButton*>("cmdAceptar")->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    phonebook::Stored leida;
    ASSERT_EQ(phonebook::read("---mirasol---", &leida), RAS_OK);
    EXPECT_STREQ(leida.entry.deviceName, "Telvox 336 Fax M\xF3"
                                         "dem");
    EXPECT_EQ(leida.entry.options, 0x114 | OPT_REDIAL_ON_DROP);
    EXPECT_STREQ(leida.entry.localNumber, "0");
    // Choosing another device must leave the entry's device bytes as they were.
    EXPECT_EQ(leida.device, std::vector<uint8_t>(bytes, bytes + 3));

    // Cancelling stores nothing.
    EditorEntrada otra("---mirasol---");
    // The stored option is now on, so turning it off here would show in the entry if cancelling
    // saved anything.
    otra.findChild<QCheckBox*>("chkRemarcar")->setChecked(false);
    otra.findChild<QAbstractButton*>("cmdCancelar")->click();
    ASSERT_EQ(phonebook::read("---mirasol---", &leida), RAS_OK);
    EXPECT_EQ(leida.entry.options, 0x114 | OPT_REDIAL_ON_DROP);
}

} // namespace
