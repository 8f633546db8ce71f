// The session core against a scripted library: what a connection does for
// each code the library reports, before and after it is established, what it
// logs, which states it shows and why it ends. The machine's clock runs a
// thousand times faster, so the shortest time limit (30 s) passes in 30 ms.
#include "maquina.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "sesion.h"

#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace reg = platform::registry;

namespace {

// What the scripted library answers and what it was asked.
struct Guion {
    std::deque<int16_t> codigos; // conexionEstablecida, one a call; the last one repeats
    MirasolTarea tareaProveedor = 7;
    bool tareaViva = true;
    int16_t errorEjecucion = 0;
    int desconexionesPendientes = 0; // desconectar answers 0 this many times first
    std::vector<std::string> acciones, ordenes;
    int restauraciones = 0;
    int terminadas = 0;
};
// The library entries are lambdas without captures, so they share their state through this global.
// SetUp gives each test a fresh one, and a test that runs several connections resets or refills it
// itself.
Guion guion;

sesion::Biblioteca bibliotecaGuionizada() {
    sesion::Biblioteca b;
    // Answers 0 for the name "Nadie", the one connection that cannot be read. The memcpy calls
    // copy no terminator, so where each text ends depends on what the caller's buffers already
    // held.
    b.obtenerConexion = [](const char* nombre, char* t, char* i, char* c) -> int16_t {
        if (std::strcmp(nombre, "Nadie") == 0)
            return 0;
        std::memcpy(t, "900555010", 9);
        // The two identities cover both ways of finding the provider: "demo@cpi" gives "cpi", the
        // part after the at sign, and "solo", with none, is taken whole.
        const char* identidad = std::strcmp(nombre, "Sin arroba") == 0 ? "solo" : "demo@cpi";
        std::memcpy(i, identidad, std::strlen(identidad));
        std::memcpy(c, "x", 1);
        return 1;
    };
    b.conectar = [](const char*) -> int16_t { return 1; };
    b.conectarEspecial = [](const char*, const char*) -> int16_t { return 1; };
    // A test must fill codigos before its first poll, because front() on an empty deque is
    // undefined. With {1, 3} the calls give 1, 3, 3, 3 and so on.
    b.conexionEstablecida = []() -> int16_t {
        int16_t c = guion.codigos.front();
        if (guion.codigos.size() > 1)
            guion.codigos.pop_front();
        return c;
    };
    b.desconectar = []() -> int16_t {
        if (guion.desconexionesPendientes > 0) {
            --guion.desconexionesPendientes;
            return 0;
        }
        return 1;
    };
    b.vbObtenerMiDireccionIP = [](char* d) { std::strcpy(d, "203.0.113.5"); };
    b.vbRestaurarIniciacionModem = []() { ++guion.restauraciones; };
    b.vbObtenerDirectorioMirasol = [](char* d) -> int16_t {
        std::memcpy(d, "C:\\castamar", 11);
        return 1;
    };
    b.vbObtenerComandoDirectorio = [](char*) -> int16_t { return 0; };
    b.vbObtenerComandoTelecarga = [](char*) -> int16_t { return 0; };
    // Provider starts go into the same list as CrearTarea's orders, under the prefix "proveedor ",
    // so one vector shows both kinds in the order they came.
    b.EjecutarAplicacion = [](const char* proveedor) -> MirasolTarea {
        guion.ordenes.push_back(std::string("proveedor ") + proveedor);
        return guion.tareaProveedor;
    };
    b.EjecutarDns = [](const char*) -> int16_t { return 1; };
    b.ObtenerErrorEjecucion = []() -> int16_t { return guion.errorEjecucion; };
    b.CrearTarea = [](const char* orden) -> MirasolTarea {
        guion.ordenes.push_back(orden);
        return 0;
    };
    b.EsTareaExistente = [](MirasolTarea) -> int16_t { return guion.tareaViva; };
    b.ActivarTarea = [](MirasolTarea) -> int32_t { return 1; };
    b.TerminarTarea = [](MirasolTarea) { ++guion.terminadas; };
    b.LiberarDescriptorTarea = [](MirasolTarea) {};
    b.ActivarVentana = [](MirasolVentana) {};
    // The action is the third field of a line whose fields are divided by zero bytes. For
    // "f\0h\0a\0i" the zeros found are at 1 and 3, so the action starts at 4, and the next zero at
    // 5 gives it length 1. With no zero after the action, substr stops at the end of the line.
    b.vbEscribirDiarioSesiones = [](const void* linea, uint32_t longitud) -> int32_t {
        std::string l(static_cast<const char*>(linea), longitud);
        size_t a = l.find('\0', l.find('\0') + 1) + 1;
        guion.acciones.push_back(l.substr(a, l.find('\0', a) - a));
        return 0;
    };
    return b;
}

// Keeps only the first line of each message, which is what the tests compare; front() requires
// that a message has at least one. Questions are answered no unless a test sets respuesta.
struct Registro : sesion::Observador {
    std::vector<int> estados;
    std::vector<std::string> errores, preguntas;
    bool respuesta = false;
    void estadoCambiado(sesion::Estado e) override { estados.push_back(static_cast<int>(e)); }
    void error(const sesion::Mensaje& m) override { errores.push_back(m.lineas.front()); }
    bool pregunta(const sesion::Mensaje& m) override {
        preguntas.push_back(m.lineas.front());
        return respuesta;
    }
};

class Sesion : public ::testing::Test {
protected:
    void SetUp() override {
        guion = Guion{};
        conexion.anotarEnDiario(true);
    }
    // Polls until the connection is disconnecting or `veces` polls passed.
    void sondear(int veces) {
        // The state is checked as well because an end can complete within a single poll, and then
        // the connection has already passed through disconnecting.
        for (int i = 0; i < veces && !conexion.desconectando() &&
                        conexion.estado() != sesion::Estado::NO_CONECTADO;
             ++i)
            conexion.sondear();
    }

    // Members are built in this order and destroyed in reverse: the temporary machine is there
    // before the connection, and so are the library and the observer it is given.
    prueba::MaquinaTemporal maquina;
    sesion::Biblioteca b = bibliotecaGuionizada();
    Registro o;
    sesion::Conexion conexion{b, o};
};

const std::string INICIO = sesion::ACCION_INICIO, FIN = sesion::ACCION_DESCONEXION,
                  RECONEXION = sesion::ACCION_RECONEXION;

TEST_F(Sesion, SesionCompletaHastaQueTerminaLaAplicacion) {
    // One code is used a poll: the first two polls read 1 and leave it connecting, the third reads
    // 2 and connects it, the fourth finds it still connected.
    guion.codigos = {1, 1, 2, 2, 2};
    ASSERT_TRUE(conexion.conectar("Demo"));
    sondear(4);
    EXPECT_EQ(conexion.estado(), sesion::Estado::CONECTADO);
    EXPECT_EQ(conexion.proveedor(), "cpi");
    EXPECT_EQ(guion.ordenes, std::vector<std::string>{"proveedor cpi"});
    guion.tareaViva = false; // the provider's program ends: OpcionCierre 1 disconnects
    sondear(1);
    EXPECT_EQ(conexion.motivo(), sesion::Motivo::APLICACION_TERMINADA);
    EXPECT_TRUE(conexion.pasoDesconexion());
    // The numbers are the Estado values: 2 connecting, 3 connected, 4 disconnecting, 1 not
    // connected.
    EXPECT_EQ(o.estados, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(guion.acciones, (std::vector<std::string>{INICIO, FIN}));
    EXPECT_EQ(guion.restauraciones, 1);
    EXPECT_TRUE(o.errores.empty());
}

TEST_F(Sesion, SinOpcionCierreLaConexionSigueCuandoTerminaLaAplicacion) {
    ASSERT_EQ(reg::writeDword(reg::CURRENT_USER,
                              "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                              "OpcionCierre", 0),
              reg::OK);
    // The fixture's connection was built before the preference was written, so the test makes a
    // new one with the value already in place.
    sesion::Conexion c(b, o);
    guion.codigos = {2};
    ASSERT_TRUE(c.conectar("Sin arroba"));
    c.sondear();
    EXPECT_EQ(c.proveedor(), "solo");
    guion.tareaViva = false;
    c.sondear();
    c.sondear();
    EXPECT_EQ(c.estado(), sesion::Estado::CONECTADO);
    // The ended program's task is forgotten while the line stays up.
    EXPECT_EQ(c.tarea(), 0u);
}

TEST_F(Sesion, UnaReconexionVuelveACuentaAtras) {
    // 6 while connected (the system redials a dropped line), then 1 until
    // the line is back; and a name-server change: 2 with the exchange
    // answering 2 keeps counting down, the library's redial shows as 1.
    guion.codigos = {2, 6, 1, 2, 2};
    ASSERT_TRUE(conexion.conectar("Demo"));
    conexion.sondear();
    conexion.sondear();
    EXPECT_EQ(conexion.estado(), sesion::Estado::CONECTANDO);
    EXPECT_FALSE(conexion.establecida());
    conexion.sondear();
    conexion.sondear();
    EXPECT_EQ(conexion.estado(), sesion::Estado::CONECTADO);
    // A redial adds its own line to the log and no second start line.
    EXPECT_EQ(guion.acciones, (std::vector<std::string>{INICIO, RECONEXION}));

    guion.codigos = {2, 1, 2};
    // A provider start that returns task 0 with error 2 is the exchange's answer: the line counts
    // as established, yet the state stays connecting and no error is shown.
    guion.tareaProveedor = 0;
    guion.errorEjecucion = 2;
    sesion::Conexion c(b, o);
    c.anotarEnDiario(true);
    // The observer is shared with the fixture's connection, whose states must not mix with those
    // of this one.
    o.estados.clear();
    ASSERT_TRUE(c.conectar("Demo"));
    c.sondear();
    EXPECT_EQ(c.estado(), sesion::Estado::CONECTANDO);
    EXPECT_TRUE(c.establecida());
    EXPECT_TRUE(o.errores.empty());
    c.sondear();
    EXPECT_FALSE(c.establecida());
    // The first 2 comes from dialling, the second from the redial that code 1 reveals.
    EXPECT_EQ(o.estados, (std::vector<int>{2, 2}));
}

TEST_F(Sesion, CadaFinConSuMensajeYSuMotivo) {
    struct Caso {
        const char* nombre;
        std::deque<int16_t> codigos;
        sesion::Motivo motivo;
        std::vector<std::string> errores;
        std::vector<std::string> preguntas;
    };
    const Caso casos[] = {
        {"linea perdida",
         {2, 0},
         sesion::Motivo::CONEXION_PERDIDA,
         {"Se ha perdido la conexi\xF3n."},
         {}},
        {"error al marcar", {1, 3}, sesion::Motivo::FALLO_CONEXION, {}, {}},
        {"TCP/IP",
         {4},
         sesion::Motivo::FALLO_CONEXION,
         {},
         {"Se ha producido un error mientras se intentaba"}},
        {"acceso telefonico",
         {5},
         sesion::Motivo::FALLO_CONEXION,
         {},
         {"El acceso telef\xF3nico a redes no est\xE1 instalado"}},
        {"tiempo agotado",
         {1},
         sesion::Motivo::TIEMPO_AGOTADO,
         {"Ha transcurrido el tiempo establecido"},
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        guion = Guion{};
        guion.codigos = caso.codigos;
        Registro r;
        // Answering yes to the question is what starts the help program checked at the end of the
        // loop.
        r.respuesta = true;
        sesion::Conexion c(b, r);
        c.anotarEnDiario(true);
        c.fijarSegundos(30);
        ASSERT_TRUE(c.conectar("Demo"));
        // Twice the connection's own 30 s limit, so a connection that never ends fails the checks
        // below instead of hanging the test.
        uint32_t limite = platform::clock::tickCount() + 60000;
        // The signed difference stays right when the tick count wraps: with a limit of 0x100 and a
        // count of 0xFFFFFF00 it is -512, still before the limit.
        while (!c.desconectando() && c.estado() != sesion::Estado::NO_CONECTADO &&
               static_cast<int32_t>(platform::clock::tickCount() - limite) < 0) {
            c.sondear();
            platform::clock::sleepMs(100);
        }
        EXPECT_EQ(c.estado(), sesion::Estado::NO_CONECTADO);
        EXPECT_EQ(c.motivo(), caso.motivo);
        EXPECT_EQ(r.errores, caso.errores);
        EXPECT_EQ(r.preguntas, caso.preguntas);
        // The start is logged on dialling, so even the cases that never reach code 2 have both
        // lines.
        EXPECT_EQ(guion.acciones, (std::vector<std::string>{INICIO, FIN}));
        if (!caso.preguntas.empty()) {
            // rfind from position 0 tests only the beginning of the order, leaving the help file's
            // name and arguments unchecked.
            EXPECT_EQ(guion.ordenes.back().rfind("winhelp C:\\castamar\\", 0), 0u);
        }
    }
}

TEST_F(Sesion, LaDesconexionSeRepiteHastaQueLaLineaQuedaLibre) {
    guion.codigos = {2};
    // Two refusals take three steps: desconectar() uses the first, the first pasoDesconexion() the
    // second, and the next one gets 1 and finishes.
    guion.desconexionesPendientes = 2;
    ASSERT_TRUE(conexion.conectar("Demo"));
    conexion.sondear();
    conexion.desconectar(); // its first step answers 0
    EXPECT_EQ(conexion.estado(), sesion::Estado::DESCONECTANDO);
    EXPECT_EQ(guion.terminadas, 1); // OpcionDesconexion 1 ends the provider's program
    EXPECT_FALSE(conexion.pasoDesconexion());
    EXPECT_TRUE(conexion.pasoDesconexion());
    EXPECT_EQ(conexion.estado(), sesion::Estado::NO_CONECTADO);
    EXPECT_EQ(conexion.motivo(), sesion::Motivo::PEDIDA);
}

TEST_F(Sesion, UnaConexionQueNoSeLeeNoMarca) {
    EXPECT_FALSE(conexion.conectar("Nadie"));
    EXPECT_EQ(o.errores, std::vector<std::string>{"Error estableciendo la conexi\xF3n Nadie."});
    // A connection that cannot be read logs an end without a start, and shows no state at all.
    EXPECT_EQ(guion.acciones, std::vector<std::string>{FIN});
    EXPECT_TRUE(o.estados.empty());
}

TEST_F(Sesion, ElLimiteFueraDeRangoValeNoventaSegundos) {
    // 29 is just under the shortest limit and 200 is too long; both fall back to 90 and are not
    // clamped to the nearest bound.
    for (uint32_t limite : {200u, 29u}) {
        ASSERT_EQ(reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\Tiempo conexion",
                                  "segundos", limite),
                  reg::OK);
        EXPECT_EQ(sesion::Preferencias::leer().segundos, 90u) << limite;
    }
}

} // namespace
