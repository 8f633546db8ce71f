// Dialling the simulated access network through the library's exports: the
// states a connection goes through, its own address and the machine's name
// servers around it, failures and their boxes, a line that drops and is
// redialled, special numbers, and the end of the dial.
#include "conexion_simulada.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace prueba;
namespace reg = platform::registry;

namespace {

using Marcado = ConexionSimulada;

std::string direccionPropia() {
    char ip[16] = "x";
    vbObtenerMiDireccionIP(ip);
    return ip;
}

TEST_F(Marcado, UnaConexionSeEstableceConSuDireccionYSuServidorDeNombresDelante) {
    size_t hilos = hilosDelProceso();
    ASSERT_EQ(conectar("Prueba"), 1);
    // Only one connection at a time.
    EXPECT_EQ(conectar("Prueba"), 0);
    EXPECT_EQ(direccionPropia(), "0.0.0.0");
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), std::string("10.1.2.3,") + LISTA_MAQUINA);
    EXPECT_EQ(valorMaquina(CLAVE_IP, "dnsGuardado"), LISTA_MAQUINA);

    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    EXPECT_EQ(direccionPropia(), "203.0.113.10");
    EXPECT_EQ(llamadas(), std::vector<std::string>{"T900555010"});
    auto linea = red->orden("linea COM1");
    ASSERT_EQ(linea.size(), 2u);
    EXPECT_NE(linea[1].find("estado=conectado"), std::string::npos) << linea[1];
    EXPECT_NE(linea[1].find("usuario=demo@cpi"), std::string::npos) << linea[1];

    ASSERT_TRUE(desconectarDelTodo());
    EXPECT_EQ(conexionEstablecida(), CONEXION_NO_ESTABLECIDA);
    EXPECT_EQ(direccionPropia(), "0.0.0.0");
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    EXPECT_EQ(valorMaquina(CLAVE_IP, "dnsGuardado"), "");
    EXPECT_TRUE(red->esperarRegistro("colgado"));
    // The dial thread has been joined; the dial-up service's own threads end too.
    EXPECT_TRUE(esperarCondicion([&] { return hilosDelProceso() == hilos; }, 5000))
        << hilosDelProceso() << " threads, " << hilos << " before";

    // Idle, desconectar still puts a saved list back.
    escribirTexto(reg::LOCAL_MACHINE, CLAVE_IP, "dnsGuardado", "192.0.2.9");
    EXPECT_EQ(desconectar(), 1);
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), "192.0.2.9");
    EXPECT_EQ(valorMaquina(CLAVE_IP, "dnsGuardado"), "");
}

// Without a window system no status window can come: the line is ready as
// soon as its IP configuration is, not a settling wait later (3 s of machine
// time, which this test would see).
TEST_F(Marcado, SinSistemaDeVentanasLaConexionEstaListaConSuConfiguracionIp) {
    if (platform::window::windowSystem())
        GTEST_SKIP() << "a display is open";
    ASSERT_EQ(conectar("Prueba"), 1);
    // Machine times: the network's line has its address, the library reports 2.
    uint32_t conIp = 0, lista = 0;
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limite) {
        if (conIp == 0) {
            auto linea = red->orden("linea COM1");
            if (linea.size() > 1 && linea[1].find(" ip=") != std::string::npos)
                conIp = platform::clock::tickCount();
        }
        if (conexionEstablecida() == CONEXION_ESTABLECIDA) {
            lista = platform::clock::tickCount();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(lista, 0u);
    if (conIp == 0)
        conIp = lista;
    EXPECT_LT(lista - conIp, 1500u);
    ASSERT_TRUE(desconectarDelTodo());
}

// The network sends the IP configuration 3 s after accepting the login, so
// that a line that is back stays a while in state 6 before it is ready.
class MarcadoConEsperaIp : public Marcado {
protected:
    std::string configuracionRed() override {
        std::string c = Marcado::configuracionRed();
        const std::string inmediata = "espera_ip = 0";
        size_t donde = c.find(inmediata);
        if (donde != std::string::npos)
            c.replace(donde, inmediata.size(), "espera_ip = 3s");
        return c;
    }
};

TEST_F(MarcadoConEsperaIp, UnaLineaCaidaSeRellamaYLaReconexionSeInformaUnaVez) {
    cambiarEntrada([](platform::ras::Entry& e) { e.options |= platform::ras::OPT_REDIAL_ON_DROP; });
    ASSERT_EQ(conectar("Prueba"), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    ASSERT_EQ(red->orden("cortar-volver COM1").front(), "OK");

    std::vector<int16_t> vistos;
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        int16_t estado = conexionEstablecida();
        if (vistos.empty() || vistos.back() != estado || estado == CONEXION_ERROR_RECONEXION)
            vistos.push_back(estado);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (!(vistos.size() > 1 && vistos.back() == CONEXION_ESTABLECIDA) &&
             std::chrono::steady_clock::now() < limite);
    // The state before the drop, 6 once, then 1 until the line is back.
    EXPECT_EQ(vistos, (std::vector<int16_t>{CONEXION_ESTABLECIDA, CONEXION_ERROR_RECONEXION,
                                            CONEXION_EN_CURSO, CONEXION_ESTABLECIDA}));
    EXPECT_EQ(llamadas().size(), 2u);
    EXPECT_EQ(direccionPropia(), "203.0.113.10");
}

TEST_F(Marcado, UnFalloDeMarcadoMuestraLaCajaDelAccesoRemotoEnCadaConsulta) {
    struct Caso {
        const char* fallo;
        const char* texto; // UTF-8
    } casos[] = {
        {"fallo ocupado 1", "La línea está ocupada. (676)"},
        {"fallo login-rechazado 1",
         "Acceso denegado: el nombre de usuario o la contraseña no son válidos. (691)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fallo);
        ASSERT_EQ(red->orden(c.fallo).front(), "OK");
        ventana.hechos.clear();
        for (int i = 0; i < 3; ++i)
            esperarError(cp1252(c.texto));
        ASSERT_EQ(conectar("Prueba"), 1);
        ASSERT_TRUE(esperarEstado(CONEXION_ERROR_CONEXION));
        EXPECT_EQ(conexionEstablecida(), CONEXION_ERROR_CONEXION);
        EXPECT_EQ(conexionEstablecida(), CONEXION_ERROR_CONEXION);
        EXPECT_EQ(cajas.pendientes(), 0u);
        // The main window comes to the front for each box.
        EXPECT_EQ(std::count(ventana.hechos.begin(), ventana.hechos.end(), "foreground"), 3);
        // Connecting again needs a desconectar first.
        EXPECT_EQ(conectar("Prueba"), 0);
        ASSERT_TRUE(desconectarDelTodo());
        EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    }
}

TEST_F(Marcado, SinTcpOSinAccesoRemotoNoSeLlamaYDesconectarTerminaEnseguida) {
    struct Caso {
        const char* clave;
        const char* valor; // nullptr: the whole key goes
        int16_t estado;
    } casos[] = {
        {"Enum\\Root\\Net\\0001\\Bindings", "MSTCP\\0000", CONEXION_ERROR_PROTOCOLO},
        {"System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider", nullptr,
         CONEXION_ERROR_ATR},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        if (c.valor)
            borrarValor(reg::LOCAL_MACHINE, c.clave, c.valor);
        else
            borrarClave(reg::LOCAL_MACHINE, c.clave);
        ASSERT_EQ(conectar("Prueba"), 1);
        ASSERT_TRUE(esperarEstado(c.estado));
        // Nothing was dialled: nothing to hang up.
        EXPECT_EQ(desconectar(), 1);
        EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    }
    EXPECT_TRUE(llamadas().empty());
}

TEST_F(Marcado, UnNumeroEspecialSeVuelveAMarcarConNombreNulo) {
    ASSERT_EQ(definirConexion("Otra", "911111111", "demo@cpi", "demo", DNS_PRUEBA), 1);
    ASSERT_EQ(conectarEspecial("Otra", ACCESO), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    // Refused while connected: neither the name nor the number changes.
    EXPECT_EQ(conectarEspecial("Prueba", "922222222"), 0);
    ASSERT_TRUE(desconectarDelTodo());

    // Without a name the previous connection and its special number again;
    // the special-number argument is then ignored.
    ASSERT_EQ(conectarEspecial(nullptr, "933333333"), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    ASSERT_TRUE(desconectarDelTodo());
    // With a name and no special number, the record's own number.
    ASSERT_EQ(conectar("Otra"), 1);
    EXPECT_TRUE(red->esperarRegistro("llamada T911111111"));
    ASSERT_TRUE(desconectarDelTodo());
    EXPECT_EQ(llamadas(), (std::vector<std::string>{"T900555010", "T900555010", "T911111111"}));
}

TEST_F(Marcado, UnNumeroDeMasDe128CaracteresNoSeMarca) {
    esperarError(mensajeErrorMarcado());
    EXPECT_EQ(conectarEspecial("Prueba", std::string(129, '9').c_str()), 0);
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_EQ(conexionEstablecida(), CONEXION_NO_ESTABLECIDA);
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    EXPECT_EQ(valorMaquina(CLAVE_IP, "dnsGuardado"), "");

    // 128 are dialled; desconectar abandons the dial while the modem dials.
    std::string largo(128, '9');
    ASSERT_EQ(conectarEspecial("Prueba", largo.c_str()), 1);
    EXPECT_TRUE(red->esperarRegistro("llamada T" + largo));
    ASSERT_TRUE(desconectarDelTodo());
    EXPECT_EQ(conexionEstablecida(), CONEXION_NO_ESTABLECIDA);
    EXPECT_TRUE(red->esperarRegistro("colgado"));
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
}

TEST_F(Marcado, UnRegistroQueNoExisteNoSeMarca) {
    esperarError(mensaje({"Se ha producido un error accediendo al registro",
                          "de configuraciones de Windows para escribir o leer",
                          "los datos de una conexión. Verifique que Mirasol",
                          "se ha instalado correctamente. Si el problema",
                          "persiste, intente reinstalar Mirasol"}));
    EXPECT_EQ(conectar("Ninguna"), 0);
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    EXPECT_TRUE(llamadas().empty());
}

// The helper connects with the modem changed and is killed together with
// every process of its group (the library's guardian too), stopped first so
// that none of them can put anything back: only the next start repairs.
TEST_F(Marcado, UnProcesoMatadoConectadoDejaLaMaquinaParaQueLaRepareElSiguienteInicio) {
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&atributos, 0);
    const char* programa = std::getenv("AYUDANTE_CONECTADO");
    ASSERT_TRUE(programa);
    char* argv[] = {const_cast<char*>(programa), nullptr};
    pid_t pid = 0;
    int arrancado = posix_spawn(&pid, programa, &acciones, &atributos, argv, environ);
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    ::close(tubo[1]);
    ASSERT_EQ(arrancado, 0);
    // Whatever fails below, the group goes.
    struct Grupo {
        pid_t pid;
        ~Grupo() {
            if (::kill(-pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } grupo{pid};

    std::string salida;
    pollfd espera{tubo[0], POLLIN, 0};
    while (salida.find("conectado") == std::string::npos && ::poll(&espera, 1, 30000) > 0) {
        char b[64];
        ssize_t n = ::read(tubo[0], b, sizeof b);
        if (n <= 0)
            break;
        salida.append(b, static_cast<size_t>(n));
    }
    ::close(tubo[0]);
    EXPECT_NE(salida.find("conectado"), std::string::npos);
    ::kill(-pid, SIGSTOP);
    ::kill(-pid, SIGKILL);
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(estado)) << "exit code " << WEXITSTATUS(estado);
    // The guardian is gone with it: it may be reaped by another process.
    EXPECT_TRUE(esperarCondicion([&] { return ::kill(-pid, 0) != 0; }, 5000));

    std::string cambiada = std::string("10.1.2.3,") + LISTA_MAQUINA;
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), cambiada);
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1S7=60");
    ASSERT_EQ(arrancar(), 0);
    EXPECT_EQ(valorMaquina(CLAVE_TCP, "NameServer"), LISTA_MAQUINA);
    EXPECT_EQ(valorMaquina(CLAVE_IP, "dnsGuardado"), "");
    EXPECT_EQ(valorMaquina(CLAVE_MODEM, "UserInit"), "E0V1");
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "nombreModemGuardado"));
    EXPECT_FALSE(valorMaquina(CLAVE_GENERAL, "inicModemGuardado"));
}

} // namespace
