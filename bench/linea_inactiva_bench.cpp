// What an idle connected line costs: the processor time (/proc utime+stime)
// of this process (the dial-up stand-in, read once a second as the library
// reads it) and of the access network simulator over an interval, against
// the interval's length; the baseline is the same interval with the
// simulator running and no line up.
//
//   build/bench/linea_inactiva_bench            (interval 60 s)
//   MIRASOL_INTERVALO=10 build/bench/linea_inactiva_bench
#include "acceso_remoto.h"
#include "maquina.h"
#include "red.h"
#include "unidades.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform::ras;
using namespace std::chrono;

namespace {

// Seconds of processor time a process has used, all its threads together.
double cpuDe(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3,
    // utime and stime are fields 14 and 15.
    auto cierre = todo.rfind(')');
    if (cierre == std::string::npos)
        throw std::runtime_error("/proc stat");
    const char* p = todo.c_str() + cierre + 2;
    unsigned long long utime = 0, stime = 0;
    for (int campo = 3; campo < 14; ++campo)
        p = std::strchr(p, ' ') + 1;
    if (std::sscanf(p, "%llu %llu", &utime, &stime) != 2)
        throw std::runtime_error("/proc stat");
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// One machine with the demo modem and entry, and the simulator, for the run.
struct Entorno {
    prueba::MaquinaTemporal maquina;
    std::unique_ptr<prueba::RedSimulada> red;

    Entorno() {
        prueba::crearUnidades(maquina.raiz());
        const std::string modem = "Telvox 336 Fax M\xF3"
                                  "dem";
        prueba::instalarModem(modem, "E0V1");
        prueba::escribirEntrada("---mirasol---", "modem", modem);
        red = std::make_unique<prueba::RedSimulada>(
            maquina.raiz(), prueba::configuracionDemo(prueba::direccionAleatoria()));
    }
};

Entorno& entorno() {
    static Entorno unico;
    return unico;
}

int intervalo() {
    const char* s = std::getenv("MIRASOL_INTERVALO");
    int n = s ? std::atoi(s) : 60;
    return n > 0 ? n : 60;
}

Connection conectar(benchmark::State& state) {
    const auto& ras = prueba::accesoRemoto();
    DialParams p = prueba::parametrosDemo();
    Connection c = 0;
    if (uint32_t e = ras.dial(nullptr, nullptr, &p, 0, nullptr, &c)) {
        state.SkipWithError(("dial: " + std::to_string(e)).c_str());
        return c;
    }
    PppIpProjection ip{};
    for (int i = 0; i < 1000; ++i) {
        ip.size = sizeof ip;
        uint32_t tamano = sizeof ip;
        if (ras.proyeccion(c, PROJECTION_PPP_IP, &ip, &tamano) == 0)
            break;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return c;
}

void lineaInactiva(benchmark::State& state, bool conectada) {
    auto& e = entorno();
    Connection c = conectada ? conectar(state) : 0;
    for (auto _ : state) {
        double antes = cpuDe(::getpid()) + cpuDe(e.red->pid());
        auto t0 = steady_clock::now();
        for (int s = 0; s < intervalo(); ++s) {
            std::this_thread::sleep_for(seconds(1));
            if (c)
                benchmark::DoNotOptimize(prueba::estadoDe(c));
        }
        double real = duration<double>(steady_clock::now() - t0).count();
        double usado = cpuDe(::getpid()) + cpuDe(e.red->pid()) - antes;
        state.SetIterationTime(real);
        state.counters["cpu_%"] = 100.0 * usado / real;
        state.counters["cpu_ms"] = 1000.0 * usado;
        if (c && prueba::estadoDe(c).error != 0)
            state.SkipWithError("the line dropped");
    }
    if (c) {
        prueba::accesoRemoto().colgar(c);
        for (int i = 0; i < 500 && prueba::estadoDe(c).error != ERR_INVALID_HANDLE; ++i)
            std::this_thread::sleep_for(milliseconds(10));
    }
}

BENCHMARK_CAPTURE(lineaInactiva, base_sin_linea, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(lineaInactiva, linea_conectada, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // No status window: only the stand-in and the simulator are measured.
    ::unsetenv("DISPLAY");
    // A quick dial; an idle line has no timers for the scale to change.
    ::setenv("MIRASOL_ESCALA", "20", 0);
    // The build's programs beside this one, the simulator's data in the sources.
    ::setenv("MIRASOL_BIN", std::filesystem::canonical("/proc/self/exe").parent_path().c_str(), 0);
    ::setenv("MIRASOL_FUENTES", FUENTES, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
