// A driver for the fuzz targets where the compiler has no libFuzzer (GCC):
// runs LLVMFuzzerTestOneInput on every seed input, then on inputs mutated
// from them, the same ones on every run (a fixed seed), until a number of
// mutations is reached (or a time bound, when one is given). A fault in the
// target ends the program (under the sanitizers, with their report), so the
// test fails; the input being tried is printed in hexadecimal when the fault
// is a signal (every input with --verboso).
//   <target> [--mutaciones N] [--segundos S] [--largo-maximo L] [--verboso] SEED_FILE_OR_DIR...
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo);

namespace {

using Entrada = std::vector<uint8_t>;

const Entrada* enCurso = nullptr;

// Only async-signal-safe calls: the input in hexadecimal, then the signal's
// own ending.
void alFallar(int senal) {
    static const char HEX[] = "0123456789abcdef";
    static const char TITULO[] = "\nfallo con la entrada (hexadecimal):\n";
    [[maybe_unused]] ssize_t n = ::write(2, TITULO, sizeof TITULO - 1);
    if (enCurso) {
        for (uint8_t b : *enCurso) {
            char par[2] = {HEX[b >> 4], HEX[b & 15]};
            n = ::write(2, par, 2);
        }
    }
    n = ::write(2, "\n", 1);
    std::signal(senal, SIG_DFL);
    std::raise(senal);
}

// xorshift64*: small, and the same sequence everywhere.
struct Azar {
    uint64_t estado = 0x4d595df4d0f33173ULL;
    uint64_t siguiente() {
        estado ^= estado >> 12;
        estado ^= estado << 25;
        estado ^= estado >> 27;
        return estado * 2685821657736338717ULL;
    }
    size_t hasta(size_t n) { return n ? siguiente() % n : 0; }
};

Entrada leer(const std::filesystem::path& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    return Entrada(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void anadirSemillas(const std::filesystem::path& ruta, std::vector<Entrada>* semillas) {
    if (!std::filesystem::is_directory(ruta)) {
        semillas->push_back(leer(ruta));
        return;
    }
    std::vector<std::filesystem::path> ficheros;
    for (const auto& e : std::filesystem::directory_iterator(ruta))
        if (e.is_regular_file())
            ficheros.push_back(e.path());
    std::sort(ficheros.begin(), ficheros.end()); // the same order on every file system
    for (const auto& f : ficheros)
        semillas->push_back(leer(f));
}

// One of the usual small changes: flip a bit, put an interesting byte,
// insert, erase or repeat a run, or splice in part of another seed.
void mutar(Entrada& e, const std::vector<Entrada>& semillas, size_t largoMaximo, Azar& azar) {
    static const uint8_t INTERESANTES[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '\r', '\n', '[', ']',
                                           '=',  '"',  '\\', ';',  ',',  ' ',  '#',  '%', '@'};
    switch (azar.hasta(6)) {
    case 0:
        if (!e.empty())
            e[azar.hasta(e.size())] ^= uint8_t(1u << azar.hasta(8));
        break;
    case 1:
        if (!e.empty())
            e[azar.hasta(e.size())] = INTERESANTES[azar.hasta(sizeof INTERESANTES)];
        break;
    case 2:
        e.insert(e.begin() + azar.hasta(e.size() + 1), 1 + azar.hasta(8),
                 uint8_t(azar.siguiente()));
        break;
    case 3:
        if (!e.empty()) {
            size_t desde = azar.hasta(e.size());
            size_t cuantos = 1 + azar.hasta(std::min<size_t>(16, e.size() - desde));
            e.erase(e.begin() + desde, e.begin() + desde + cuantos);
        }
        break;
    case 4:
        if (!e.empty()) {
            size_t desde = azar.hasta(e.size());
            size_t cuantos = 1 + azar.hasta(std::min<size_t>(64, e.size() - desde));
            Entrada trozo(e.begin() + desde, e.begin() + desde + cuantos);
            e.insert(e.begin() + azar.hasta(e.size() + 1), trozo.begin(), trozo.end());
        }
        break;
    default: {
        const Entrada& otra = semillas[azar.hasta(semillas.size())];
        if (otra.empty())
            break;
        size_t desde = azar.hasta(otra.size());
        size_t cuantos = 1 + azar.hasta(otra.size() - desde);
        e.insert(e.begin() + azar.hasta(e.size() + 1), otra.begin() + desde,
                 otra.begin() + desde + cuantos);
        break;
    }
    }
    if (e.size() > largoMaximo)
        e.resize(largoMaximo);
}

void probar(const Entrada& e, bool verboso) {
    if (verboso) {
        std::fprintf(stderr, "entrada de %zu bytes:", e.size());
        for (uint8_t b : e)
            std::fprintf(stderr, " %02x", b);
        std::fprintf(stderr, "\n");
    }
    enCurso = &e;
    // A copy of exactly the input's size, so that the sanitizers see a read
    // past its end.
    auto* copia = static_cast<uint8_t*>(std::malloc(e.size() ? e.size() : 1));
    if (!e.empty())
        std::memcpy(copia, e.data(), e.size());
    LLVMFuzzerTestOneInput(copia, e.size());
    std::free(copia);
}

[[noreturn]] void uso(const char* programa) {
    std::fprintf(stderr,
                 "uso: %s [--mutaciones N] [--segundos S] [--largo-maximo L] [--verboso] "
                 "SEMILLA...\n",
                 programa);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    long mutaciones = 20000;
    double segundos = 0; // no bound
    size_t largoMaximo = 4096;
    bool verboso = false;
    std::vector<Entrada> semillas;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--mutaciones" || a == "--segundos" || a == "--largo-maximo") && i + 1 < argc) {
            const char* v = argv[++i];
            if (a == "--mutaciones")
                mutaciones = std::atol(v);
            else if (a == "--segundos")
                segundos = std::atof(v);
            else
                largoMaximo = size_t(std::atol(v));
        } else if (a == "--verboso") {
            verboso = true;
        } else if (!a.empty() && a[0] == '-') {
            uso(argv[0]);
        } else {
            anadirSemillas(a, &semillas);
        }
    }
    if (semillas.empty())
        semillas.push_back({});
    for (int senal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(senal, alFallar);

    for (const auto& s : semillas)
        probar(s, verboso);

    Azar azar;
    auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
    long hechas = 0;
    while (hechas < mutaciones && (segundos <= 0 || std::chrono::steady_clock::now() < fin)) {
        Entrada e = semillas[azar.hasta(semillas.size())];
        for (size_t n = 1 + azar.hasta(4); n > 0; --n)
            mutar(e, semillas, largoMaximo, azar);
        probar(e, verboso);
        ++hechas;
    }
    std::printf("%zu semillas, %ld mutaciones\n", semillas.size(), hechas);
    return 0;
}
