// `mirasol-marcar resumen --csv` summing the largest session log the format
// allows (33 554 431 records of 128 bytes, 4 GiB less one record: a full,
// wrapped ring) in one streaming pass, against `mirasol-marcar diario`
// reading the same log's lines, both to /dev/null, a fresh process each,
// their repetitions interleaved in the same run. Compare the medians
// (target: resumen at most 1.5 times diario).
//
// Memory: each row reports the process's peak resident size (rss_kB, from
// wait4). The summing's memory grows with the connections and days that
// have calls, never with the lines: BM_ResumenPequeno sums a log of 1/32 of
// the size with the same connections and days, and its peak is resumen's.
//
// The log is written in its file format directly (through the exports it
// would take two writes a line, minutes); the library's own exports then
// open it with its limit and read lines of it, so it is a log the library
// accepts as it stands. MIRASOL_BANCO_REGISTROS names a smaller log for a
// quick run.
#include "biblioteca.h"
#include "maquina.h"
#include "maquina_bench.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

using banco::comprobar;

// The most records any log can hold: no file of the machine reaches 4 GiB.
constexpr uint32_t MAX_REGISTROS = UINT32_MAX / 128;
constexpr int REPETICIONES = 5;
const char* const CONEXIONES[] = {"Demo CPI",
                                  "Mi CPI",
                                  "Trabajo",
                                  "Espa\xF1"
                                  "a en l\xEDnea",
                                  "Ultramar",
                                  "Noticias",
                                  "Correo",
                                  "Banco"};
constexpr int DIAS = 730; // 2025 and 2026

struct Escena {
    std::unique_ptr<prueba::MaquinaTemporal> grande, pequena;
    std::string marcar;
};

Escena& escena() {
    static Escena e;
    return e;
}

// Line `i` of the log, oldest first: calls of eight connections, each a
// start, a redial and an end, over every day of two years; now and then the
// log's closing and opening, and a damaged record.
void lineaNumero(uint64_t i, char* registro) {
    std::memset(registro, 0, 128);
    if (i % 100003 == 100002) {
        std::memset(registro, 0xFF, 128);
        return;
    }
    uint64_t llamada = i / 3;
    int dia = static_cast<int>(llamada % DIAS);
    int segundo = static_cast<int>(llamada / DIAS % 1000) * 80 + static_cast<int>(i % 3) * 30;
    static const char* const MESES[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                        "jul", "ago", "sep", "oct", "nov", "dic"};
    static const int DIAS_MES[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int anio = 2025 + dia / 365, mes = 0, d = dia % 365;
    while (d >= DIAS_MES[mes])
        d -= DIAS_MES[mes++];
    const char* accion = i % 3 == 0   ? "Inicio de conexi\xF3n"
                         : i % 3 == 1 ? "Reconexi\xF3n / Cambio de DNS"
                                      : "Desconexi\xF3n";
    const char* informacion = CONEXIONES[llamada % 8];
    if (i % 30011 == 30010) {
        accion = i % 2 ? "Cierre del diario de sesiones" : "Apertura del diario de sesiones";
        informacion = " ";
    }
    int n = std::snprintf(registro, 128, "%02d-%s-%04d%c%02d:%02d:%02d%c%s%c%s", d + 1, MESES[mes],
                          anio, 0, segundo / 3600, segundo / 60 % 60, segundo % 60, 0, accion, 0,
                          informacion);
    comprobar(n > 0 && n < 128, "line");
}

// A full ring of `registros` records whose oldest line is a third of the
// way in, written 4 MiB at a time.
void escribirDiario(const fs::path& fichero, uint32_t registros) {
    uint32_t siguiente = registros / 3 + 1;
    int fd = ::open(fichero.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    comprobar(fd >= 0, "creating the log");
    std::vector<char> bloque(size_t(32768) * 128);
    // Record count, next overwrite position, capacity, read position:
    // little-endian, as this machine's numbers.
    uint32_t cabecera[32] = {registros, siguiente, registros, 1};
    std::memcpy(bloque.data(), cabecera, sizeof cabecera);
    size_t lleno = 128;
    uint64_t lineas = registros - 1;
    for (uint32_t r = 1; r < registros; ++r) {
        // Record r holds line (r - siguiente) mod lines + 1.
        uint64_t linea = (uint64_t(r) + lineas - siguiente) % lineas;
        lineaNumero(linea, bloque.data() + lleno);
        lleno += 128;
        if (lleno == bloque.size() || r + 1 == registros) {
            comprobar(::write(fd, bloque.data(), lleno) == static_cast<ssize_t>(lleno),
                      "writing the log");
            lleno = 0;
        }
    }
    comprobar(::close(fd) == 0, "closing the log");
}

// An installed machine with a log of `registros` records.
std::unique_ptr<prueba::MaquinaTemporal> maquinaConDiario(uint32_t registros) {
    auto m = std::make_unique<prueba::MaquinaTemporal>();
    m->instalar();
    escribirDiario(m->raiz() / "c/castamar/diario.msl", registros);
    return m;
}

// The library of the machine in use (the last made) opens its log with the
// log's own limit and reads its first, middle and newest lines as written.
void comprobarConBiblioteca(uint32_t registros) {
    sesion::Biblioteca b;
    std::string error;
    comprobar(sesion::cargarBiblioteca("", &b, &error), "loading mirasol.dll");
    comprobar(b.vbAbrirDiarioSesiones((registros + 7) / 8) == 0, "the library opens the log");
    uint32_t lineas = 0;
    comprobar(b.vbLineasDiarioSesiones(&lineas) == 0 && lineas == registros - 1, "line count");
    char leida[128], esperada[128];
    for (uint32_t i : {1u, lineas / 2, lineas}) {
        comprobar(b.vbLeerDiarioSesiones(i, leida) == 0, "reading a line");
        lineaNumero(i - 1, esperada);
        comprobar(std::memcmp(leida, esperada, 128) == 0, "the library reads the same line");
    }
    comprobar(b.vbCerrarDiarioSesiones() == 0, "closing the log");
}

// Runs `argv` in the machine `m` with its output to /dev/null; the exit
// code and the peak resident size (kB).
int ejecutar(const prueba::MaquinaTemporal& m, const std::vector<std::string>& argv, long* rss) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string variable = "MIRASOL_MAQUINA=" + m.raiz().string();
    std::vector<char*> entorno;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MIRASOL_MAQUINA=", 16) != 0)
            entorno.push_back(*e);
    entorno.push_back(variable.data());
    entorno.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    pid_t pid = 0;
    int e = posix_spawn(&pid, args[0], &acciones, nullptr, args.data(), entorno.data());
    posix_spawn_file_actions_destroy(&acciones);
    comprobar(e == 0, "spawn");
    int estado = 0;
    rusage uso{};
    ::wait4(pid, &estado, 0, &uso);
    *rss = uso.ru_maxrss;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

void medir(benchmark::State& estado, const prueba::MaquinaTemporal& m,
           const std::vector<std::string>& argv) {
    long rss = 0;
    for (auto _ : estado)
        comprobar(ejecutar(m, argv, &rss) == 0, argv[1].c_str());
    estado.counters["rss_kB"] = static_cast<double>(rss);
}

void BM_Resumen(benchmark::State& estado) {
    medir(estado, *escena().grande, {escena().marcar, "resumen", "--csv"});
}

void BM_DiarioBase(benchmark::State& estado) {
    medir(estado, *escena().grande, {escena().marcar, "diario"});
}

void BM_ResumenPequeno(benchmark::State& estado) {
    medir(estado, *escena().pequena, {escena().marcar, "resumen", "--csv"});
}

// Wall time: the work is done by the child processes.
BENCHMARK(BM_Resumen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DiarioBase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ResumenPequeno)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The build's programs beside this one.
    ::setenv("MIRASOL_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    uint32_t registros = MAX_REGISTROS;
    if (const char* r = std::getenv("MIRASOL_BANCO_REGISTROS"))
        registros = static_cast<uint32_t>(std::strtoul(r, nullptr, 10));
    comprobar(registros >= 64 && registros <= MAX_REGISTROS, "MIRASOL_BANCO_REGISTROS");
    Escena& e = escena();
    e.marcar = prueba::programa("mirasol-marcar").string();
    e.pequena = maquinaConDiario(registros / 32);
    e.grande = maquinaConDiario(registros);
    comprobarConBiblioteca(registros);
    int r = banco::ejecutar(argc, argv, REPETICIONES);
    e.grande.reset();
    e.pequena.reset();
    return r;
}
