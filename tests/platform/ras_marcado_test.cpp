// Dialling through the dial-up networking stand-in's functions, against a
// scripted modem on a pseudo-terminal linked as COM1.
#include "acceso_remoto.h"
#include "espera.h"
#include "maquina.h"
#include "modem_falso.h"
#include "platform/clock.h"
#include "platform/modem.h"
#include "platform/registry.h"
#include "unidades.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform::ras;
using namespace std::chrono;
using prueba::ModemFalso;

namespace {

// Dials through the function table ras while ModemFalso plays the modem on COM1, then compares the
// error, the handle and the connection's status with what the script should lead to. A test sets
// the modem's answers with guion() before it calls marcar(), which leaves the handle in conexion
// for the status and projection checks. After a connection comes up, its changes happen in the
// background, so they are polled with esperarCondicion. A test that hangs up by itself sets
// conexion to 0; otherwise TearDown releases it.
const std::string MODEM = "Telvox 336 Fax M\xF3"
                          "dem";
const std::string IP = "IP 203.0.113.10 203.0.113.1 127.77.0.1";

// /proc/self/task has one entry per thread of this process, so the number of entries is the number
// of live threads.
size_t hilos() {
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                std::filesystem::directory_iterator()));
}

// marcar() and proyeccion() both work on conexion, so a test follows one connection at a time and
// must hang up or copy the handle before it dials again.
class Marcado : public ::testing::Test {
protected:
    prueba::MaquinaTemporal maquina;
    // Declared after maquina and so destroyed before it, while the folder tree that holds its COM1
    // link still exists.
    ModemFalso modem;
    const prueba::AccesoRemoto& ras = prueba::accesoRemoto();
    // 0 means there is nothing to hang up.
    Connection conexion = 0;

    // The drives come first because the modem is then linked among them as COM1. "E0V1" is the
    // modem's extra initialisation, sent later as ATE0V1.
    void SetUp() override {
        prueba::crearUnidades(maquina.raiz());
        modem.enlazar(maquina.raiz());
        prueba::instalarModem(MODEM, "E0V1");
        prueba::escribirEntrada("---mirasol---", "modem", MODEM);
    }

    // Runs after a failed assertion too, so a connection does not stay behind for the next test.
    // Hanging up only starts the release; error 6, the code of an invalid handle, tells that it
    // has finished.
    void TearDown() override {
        if (conexion) {
            ras.colgar(conexion);
            EXPECT_TRUE(
                prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }));
        }
    }

    // No callback is passed, so the call returns only when the dial has ended and its result is
    // the outcome. The handle is written into conexion earlier, while the dial is still running,
    // and it is also written for attempts that fail once they are under way.
    uint32_t marcar(const std::string& numero = "900555010",
                    const std::string& usuario = "demo@cpi", const std::string& clave = "demo") {
        DialParams p = prueba::parametrosDemo(numero, usuario, clave);
        std::strcpy(p.domain, "*");
        return ras.dial(nullptr, nullptr, &p, 0, nullptr, &conexion);
    }

    // The record is cleared on every call, so an address from an earlier success cannot pass for a
    // new one. The caller's copy is lost even when the call fails.
    uint32_t proyeccion(PppIpProjection* p) {
        *p = {};
        p->size = sizeof *p;
        uint32_t tamano = sizeof *p;
        return ras.proyeccion(conexion, PROJECTION_PPP_IP, p, &tamano);
    }
};

TEST_F(Marcado, ConnectsLogsInAndGetsTheIpConfiguration) {
    modem.guion(ModemFalso::llamadaAceptada("ATDT900555010", "demo@cpi", "demo", IP));
    ASSERT_EQ(marcar(), RAS_OK);
    ASSERT_NE(conexion, 0u);
    // Reset, the extra initialisation, the dial, then the two login answers. The number has no T
    // or P of its own, so tone dialling is added and ATD becomes ATDT.
    std::vector<std::string> esperadas = {"ATZ", "ATE0V1", "ATDT900555010", "demo@cpi", "demo"};
    EXPECT_EQ(modem.recibidas(), esperadas);

    auto estado = prueba::estadoDe(conexion);
    EXPECT_EQ(estado.error, RAS_OK);
    EXPECT_EQ(estado.phase, PHASE_CONNECTED);
    EXPECT_STREQ(estado.deviceType, "modem");
    EXPECT_EQ(estado.deviceName, MODEM);

    PppIpProjection p;
    // The configuration may arrive after the dial has returned, so it is polled.
    ASSERT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_EQ(p.error, RAS_OK);
    EXPECT_STREQ(p.ipAddress, "203.0.113.10");
    EXPECT_STREQ(p.serverIpAddress, "203.0.113.1");

    // The port is this connection's while it lasts.
    Connection primera = conexion;
    // The refused attempt still overwrites conexion with a handle of its own, which has to be hung
    // up separately.
    EXPECT_EQ(marcar(), ERR_PORT_NOT_AVAILABLE);
    EXPECT_EQ(ras.colgar(conexion), RAS_OK);
    // The first handle is put back so that the check below and TearDown act on the connection that
    // is still up.
    conexion = primera;
    EXPECT_EQ(prueba::estadoDe(conexion).phase, PHASE_CONNECTED);
}

TEST_F(Marcado, HangUpReturnsAtOnceAndReleasesTheLine) {
    // The baseline is taken before dialling, so every thread the connection starts has to be gone
    // again at the end.
    size_t antes = hilos();
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo", IP));
    ASSERT_EQ(marcar(), RAS_OK);
    auto t0 = steady_clock::now();
    EXPECT_EQ(ras.colgar(conexion), RAS_OK);
    // The limit covers only the call itself. Closing the port, dropping the handle and ending the
    // threads follow in the background and are waited for below.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(50));
    EXPECT_TRUE(modem.esperarCierres(1));
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return prueba::estadoDe(conexion).error == ERR_INVALID_HANDLE; }));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return hilos() == antes; }))
        << hilos() << " threads";
    EXPECT_EQ(ras.colgar(conexion), ERR_INVALID_HANDLE);
    // The handle is already invalid, so TearDown must not hang it up again.
    conexion = 0;
}

TEST_F(Marcado, ProjectionIsNotCompleteUntilTheIpLineComes) {
    // The last argument leaves out the IP line: the login is accepted and the dial succeeds
    // without any configuration.
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo", ""));
    ASSERT_EQ(marcar(), RAS_OK);
    PppIpProjection p;
    EXPECT_EQ(proyeccion(&p), ERR_PROJECTION_NOT_COMPLETE);

    // Ten bytes are too few. The refusal writes the needed size into tamano, so the two calls
    // after it fail for their own reasons and not for the size.
    uint32_t tamano = 10;
    EXPECT_EQ(ras.proyeccion(conexion, PROJECTION_PPP_IP, &p, &tamano), ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tamano, sizeof p);
    EXPECT_EQ(ras.proyeccion(conexion, 0x8023, &p, &tamano), ERR_PROTOCOL_NOT_CONFIGURED);
    EXPECT_EQ(ras.proyeccion(12345, PROJECTION_PPP_IP, &p, &tamano), ERR_INVALID_HANDLE);

    // The line is still being read once the dial is over, so a late IP line completes the
    // projection. The leading line break keeps it apart from whatever was sent before.
    modem.escribir("\r\n" + IP + "\r\n");
    EXPECT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_STREQ(p.ipAddress, "203.0.113.10");
}

TEST_F(Marcado, ModemAndNetworkAnswersBecomeDialUpErrors) {
    struct Caso {
        const char* nombre;
        std::vector<ModemFalso::Paso> guion;
        uint32_t error;
    } casos[] = {
        {"ocupado",
         {{"ATZ", "\r\nOK\r\n"}, {"AT", "OK\r\n"}, {"ATD", "\r\nBUSY\r\n"}},
         ERR_LINE_BUSY},
        {"sin respuesta",
         {{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATD", "NO ANSWER\r\n"}},
         ERR_NO_ANSWER},
        {"sin portadora",
         {{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATD", "NO CARRIER\r\n"}},
         ERR_NO_CARRIER},
        {"sin tono",
         {{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATD", "NO DIALTONE\r\n"}},
         ERR_NO_DIALTONE},
        {"orden rechazada", {{"ATZ", "OK\r\n"}, {"AT", "ERROR\r\n"}}, ERR_PORT_OR_DEVICE},
        {"cifras", {{"ATZ", "0\r"}, {"AT", "0\r"}, {"ATD", "7\r"}}, ERR_LINE_BUSY},
        {"acceso denegado",
         {{"ATZ", "OK\r\n"},
          {"AT", "OK\r\n"},
          {"ATD", "CONNECT 33600\r\nMIRASOL\r\nIdentidad: "},
          {"demo@cpi", "\r\nClave: "},
          {"demo", "\r\nACCESO DENEGADO\r\n\r\nNO CARRIER\r\n"}},
         ERR_AUTHENTICATION_FAILURE},
        {"linea enorme",
         {{"ATZ", "OK\r\n"},
          {"AT", "OK\r\n"},
          {"ATD", "CONNECT 33600\r\n" + std::string(5000, 'M')}},
         ERR_PPP_TIMEOUT},
        {"configuracion rota",
         {{"ATZ", "OK\r\n"},
          {"AT", "OK\r\n"},
          {"ATD", "CONNECT\r\nIdentidad: "},
          {"demo@cpi", "Clave: "},
          {"demo", "\r\nIP 203.0.113.10 999.1.1.1 x\r\n"}},
         ERR_PPP_NO_PROTOCOLS_CONFIGURED},
    };
    // One modem serves all the cases and its count of closes keeps growing, so each round expects
    // one more than the last.
    int cierres = 0;
    for (auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        modem.guion(c.guion);
        EXPECT_EQ(marcar(), c.error);
        // The attempt keeps its handle, with the error, until it is hung up;
        // the port is released at once.
        ASSERT_NE(conexion, 0u);
        auto estado = prueba::estadoDe(conexion);
        EXPECT_EQ(estado.error, c.error);
        EXPECT_EQ(estado.phase, PHASE_DISCONNECTED);
        EXPECT_TRUE(modem.esperarCierres(++cierres));
        // A failed attempt also has to be hung up; until then its handle goes on answering with
        // the error.
        ras.colgar(conexion);
        EXPECT_TRUE(
            prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }));
        conexion = 0;
    }
}

// The ways modems word a call that gets through.
TEST_F(Marcado, EveryDialectOfAConnectLogsIn) {
    using D = ModemFalso::Dialecto;
    // The lines in antes come before the result and must be passed over as reports. That holds for
    // digits too: in the last row 58 is a report and only 64 is the connection. With echo on, the
    // dialler gets its own commands back and must not take them for answers. Rows that set no
    // resultado use the default of Dialecto.
    struct Caso {
        const char* nombre;
        D dialecto;
        bool eco = false;
    } casos[] = {
        {"rate and protocols", D{.resultado = "CONNECT 33600/ARQ/V34/LAPM/V42BIS"}},
        {"bare", D{.resultado = "CONNECT"}},
        {"carrier and protocol lines",
         D{.antes = {"CARRIER 33600", "PROTOCOL: LAPM", "COMPRESSION: V42BIS"},
           .resultado = "CONNECT 115200"}},
        {"V.250 reports", D{.antes = {"+MCR: V34", "+MRR: 33600,33600", "+ER: LAPM", "+DR: V42B"}}},
        {"ring and blank lines", D{.antes = {"", "RING", "", ""}}},
        {"echo on", D{}, true},
        {"CR-only lines", D{.fin = "\r", .antes = {"CARRIER 28800"}}},
        {"numeric bare", D{.numerico = true, .resultado = "1"}},
        {"numeric 9600", D{.numerico = true, .resultado = "12"}},
        {"numeric 38400", D{.numerico = true, .resultado = "28"}},
        {"numeric with echo", D{.numerico = true, .resultado = "84"}, true},
        {"numeric carrier report first", D{.numerico = true, .antes = {"58"}, .resultado = "64"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Set in every round, so that the echo of one row does not carry over into the next.
        modem.eco(c.eco);
        modem.guion(ModemFalso::llamada(c.dialecto, "demo@cpi", "demo", IP));
        ASSERT_EQ(marcar(), RAS_OK);
        // The IP line came with the acceptance: it is there when the dial returns.
        PppIpProjection p;
        EXPECT_EQ(proyeccion(&p), RAS_OK);
        EXPECT_STREQ(p.ipAddress, "203.0.113.10");
        // The next round dials on the same port, so this connection has to be fully released
        // first.
        ras.colgar(conexion);
        EXPECT_TRUE(
            prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }));
        conexion = 0;
    }
}

// Final results end the dial at once, each with its error; a reply nobody
// knows ends it after a short bound, well before the dial's own deadline.
TEST_F(Marcado, EveryFinalResultEndsTheDialAtOnce) {
    using D = ModemFalso::Dialecto;
    // Words and digits must lead to the same error: "BUSY" and 7 both give ERR_LINE_BUSY. DELAYED,
    // BLACKLISTED and ERROR have no error of their own and give ERR_FROM_DEVICE, as do their
    // numeric forms 24, 32 and 4. A RING before BUSY does not count as a result.
    struct Caso {
        const char* nombre;
        D dialecto;
        uint32_t error;
    } casos[] = {
        {"delayed", D{.resultado = "DELAYED"}, ERR_FROM_DEVICE},
        {"blacklisted", D{.resultado = "BLACKLISTED"}, ERR_FROM_DEVICE},
        {"error", D{.resultado = "ERROR"}, ERR_FROM_DEVICE},
        {"no answer", D{.resultado = "NO ANSWER"}, ERR_NO_ANSWER},
        {"busy after ring", D{.antes = {"RING"}, .resultado = "BUSY"}, ERR_LINE_BUSY},
        {"no carrier", D{.resultado = "NO CARRIER"}, ERR_NO_CARRIER},
        {"no dial tone", D{.resultado = "NO DIAL TONE"}, ERR_NO_DIALTONE},
        {"no dialtone, CR only", D{.fin = "\r", .resultado = "NO DIALTONE"}, ERR_NO_DIALTONE},
        {"numeric delayed", D{.numerico = true, .resultado = "24"}, ERR_FROM_DEVICE},
        {"numeric blacklisted", D{.numerico = true, .resultado = "32"}, ERR_FROM_DEVICE},
        {"numeric no carrier", D{.numerico = true, .resultado = "3"}, ERR_NO_CARRIER},
        {"numeric error", D{.numerico = true, .resultado = "4"}, ERR_FROM_DEVICE},
        {"numeric no dialtone", D{.numerico = true, .resultado = "6"}, ERR_NO_DIALTONE},
        {"numeric busy", D{.numerico = true, .resultado = "7"}, ERR_LINE_BUSY},
        {"numeric no answer", D{.numerico = true, .resultado = "8"}, ERR_NO_ANSWER},
    };
    // The dial's own deadline, in real ms (the test's clock runs faster).
    auto plazo = milliseconds(
        int64_t(platform::modem::dialWaitMs(platform::modem::Registers{}, "900555010") /
                platform::clock::scale()));
    for (auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        modem.guion(ModemFalso::llamada(c.dialecto, "demo@cpi", "demo", "", false));
        auto t0 = steady_clock::now();
        EXPECT_EQ(marcar(), c.error);
        // Real time: the result itself has to end the dial, without waiting for a deadline.
        EXPECT_LT(steady_clock::now() - t0, milliseconds(800));
        // There is no wait for the release here: a failed dial has already given up the port, so
        // the next round can dial at once.
        ras.colgar(conexion);
        conexion = 0;
    }

    // The last argument turns on the modem log, which is read at the end. The entry is then
    // rewritten to use this modem.
    prueba::instalarModem("Con registro", "E0V1", "COM1", true);
    prueba::escribirEntrada("---mirasol---", "modem", "Con registro");
    modem.guion(ModemFalso::llamada(D{.resultado = "NUMERO BLOQUEADO"}, "", "", "", false));
    auto t0 = steady_clock::now();
    EXPECT_EQ(marcar(), ERR_FROM_DEVICE);
    auto duro = steady_clock::now() - t0;
    // The dialler waits a little for a known result after an unknown line. Half of the dial's
    // deadline separates that short wait from running the whole time out.
    EXPECT_LT(duro, plazo / 2) << duration_cast<milliseconds>(duro).count() << " ms";
    std::ifstream f(maquina.raiz() / "c" / "WINDOWS" / "modemlog.txt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The log marks what the modem sent with an arrow and notes separately that the reply was not
    // understood.
    EXPECT_NE(todo.find("<- NUMERO BLOQUEADO"), std::string::npos) << todo;
    EXPECT_NE(todo.find("Respuesta desconocida"), std::string::npos) << todo;
}

TEST_F(Marcado, DialModifiersAndInvalidNumbers) {
    // A leading P or T in the number takes the place of the added T: "P91555" becomes ATDP91555,
    // while "*70,900555010" becomes ATDT*70,900555010. Commas, W and a later T go to the modem as
    // they are.
    struct Caso {
        const char* numero;
        const char* orden;
    } casos[] = {
        {"P91555", "ATDP91555"},
        {"T900", "ATDT900"},
        {"*70,900555010", "ATDT*70,900555010"},
        {"0800555034WT5,,,2,,,40001234123412341234,,,900555010",
         "ATDT0800555034WT5,,,2,,,40001234123412341234,,,900555010"},
    };
    for (auto& c : casos) {
        // BUSY ends each attempt quickly; only the command that the modem received matters here.
        modem.guion({{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}, {"ATD", "BUSY\r\n"}});
        EXPECT_EQ(marcar(c.numero), ERR_LINE_BUSY);
        EXPECT_TRUE(modem.esperarLinea(c.orden)) << c.numero;
        ras.colgar(conexion);
        conexion = 0;
    }
    // A number that would carry other commands to the modem is not dialled.
    EXPECT_EQ(marcar("900\rATH"), ERR_PORT_OR_DEVICE);
    EXPECT_EQ(conexion, 0u);
}

TEST_F(Marcado, WhatIsMissingBeforeTheLineIsTaken) {
    DialParams p{};
    // The record size is checked before anything else in it; the entry name is still empty here.
    p.size = 100;
    EXPECT_EQ(ras.dial(nullptr, nullptr, &p, 0, nullptr, &conexion), ERR_INVALID_SIZE);

    // The entry exists, but no modem called "Ninguno" is installed.
    prueba::escribirEntrada("sin modem", "modem", "Ninguno");
    p = {};
    p.size = sizeof p;
    std::strcpy(p.entryName, "sin modem");
    std::strcpy(p.phoneNumber, "900");
    EXPECT_EQ(ras.dial(nullptr, nullptr, &p, 0, nullptr, &conexion), ERR_DEVICE_DOES_NOT_EXIST);
    std::strcpy(p.entryName, "no existe");
    EXPECT_EQ(ras.dial(nullptr, nullptr, &p, 0, nullptr, &conexion),
              ERR_CANNOT_FIND_PHONEBOOK_ENTRY);
    // None of the three refusals hands out a handle.
    EXPECT_EQ(conexion, 0u);

    // A port that leads nowhere.
    std::filesystem::remove(maquina.raiz() / "unidades" / "com1");
    // The entry and the modem are still in place; only the port cannot be opened.
    EXPECT_EQ(marcar(), ERR_PORT_OR_DEVICE);
}

TEST_F(Marcado, IsdnAdaptersDialLikeModemsWhenTheyNameAPort) {
    using namespace platform::registry;
    ASSERT_EQ(writeString(LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\RDSI\\0", "DriverDesc",
                          "Tarjeta RDSI"),
              OK);
    prueba::escribirEntrada("---mirasol---", "isdn", "Tarjeta RDSI");
    // The adapter is known but has no AttachedTo value, so there is no port to open and no handle
    // is given.
    EXPECT_EQ(marcar(), ERR_PORT_OR_DEVICE);
    EXPECT_EQ(conexion, 0u);

    ASSERT_EQ(writeString(LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\RDSI\\0", "AttachedTo", "COM1"),
              OK);
    // There is no "AT" step: the adapter was stored without an extra initialisation, so the dial
    // command follows the reset directly.
    modem.guion({{"ATZ", "OK\r\n"}, {"ATD", "BUSY\r\n"}});
    EXPECT_EQ(marcar(), ERR_LINE_BUSY);
    // The std::string makes this a comparison of text and not of two pointers.
    EXPECT_EQ(prueba::estadoDe(conexion).deviceType, std::string("isdn"));
}

TEST_F(Marcado, HangUpFromAnotherThreadAbandonsTheDialWithin100Ms) {
    // The modem takes the dial command and never answers it.
    modem.guion({{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}});
    // The dial blocks for as long as the modem is silent, so it needs a thread of its own for this
    // one to hang up.
    auto marcado = std::async(std::launch::async, [&] { return marcar(); });
    ASSERT_TRUE(modem.esperarLinea("ATD"));
    // The dialling thread writes conexion while its call is still running, so it is read
    // atomically. Waiting for ATD first ensures that the handle has been published.
    Connection publicada = std::atomic_ref<uint32_t>(conexion).load();
    ASSERT_NE(publicada, 0u);
    auto t0 = steady_clock::now();
    EXPECT_EQ(ras.colgar(publicada), RAS_OK);
    // The hang-up has to wake the blocked dial, which then returns ERR_USER_DISCONNECTION and not
    // a modem error.
    ASSERT_EQ(marcado.wait_for(milliseconds(100)), std::future_status::ready);
    EXPECT_EQ(marcado.get(), ERR_USER_DISCONNECTION);
    EXPECT_LT(steady_clock::now() - t0, milliseconds(100));
    EXPECT_TRUE(modem.esperarCierres(1, 100));
    // Safe to write once get() has returned, because the other thread has finished with it. The
    // release is checked on the copy.
    conexion = 0;
    EXPECT_TRUE(prueba::esperarCondicion([&] { return prueba::estadoDe(publicada).error == 6; }));
}

TEST_F(Marcado, AProcessThatEndsWhileDiallingReleasesTheLineWithin100Ms) {
    // The environment variable holds the path of the program that dials as the child; without it
    // the test fails.
    const char* hijo = std::getenv("MARCADOR_HIJO");
    ASSERT_TRUE(hijo);
    for (bool matar : {false, true}) {
        SCOPED_TRACE(matar ? "killed" : "exit");
        // The modem takes the dial command and never answers it.
        modem.guion({{"ATZ", "OK\r\n"}, {"AT", "OK\r\n"}});
        int entrada[2], salida[2];
        // Close-on-exec keeps the child from inheriting the pipe ends by accident. If it held the
        // writing end of its own input, it would not see that input end when the test closes it.
        ASSERT_EQ(::pipe2(entrada, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(salida, O_CLOEXEC), 0);
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        // The duplicates on 0 and 1 do not carry the close-on-exec flag, so these two ends survive
        // into the child as its input and output.
        posix_spawn_file_actions_adddup2(&acciones, entrada[0], 0);
        posix_spawn_file_actions_adddup2(&acciones, salida[1], 1);
        char* args[] = {const_cast<char*>(hijo), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, hijo, &acciones, nullptr, args, environ), 0);
        posix_spawn_file_actions_destroy(&acciones);
        ::close(entrada[0]);
        ::close(salida[1]);
        // Whatever fails below, the child does not outlive the test.
        std::unique_ptr<void, std::function<void(void*)>> guarda(&pid, [&](void*) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(entrada[1]);
            ::close(salida[0]);
        });
        char dicho[9] = {};
        // Blocks until the child has written, so its start-up is not part of the time measured
        // below.
        ASSERT_EQ(::read(salida[0], dicho, 8), 8);
        size_t marcados = 0;
        ASSERT_TRUE(prueba::esperarCondicion([&] {
            auto r = modem.recibidas();
            marcados = size_t(
                std::count_if(r.begin(), r.end(), [](auto& l) { return l.starts_with("ATD"); }));
            // The lines received add up over both rounds, so the second round waits for the second
            // ATD.
            return marcados == (matar ? 2u : 1u);
        }));
        // Read before the child ends, so that the one close expected below can only be caused by
        // its end.
        int cierres = modem.cierres();
        auto t0 = steady_clock::now();
        // In the second round the child gets no chance to clean up, so the line must be released
        // without its help. In the first, closing its input is what makes it exit.
        if (matar)
            ::kill(pid, SIGKILL);
        ::close(entrada[1]);
        // The guard also closes this descriptor. With -1 that does nothing, where the old number
        // might by then belong to another file.
        entrada[1] = -1;
        EXPECT_TRUE(modem.esperarCierres(cierres + 1, 100));
        EXPECT_LT(steady_clock::now() - t0, milliseconds(100));
        int estado = 0;
        ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
        // A killed child reports a signal and one that ended by itself an exit code, so each round
        // decodes the status in its own way.
        EXPECT_EQ(matar ? WTERMSIG(estado) : WEXITSTATUS(estado), matar ? SIGKILL : 0);
        // release() drops the guard without running it: the child has been reaped and its pid may
        // be reused, so it must not be signalled again. The output pipe is then closed by hand.
        guarda.release();
        ::close(salida[0]);
    }
}

TEST_F(Marcado, ADroppedLineGives628) {
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo", IP));
    ASSERT_EQ(marcar(), RAS_OK);
    // Sent after the login, so it is the background reading of the line that has to notice it.
    modem.escribir("\r\nNO CARRIER\r\n");
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return prueba::estadoDe(conexion).error == ERR_PORT_DISCONNECTED; }));
    EXPECT_EQ(prueba::estadoDe(conexion).phase, PHASE_DISCONNECTED);
    EXPECT_TRUE(modem.esperarCierres(1));
    PppIpProjection p;
    // The projection goes with the line, while the handle stays and reports the error until it is
    // hung up.
    EXPECT_EQ(proyeccion(&p), ERR_PROJECTION_NOT_COMPLETE);
}

TEST_F(Marcado, ADroppedLineIsRedialledWhenTheEntryAsksForIt) {
    // Rewrites the entry from SetUp with the redial option, and has to happen before the dial.
    prueba::escribirEntrada("---mirasol---", "modem", MODEM, 0x114 | OPT_REDIAL_ON_DROP);
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo", IP));
    ASSERT_EQ(marcar(), RAS_OK);
    PppIpProjection p;
    // Waits until the first call is complete before its script is replaced.
    ASSERT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));

    // Set before the line is dropped, because the redial starts on its own. The address ends in
    // .11 and not .10, which tells the new configuration from the old.
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo",
                                            "IP 203.0.113.11 203.0.113.1 127.77.0.1"));
    modem.escribir("\r\nNO CARRIER\r\n");
    // The redial is a passing state: the same handle reports pending in a phase other than
    // disconnected.
    bool vistoPendiente = prueba::esperarCondicion([&] {
        auto e = prueba::estadoDe(conexion);
        return e.error == ERR_PENDING && e.phase != PHASE_DISCONNECTED;
    });
    EXPECT_TRUE(vistoPendiente);
    EXPECT_EQ(proyeccion(&p), ERR_PROJECTION_NOT_COMPLETE);
    EXPECT_TRUE(prueba::esperarCondicion([&] {
        auto e = prueba::estadoDe(conexion);
        return e.error == RAS_OK && e.phase == PHASE_CONNECTED;
    }));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return proyeccion(&p) == RAS_OK; }));
    EXPECT_STREQ(p.ipAddress, "203.0.113.11");
    // One opening for the first call and one for the redial, so the port was closed in between.
    EXPECT_EQ(modem.aperturas(), 2);
}

TEST_F(Marcado, TheModemLogHasTheDialogueWithoutThePassword) {
    using namespace platform;
    prueba::instalarModem("Con registro", "E0V1", "COM1", true);
    prueba::escribirEntrada("---mirasol---", "modem", "Con registro");
    // A password of its own is needed: the log must contain "demo@cpi", so a search for "demo"
    // would always find something.
    modem.guion(ModemFalso::llamadaAceptada("ATD", "demo@cpi", "secreta", IP));
    ASSERT_EQ(marcar("900555010", "demo@cpi", "secreta"), RAS_OK);
    std::ifstream f(maquina.raiz() / "c" / "WINDOWS" / "modemlog.txt");
    std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(todo.find("ATDT900555010"), std::string::npos) << todo;
    EXPECT_NE(todo.find("CONNECT 33600"), std::string::npos) << todo;
    EXPECT_NE(todo.find("demo@cpi"), std::string::npos) << todo;
    // The user name is logged but the answer to the password prompt is not, although both go over
    // the same line.
    EXPECT_EQ(todo.find("secreta"), std::string::npos) << todo;
}

} // namespace
