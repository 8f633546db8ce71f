// The tariff and budget dialogs, opened from the viewer's "Resumen" page,
// in process with the real mirasol.dll on a fresh machine: what they store
// beside the connection and under the budget's key, the cost the page then
// shows, the amounts they refuse, the keyboard, and screenshots.
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_presupuesto.h"
#include "dialogos/frm_tarifa.h"
#include "dialogos/pagina_resumen.h"
#include "maquina_cliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace prueba;
using namespace cliente;

namespace {

const std::string TARIFA = "Software\\Castamar\\Mirasol\\tarifas\\Trabajo";
const std::string PRESUPUESTO = "Software\\Castamar\\Mirasol\\presupuesto";
const char* const IMPORTE_NO_VALIDO = "El importe escrito no es válido. Escriba una cantidad\r"
                                      "menor que un millón, con cuatro decimales como\r"
                                      "mucho (por ejemplo, 0,015).";

void procesar() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void escribir(QLineEdit* caja, const char* texto) {
    caja->selectAll();
    QTest::keyClicks(caja, QString::fromUtf8(texto));
}

class Cuentas : public MaquinaCliente {
public:
    void SetUp() override {
        MaquinaCliente::SetUp();
        ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
        ASSERT_EQ(biblioteca().definirConexion("Trabajo", "900555010", "demo@cpi", "demo", 0), 1);
        // A Thursday's call: ten minutes before 22:00 and ten after.
        for (const auto& [hora, accion] :
             {std::pair{"21:50:00", "Inicio de conexión"}, std::pair{"22:10:00", "Desconexión"}}) {
            std::string linea =
                std::string("03-dic-2026") + '\0' + hora + '\0' + cp(accion) + '\0' + "Trabajo";
            biblioteca().vbEscribirDiarioSesiones(linea.data(),
                                                  static_cast<uint32_t>(linea.size()));
        }
        frmDiario1* v = cliente::Visor();
        v->show();
        procesar();
        v->Agenda->setCurrentIndex(frmDiario1::HOJA_RESUMEN);
        procesar();
        pagina = v->Resumen;
        pagina->ComboMes->setCurrentIndex(pagina->ComboMes->findText("diciembre de 2026"));
        pagina->ListaTotales->setCurrentItem(pagina->ListaTotales->topLevelItem(0));
    }
    void TearDown() override {
        OlvidarVisor();
        MaquinaCliente::TearDown();
    }
    QString coste() const { return pagina->ListaTotales->topLevelItem(0)->text(5); }

    PaginaResumen* pagina = nullptr;
};

// A tariff typed in the dialog: stored as the command line stores it, and
// the page's cost is the tariff's arithmetic, 0,15 + (600 s × 0,02 + 600 s ×
// 0,01) / 60 = 0,45.
TEST_F(Cuentas, TarifaDesdeElResumen) {
    EXPECT_EQ(coste(), "");
    bool abierto = false;
    alAbrirse<frmTarifa>([&](frmTarifa* d) {
        abierto = true;
        EXPECT_EQ(d->lblConexion->text(), QString::fromUtf8("Conexión: Trabajo"));
        EXPECT_FALSE(d->OpcionTarifa->isChecked());
        EXPECT_FALSE(d->FrameImportes->isEnabled());
        d->OpcionTarifa->click();
        EXPECT_TRUE(d->FrameImportes->isEnabled());
        EXPECT_FALSE(d->txtDesde->isEnabled());
        escribir(d->txtEstablecimiento, "0,15");
        escribir(d->txtMinuto, "0,02");
        escribir(d->txtReducido, "0,01");
        escribir(d->txtMoneda, "EUR");
        d->OpcionFranja->click();
        EXPECT_EQ(d->txtDesde->time(), QTime(22, 0)) << "the night's band is offered";
        EXPECT_EQ(d->txtHasta->time(), QTime(8, 0));
        conNombresAccesibles(d);
        capturar(d, "frmTarifa");
        // F1: the dialogs' topic of the application help file.
        FijarFicheroAyuda("C:\\castamar\\mslgr.hlp");
        EXPECT_EQ(ordenDeAyuda([&] { QTest::keyClick(d->txtMinuto, Qt::Key_F1); }),
                  "-n 40 C:\\castamar\\mslgr.hlp");
        d->cmdAceptar->click();
    });
    pagina->cmdTarifa->click();
    ASSERT_TRUE(abierto);
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "establecimiento"), "0.15");
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "minuto"), "0.02");
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "minutoReducido"), "0.01");
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "franja"), "22:00-08:00");
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "moneda"), "EUR");
    uint32_t finde = 9;
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, TARIFA, "finDeSemana", &finde));
    EXPECT_EQ(finde, 0u);
    EXPECT_EQ(coste(), "0,45 EUR");
    EXPECT_EQ(pagina->conexionElegida(), "Trabajo");
}

// An amount that is not one is refused with the box and its box focused,
// and so is a currency with a control character; the dialog stays open
// until it is put right. A stored tariff is shown, and
// clearing "Aplicar" removes it.
TEST_F(Cuentas, ImportesYQuitarLaTarifa) {
    sesion::Tarifa t;
    t.minuto = 125; // 0,0125
    t.finDeSemana = true;
    ASSERT_TRUE(t.guardar("Trabajo"));
    pagina->refrescar(true);
    EXPECT_EQ(coste(), "0,25") << "20 minutes at 0,0125, no currency";

    bool abierto = false;
    alAbrirse<frmTarifa>([&](frmTarifa* d) {
        abierto = true;
        EXPECT_TRUE(d->OpcionTarifa->isChecked());
        EXPECT_EQ(d->txtMinuto->text(), "0,0125");
        EXPECT_EQ(d->txtEstablecimiento->text(), "0,00");
        EXPECT_FALSE(d->OpcionFranja->isChecked());
        EXPECT_TRUE(d->OpcionFinDeSemana->isChecked());
        for (const char* malo : {"0,00001", "1000000", "-1", "1,2,3"}) {
            escribir(d->txtReducido, malo);
            error(IMPORTE_NO_VALIDO);
            d->cmdAceptar->click();
            EXPECT_TRUE(d->isVisible()) << malo;
            EXPECT_TRUE(d->txtReducido->hasFocus()) << malo;
        }
        escribir(d->txtReducido, "0");
        d->txtMoneda->setText(QStringLiteral("EU\x1b"));
        error("La moneda tiene letras que Mirasol no puede guardar.");
        d->cmdAceptar->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, TARIFA, "minutoReducido"), "0.00");
        d->OpcionTarifa->click();
        d->cmdAceptar->click();
    });
    pagina->cmdTarifa->click();
    ASSERT_TRUE(abierto);
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, TARIFA));
    EXPECT_EQ(coste(), "");
}

// The budget: minutes, a cost, or none; a key of one value at a time, as
// the command line keeps it.
TEST_F(Cuentas, Presupuesto) {
    auto abrir = [&](std::function<void(frmPresupuesto*)> accion) {
        bool abierto = false;
        alAbrirse<frmPresupuesto>([&](frmPresupuesto* d) {
            abierto = true;
            accion(d);
        });
        pagina->cmdPresupuesto->click();
        EXPECT_TRUE(abierto);
    };
    abrir([&](frmPresupuesto* d) {
        EXPECT_TRUE(d->OpcionSinPresupuesto->isChecked());
        EXPECT_FALSE(d->txtMinutos->isEnabled());
        d->OpcionMinutos->click();
        escribir(d->txtMinutos, "6OO");
        error("Escriba los minutos con cifras (por ejemplo, 600).");
        d->cmdAceptar->click();
        EXPECT_TRUE(d->isVisible());
        escribir(d->txtMinutos, "600");
        conNombresAccesibles(d);
        capturar(d, "frmPresupuesto");
        d->cmdAceptar->click();
    });
    uint32_t minutos = 0;
    EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER, PRESUPUESTO, "minutos", &minutos));
    EXPECT_EQ(minutos, 600u);

    abrir([&](frmPresupuesto* d) {
        EXPECT_TRUE(d->OpcionMinutos->isChecked());
        EXPECT_EQ(d->txtMinutos->text(), "600");
        d->OpcionCoste->click();
        escribir(d->txtCoste, "12,5");
        d->cmdAceptar->click();
    });
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, PRESUPUESTO, "coste"), "12.50");
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, PRESUPUESTO, "minutos", &minutos));

    abrir([&](frmPresupuesto* d) {
        EXPECT_EQ(d->txtCoste->text(), "12,50");
        d->OpcionSinPresupuesto->click();
        d->cmdAceptar->click();
    });
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, PRESUPUESTO));
}

} // namespace
