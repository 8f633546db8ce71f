// The registry at scale: a key of 100 000 values (half REG_SZ, half
// REG_DWORD), and for export and import also one of 1 000 000; each row
// against its baseline in the same run, repetitions randomly interleaved:
//   listado:   enumValue of every value through one handle  vs  one prepared
//              ordered query over the same rows, copying the same bytes
//              (limit 1.5x);
//   exportar:  `mirasol-reg exportar` of the key to standard output  vs
//              `sqlite3` printing the same rows;
//   abrir:     `mirasol-reg leer` of one value, a fresh process, on that store
//              vs  the same on a store of 100 values (limit 1.3x);
//   importar:  `mirasol-reg importar` of the key's REGEDIT4 text into an empty
//              store  vs  `sqlite3` inserting the same rows in one
//              transaction into the same empty store.
// Export and import are held to 1.3x the ratio that the same rows had before
// they streamed (measured against the same baselines, so that the machine's
// speed cancels out), and to a peak memory (the program's maximum resident
// set, "pico_MB") of 40 MB at both sizes. Programs write to /dev/null. The
// medians, their ratios and the peaks are printed at the end. Every file made
// is removed when the program ends, also on failure.
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

constexpr int VALUES = 100000;
constexpr int MANY_VALUES = 1000000; // export and import only
constexpr int SMALL_VALUES = 100;
constexpr const char* KEY = "Lista";
constexpr int REPETITIONS = 6; // unless the command line says otherwise

fs::path folder; // everything the program makes lies here

void removeAll() {
    reg::closeStore();
    if (folder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    folder.clear();
}

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "registro_escala_bench: %s\n", what);
    removeAll();
    std::exit(1);
}

std::string valueName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "valor%06d", i);
    return name;
}

// Value i: an even one is a text, an odd one a number.
uint32_t valueType(int i) {
    return i % 2 ? reg::REG_DWORD : reg::REG_SZ;
}
std::string valueData(int i) {
    if (i % 2) {
        uint32_t number = static_cast<uint32_t>(i) * 2654435761u;
        return std::string(reinterpret_cast<const char*>(&number), 4);
    }
    return "texto del valor " + std::to_string(i) + '\0';
}

std::string hex(std::string_view bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += DIGITS[c >> 4];
        text += DIGITS[c & 0xF];
    }
    return text;
}

// A key of `count` values in a machine of its own, and what imports it.
struct Sized {
    fs::path machine; // the store with the key
    fs::path regFile; // the key in REGEDIT4
    fs::path sqlFile; // the same rows as one sqlite3 transaction into `empty`
};

struct Fixture {
    fs::path small, empty;      // machines; `empty` holds a store without keys
    std::map<int, Sized> sized; // by number of values
    fs::path reg;               // the mirasol-reg program
    int64_t keyId = 0;          // the id an import into `empty` gives the key
};

void fill(const fs::path& machine, int count) {
    platform::machine::setRoot(machine);
    check(reg::atomically([&] {
              reg::Key key = 0;
              reg::Status st = reg::createKey(reg::LOCAL_MACHINE, KEY, &key);
              for (int i = 0; st == reg::OK && i < count; ++i) {
                  std::string data = valueData(i);
                  st = reg::setValue(key, valueName(i), valueType(i), data.data(),
                                     static_cast<uint32_t>(data.size()));
              }
              reg::closeKey(key);
              return st;
          }) == reg::OK,
          "filling");
    reg::closeStore(); // everything into the main file
}

// The files that import `count` values into the empty store.
void writeImports(const Fixture& f, int count, Sized* sized) {
    std::ofstream text(sized->regFile, std::ios::binary);
    std::ofstream sql(sized->sqlFile, std::ios::binary);
    text << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" << KEY << "]\r\n";
    std::string id = std::to_string(f.keyId);
    sql << "BEGIN;\nINSERT INTO keys(id, parent, name, folded) VALUES (" << id << ", 3, x'"
        << hex(KEY) << "', x'" << hex(platform::encoding::fold(KEY)) << "');\n";
    for (int i = 0; i < count; ++i) {
        std::string name = valueName(i);
        std::string data = valueData(i);
        text << '"' << name << "\"=";
        if (valueType(i) == reg::REG_SZ) {
            text << '"' << data.substr(0, data.size() - 1) << '"';
        } else {
            uint32_t number = 0;
            std::memcpy(&number, data.data(), 4);
            char digits[16];
            std::snprintf(digits, sizeof digits, "dword:%08x", number);
            text << digits;
        }
        text << "\r\n";
        sql << "INSERT INTO key_values(key, name, folded, type, data) VALUES (" << id << ", x'"
            << hex(name) << "', x'" << hex(platform::encoding::fold(name)) << "', " << valueType(i)
            << ", x'" << hex(data) << "');\n";
    }
    sql << "COMMIT;\n";
    check(static_cast<bool>(text.flush()) && static_cast<bool>(sql.flush()), "writing");
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        std::string made = fs::temp_directory_path() / "mirasol-bench-XXXXXX";
        check(::mkdtemp(made.data()) != nullptr, "mkdtemp");
        folder = made;
        f.small = folder / "pequena";
        f.empty = folder / "vacia";
        fill(f.small, SMALL_VALUES);
        platform::machine::setRoot(f.empty);
        check(reg::writeDword(reg::LOCAL_MACHINE, "Quitar", "v", 0) == reg::OK &&
                  reg::deleteKey(reg::LOCAL_MACHINE, "Quitar") == reg::OK,
              "empty store");
        reg::closeStore();
        // The empty store's next key id: what the import will give the key.
        sqlite3* db = nullptr;
        check(sqlite3_open((f.empty / "registro.db").c_str(), &db) == SQLITE_OK, "open");
        sqlite3_stmt* next = nullptr;
        sqlite3_prepare_v2(db, "SELECT seq + 1 FROM sqlite_sequence WHERE name = 'keys'", -1, &next,
                           nullptr);
        check(sqlite3_step(next) == SQLITE_ROW, "key id");
        f.keyId = sqlite3_column_int64(next, 0);
        sqlite3_finalize(next);
        sqlite3_close(db);
        for (int count : {VALUES, MANY_VALUES}) {
            Sized& sized = f.sized[count];
            std::string name = std::to_string(count);
            sized.machine = folder / ("grande" + name);
            sized.regFile = folder / ("lista" + name + ".reg");
            sized.sqlFile = folder / ("lista" + name + ".sql");
            fill(sized.machine, count);
            writeImports(f, count, &sized);
        }
        f.reg = fs::read_symlink("/proc/self/exe").parent_path() / "mirasol-reg";
        check(fs::exists(f.reg), "mirasol-reg is not beside the benchmark");
        return f;
    }();
    return f;
}

// Runs a program with its output (and error) to /dev/null and, when given,
// its input from a file; false unless it exits with 0. Its peak resident
// memory, in kB, goes to `peakKb` when given.
bool run(const std::vector<std::string>& arguments, const fs::path& input = {},
         long* peakKb = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    bool ok = rc == 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return ok;
}

// Runs the program as one iteration of `state` and keeps the largest peak
// memory of the iterations as its counter "pico_MB".
void runMeasured(benchmark::State& state, const std::vector<std::string>& arguments,
                 const char* what, const fs::path& input = {}) {
    long peakKb = 0;
    check(run(arguments, input, &peakKb), what);
    double peakMb = static_cast<double>(peakKb) / 1024;
    auto counter = state.counters.find("pico_MB");
    if (counter == state.counters.end() || counter->second.value < peakMb)
        state.counters["pico_MB"] = peakMb;
}

// ---- listing

void BM_ListadoSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((f.sized.at(VALUES).machine / "registro.db").c_str(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK,
          "open");
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* rows = nullptr;
    check(sqlite3_prepare_v3(db,
                             "SELECT name, type, data FROM key_values WHERE key = "
                             "(SELECT id FROM keys WHERE parent = 3 AND folded = x'4c49535441') "
                             "ORDER BY rowid",
                             -1, SQLITE_PREPARE_PERSISTENT, &rows, nullptr) == SQLITE_OK,
          "prepare");
    std::string name;
    std::vector<uint8_t> data;
    for (auto _ : state) {
        int count = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            name.assign(static_cast<const char*>(sqlite3_column_blob(rows, 0)),
                        sqlite3_column_bytes(rows, 0));
            benchmark::DoNotOptimize(sqlite3_column_int(rows, 1));
            auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(rows, 2));
            data.assign(bytes, bytes + sqlite3_column_bytes(rows, 2));
            ++count;
        }
        sqlite3_reset(rows);
        check(count == VALUES, "rows");
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

void BM_ListadoRegistro(benchmark::State& state) {
    Fixture& f = fixture();
    platform::machine::setRoot(f.sized.at(VALUES).machine);
    reg::Key key = 0;
    check(reg::openKey(reg::LOCAL_MACHINE, KEY, &key) == reg::OK, "openKey");
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    for (auto _ : state) {
        uint32_t i = 0;
        while (reg::enumValue(key, i, &name, &type, &data) == reg::OK)
            ++i;
        check(i == VALUES, "values");
    }
    reg::closeKey(key);
    reg::closeStore();
}

// ---- export

const char* const QUERY = "SELECT name, type, hex(data) FROM key_values WHERE key = (SELECT id "
                          "FROM keys WHERE parent = 3 AND folded = x'4c49535441') ORDER BY rowid";

void BM_ExportarSqlite(benchmark::State& state) {
    const Sized& sized = fixture().sized.at(static_cast<int>(state.range(0)));
    for (auto _ : state)
        runMeasured(state, {"sqlite3", (sized.machine / "registro.db").string(), QUERY}, "sqlite3");
}

void BM_ExportarRegistro(benchmark::State& state) {
    const Sized& sized = fixture().sized.at(static_cast<int>(state.range(0)));
    std::string key = std::string("HKEY_LOCAL_MACHINE\\") + KEY;
    for (auto _ : state)
        runMeasured(state,
                    {fixture().reg.string(), "--maquina", sized.machine.string(), "exportar", key},
                    "exportar");
}

// ---- opening

void leer(benchmark::State& state, const fs::path& machine, int count) {
    std::string key = std::string("HKEY_LOCAL_MACHINE\\") + KEY;
    std::string value = valueName(count / 2);
    for (auto _ : state)
        check(run({fixture().reg.string(), "--maquina", machine.string(), "leer", key, value}),
              "leer");
}

void BM_AbrirPequeno(benchmark::State& state) {
    leer(state, fixture().small, SMALL_VALUES);
}

void BM_AbrirGrande(benchmark::State& state) {
    leer(state, fixture().sized.at(VALUES).machine, VALUES);
}

// ---- import

// A machine holding only the empty store, made outside the timing.
fs::path freshMachine(benchmark::State& state) {
    state.PauseTiming();
    Fixture& f = fixture();
    fs::path machine = folder / "importada";
    fs::remove_all(machine);
    fs::create_directories(machine);
    fs::copy_file(f.empty / "registro.db", machine / "registro.db");
    state.ResumeTiming();
    return machine;
}

void BM_ImportarSqlite(benchmark::State& state) {
    const Sized& sized = fixture().sized.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fs::path machine = freshMachine(state);
        runMeasured(state, {"sqlite3", (machine / "registro.db").string()}, "sqlite3",
                    sized.sqlFile);
    }
}

void BM_ImportarRegistro(benchmark::State& state) {
    const Sized& sized = fixture().sized.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fs::path machine = freshMachine(state);
        runMeasured(state,
                    {fixture().reg.string(), "--maquina", machine.string(), "importar",
                     sized.regFile.string()},
                    "importar");
    }
}

// Export and import at both sizes.
void bothSizes(benchmark::internal::Benchmark* b) {
    b->Arg(VALUES)->Arg(MANY_VALUES)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ListadoSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListadoRegistro)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportarSqlite)->Apply(bothSizes);
BENCHMARK(BM_ExportarRegistro)->Apply(bothSizes);
BENCHMARK(BM_AbrirPequeno)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AbrirGrande)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportarSqlite)->Apply(bothSizes);
BENCHMARK(BM_ImportarRegistro)->Apply(bothSizes);

// The console report, and at the end each row's median against its
// baseline's, with the peak memories.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median")
                continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            medians_[name] = r.GetAdjustedRealTime();
            if (auto peak = r.counters.find("pico_MB"); peak != r.counters.end())
                peaks_[name] = peak->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // `before`: the ratio of the row before export and import streamed
        // (the whole text or file in memory), on the same baselines; the
        // limit of a streaming row is 1.3 times it.
        struct Pair {
            const char* row;
            const char* baseline;
            double limit;
            double before;
        };
        const Pair pairs[] = {
            {"BM_ListadoRegistro", "BM_ListadoSqlite", 1.5, 0},
            {"BM_ExportarRegistro/100000", "BM_ExportarSqlite/100000", 0, 1.28},
            {"BM_ExportarRegistro/1000000", "BM_ExportarSqlite/1000000", 0, 1.22},
            {"BM_AbrirGrande", "BM_AbrirPequeno", 1.3, 0},
            {"BM_ImportarRegistro/100000", "BM_ImportarSqlite/100000", 0, 0.53},
            {"BM_ImportarRegistro/1000000", "BM_ImportarSqlite/1000000", 0, 0.78},
        };
        auto& out = GetOutputStream();
        out << "\nMedians (ms), each row against its baseline; peak memory (MB):\n";
        for (const Pair& p : pairs) {
            auto row = medians_.find(p.row);
            auto base = medians_.find(p.baseline);
            if (row == medians_.end() || base == medians_.end() || base->second <= 0)
                continue;
            double limit = p.before > 0 ? 1.3 * p.before : p.limit;
            char line[256];
            int n = std::snprintf(
                line, sizeof line, "  %-28s %9.2f  %-26s %9.2f  %.2fx (limit %.2fx", p.row,
                row->second, p.baseline, base->second, row->second / base->second, limit);
            if (p.before > 0)
                n += std::snprintf(line + n, sizeof line - n, ", before %.2fx", p.before);
            std::snprintf(line + n, sizeof line - n, ")\n");
            out << line;
            auto peak = peaks_.find(p.row);
            auto basePeak = peaks_.find(p.baseline);
            if (peak != peaks_.end() && basePeak != peaks_.end()) {
                std::snprintf(line, sizeof line,
                              "  %-28s %9.1f  %-26s %9.1f  MB peak (limit %.0f MB)\n", "",
                              peak->second, "", basePeak->second, PEAK_LIMIT_MB);
                out << line;
            }
        }
    }

private:
    static constexpr double PEAK_LIMIT_MB = 40;
    std::map<std::string, double> medians_;
    std::map<std::string, double> peaks_;
};

} // namespace

int main(int argc, char** argv) {
    // Defaults that the command line may override (the last flag wins).
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(REPETITIONS);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions.data(), interleave, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    removeAll();
    return 0;
}
