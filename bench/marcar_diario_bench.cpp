// `mirasol-marcar diario` printing a session log of 100 000 lines against
// `cat` of the same text (what the first printed, kept in a file), both to
// /dev/null, a fresh process each, their repetitions interleaved in the same
// run. The log is written through the installed mirasol.dll's own exports.
// Compare the medians.
#include "biblioteca.h"
#include "maquina.h"
#include "maquina_bench.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;

extern char** environ;

namespace {

using banco::comprobar;

constexpr uint32_t LINEAS = 100000;
constexpr int REPETICIONES = 9;

struct Escena {
    std::unique_ptr<prueba::MaquinaTemporal> maquina;
    std::string marcar;
    std::string texto; // host path of what mirasol-marcar printed
};

Escena& escena() {
    static Escena e;
    return e;
}

// Runs `argv` with its standard output to `salida`; gives the exit code.
int ejecutar(const std::vector<std::string>& argv, const std::string& salida) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    int e = posix_spawnp(&pid, args[0], &acciones, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    comprobar(e == 0, "spawn");
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// An installed machine whose log holds LINEAS lines, without a size limit.
void preparar() {
    Escena& e = escena();
    e.maquina = std::make_unique<prueba::MaquinaTemporal>();
    e.maquina->instalar();
    comprobar(reg::writeDword(reg::CURRENT_USER,
                              "Software\\Castamar\\Mirasol\\preferencias\\diario",
                              "OpcionTama\xF1o", 0) == reg::OK,
              "registry");
    reg::closeStore();
    sesion::Biblioteca b;
    std::string error;
    comprobar(sesion::cargarBiblioteca("", &b, &error), "loading mirasol.dll");
    comprobar(b.vbAbrirDiarioSesiones(0) == 0, "opening the log");
    const char* acciones[] = {"Inicio de conexi\xF3n", "Desconexi\xF3n",
                              "Reconexi\xF3n / Cambio de DNS"};
    for (uint32_t i = 0; i < LINEAS; ++i) {
        std::string linea = "20-dic-2026";
        linea += '\0';
        linea += "12:" + std::to_string(10 + i / 60 % 50) + ":" + std::to_string(10 + i % 50);
        linea += '\0';
        linea += acciones[i % 3];
        linea += '\0';
        linea += "Demo CPI";
        comprobar(b.vbEscribirDiarioSesiones(linea.data(), uint32_t(linea.size())) == 0,
                  "writing the log");
    }
    comprobar(b.vbCerrarDiarioSesiones() == 0, "closing the log");
    e.marcar = prueba::programa("mirasol-marcar").string();
    e.texto = (e.maquina->raiz() / "diario.txt").string();
    comprobar(ejecutar({e.marcar, "diario"}, e.texto) == 0, "mirasol-marcar diario");
    std::ifstream texto(e.texto);
    uint32_t lineas = 0;
    for (std::string l; std::getline(texto, l);)
        ++lineas;
    comprobar(lineas == LINEAS, "mirasol-marcar printed every line");
}

void BM_MarcarDiario(benchmark::State& estado) {
    const Escena& e = escena();
    for (auto _ : estado)
        comprobar(ejecutar({e.marcar, "diario"}, "/dev/null") == 0, "mirasol-marcar diario");
    estado.counters["lineas"] = LINEAS;
}

void BM_CatBase(benchmark::State& estado) {
    const Escena& e = escena();
    for (auto _ : estado)
        comprobar(ejecutar({"cat", e.texto}, "/dev/null") == 0, "cat");
    estado.counters["lineas"] = LINEAS;
}

// Wall time: the work is done by the child processes.
BENCHMARK(BM_MarcarDiario)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatBase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The build's programs beside this one.
    ::setenv("MIRASOL_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    preparar();
    int r = banco::ejecutar(argc, argv, REPETICIONES);
    escena().maquina.reset();
    return r;
}
