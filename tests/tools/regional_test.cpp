// The regional settings: the country list, what the dialog writes, and the
// library's country code (vbObtenerCodigoPais) read back from it.
#include "atajos.h"
#include "capturas.h"
#include "dialogo_regional.h"
#include "maquina.h"
#include "mirasol.h"
#include "modems.h"
#include "platform/locale.h"
#include "platform/registry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <gtest/gtest.h>

namespace reg = platform::registry;

namespace {

// Registry path under CURRENT_USER that both valor and the second test's own write go through.
const std::string INTERNACIONAL = "Control Panel\\International";

// Looks up by object name and by type, and a base class is enough: the buttons are asked for as
// QAbstractButton, whatever their concrete class.
template <class W> W* hijo(QWidget& w, const char* nombre) {
    auto* h = w.findChild<W*>(nombre);
    EXPECT_TRUE(h) << nombre;
    return h;
}

// The "(falta)" answer keeps a value that is absent apart from one stored as an empty string.
std::string valor(const char* nombre) {
    std::string t;
    return reg::readString(reg::CURRENT_USER, INTERNACIONAL, nombre, &t) ? t : "(falta)";
}

std::string codigoDeLaBiblioteca() {
    char codigo[MIRASOL_BUFFER_CODIGO_PAIS];
    vbObtenerCodigoPais(codigo);
    return codigo;
}

// Chooses a country as the user does (the list reacts to the user's choice).
void elegir(QComboBox* paises, const QString& texto) {
    int i = paises->findText(texto);
    // ASSERT_GE returns from the current function, so this helper has to be void, and a missing
    // country ends the helper but not the test that called it.
    ASSERT_GE(i, 0) << texto.toStdString();
    paises->setCurrentIndex(i);
    // Qt emits activated only when the user picks an item; setCurrentIndex alone does not, so the
    // signal is raised by hand.
    emit paises->activated(i);
}

class Regional : public ::testing::Test {
protected:
    // An installed machine: Spain, Portugal and Argentina with their flags,
    // the regional country Spain.
    void SetUp() override {
        aplicacionConAspecto();
        maquina.instalar();
    }
    // GoogleTest builds a new fixture for each test, so settings written by one test do not reach
    // the next.
    prueba::MaquinaTemporal maquina;
};

TEST_F(Regional, LosPaisesInstaladosVanPrimeroYElElegidoEsElDeLaBiblioteca) {
    EXPECT_EQ(codigoDeLaBiblioteca(), "34");
    DialogoRegional d;
    comprobarAtajosDeEtiquetas(d);
    auto* paises = hijo<QComboBox>(d, "cmbPais");
    QStringList primeros;
    for (int i = 0; i < 3; ++i) {
        primeros << paises->itemText(i);
        EXPECT_FALSE(paises->itemIcon(i).isNull())
            << "no flag for " << primeros.back().toStdString();
    }
    // Sorting drops the order among the three installed countries: the test fixes which ones come
    // first, not how they are arranged.
    primeros.sort();
    EXPECT_EQ(primeros, QStringList({"Argentina (+54)", QString::fromUtf8("España (+34)"),
                                     "Portugal (+351)"}));
    EXPECT_EQ(paises->currentText(), QString::fromUtf8("España (+34)"));
    int espanas = 0;
    for (int i = 0; i < paises->count(); ++i)
        espanas += paises->itemText(i) == QString::fromUtf8("España (+34)");
    EXPECT_EQ(espanas, 1) << "an installed country listed twice";
    // Shows that the general list follows the installed countries instead of being replaced by
    // them.
    EXPECT_GT(paises->count(), 190);
    capturar(d, "regional");
    // The popup is a top-level window of its own, so it has to be open and is captured through the
    // view's window, not through the dialog.
    paises->showPopup();
    capturar(*paises->view()->window(), "regional_lista", false);
    paises->hidePopup();

    elegir(paises, "Portugal (+351)");
    // Picking the country alone has already moved the language; nothing here sets cmbIdioma.
    EXPECT_EQ(hijo<QComboBox>(d, "cmbIdioma")->currentText(), QString::fromUtf8("Português"));
    hijo<QComboBox>(d, "cmbFormatoHora")->setCurrentText("hh:mm:ss tt");
    hijo<QAbstractButton>(d, "cmdAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    EXPECT_EQ(valor("iCountry"), "351");
    EXPECT_EQ(valor("sCountry"), "Portugal");
    EXPECT_EQ(codigoDeLaBiblioteca(), "351");
    // The month names follow the language that came with Portugal; months count from 1, so 2 is
    // "fev".
    EXPECT_EQ(platform::locale::abbreviatedMonth(2), "fev");
    EXPECT_EQ(platform::locale::timeFormat(), "hh:mm:ss tt");
}

TEST_F(Regional, UnPaisQueCompartePrefijoSeRecuerdaYLoPropioSeConserva) {
    // Stored before the dialog is built, so that the month names match no listed language and the
    // dialog opens as "Personalizado".
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, INTERNACIONAL, "sMonthAbbrev1", "XX"), reg::OK);
    {
        DialogoRegional d;
        EXPECT_EQ(hijo<QComboBox>(d, "cmbIdioma")->currentText(), "Personalizado");
        elegir(hijo<QComboBox>(d, "cmbPais"), QString::fromUtf8("Canadá (+1)"));
        // Choosing a country can change the language, as Portugal does in the test above, so the
        // custom entry is selected again before accepting.
        hijo<QComboBox>(d, "cmbIdioma")->setCurrentText("Personalizado");
        hijo<QAbstractButton>(d, "cmdAceptar")->click();
    }
    EXPECT_EQ(codigoDeLaBiblioteca(), "1");
    // The registry text is single-byte, with á as E1, while the combo box is compared through
    // UTF-8.
    EXPECT_EQ(valor("sCountry"), "Canad\xE1");
    EXPECT_EQ(valor("sMonthAbbrev1"), "XX");
    EXPECT_EQ(valor("sMonthAbbrev2"), "feb");
    {
        DialogoRegional d;
        // Code 1 belongs to several countries, so the number alone could not bring Canada back; a
        // new dialog must still show it.
        EXPECT_EQ(hijo<QComboBox>(d, "cmbPais")->currentText(), QString::fromUtf8("Canadá (+1)"));
        // Cancelling writes nothing.
        elegir(hijo<QComboBox>(d, "cmbPais"), QString::fromUtf8("España (+34)"));
        hijo<QAbstractButton>(d, "cmdCancelar")->click();
    }
    EXPECT_EQ(codigoDeLaBiblioteca(), "1");
}

// The applet name matches in any case and may carry a ",,0" tail, but a longer name such as
// "intl.cplx" is refused.
TEST(ControlExe, AppletsDelPanelDeControl) {
    struct Caso {
        const char* applet;
        bool regional, modems;
    } casos[] = {{"intl.cpl", true, false},   {"INTL.CPL,,0", true, false},
                 {"modem.cpl", false, true},  {"Modem.cpl,,1", false, true},
                 {"intl.cplx", false, false}, {"", false, false},
                 {"desk.cpl", false, false}};
    for (const auto& c : casos) {
        EXPECT_EQ(regional::esAppletRegional(c.applet), c.regional) << c.applet;
        EXPECT_EQ(modems::esAppletModems(c.applet), c.modems) << c.applet;
    }
    prueba::MaquinaTemporal maquina;
    // Neither function accepts desk.cpl, and control.exe answers it with exit code 1.
    EXPECT_EQ(prueba::ejecutarPrograma({prueba::programa("control.exe").string(), "desk.cpl"}), 1);
}

} // namespace
