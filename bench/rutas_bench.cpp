// Mapping a Windows path of five components written in another letter case
// than the host's folders, against a stat() of the host path itself.
#include "platform/files.h"
#include "platform/machine.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const EXACTA = "C:\\Archivos de programa\\Castamar\\Mirasol\\html\\Inicio.htm";
const char* const MEZCLADA = "C:\\ARCHIVOS DE PROGRAMA\\castamar\\MIRASOL\\Html\\inicio.HTM";

// A machine with c: and the file, for the whole run.
class Maquina {
public:
    Maquina() {
        std::string plantilla = fs::temp_directory_path() / "mirasol-bench-XXXXXX";
        if (!::mkdtemp(plantilla.data()))
            throw std::runtime_error("mkdtemp");
        raiz_ = plantilla;
        fs::create_directories(raiz_ / "unidades");
        fs::create_directory_symlink("../c", raiz_ / "unidades" / "c:");
        fs::create_directories(carpeta());
        std::ofstream(fichero()) << "<html></html>";
        platform::machine::setRoot(raiz_);
    }
    ~Maquina() {
        std::error_code ignorado;
        fs::remove_all(raiz_, ignorado);
    }

    fs::path carpeta() const {
        return raiz_ / "c" / "Archivos de programa" / "Castamar" / "Mirasol" / "html";
    }
    fs::path fichero() const { return carpeta() / "Inicio.htm"; }

private:
    fs::path raiz_;
};

Maquina& maquina() {
    static Maquina unica;
    return unica;
}

void statDelAnfitrion(benchmark::State& state) {
    const std::string host = maquina().fichero().string();
    struct stat info {};
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(host.c_str(), &info));
}

void rutaConOtrasMayusculas(benchmark::State& state) {
    if (platform::files::toHost(MEZCLADA) != maquina().fichero())
        state.SkipWithError("the path does not map to the file");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::files::toHost(MEZCLADA));
}

void rutaExacta(benchmark::State& state) {
    if (platform::files::toHost(EXACTA) != maquina().fichero())
        state.SkipWithError("the path does not map to the file");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::files::toHost(EXACTA));
}

} // namespace

BENCHMARK(statDelAnfitrion)->ReportAggregatesOnly(true);
BENCHMARK(rutaConOtrasMayusculas)->ReportAggregatesOnly(true);
BENCHMARK(rutaExacta)->ReportAggregatesOnly(true);

// Nine repetitions of the three run interleaved, so that a change of the
// machine's load during the run weighs on the baseline as on the lookups;
// both are defaults that the command line overrides.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=9";
    args.insert(args.begin() + 1, {interleaved.data(), repetitions.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
