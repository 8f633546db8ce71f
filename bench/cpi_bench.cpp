// Installing one CPI file from the command line (mirasol.exe with "CPI",
// a folder and a file name: start-up, the configuration check, reading the file, the
// connection, the icon copy and the icon store) against `mirasol-marcar
// definir` of the same connection (start-up and the connection alone), a
// fresh process each, on one installed machine, their repetitions
// interleaved in the same run, and the command line's start-up alone.
// Compare the medians.
#include "maquina.h"
#include "maquina_bench.h"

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

extern char** environ;

namespace {

using banco::comprobar;

constexpr int REPETICIONES = 9;

struct Escena {
    std::unique_ptr<prueba::MaquinaTemporal> maquina;
    std::string cliente, marcar;
};

Escena& escena() {
    static Escena e;
    return e;
}

int ejecutar(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int e = posix_spawnp(&pid, args[0], &acciones, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    comprobar(e == 0, "spawn");
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

void preparar() {
    Escena& e = escena();
    e.maquina = std::make_unique<prueba::MaquinaTemporal>();
    e.maquina->instalar();
    fs::path c = e.maquina->raiz() / "c";
    fs::create_directories(c / "cpi");
    fs::copy_file(c / "castamar/iconos/cpi.ico", c / "cpi/prov.ico");
    std::ofstream(c / "cpi/a.cpi")
        << "NombreConexion=Banco CPI\r\nCpi=prov\r\nNombreUsuario=juan\r\n"
           "Clave=secreta\r\nIcono=prov\r\n";
    e.cliente = (c / "castamar/mirasol.exe").string();
    e.marcar = prueba::programa("mirasol-marcar").string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    comprobar(ejecutar({e.cliente, "CPI", "C:\\cpi\\", "a.cpi"}) == 0, "mirasol.exe CPI");
}

void BM_InstalarCPI(benchmark::State& estado) {
    const Escena& e = escena();
    for (auto _ : estado)
        comprobar(ejecutar({e.cliente, "CPI", "C:\\cpi\\", "a.cpi"}) == 0, "mirasol.exe CPI");
}

void BM_MarcarDefinir(benchmark::State& estado) {
    const Escena& e = escena();
    for (auto _ : estado)
        comprobar(ejecutar({e.marcar, "definir", "Banco CPI", "--telefono", "900555010",
                            "--identidad", "juan@prov", "--clave", "secreta"}) == 0,
                  "mirasol-marcar definir");
}

// The same start-up with no file named (exit code 1): what the program's
// start costs before any file is read.
void BM_ArranqueSinFicheros(benchmark::State& estado) {
    const Escena& e = escena();
    for (auto _ : estado)
        comprobar(ejecutar({e.cliente, "CPI", "C:\\cpi\\"}) == 1, "mirasol.exe CPI alone");
}

// Wall time: the work is done by the child processes.
BENCHMARK(BM_InstalarCPI)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarcarDefinir)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArranqueSinFicheros)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ::setenv("MIRASOL_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    preparar();
    int r = banco::ejecutar(argc, argv, REPETICIONES);
    escena().maquina.reset();
    return r;
}
