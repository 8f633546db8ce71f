// The dialog conventions, beside the main window of a freshly installed
// machine: text fitted to a width, a dialog's position kept for the run
// with the flag of an open dialog, and the pointer outside a disabled
// dialog.
#include "bombeo_qt.h"
#include "comun/convenciones.h"
#include "comun/ventanas_qt.h"
#include "maquina_cliente.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QScreen>
#include <gtest/gtest.h>

using namespace cliente;
using prueba::bombear;

namespace {

// Shows small dialogs on the real desktop and reads back their geometry, the open flag and the
// screen pointer through the shared conventions functions. The environment is registered once,
// before the tests run, and supplies the main window. Remembered positions are shared by the whole
// program, so a test that expects a centred dialog has to forget them first.
const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

TEST(Convenciones, AjustarTexto) {
    QFontMetrics m(QApplication::font());
    const QString t = QString::fromUtf8("Información/Conexión");
    const int puntos = AnchoTexto(m, "...");
    const int letra = AnchoTexto(m, "I...");
    // The measured width plus 59 keeps the whole text, and the same margin over "I..." keeps one
    // letter; one pixel less over the bare dots leaves nothing, not even the dots.
    EXPECT_EQ(AjustarTexto(m, t, AnchoTexto(m, t) + 59), t);
    EXPECT_EQ(AjustarTexto(m, t, letra + 59), "I...");
    EXPECT_EQ(AjustarTexto(m, t, puntos + 58), "");
    EXPECT_EQ(AjustarTexto(m, "", 10), "");
}

class DialogoDePrueba : public DialogoConfiguracion {
public:
    DialogoDePrueba() {
        setObjectName("frmPrueba");
        resize(200, 100);
    }
};

TEST(Convenciones, PosicionGuardadaDuranteLaEjecucionYBandera) {
    OlvidarPosiciones();
    QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    {
        DialogoDePrueba d;
        d.show();
        bombear();
        EXPECT_TRUE(DialogoConfiguracionAbierto());
        QRect r = d.frameGeometry();
        EXPECT_NEAR(r.center().x(), pantalla.center().x(), 2);
        EXPECT_NEAR(r.center().y(), pantalla.center().y(), 2);
        // On a screen 1024 wide, right() is 1023, so a 200 wide frame goes to x 823 and ends at
        // 822 + 200 = 1022, hence the QPoint(1, 1) below.
        d.move(pantalla.right() - r.width(), pantalla.bottom() - r.height());
        d.accept();
        EXPECT_FALSE(DialogoConfiguracionAbierto());
        EXPECT_EQ(PunteroPantalla(), PUNTERO_DEFECTO);
    }
    DialogoDePrueba otra;
    otra.show();
    bombear();
    EXPECT_EQ(otra.frameGeometry().bottomRight(), pantalla.bottomRight() - QPoint(1, 1));
    otra.reject();
    OlvidarPosiciones(); // the next run
    DialogoDePrueba nueva;
    nueva.show();
    bombear();
    EXPECT_NEAR(nueva.frameGeometry().center().x(), pantalla.center().x(), 2);
    nueva.reject();
}

TEST(Convenciones, PunteroFueraDelDialogo) {
    DialogoDePrueba d;
    d.show();
    bombear();
    // With the pointer resting over the dialog, its enabled state is the one thing that changes
    // between the three checks.
    QCursor::setPos(d.frameGeometry().center());
    ControlarPuntero(&d);
    EXPECT_EQ(PunteroPantalla(), PUNTERO_DEFECTO);
    d.setEnabled(false);
    ControlarPuntero(&d);
    EXPECT_EQ(PunteroPantalla(), PUNTERO_PROHIBIDO);
    d.setEnabled(true);
    ControlarPuntero(&d);
    EXPECT_EQ(PunteroPantalla(), PUNTERO_DEFECTO);
    d.reject();
}

} // namespace
