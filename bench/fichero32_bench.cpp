// vbFichero32Bits on a 200 MB file without the pattern (it reads the whole
// file) against `grep -c -i -F KERNEL32` run on the same file, in the same
// run. The file is read once before, so that both find it in the page cache.
// Compare the medians.
#include "maquina_bench.h"
#include "mirasol.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

using banco::comprobar;

constexpr size_t TAMANO = 200u << 20;
constexpr int REPETICIONES = 8;

// Random bytes in which "KERNEL32" does not occur (checked, in any case).
struct Fichero {
    fs::path raiz, host;
    std::string windows;
};

const Fichero& fichero() {
    static Fichero f = [] {
        Fichero f;
        f.raiz = banco::maquina();
        f.host = f.raiz / "c/grande.bin";
        f.windows = "C:\\grande.bin";
        std::mt19937_64 azar(7);
        std::vector<uint64_t> bloque((1u << 20) / 8);
        std::ofstream salida(f.host, std::ios::binary);
        for (size_t hecho = 0; hecho < TAMANO; hecho += bloque.size() * 8) {
            for (auto& palabra : bloque)
                palabra = azar();
            salida.write(reinterpret_cast<const char*>(bloque.data()), bloque.size() * 8);
        }
        comprobar(salida.good(), "writing the file");
        salida.close();
        comprobar(vbFichero32Bits(f.windows.c_str()) == 0, "the pattern is in the file");
        return f;
    }();
    return f;
}

void BM_Fichero32Bits(benchmark::State& estado) {
    const Fichero& f = fichero();
    for (auto _ : estado)
        benchmark::DoNotOptimize(vbFichero32Bits(f.windows.c_str()));
    estado.SetBytesProcessed(int64_t(estado.iterations()) * TAMANO);
}

void BM_GrepBase(benchmark::State& estado) {
    const Fichero& f = fichero();
    std::string ruta = f.host.string();
    std::vector<char*> argv = {const_cast<char*>("grep"),
                               const_cast<char*>("-c"),
                               const_cast<char*>("-i"),
                               const_cast<char*>("-F"),
                               const_cast<char*>("KERNEL32"),
                               ruta.data(),
                               nullptr};
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : estado) {
        pid_t pid = 0;
        comprobar(posix_spawnp(&pid, "grep", &acciones, nullptr, argv.data(), environ) == 0,
                  "grep");
        int estadoHijo = 0;
        ::waitpid(pid, &estadoHijo, 0);
    }
    posix_spawn_file_actions_destroy(&acciones);
    estado.SetBytesProcessed(int64_t(estado.iterations()) * TAMANO);
}

BENCHMARK(BM_Fichero32Bits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepBase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return banco::ejecutar(argc, argv, REPETICIONES);
}
