// Calls through the simulated exchange: the login, dial results and faults,
// the operator's service codes, the international access service, and an
// idle connected line that costs nothing.
#include "comun.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace prueba;

namespace {

// Dials `orden` (E0 set first) and returns the result line as it came.
std::string marcar(LineaSerie& l, const std::string& orden) {
    // The echo is switched off first so that what follows holds the modem's answer alone. Waiting
    // for "OK\r\n" also consumes the echo of this very command, which the modem may still send.
    l.escribir("ATE0\r");
    l.esperar("OK\r\n", 3000);
    l.escribir(orden + "\r");
    // A result is framed as "\r\nTEXT\r\n", so the first wait ends at the opening "\r\n" and the
    // second takes the text with its closing one. Joined they give, for example, "\r\nCONNECT
    // 33600\r\n". This holds only for worded results: after ATV0 the answer is a digit and a lone
    // "\r", and neither wait would end on it.
    std::string r = l.esperar("\r\n", 20000);
    r += l.esperar("\r\n", 20000);
    return r;
}

// Dials the provider, answers both prompts and returns all that came after the CONNECT line. It
// returns a value, so it can only use EXPECT, not ASSERT: a failed dial is reported and the
// dialogue goes on.
std::string conectarYEntrar(LineaSerie& l, const std::string& identidad, const std::string& clave) {
    EXPECT_EQ(marcar(l, "ATDT900555010"), "\r\nCONNECT 33600\r\n");
    std::string r = l.esperar("Identidad: ");
    l.escribir(identidad + "\r");
    r += l.esperar("Clave: ");
    l.escribir(clave + "\r");
    // These two waits fit both outcomes. The first ends after "ACEPTADO" or "ACCESO DENEGADO" and
    // its blank line; the second takes the one line left, either the "IP ..." line or "NO
    // CARRIER".
    r += l.esperar("\r\n\r\n");
    r += l.esperar("\r\n");
    return r;
}

// Adds the voluntary and involuntary context switches that /proc reports for `pid`, so two equal
// readings mean the process was not scheduled in between. Gives 0 if the file cannot be opened.
uint64_t cambiosDeContexto(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    uint64_t total = 0;
    std::string clave;
    // The file is read word by word: a number is taken only right after one of the two keys, and
    // every other word is passed over.
    while (f >> clave) {
        uint64_t n = 0;
        if (clave == "voluntary_ctxt_switches:" || clave == "nonvoluntary_ctxt_switches:") {
            f >> n;
            total += n;
        }
    }
    return total;
}

} // namespace

TEST(Llamadas, ConexionYLoginAceptado) {
    RedDePrueba p;
    LineaSerie l(p.red.puerto());
    EXPECT_EQ(conectarYEntrar(l, "demo@cpi", "demo"), "MIRASOL\r\nIdentidad: \r\nClave: "
                                                      "\r\nACEPTADO\r\n\r\n"
                                                      "IP 203.0.113.10 203.0.113.1 127.77.0.1\r\n");
    // The whole log is compared, so an extra entry or another order fails as well. The CONNECT
    // result is logged before the login because the prompts only start once the call is up.
    auto registro = p.red.orden("registro");
    EXPECT_EQ(registro, (std::vector<std::string>{"OK", "llamada T900555010",
                                                  "resultado CONNECT 33600", "login demo@cpi ok"}));
    EXPECT_NE(estadoLinea(p.red).find("estado=conectado numero=T900555010 "), std::string::npos);
    EXPECT_NE(estadoLinea(p.red).find("usuario=demo@cpi ip=203.0.113.10"), std::string::npos);
}

TEST(Llamadas, DestinosSegunLoMarcado) {
    RedDePrueba p(50);
    struct Caso {
        std::string orden, resultado;
    } casos[] = {
        {"ATDT900555010", "\r\nCONNECT 33600\r\n"},
        {"ATDT0,900555010", "\r\nCONNECT 33600\r\n"}, // outside-line prefix
        {"ATD (0054) 0800-555-0303", "\r\nCONNECT 33600\r\n"},
        {"ATDP800555020", "\r\nCONNECT 33600\r\n"},
        {"ATX0DT900555010", "\r\nCONNECT\r\n"},
        {"ATDT5551234", "\r\nNO ANSWER\r\n"}, // rings until the exchange gives up
        {"ATX0DT5551234", "\r\nNO CARRIER\r\n"},
        {"ATS7=3D", "\r\nNO CARRIER\r\n"},
    };
    // Each case opens the port anew. Closing it hangs up and restores the modem's defaults, so an
    // X0 or S7=3 from one case does not reach the next.
    for (auto& c : casos) {
        LineaSerie l(p.red.puerto());
        EXPECT_EQ(marcar(l, c.orden), c.resultado) << c.orden;
        l.cerrar();
        ASSERT_TRUE(esperarEstado(p.red, "reposo"));
    }
    // The log keeps the dial string as typed. The two blanks are the separator after "llamada" and
    // the one that followed ATD.
    auto r = p.red.orden("registro");
    EXPECT_NE(std::find(r.begin(), r.end(), "llamada  (0054) 0800-555-0303"), r.end());
}

TEST(Llamadas, LoginRechazado) {
    RedDePrueba p;
    struct Caso {
        std::string fallo, identidad, clave, registro;
    } casos[] = {
        {"", "demo@cpi", "mala", "login demo@cpi rechazado"},
        {"", "nadie@cpi", "demo", "login nadie@cpi rechazado"},
        {"fallo login-rechazado 1", "demo@cpi", "demo", "login demo@cpi rechazado"},
        {"", std::string(300, 'x'), "", "login - linea-larga"},
        {"", "demo@cpi", std::string(257, 'y'), "login demo@cpi linea-larga"},
    };
    // An empty `fallo` arms nothing, so the refusal then comes from the credentials themselves or
    // from their length.
    for (auto& c : casos) {
        if (!c.fallo.empty()) {
            ASSERT_EQ(p.red.orden(c.fallo)[0], "OK");
        }
        LineaSerie l(p.red.puerto());
        ASSERT_EQ(marcar(l, "ATDT900555010"), "\r\nCONNECT 33600\r\n");
        l.esperar("Identidad: ");
        l.escribir(c.identidad + "\r");
        // An identity over 256 characters is refused on the spot, with no password prompt: the
        // case of 300 must skip this step or it would wait for text that never comes. The password
        // of 257 is sent, since its prompt has already appeared.
        if (c.identidad.size() <= 256) {
            l.esperar("Clave: ");
            l.escribir(c.clave + "\r");
        }
        // The caller sees the same bytes whatever the reason for the refusal; only the log entry
        // tells the cases apart.
        EXPECT_EQ(l.esperar("NO CARRIER\r\n"), "\r\nACCESO DENEGADO\r\n\r\nNO CARRIER\r\n")
            << c.registro;
        EXPECT_TRUE(p.red.esperarRegistro(c.registro)) << c.registro;
        EXPECT_NE(estadoLinea(p.red).find("estado=reposo "), std::string::npos);
        l.cerrar();
        ASSERT_TRUE(esperarEstado(p.red, "reposo"));
    }
}

TEST(Llamadas, UnPromptSinRespuestaCortaLaPortadora) {
    RedDePrueba p(20, "espera_login = 30s\n");
    LineaSerie l(p.red.puerto());
    ASSERT_EQ(marcar(l, "ATDT900555010"), "\r\nCONNECT 33600\r\n");
    // At scale 20 the 30 seconds of the login wait take about 1.5 real seconds.
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(l.esperar("NO CARRIER\r\n"), "MIRASOL\r\nIdentidad: \r\nNO CARRIER\r\n");
    // The network's timer starts when it sends CONNECT, a little before the
    // test sees it: allow for that, at this scale a few real milliseconds.
    EXPECT_GE(msMaquina(inicio, p.red.escala()), 29000);
    EXPECT_TRUE(p.red.esperarRegistro("login - tiempo-agotado"));
}

TEST(Llamadas, LaLineaIpLlegaTrasSuEspera) {
    RedDePrueba p(20, "espera_ip = 10s\n");
    LineaSerie l(p.red.puerto());
    ASSERT_EQ(marcar(l, "ATDT900555010"), "\r\nCONNECT 33600\r\n");
    l.esperar("Identidad: ");
    // The clock starts before the credentials are sent, so the measured time includes the login as
    // well as the wait for the IP line. That is why the lower bound can be the full 10000 ms, with
    // no margin.
    auto inicio = std::chrono::steady_clock::now();
    // Both answers go out at once, before the password prompt, and end in "\r\n". The login must
    // keep the early password and not take the "\n" for an empty answer.
    l.escribir("demo@cpi\r\ndemo\r\n");
    EXPECT_EQ(l.esperar("ACEPTADO\r\n"), "\r\nClave: \r\nACEPTADO\r\n");
    EXPECT_EQ(l.esperar("127.77.0.1\r\n"), "\r\nIP 203.0.113.10 203.0.113.1 127.77.0.1\r\n");
    EXPECT_GE(msMaquina(inicio, p.red.escala()), 10000);
}

TEST(Llamadas, DosLineasYUnaSolaDireccion) {
    RedDePrueba p(20, "direcciones = 203.0.113.50 - 203.0.113.50\n[modem]\npuerto = COM2\n");
    LineaSerie a(p.red.puerto("COM1")), b(p.red.puerto("COM2"));
    EXPECT_NE(conectarYEntrar(a, "demo@cpi", "demo").find("IP 203.0.113.50 "), std::string::npos);
    // The only address is held by the first line, so valid credentials are refused with the same
    // text as wrong ones; the log gives the real cause.
    EXPECT_EQ(conectarYEntrar(b, "prueba@aplic", "prueba"),
              "MIRASOL\r\nIdentidad: \r\nClave: \r\nACCESO DENEGADO\r\n\r\nNO CARRIER\r\n");
    EXPECT_TRUE(p.red.esperarRegistro("login prueba@aplic sin-direccion"));
    a.cerrar();
    // The address is free again only once the first line has hung up; dialling from the second
    // before that could be refused again.
    ASSERT_TRUE(esperarEstado(p.red, "reposo"));
    EXPECT_NE(conectarYEntrar(b, "prueba@aplic", "prueba").find("IP 203.0.113.50 "),
              std::string::npos);
    auto lineas = p.red.orden("linea COM2");
    ASSERT_EQ(lineas.size(), 2u);
    EXPECT_NE(lineas[1].find("usuario=prueba@aplic ip=203.0.113.50"), std::string::npos);
}

TEST(Llamadas, FallosDeMarcadoSegunElNivelX) {
    RedDePrueba p(50);
    struct Caso {
        std::string fallo, orden, resultado;
    } casos[] = {
        {"fallo ocupado 1", "ATX4DT900555010", "\r\nBUSY\r\n"},
        {"fallo ocupado 1", "ATX2S7=3DT900555010", "\r\nNO CARRIER\r\n"},
        {"fallo sin-tono 1", "ATX4DT900555010", "\r\nNO DIALTONE\r\n"},
        {"fallo sin-tono 1", "ATX3DT900555010", "\r\nNO CARRIER\r\n"},
        {"fallo sin-respuesta 1", "ATX4DT900555010", "\r\nNO ANSWER\r\n"},
        {"fallo sin-respuesta 1", "ATX0DT900555010", "\r\nNO CARRIER\r\n"},
        {"fallo ocupado 1", "ATV0X4DT900555010", "7\r"},
        {"fallo sin-tono 1", "ATV0X4DT900555010", "6\r"},
    };
    for (auto& c : casos) {
        ASSERT_EQ(p.red.orden(c.fallo)[0], "OK");
        LineaSerie l(p.red.puerto());
        // marcar() does not serve here, because the ATV0 cases answer with a bare "7\r" or "6\r",
        // without the "\r\n" it waits for.
        l.escribir("ATE0\r");
        l.esperar("OK\r\n");
        l.escribir(c.orden + "\r");
        EXPECT_EQ(l.esperar(c.resultado), c.resultado) << c.fallo << " / " << c.orden;
        // The fault was for one call only.
        l.escribir("ATV1S7=50DT900555010\r");
        // The wait stops at "CONNECT" because the rest depends on the X level the case left set:
        // with X0 no speed follows. The ATV1 and S7=50 just sent undo the digit results and the
        // short wait of some cases.
        EXPECT_EQ(l.esperar("\r\nCONNECT"), "\r\nCONNECT") << c.fallo << " / " << c.orden;
        l.cerrar();
        ASSERT_TRUE(esperarEstado(p.red, "reposo"));
    }
}

TEST(Llamadas, CorteDeLaLineaConYSinVuelta) {
    RedDePrueba p;
    LineaSerie l(p.red.puerto());
    conectarYEntrar(l, "demo@cpi", "demo");

    // The network goes down: the line drops and calls fail until cleared.
    EXPECT_EQ(p.red.orden("cortar"), (std::vector<std::string>{"OK", "cortadas 1"}));
    EXPECT_EQ(l.esperar("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_NE(estadoLinea(p.red).find("estado=reposo "), std::string::npos);
    // "cortar" leaves the fault "caida" in force, so this call fails too. It lasts until "fallo
    // ninguno", unlike the counted faults that wear off by themselves.
    EXPECT_EQ(marcar(l, "ATDT900555010"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(p.red.orden("fallo"), (std::vector<std::string>{"OK", "fallo caida"}));
    EXPECT_EQ(p.red.orden("fallo ninguno")[0], "OK");
    conectarYEntrar(l, "demo@cpi", "demo");

    // Dropped and back at once: the next call works.
    EXPECT_EQ(p.red.orden("cortar-volver COM1"), (std::vector<std::string>{"OK", "cortadas 1"}));
    EXPECT_EQ(l.esperar("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    // "MIRASOL\r\n" is 9 characters; the banner is enough to show that the call reached the login.
    EXPECT_EQ(conectarYEntrar(l, "demo@cpi", "demo").substr(0, 9), "MIRASOL\r\n");
    EXPECT_TRUE(p.red.esperarRegistro("corte"));
    EXPECT_EQ(p.red.orden("cortar COM7")[0], "ERROR no hay módem en COM7");
}

TEST(Llamadas, S7MarcaLaEsperaDePortadora) {
    RedDePrueba p(10);
    // 7 tone digits of 2 x 95 ms after 300 ms of dial tone: 1630 ms of dialling.
    struct Caso {
        std::string orden, resultado;
        double desde, hasta; // machine ms from the command to the result
    } casos[] = {
        {"ATS7=1DT5551234", "\r\nNO CARRIER\r\n", 1630 + 1000, 1630 + 10000},
        {"ATS7=50DT5551234", "\r\nNO ANSWER\r\n", 1630 + 30000, 1630 + 45000},
    };
    // With S7=1 the modem gives up first, between 2630 and 11630 ms. With S7=50 it would wait
    // until about 51630 ms, so a NO ANSWER before 46630 ms has to come from the exchange.
    for (auto& c : casos) {
        LineaSerie l(p.red.puerto());
        l.escribir("ATE0\r");
        l.esperar("OK\r\n");
        auto inicio = std::chrono::steady_clock::now();
        l.escribir(c.orden + "\r");
        // Only the result and its timing count here: the hang-up of the
        // previous case's line may reset the echo after this ATE0.
        std::string llegado = l.esperar(c.resultado);
        // The size check must come first: with a shorter text the subtraction would wrap round and
        // compare() would throw.
        EXPECT_TRUE(llegado.size() >= c.resultado.size() &&
                    llegado.compare(llegado.size() - c.resultado.size(), c.resultado.size(),
                                    c.resultado) == 0)
            << llegado;
        double ms = msMaquina(inicio, p.red.escala());
        EXPECT_GE(ms, c.desde) << c.orden;
        EXPECT_LT(ms, c.hasta) << c.orden;
    }
}

TEST(Llamadas, CodigosDeServicioCambianLaLinea) {
    RedDePrueba p;
    struct Caso {
        std::string orden, registro, estado;
    } casos[] = {
        {"ATDT#470#;", "servicio #470# llamada-espera desactivada", "llamada-espera=desactivada"},
        {"ATDT#490#;", "servicio #490# contestador desactivado", "contestador=desactivado"},
        {"ATDT*470#;", "servicio *470# llamada-espera activada", "llamada-espera=activada"},
        // Without ";" the modem waits for a carrier that never comes.
        {"ATS7=1DT*490#", "servicio *490# contestador activado", "contestador=activado"},
    };
    // One line serves all the cases, since the service settings build on each other: the third
    // case turns on again what the first turned off.
    LineaSerie l(p.red.puerto());
    EXPECT_NE(estadoLinea(p.red).find("llamada-espera=activada contestador=activado"),
              std::string::npos);
    for (auto& c : casos) {
        bool voz = c.orden.back() == ';';
        EXPECT_EQ(marcar(l, c.orden), voz ? "\r\nOK\r\n" : "\r\nNO CARRIER\r\n") << c.orden;
        if (voz) {
            EXPECT_NE(estadoLinea(p.red).find("estado=voz "), std::string::npos);
            // The announcement ends and the network releases the call.
            EXPECT_EQ(l.esperar("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n") << c.orden;
        }
        EXPECT_TRUE(p.red.esperarRegistro(c.registro)) << c.registro;
        EXPECT_NE(estadoLinea(p.red).find(c.estado), std::string::npos) << c.orden;
        EXPECT_NE(estadoLinea(p.red).find("estado=reposo "), std::string::npos);
    }

    // A network that never releases the call: the caller hangs up itself.
    ASSERT_EQ(p.red.orden("fallo servicio-mudo 1")[0], "OK");
    EXPECT_EQ(marcar(l, "ATDT#470#;"), "\r\nOK\r\n");
    // leerDurante() takes real milliseconds, so the six machine seconds of silence are divided by
    // the scale.
    EXPECT_EQ(l.leerDurante(static_cast<int>(6000 / p.red.escala())), "");
    EXPECT_NE(estadoLinea(p.red).find("estado=voz numero=T#470#;"), std::string::npos);
    l.escribir("ATH\r");
    EXPECT_EQ(l.esperar("OK\r\n"), "\r\nOK\r\n");
    // Call waiting was last left on by "*470#", so "desactivada" shows that the code took effect
    // although the network never released the call.
    EXPECT_NE(estadoLinea(p.red).find("estado=reposo llamada-espera=desactivada"),
              std::string::npos);
}

TEST(Llamadas, AccesoInternacionalConTarjeta) {
    RedDePrueba p(100);
    const std::string tarjeta = "T5,,,2,,,40001234123412341234,,,900555010";
    struct Caso {
        std::string orden, resultado, registro;
    } casos[] = {
        {"ATX4S8=2S11=255S7=20DT0800555034W" + tarjeta, "\r\nCONNECT 33600\r\n",
         "ultramar Francia aceptada"},
        // Manual wait: five pauses of two seconds outlast the service's 8 s.
        {"ATX4S6=45S11=255DT0800555035,,,,,T5,,,3,,,9000555512,,,900555010",
         "\r\nCONNECT 33600\r\n", "ultramar Francia/Telalfa aceptada"},
        {"ATX4S8=2S11=255S7=20DT0800555034WT5,,,2,,,40001234123412341235,,,900555010",
         "\r\nNO CARRIER\r\n", "ultramar Francia rechazada"},
        {"ATX4S8=2S11=255S7=20DT0800555034WT5,,,3,,,40001234123412341234,,,900555010",
         "\r\nNO CARRIER\r\n", "ultramar Francia rechazada"},
        {"ATX4S8=2S11=255S7=20DT0800555034WT5,,,2,,,40001234123412341234,,,5551234",
         "\r\nNO CARRIER\r\n", "ultramar Francia rechazada"},
        // Two pauses are too short: the first tones reach no one.
        {"ATX4S11=255DT0800555044,," + tarjeta, "\r\nNO CARRIER\r\n",
         "ultramar Reino Unido tonos-perdidos"},
        // "W" gives up after S7 seconds, before the service answers.
        {"ATX4S7=5DT0800555034W" + tarjeta, "\r\nNO DIALTONE\r\n", ""},
    };
    for (auto& c : casos) {
        // Three cases expect the same "ultramar Francia rechazada": without emptying the log, an
        // entry from an earlier case would satisfy a later one.
        ASSERT_EQ(p.red.orden("registro vaciar")[0], "OK");
        LineaSerie l(p.red.puerto());
        EXPECT_EQ(marcar(l, c.orden), c.resultado) << c.orden;
        if (!c.registro.empty()) {
            EXPECT_TRUE(p.red.esperarRegistro(c.registro)) << c.orden;
        }
        l.cerrar();
        ASSERT_TRUE(esperarEstado(p.red, "reposo"));
    }
    ASSERT_EQ(p.red.orden("registro vaciar")[0], "OK");
    LineaSerie l(p.red.puerto());
    // The accepted call is repeated on an empty log to check every entry and its order. Each run
    // of digits between pauses is logged as one group of tones.
    EXPECT_EQ(marcar(l, casos[0].orden), "\r\nCONNECT 33600\r\n");
    EXPECT_EQ(p.red.orden("registro"),
              (std::vector<std::string>{"OK", "llamada T0800555034W" + tarjeta,
                                        "tonos 5 2 40001234123412341234 900555010",
                                        "ultramar Francia aceptada", "resultado CONNECT 33600"}));
}

TEST(Llamadas, LineaConectadaYOciosaNoDespiertaAlSimulador) {
    RedDePrueba p;
    LineaSerie l(p.red.puerto());
    conectarYEntrar(l, "demo@cpi", "demo");
    // Lets the work that follows the login settle, so that it is not counted as activity of the
    // idle line.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint64_t antes = cambiosDeContexto(p.red.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // Equality means not one wake-up in a second. The state is asked for only afterwards, because
    // a control order would itself wake the simulator.
    EXPECT_EQ(cambiosDeContexto(p.red.pid()), antes);
    EXPECT_NE(estadoLinea(p.red).find("estado=conectado "), std::string::npos);
}
