// The dial-up networking and telephony stand-ins against the access network
// simulator, sped up: dialling and login through the exported functions, the
// network's faults, dropped lines, and voice calls to service codes.
#include "acceso_remoto.h"
#include "espera.h"
#include "maquina.h"
#include "platform/registry.h"
#include "platform/telephony.h"
#include "platform/window.h"
#include "red.h"
#include "unidades.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace platform::ras;
using namespace std::chrono;

namespace {

const std::string MODEM = "Telvox 336 Fax M\xF3"
                          "dem";

class Red : public ::testing::Test {
protected:
    // Declared before the network, so it is destroyed after it: the simulator was given this
    // machine's root folder.
    prueba::MaquinaTemporal maquina;
    std::unique_ptr<prueba::RedSimulada> red;
    const prueba::AccesoRemoto& ras = prueba::accesoRemoto();
    // Zero means there is nothing to hang up. A failed dial also leaves a handle here, which still
    // has to be hung up.
    Connection conexion = 0;

    void SetUp() override {
        prueba::crearUnidades(maquina.raiz());
        arrancar("");
    }

    // Also covers tests that end with a connection up or already dropped. The hang-up completes
    // later, so the test waits for the handle to answer error 6 before the machine goes away.
    void TearDown() override {
        if (conexion) {
            ras.colgar(conexion);
            EXPECT_TRUE(
                prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }));
        }
    }

    // A machine with the demo modem and entry, and the demo network with
    // `extra` settings.
    void arrancar(const std::string& extra, const std::string& userInit = "E0V1",
                  uint32_t opciones = 0x114) {
        // The old network has to go first: assigning the new one directly would construct it while
        // the old one still ran on the same root.
        red.reset();
        // SetUp has already installed a modem by the time a test calls this again, so the class
        // key is emptied to leave one modem with the new init string.
        platform::registry::deleteKey(platform::registry::LOCAL_MACHINE,
                                      "System\\CurrentControlSet\\Services\\Class\\Modem");
        prueba::instalarModem(MODEM, userInit);
        prueba::escribirEntrada("---mirasol---", "modem", MODEM, opciones);
        red = std::make_unique<prueba::RedSimulada>(
            maquina.raiz(), prueba::configuracionDemo(prueba::direccionAleatoria()) + extra);
    }

    // With no notification callback the tests rely on the dial being finished on return: they
    // check the connected or failed state straight away.
    uint32_t marcar(const std::string& numero = "900555010", const std::string& clave = "demo") {
        DialParams p = prueba::parametrosDemo(numero, "demo@cpi", clave);
        std::strcpy(p.domain, "*");
        return ras.dial(nullptr, nullptr, &p, 0, nullptr, &conexion);
    }

    void colgar() {
        ASSERT_EQ(ras.colgar(conexion), RAS_OK);
        EXPECT_TRUE(
            prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }));
        // Cleared so that TearDown does not hang up twice. The wait for the line to rest lets the
        // next dial in the same test start from a free line.
        conexion = 0;
        EXPECT_TRUE(prueba::esperarCondicion([&] { return lineaEn("estado=reposo"); }));
    }

    uint32_t proyeccion(PppIpProjection* p) {
        *p = {};
        p->size = sizeof *p;
        uint32_t tamano = sizeof *p;
        return ras.proyeccion(conexion, PROJECTION_PPP_IP, p, &tamano);
    }

    // A good answer is a status line followed by one line describing the port. Matching is by
    // substring, so a trailing space in the text, as after "T900555010 ", rules out a longer
    // number.
    bool lineaEn(const std::string& texto) {
        auto r = red->orden("linea COM1");
        return r.size() == 2 && r[1].find(texto) != std::string::npos;
    }

    bool estadoEs(uint32_t error, uint32_t fase) {
        auto e = prueba::estadoDe(conexion);
        return e.error == error && e.phase == fase;
    }
};

TEST_F(Red, DialsLogsInGetsTheIpConfigurationAndHangsUp) {
    ASSERT_EQ(marcar(), RAS_OK);
    EXPECT_TRUE(estadoEs(RAS_OK, PHASE_CONNECTED));
    PppIpProjection p;
    ASSERT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_STREQ(p.ipAddress, "203.0.113.10");
    EXPECT_STREQ(p.serverIpAddress, "203.0.113.1");
    EXPECT_TRUE(lineaEn("estado=conectado numero=T900555010 "));
    EXPECT_TRUE(lineaEn("usuario=demo@cpi ip=203.0.113.10"));
    colgar();
    EXPECT_TRUE(red->esperarRegistro("colgado"));
}

TEST_F(Red, TheNetworksFaultsBecomeDialUpErrors) {
    struct Caso {
        const char* fallo;
        const char* clave;
        uint32_t error;
    } casos[] = {
        {"fallo ocupado 1", "demo", ERR_LINE_BUSY},
        {"fallo sin-respuesta 1", "demo", ERR_NO_ANSWER},
        {"fallo sin-tono 1", "demo", ERR_NO_DIALTONE},
        {"fallo caida", "demo", ERR_NO_CARRIER},
        {"fallo ninguno", "mala", ERR_AUTHENTICATION_FAILURE},
        {"fallo login-rechazado 1", "demo", ERR_AUTHENTICATION_FAILURE},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.fallo);
        ASSERT_EQ(red->orden(c.fallo).at(0), "OK");
        EXPECT_EQ(marcar("900555010", c.clave), c.error);
        EXPECT_TRUE(estadoEs(c.error, PHASE_DISCONNECTED));
        // Each failed dial is hung up too, otherwise the next case would overwrite its handle and
        // might find the line still in use.
        colgar();
    }
    ASSERT_EQ(red->orden("fallo ninguno").at(0), "OK");
    EXPECT_EQ(marcar(), RAS_OK);
}

TEST_F(Red, ProjectionIsNotCompleteUntilTheNetworkSendsTheIpLine) {
    // The settings are appended to the demo configuration as text, hence the leading newline and
    // the section header. The delay keeps the address away long enough for the first projection to
    // find it incomplete.
    arrancar("\n[red]\nespera_ip = 40s\n");
    ASSERT_EQ(marcar(), RAS_OK);
    PppIpProjection p;
    EXPECT_EQ(proyeccion(&p), ERR_PROJECTION_NOT_COMPLETE);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_STREQ(p.ipAddress, "203.0.113.10");
}

TEST_F(Red, ADroppedLineWithoutRedialGives628) {
    ASSERT_EQ(marcar(), RAS_OK);
    ASSERT_EQ(red->orden("cortar-volver").at(0), "OK");
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return estadoEs(ERR_PORT_DISCONNECTED, PHASE_DISCONNECTED); }));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return lineaEn("estado=reposo"); }));
}

TEST_F(Red, ADroppedLineIsRedialledWhenTheEntryAsksForIt) {
    arrancar("", "E0V1", 0x114 | OPT_REDIAL_ON_DROP);
    ASSERT_EQ(marcar(), RAS_OK);
    ASSERT_EQ(red->orden("cortar-volver").at(0), "OK");
    // The pending state has to be seen first: the next wait could otherwise be satisfied by the
    // connected state from before the drop.
    EXPECT_TRUE(prueba::esperarCondicion([&] {
        auto e = prueba::estadoDe(conexion);
        return e.error == ERR_PENDING && e.phase != PHASE_DISCONNECTED;
    }));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return estadoEs(RAS_OK, PHASE_CONNECTED); }));
    PppIpProjection p;
    EXPECT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_TRUE(lineaEn("usuario=demo@cpi"));

    // With the network down the redial gives up, and says why.
    ASSERT_EQ(red->orden("cortar").at(0), "OK");
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return estadoEs(ERR_NO_CARRIER, PHASE_DISCONNECTED); }, 20000));
}

TEST_F(Red, TheInternationalDialStringWithItsWaitsAndPauses) {
    // In the Hayes registers S8=2 makes each comma a pause of two seconds, so the nine commas of
    // this string add 18 seconds of the modem's time; W waits for a dial tone.
    arrancar("", "E0V1S8=2S11=255S7=20");
    ASSERT_EQ(marcar("0800555034WT5,,,2,,,40001234123412341234,,,900555010"), RAS_OK);
    EXPECT_TRUE(red->esperarRegistro("ultramar Francia aceptada"));
}

// ---- voice calls of the telephony stand-in

struct Avisos {
    // Filled by the callback and not emptied between calls, so calls are told apart by handle
    // alone.
    static inline std::vector<std::pair<uint32_t, uintptr_t>> estados;
    static void recibir(uint32_t llamada, uint32_t mensaje, uintptr_t, uintptr_t estado, uintptr_t,
                        uintptr_t) {
        if (mensaje == platform::telephony::LINE_CALLSTATE)
            estados.emplace_back(llamada, estado);
    }
    static bool inactiva(uint32_t llamada) {
        for (auto& [c, e] : estados)
            if (c == llamada && e == platform::telephony::CALLSTATE_IDLE)
                return true;
        return false;
    }
};

TEST_F(Red, AServiceCodeCallEndsIdleThroughTheQueueOrIsDroppedAfterATimeout) {
    using namespace platform::telephony;
    arrancar("", "E0V1S7=1");
    App app = 0;
    uint32_t lineas = 0, version = 0;
    ASSERT_EQ(initialize(&app, Avisos::recibir, 0, "Mirasol", &lineas), 0);
    ASSERT_EQ(lineas, 1u);
    ASSERT_EQ(negotiateApiVersion(app, 0, 0, 0xFFFFFFFF, &version), 0);
    Line linea = 0;
    ASSERT_EQ(open(app, 0, &linea, version, CALLPRIVILEGE_NONE, 0), 0);
    CallParams parametros{};
    parametros.totalSize = 176;
    parametros.bearerMode = BEARERMODE_VOICE;
    parametros.mediaMode = MEDIAMODE_DATAMODEM;
    parametros.callParamFlags = CALLPARAMFLAGS_IDLE;
    parametros.addressMode = ADDRESSMODE_ADDRESSID;

    // The network releases the call after its announcement.
    Call llamada = 0;
    ASSERT_GT(makeCall(linea, &llamada, "#470#", 0, &parametros), 0);
    // Pumping the message queue is what delivers the callback; a plain wait would not see the idle
    // state arrive.
    EXPECT_TRUE(prueba::bombearHasta([&] { return Avisos::inactiva(llamada); }, 10000));
    EXPECT_TRUE(red->esperarRegistro("servicio #470# llamada-espera desactivada"));
    EXPECT_TRUE(red->esperarRegistro("liberada"));
    EXPECT_EQ(drop(llamada), 0);
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return lineaEn("estado=reposo llamada-espera=desactivada"); }));

    // A network that never releases it: the caller's time limit, then the drop.
    ASSERT_EQ(red->orden("fallo servicio-mudo").at(0), "OK");
    ASSERT_GT(makeCall(linea, &llamada, "*470#", 0, &parametros), 0);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return lineaEn("estado=voz"); }));
    // Half a second without an idle notice shows the call is still held, so the idle state awaited
    // below comes from the drop.
    EXPECT_FALSE(prueba::bombearHasta([&] { return Avisos::inactiva(llamada); }, 500));
    EXPECT_EQ(drop(llamada), 0);
    EXPECT_TRUE(prueba::bombearHasta([&] { return Avisos::inactiva(llamada); }, 5000));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return lineaEn("estado=reposo llamada-espera=activada"); }));

    EXPECT_EQ(close(linea), 0);
    EXPECT_EQ(shutdown(app), 0);
}

} // namespace
