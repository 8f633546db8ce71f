// A whole dial and hang-up through mirasol-marcar with no display, on an
// installed demo machine against the access network simulator.
//
// Each iteration first dials the same call over the bare serial line (the
// baseline: ATZ, the modem's settings, the dial, the login, up to the IP
// line), then runs `mirasol-marcar conectar` and presses Enter once it is
// connected. Reported:
//   conectar (the row's time)  start of the program to "Estado: Conectado"
//   retardos_s   the simulator's configured delays for that call: dial tone,
//                digits, answer and negotiation
//   linea_s      the same call over the bare line (measured)
//   exceso_s     conectar minus retardos_s
//   colgar_s     Enter to the line being free (the simulator's line idle)
//   desconexion_s  the line being free to the program's end (the prompt back)
//
//   build/bin/marcado_bench                         (3 repetitions)
//   build/bin/marcado_bench --benchmark_repetitions=5
#include "configuracion.h"
#include "maquina.h"
#include "maquina_bench.h"
#include "platform/registry.h"
#include "red.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::chrono;
namespace reg = platform::registry;

namespace {

const char* const CONEXION = "Demo CPI";
const char* const NUMERO = "900555010";
const char* const USUARIO = "demo@cpi";
const char* const CLAVE = "demo";
const char* const INICIO_MODEM = "E0V1"; // the demo modem's UserInit
// The dialled number as the library sends it (tone, the demo location).
const char* const MARCADO = "T900555010";

// The simulated modem's own timing (network/README.md, "Dialling"): dial
// tone is heard after 0.3 s; a tone digit lasts 2 x S11 ms, S11 being 95
// unless the settings change it (E0V1 does not).
constexpr double TONO_S = 0.3;
constexpr double S11_MS = 95;

double segundos(steady_clock::duration d) {
    return duration<double>(d).count();
}

// One installed demo machine and its simulator for the whole run.
struct Entorno {
    prueba::MaquinaTemporal maquina;
    std::string servidor = prueba::direccionAleatoria();
    std::string configuracion = prueba::configuracionDemo();
    std::unique_ptr<prueba::RedSimulada> red;
    double retardos = 0; // seconds

    Entorno() {
        maquina.instalar({"--demo"});
        auto escribir = [](reg::Status s, const char* que) {
            if (s != reg::OK)
                throw std::runtime_error(que);
        };
        // A provider server of this run's own, so that a test running at the
        // same time is not disturbed.
        escribir(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                  servidor),
                 "registry: ip");
        // Nothing is started once connected: the session waits for Enter.
        escribir(reg::writeDword(reg::CURRENT_USER,
                                 "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                                 "OpcionArranqueCpi", 0),
                 "registry: preferences");
        red = std::make_unique<prueba::RedSimulada>(maquina.raiz(), configuracion, 1.0);

        red::Configuracion c;
        std::string error;
        if (!red::analizarConfiguracion(configuracion, maquina.raiz(), &c, &error))
            throw std::runtime_error("configuration: " + error);
        size_t cifras = std::strlen(NUMERO);
        retardos = TONO_S + double(cifras) * 2 * S11_MS / 1000 +
                   double(c.esperaRespuesta + c.negociacion) / 1000;

        // The provider's own name server, so that the first call is not
        // dialled again for a new one.
        std::string salida;
        int r = prueba::ejecutarPrograma({prueba::programa("mirasol-marcar").string(), "definir",
                                          CONEXION, "--telefono", NUMERO, "--identidad", USUARIO,
                                          "--clave", CLAVE, "--dns", "198.51.100.7"},
                                         &salida);
        if (r != 0)
            throw std::runtime_error("mirasol-marcar definir: " + salida);
    }

    bool lineaLibre() {
        auto l = red->orden("linea COM1");
        return l.size() > 1 && l[1].find("estado=reposo") != std::string::npos;
    }
    bool esperarLineaLibre(int ms = 10000) {
        auto limite = steady_clock::now() + milliseconds(ms);
        while (!lineaLibre()) {
            if (steady_clock::now() > limite)
                return false;
            std::this_thread::sleep_for(milliseconds(2));
        }
        return true;
    }
};

// Made by main, so that its machine and simulator go whatever happens.
Entorno* entornoActual = nullptr;

Entorno& entorno() {
    return *entornoActual;
}

// The baseline: the same call over the bare serial line. Seconds.
double llamadaDesnuda() {
    auto& e = entorno();
    prueba::LineaSerie linea(e.red->puerto());
    auto t0 = steady_clock::now();
    auto exigir = [](const std::string& leido, const char* texto) {
        if (leido.find(texto) == std::string::npos)
            throw std::runtime_error(std::string("bare line: no ") + texto + " in " + leido);
    };
    exigir(linea.orden("ATZ"), "OK");
    exigir(linea.orden(std::string("AT") + INICIO_MODEM), "OK");
    linea.escribir(std::string("ATD") + MARCADO + "\r");
    exigir(linea.esperar("Identidad: ", 60000), "Identidad: ");
    linea.escribir(std::string(USUARIO) + "\r");
    exigir(linea.esperar("Clave: "), "Clave: ");
    linea.escribir(std::string(CLAVE) + "\r");
    exigir(linea.esperar("ACEPTADO"), "ACEPTADO");
    std::string ip = linea.esperar("IP ");
    exigir(ip, "IP ");
    exigir(linea.esperar("\n"), "\n");
    double s = segundos(steady_clock::now() - t0);
    linea.cerrar();
    return s;
}

// mirasol-marcar conectar, its input and output on pipes.
class Sesion {
public:
    Sesion() {
        int entrada[2], salida[2];
        if (::pipe2(entrada, O_CLOEXEC) != 0 || ::pipe2(salida, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_adddup2(&acciones, entrada[0], 0);
        posix_spawn_file_actions_adddup2(&acciones, salida[1], 1);
        posix_spawn_file_actions_adddup2(&acciones, salida[1], 2);
        std::string programa = prueba::programa("mirasol-marcar").string();
        std::vector<char*> argv = {programa.data(), const_cast<char*>("conectar"),
                                   const_cast<char*>(CONEXION), nullptr};
        int r = ::posix_spawn(&pid_, programa.c_str(), &acciones, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acciones);
        ::close(entrada[0]);
        ::close(salida[1]);
        entrada_ = entrada[1];
        salida_ = salida[0];
        if (r != 0)
            throw std::runtime_error("posix_spawn mirasol-marcar");
    }
    ~Sesion() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(entrada_);
        ::close(salida_);
    }

    // Reads the output until a line starts with `prefijo`; false when the
    // program ends or `ms` pass first.
    bool esperarLinea(const std::string& prefijo, int ms = 60000) {
        auto limite = steady_clock::now() + milliseconds(ms);
        for (;;) {
            size_t fin;
            while ((fin = leido_.find('\n')) != std::string::npos) {
                std::string linea = leido_.substr(0, fin);
                leido_.erase(0, fin + 1);
                todo_ += linea + "\n";
                if (linea.starts_with(prefijo))
                    return true;
            }
            int quedan = int(duration_cast<milliseconds>(limite - steady_clock::now()).count());
            if (quedan <= 0)
                return false;
            pollfd p{salida_, POLLIN, 0};
            if (::poll(&p, 1, quedan) <= 0)
                continue;
            char b[4096];
            ssize_t n = ::read(salida_, b, sizeof b);
            if (n <= 0)
                return false;
            leido_.append(b, size_t(n));
        }
    }
    void pulsarIntro() { [[maybe_unused]] auto n = ::write(entrada_, "\n", 1); }
    // Whether the program has ended (without waiting); its exit code in `codigo`.
    bool terminado(int* codigo) {
        int estado = 0;
        if (::waitpid(pid_, &estado, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        *codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        return true;
    }
    const std::string& salida() const { return todo_; }

private:
    pid_t pid_ = -1;
    int entrada_ = -1, salida_ = -1;
    std::string leido_, todo_;
};

void BM_Marcado(benchmark::State& state) {
    auto& e = entorno();
    for (auto _ : state) {
        double linea = llamadaDesnuda();
        if (!e.esperarLineaLibre()) {
            state.SkipWithError("the bare line was not released");
            return;
        }

        Sesion s;
        auto t0 = steady_clock::now();
        if (!s.esperarLinea("Estado: Conectado")) {
            state.SkipWithError(("no connection: " + s.salida()).c_str());
            return;
        }
        double conectar = segundos(steady_clock::now() - t0);

        s.pulsarIntro();
        auto pulsado = steady_clock::now();
        auto limite = pulsado + seconds(30);
        std::optional<steady_clock::time_point> libre, fin;
        int codigo = -1;
        while ((!libre || !fin) && steady_clock::now() < limite) {
            if (!libre && e.lineaLibre())
                libre = steady_clock::now();
            if (!fin && s.terminado(&codigo))
                fin = steady_clock::now();
            std::this_thread::sleep_for(milliseconds(1));
        }
        if (!libre || !fin || codigo != 0) {
            state.SkipWithError(("no clean end: " + s.salida()).c_str());
            return;
        }
        state.SetIterationTime(conectar);
        state.counters["retardos_s"] = e.retardos;
        state.counters["linea_s"] = linea;
        state.counters["exceso_s"] = conectar - e.retardos;
        state.counters["colgar_s"] = segundos(*libre - pulsado);
        // The program may end before the simulator has seen the port close.
        state.counters["desconexion_s"] = std::max(0.0, segundos(*fin - *libre));
    }
}

BENCHMARK(BM_Marcado)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // No display: the dial has no status window to wait for.
    ::unsetenv("DISPLAY");
    // Real time: the delays are those of a real call.
    ::setenv("MIRASOL_ESCALA", "1", 1);
    ::setenv("MIRASOL_BIN", std::filesystem::canonical("/proc/self/exe").parent_path().c_str(), 0);
    ::setenv("MIRASOL_FUENTES", FUENTES, 0);
    try {
        Entorno e;
        entornoActual = &e;
        int r = banco::ejecutar(argc, argv, 3);
        entornoActual = nullptr;
        return r;
    } catch (const std::exception& x) {
        std::fprintf(stderr, "marcado_bench: %s\n", x.what());
        return 1;
    }
}
