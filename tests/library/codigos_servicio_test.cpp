// Service codes dialled on the entry's modem: the call the network answers
// and releases, the carrier wait of one second while it lasts, the limit
// when the network never releases it, and an entry that is not a modem.
#include "conexion_simulada.h"
#include "platform/clock.h"

#include <cstring>
#include <fstream>
#include <sstream>

using namespace prueba;
namespace reg = platform::registry;

namespace {

class CodigosServicio : public ConexionSimulada {
protected:
    void SetUp() override {
        ConexionSimulada::SetUp();
        // The modem's dialogue goes to C:\WINDOWS\modemlog.txt.
        escribirTexto(reg::LOCAL_MACHINE, CLAVE_MODEM, "Registro", "1");
    }
    std::string dialogoModem() {
        std::ifstream f(maquina.raiz() / "c" / "WINDOWS" / "modemlog.txt");
        std::stringstream texto;
        texto << f.rdbuf();
        return texto.str();
    }
    std::string lineaCom1() {
        auto l = red->orden("linea COM1");
        return l.size() > 1 ? l[1] : "";
    }
};

TEST_F(CodigosServicio, UnCodigoSeMarcaConEsperaCortaYElModemQuedaComoEstaba) {
    EXPECT_EQ(vbObtenerTipoProveedorTapi(), 1);
    EXPECT_NE(lineaCom1().find("llamada-espera=activada"), std::string::npos);
    vbMarcarDigitos("#470#");
    EXPECT_NE(lineaCom1().find("llamada-espera=desactivada"), std::string::npos) << lineaCom1();
    EXPECT_EQ(llamadas(), std::vector<std::string>{"T#470#;"});
    EXPECT_TRUE(red->esperarRegistro("liberada"));
    // The call was placed with the one-second carrier wait after the user's own settings.
    EXPECT_NE(dialogoModem().find("ATE0V1S7=1"), std::string::npos) << dialogoModem();
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1");
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "nombreModemGuardado"));
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "inicModemGuardado"));
}

// An international connection's settings hold from before its dial until
// the restore after it; a code dialled meanwhile (call waiting switched on
// again after the call, before the restore) undoes only its own addition,
// and the restore leaves the user's own settings.
TEST_F(CodigosServicio, DentroDeUnaLlamadaInternacionalQuedaLaIniciacionDelUsuario) {
    vbMarcarDigitos("*470#"); // switched off before the call
    ASSERT_EQ(vbModificarIniciacionModem("S8=2S11=255S7=20"), 1);
    vbMarcarDigitos("#470#");
    EXPECT_EQ(llamadas(), (std::vector<std::string>{"T*470#;", "T#470#;"}));
    EXPECT_NE(dialogoModem().find("ATE0V1S8=2S11=255S7=20S7=1"), std::string::npos)
        << dialogoModem();
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1S8=2S11=255S7=20");
    // What a crash now would restore is the user's own.
    EXPECT_EQ(valorMaquina(CLAVE_GENERAL, "inicModemGuardado"), "E0V1");
    vbRestaurarIniciacionModem();
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1");
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "nombreModemGuardado"));
}

TEST_F(CodigosServicio, UnaLlamadaQueLaRedNoLiberaSeCuelgaAlLimite) {
    ASSERT_EQ(red->orden("fallo servicio-mudo 1").front(), "OK");
    uint32_t inicio = platform::clock::tickCount();
    vbMarcarDigitos("*490#");
    EXPECT_GE(platform::clock::tickCount() - inicio, 20000u);
    EXPECT_TRUE(red->esperarRegistro("colgado"));
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1");
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "nombreModemGuardado"));
}

TEST_F(CodigosServicio, ConUnaEntradaRdsiNoSeLlamaPeroSeRestauraElModem) {
    const char* rdsi = "Plataforma\\AccesoRemoto\\RDSI\\0000";
    escribirTexto(reg::LOCAL_MACHINE, rdsi, "DriverDesc", "Tarjeta RDSI Telvox");
    cambiarEntrada([](platform::ras::Entry& e) {
        std::strcpy(e.deviceType, "isdn");
        std::strcpy(e.deviceName, "Tarjeta RDSI Telvox");
    });
    EXPECT_EQ(vbObtenerTipoProveedorTapi(), 2);
    // What an earlier run left saved is put back even so.
    escribirTexto(reg::LOCAL_MACHINE, CLAVE_MODEM, "UserInit", "E0V1S7=60");
    escribirTexto(reg::LOCAL_MACHINE, CLAVE_GENERAL, "inicModemGuardado", "E0V1");
    escribirTexto(reg::LOCAL_MACHINE, CLAVE_GENERAL, "nombreModemGuardado",
                  cp1252("Telvox 336 Fax Módem"));
    vbMarcarDigitos("#470#");
    EXPECT_TRUE(llamadas().empty());
    EXPECT_NE(lineaCom1().find("llamada-espera=activada"), std::string::npos);
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1");
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "nombreModemGuardado"));
}

} // namespace
