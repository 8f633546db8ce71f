// The dialling-properties dialog: a first location on a machine without
// any, editing, deleting and choosing the current location.
#include "aplicacion_qt.h"
#include "atajos.h"
#include "maquina.h"
#include "platform/registry.h"
#include "propiedades_marcado.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

using namespace platform::telephony;

namespace {

// Looks a child widget up by type and object name. A name that is not there is reported with the
// name itself, and null is returned.
template <class W> W* hijo(QWidget& w, const char* nombre) {
    auto* h = w.findChild<W*>(nombre);
    EXPECT_TRUE(h) << nombre;
    return h;
}

TEST(PropiedadesMarcado, AFirstLocationIsMadeAndStoredOnAccept) {
    aplicacionQt();
    prueba::MaquinaTemporal maquina;
    // "España" in Windows-1252, the encoding the registry keeps. The literal is split because the
    // hex escape would take the following "a" as another digit.
    ASSERT_EQ(platform::registry::writeString(platform::registry::LOCAL_MACHINE,
                                              "Plataforma\\Telefonia\\Paises\\34", "Nombre",
                                              "Espa\xF1"
                                              "a"),
              0);
    PropiedadesMarcado d;
    comprobarAtajosDeEtiquetas(d);
    // With nothing stored, the dialog offers one location of its own; it lives only in the dialog
    // until it is accepted.
    EXPECT_EQ(hijo<QComboBox>(d, "cmbUbicacion")->count(), 1);
    EXPECT_EQ(hijo<QComboBox>(d, "cmbPais")->currentText(), QString::fromUtf8("España (34)"));
    EXPECT_TRUE(locations().empty()) << "stored before accepting";

    hijo<QLineEdit>(d, "txtNombre")->setText("Casa");
    hijo<QLineEdit>(d, "txtPrefijo")->setText("91");
    hijo<QLineEdit>(d, "txtPrefijoLinea")->setText("0");
    hijo<QCheckBox>(d, "chkLlamadaEspera")->setChecked(true);
    hijo<QLineEdit>(d, "txtLlamadaEspera")->setText("*70,");
    hijo<QRadioButton>(d, "optPulsos")->setChecked(true);
    // click() runs the button's handler before it returns, so the result can be read without
    // exec().
    hijo<QAbstractButton>(d, "cmdAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    auto todas = locations();
    ASSERT_EQ(todas.size(), 1u);
    EXPECT_EQ(todas[0].id, 1u);
    EXPECT_EQ(todas[0].name, "Casa");
    // Not set by the test: 34 comes from the country the dialog had chosen by itself.
    EXPECT_EQ(todas[0].country, 34u);
    EXPECT_EQ(todas[0].areaCode, "91");
    EXPECT_EQ(todas[0].linePrefix, "0");
    EXPECT_EQ(todas[0].callWaiting, "*70,");
    EXPECT_TRUE(todas[0].pulse);
    EXPECT_EQ(currentLocation(), 1u);
}

TEST(PropiedadesMarcado, EditDeleteAndChooseTheCurrentLocation) {
    aplicacionQt();
    prueba::MaquinaTemporal maquina;
    Location casa;
    casa.id = 1;
    casa.name = "Casa";
    casa.areaCode = "91";
    Location oficina;
    oficina.id = 2;
    oficina.name = "Oficina";
    oficina.callWaiting = "*70,";
    ASSERT_TRUE(saveLocation(casa) && saveLocation(oficina) && setCurrentLocation(1));

    PropiedadesMarcado d;
    auto* ubicacion = hijo<QComboBox>(d, "cmbUbicacion");
    EXPECT_EQ(ubicacion->currentText(), "Casa");
    ubicacion->setCurrentIndex(1);
    EXPECT_EQ(hijo<QLineEdit>(d, "txtLlamadaEspera")->text(), "*70,");
    // Unticking the box is enough to store an empty callWaiting, though the text field is not
    // cleared here.
    hijo<QCheckBox>(d, "chkLlamadaEspera")->setChecked(false);
    hijo<QLineEdit>(d, "txtPrefijoInternacional")->setText("9");
    // Moving to another location must keep what was typed for the one left: the "9" is checked in
    // the store after accepting.
    ubicacion->setCurrentIndex(0);
    hijo<QAbstractButton>(d, "cmdEliminar")->click(); // Casa
    EXPECT_EQ(ubicacion->currentText(), "Oficina");
    // The last location left cannot be deleted.
    EXPECT_FALSE(hijo<QAbstractButton>(d, "cmdEliminar")->isEnabled());
    hijo<QAbstractButton>(d, "cmdAceptar")->click();

    auto todas = locations();
    ASSERT_EQ(todas.size(), 1u);
    EXPECT_EQ(todas[0].name, "Oficina");
    EXPECT_EQ(todas[0].internationalPrefix, "9");
    EXPECT_EQ(todas[0].callWaiting, "");
    // Location 1 was the current one; once it is deleted, the remaining one, 2, takes its place.
    EXPECT_EQ(currentLocation(), 2u);

    // Cancelling changes nothing.
    PropiedadesMarcado otro;
    // The new location exists only in the dialog, so cancelling leaves the one stored before.
    hijo<QAbstractButton>(otro, "cmdNueva")->click();
    hijo<QAbstractButton>(otro, "cmdCancelar")->click();
    EXPECT_EQ(locations().size(), 1u);
}

} // namespace
