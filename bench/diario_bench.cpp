// The session log, each against a baseline of the same run:
//   append: vbEscribirDiarioSesiones on an open ring  vs  two raw pwrite calls
//           of 128 bytes on the same file (a record, then the header);
//   read:   vbLeerDiarioSesiones of a full ring of 1007 lines  vs  the same of
//           79999 lines (the cost must not grow). Both read the same 256
//           lines around the ring's oldest line (the newest 128 and the
//           oldest 128, records on both sides of the wrap), so that both
//           touch as much of the file and only the log's size differs.
// Compare the medians.
#include "maquina_bench.h"
#include "mirasol.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using banco::comprobar;
using banco::maquina;

constexpr int REPETICIONES = 12;

// A log of `limite` kilobytes, filled up to its capacity and then some.
void abrirLleno(uint32_t limite) {
    maquina();
    vbCerrarDiarioSesiones();
    vbVaciarDiarioSesiones();
    comprobar(vbAbrirDiarioSesiones(limite) == 0, "open");
    std::string linea("20-dic-2026\00012:00:00\0Inicio de conexi\xF3n\0Demo CPI", 43);
    for (uint32_t i = 0; i < limite * 8 + 10; ++i)
        comprobar(vbEscribirDiarioSesiones(linea.data(), linea.size()) == 0, "fill");
}

void BM_EscribirLinea(benchmark::State& estado) {
    abrirLleno(1024);
    std::string linea("20-dic-2026\00012:00:00\0Desconexi\xF3n\0Demo CPI", 37);
    for (auto _ : estado)
        benchmark::DoNotOptimize(vbEscribirDiarioSesiones(linea.data(), linea.size()));
    vbCerrarDiarioSesiones();
}

// The same file, written as the log writes it: a record at the next place
// of an 8192-record ring, then the header.
void BM_DosPwriteBase(benchmark::State& estado) {
    abrirLleno(1024);
    vbCerrarDiarioSesiones();
    int fd = ::open((maquina() / "c/castamar/diario.msl").c_str(), O_RDWR | O_CLOEXEC);
    comprobar(fd >= 0, "open file");
    char registro[128] = "20-dic-2026";
    char cabecera[128] = {};
    uint32_t siguiente = 1;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(::pwrite(fd, registro, sizeof registro, off_t(siguiente) * 128));
        siguiente = siguiente + 1 >= 8192 ? 1 : siguiente + 1;
        std::memcpy(cabecera + 4, &siguiente, 4);
        benchmark::DoNotOptimize(::pwrite(fd, cabecera, sizeof cabecera, 0));
    }
    ::close(fd);
}

void BM_LeerLinea(benchmark::State& estado) {
    uint32_t limite = static_cast<uint32_t>(estado.range(0));
    abrirLleno(limite);
    uint32_t lineas = 0;
    vbLineasDiarioSesiones(&lineas);
    char buffer[128];
    uint32_t i = 0;
    for (auto _ : estado) {
        uint32_t linea = i < 128 ? i + 1 : lineas - (i - 128);
        i = (i + 1) % 256;
        benchmark::DoNotOptimize(vbLeerDiarioSesiones(linea, buffer));
    }
    estado.counters["lineas"] = lineas;
    vbCerrarDiarioSesiones();
}

BENCHMARK(BM_EscribirLinea);
BENCHMARK(BM_DosPwriteBase);
// 126 KB: 1008 records, 1007 lines; 10000 KB: 80000 records, 79999 lines.
BENCHMARK(BM_LeerLinea)->Arg(126)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    return banco::ejecutar(argc, argv, REPETICIONES);
}
