// The modem's extra settings: extended after saving them, and put back.
#include "acceso_remoto.h"
#include "maquina_instalada.h"
#include "modem.h"

using namespace mirasol;
using namespace prueba;

namespace {

// Checks how the modem's UserInit text is extended and later put back, looking at two places in
// the registry: the modem's own key and the pair of values kept under CLAVE_GENERAL. A change
// appends its text and saves the earlier one together with the modem's name; a restore uses that
// name to find the modem, writes the text back and removes the pair. The pair is the state that
// links the two calls, so the tests plant it, or delete a modem's key, to see which modem is
// touched.
const std::string TELVOX = std::string(CLAVE_MODEMS) + "\\0000";

class Modem : public MaquinaInstalada {
protected:
    void SetUp() override {
        MaquinaInstalada::SetUp();
        prepararEntrada();
    }
    std::optional<std::string> inicio() {
        return leerTexto(HKEY_LOCAL_MACHINE, TELVOX, "UserInit");
    }
    std::optional<std::string> guardado(const char* valor) {
        return leerTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, valor);
    }
};

TEST_F(Modem, CambiarYRestaurar) {
    // In antes, nullopt means that UserInit does not exist, which is a different start from an
    // empty text. The expected texts are those after all the changes: X3 changed once gives X3S7=1
    // with X3 saved.
    struct Caso {
        std::optional<std::string> antes;
        int cambios;
        std::string durante, guardado, despues;
    };
    const Caso casos[] = {
        {std::nullopt, 1, "S7=1", "", ""},
        {"", 1, "S7=1", "", ""},
        {"X3", 1, "X3S7=1", "X3", "X3"},
        // A second change keeps the user's own text saved.
        {"X3", 2, "X3S7=1S7=1", "X3", "X3"},
    };
    for (const Caso& c : casos) {
        // The cases share one machine, so each sets or deletes the value itself and takes nothing
        // from the case before.
        if (c.antes)
            escribirTexto(HKEY_LOCAL_MACHINE, TELVOX, "UserInit", *c.antes);
        else
            borrarValor(HKEY_LOCAL_MACHINE, TELVOX, "UserInit");
        for (int i = 0; i < c.cambios; ++i)
            EXPECT_EQ(vbModificarIniciacionModem("S7=1"), 1);
        EXPECT_EQ(inicio(), c.durante);
        EXPECT_EQ(guardado("inicModemGuardado"), c.guardado);
        EXPECT_EQ(guardado("nombreModemGuardado"), MODEM);
        vbRestaurarIniciacionModem();
        // A missing value is saved as an empty text, so the restore leaves UserInit present and
        // empty; nullopt would fail here.
        EXPECT_EQ(inicio(), c.despues) << c.durante;
        EXPECT_FALSE(guardado("inicModemGuardado"));
        EXPECT_FALSE(guardado("nombreModemGuardado"));
        vbRestaurarIniciacionModem();
        EXPECT_EQ(inicio(), c.despues) << "a restore with nothing saved changes nothing";
    }
}

TEST_F(Modem, ElModemQuitadoSoloPierdeLoGuardado) {
    ASSERT_EQ(vbModificarIniciacionModem("S7=1"), 1);
    const std::string otro = std::string(CLAVE_MODEMS) + "\\0001";
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "DriverDesc", "Otro");
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "UserInit", "Q0");
    // With its key gone the saved name matches no modem. Otro is still there to show that the text
    // is not written to another one, while the saved pair is dropped all the same.
    borrarClave(HKEY_LOCAL_MACHINE, TELVOX);
    vbRestaurarIniciacionModem();
    EXPECT_FALSE(guardado("inicModemGuardado"));
    EXPECT_FALSE(guardado("nombreModemGuardado"));
    EXPECT_EQ(leerTexto(HKEY_LOCAL_MACHINE, otro, "UserInit"), "Q0");
}

TEST_F(Modem, LoGuardadoDeOtroModemSeRestauraAntesDeCambiar) {
    const std::string otro = std::string(CLAVE_MODEMS) + "\\0001";
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "DriverDesc", "Otro");
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "UserInit", "Q0S7=1");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "inicModemGuardado", "Q0");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "nombreModemGuardado", "Otro");
    escribirTexto(HKEY_LOCAL_MACHINE, TELVOX, "UserInit", "X3");
    // One call does two jobs in order: Otro goes back from Q0S7=1 to Q0, and then X3 is saved for
    // the current modem. Saving first would overwrite the only copy of Otro's text.
    ASSERT_EQ(vbModificarIniciacionModem("S7=1"), 1);
    EXPECT_EQ(leerTexto(HKEY_LOCAL_MACHINE, otro, "UserInit"), "Q0");
    EXPECT_EQ(guardado("inicModemGuardado"), "X3");
    EXPECT_EQ(guardado("nombreModemGuardado"), MODEM);
    vbRestaurarIniciacionModem();
    EXPECT_EQ(inicio(), "X3");
}

TEST_F(Modem, SoloParaUnModemDeLaEntrada) {
    // A modem key without DriverDesc, ahead of the modem, is passed over.
    escribirTexto(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0002", "UserInit", "Z");
    borrarClave(HKEY_LOCAL_MACHINE, TELVOX);
    escribirTexto(HKEY_LOCAL_MACHINE, TELVOX, "DriverDesc", MODEM);
    escribirTexto(HKEY_LOCAL_MACHINE, TELVOX, "UserInit", "E0V1");
    Clave clave = buscarClaveModem(MODEM);
    EXPECT_NE(clave, 0u);
    // The key comes back open, and closing it is left to the caller.
    cerrarClave(clave);
    EXPECT_EQ(buscarClaveModem("Ninguno"), 0u);

    // The device type is edited in place and takes effect for the test through guardarEntrada.
    // With isdn the change answers 0 and neither extends UserInit nor saves a pair.
    EntradaRas& e = obtenerEntrada();
    std::strcpy(e.entrada->deviceType, "isdn");
    ASSERT_TRUE(guardarEntrada(e));
    EXPECT_EQ(vbModificarIniciacionModem("S7=1"), 0);
    EXPECT_EQ(inicio(), "E0V1");
    EXPECT_FALSE(guardado("nombreModemGuardado"));
    EXPECT_FALSE(guardado("inicModemGuardado"));
}

} // namespace
