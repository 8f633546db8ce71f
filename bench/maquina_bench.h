// What every benchmark program shares: a machine of its own (a temporary
// folder with drive c: and the installation directory C:\castamar, removed
// when the program ends) and the start of the run with defaults that the
// command line may override.
#pragma once

#include "platform/machine.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace banco {

inline void comprobar(bool bien, const char* que) {
    if (!bien) {
        std::fprintf(stderr, "bench: %s\n", que);
        std::exit(1);
    }
}

// The folder is removed by the destructor of the very object that holds its
// path, so that nothing can run after the path is gone (an exit() from a
// failed check included: static objects are destroyed then too).
class MaquinaBanco {
public:
    MaquinaBanco() {
        namespace fs = std::filesystem;
        std::string carpeta = fs::temp_directory_path() / "mirasol-bench-XXXXXX";
        comprobar(::mkdtemp(carpeta.data()), "mkdtemp");
        raiz_ = carpeta;
        fs::create_directories(raiz_ / "unidades");
        fs::create_directories(raiz_ / "c/castamar");
        fs::create_symlink("../c", raiz_ / "unidades/c:");
        platform::machine::setRoot(raiz_);
        namespace reg = platform::registry;
        comprobar(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                                   "mirasol", "C:\\castamar") == reg::OK,
                  "registry");
    }
    ~MaquinaBanco() {
        platform::registry::closeStore();
        std::error_code ignorado;
        std::filesystem::remove_all(raiz_, ignorado);
    }
    MaquinaBanco(const MaquinaBanco&) = delete;
    MaquinaBanco& operator=(const MaquinaBanco&) = delete;

    const std::filesystem::path& raiz() const { return raiz_; }

private:
    std::filesystem::path raiz_;
};

inline const std::filesystem::path& maquina() {
    static MaquinaBanco m;
    return m.raiz();
}

// Runs the registered benchmarks with `repeticiones` repetitions, each
// measured row interleaved with its baseline in random order (so that a change
// of the machine's load weighs on both alike). Both are only defaults: the
// same flags given on the command line come later and win.
inline int ejecutar(int argc, char** argv, int repeticiones) {
    std::string repetir = "--benchmark_repetitions=" + std::to_string(repeticiones);
    std::string intercalar = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> argumentos(argv, argv + argc);
    argumentos.insert(argumentos.begin() + 1, {repetir.data(), intercalar.data()});
    int cuenta = static_cast<int>(argumentos.size());
    benchmark::Initialize(&cuenta, argumentos.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace banco
