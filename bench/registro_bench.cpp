// Registry reads and writes through the platform, each against bare SQLite on
// the same database file with the same settings (WAL, synchronous=NORMAL,
// the same busy timeout) measured in the same run:
//   read:  queryValue of a 12-byte REG_SZ  vs  a prepared point query of the
//          values table (bind key and folded name, step, copy the bytes, reset);
//   write: setValue of a REG_DWORD, committed  vs  a prepared single-row
//          upsert of the values table in autocommit.
// Repeated and randomly interleaved, so that a checkpoint of the write-ahead
// log falls on either side alike; compare the medians.
#include "platform/machine.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace reg = platform::registry;

namespace {

constexpr int REPETITIONS = 12;

struct Bench {
    std::filesystem::path folder;
    reg::Key key = 0;
    int64_t keyId = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
};

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "registro_bench: %s\n", what);
        std::exit(1);
    }
}

// A machine with a registry of a plausible size, the key that the library
// reads most ("general"), and a bare connection to the same file.
Bench& bench() {
    static Bench b = [] {
        Bench b;
        std::string folder = (std::filesystem::temp_directory_path() / "mirasol-bench-XXXXXX");
        check(::mkdtemp(folder.data()), "mkdtemp");
        b.folder = folder;
        platform::machine::setRoot(b.folder);
        for (int k = 0; k < 50; ++k)
            for (int v = 0; v < 20; ++v)
                check(reg::writeDword(reg::LOCAL_MACHINE,
                                      "Software\\Relleno\\K" + std::to_string(k),
                                      "v" + std::to_string(v), v) == reg::OK,
                      "filling");
        check(reg::createKey(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", &b.key) ==
                  reg::OK,
              "createKey");
        for (int v = 0; v < 20; ++v)
            reg::setValue(b.key, "otro" + std::to_string(v), reg::REG_DWORD, &v, 4);
        const char text[] = "C:\\castamar";
        check(reg::setValue(b.key, "mirasol", reg::REG_SZ, text, sizeof text) == reg::OK,
              "setValue");

        auto file = platform::machine::registryFile();
        check(sqlite3_open_v2(file.c_str(), &b.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK,
              "open");
        sqlite3_busy_timeout(b.db, 5000);
        sqlite3_exec(b.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(b.db,
                           "SELECT key FROM key_values WHERE folded = CAST('MIRASOL' AS BLOB)", -1,
                           &find, nullptr);
        check(sqlite3_step(find) == SQLITE_ROW, "key id");
        b.keyId = sqlite3_column_int64(find, 0);
        sqlite3_finalize(find);
        check(sqlite3_prepare_v3(b.db,
                                 "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2",
                                 -1, SQLITE_PREPARE_PERSISTENT, &b.read, nullptr) == SQLITE_OK,
              "prepare read");
        check(
            sqlite3_prepare_v3(
                b.db,
                "INSERT INTO key_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
                -1, SQLITE_PREPARE_PERSISTENT, &b.write, nullptr) == SQLITE_OK,
            "prepare write");
        return b;
    }();
    return b;
}

void BM_LecturaSqliteDirecta(benchmark::State& state) {
    Bench& b = bench();
    char buffer[256];
    for (auto _ : state) {
        sqlite3_bind_int64(b.read, 1, b.keyId);
        sqlite3_bind_blob(b.read, 2, "MIRASOL", 7, SQLITE_STATIC);
        check(sqlite3_step(b.read) == SQLITE_ROW, "read");
        const void* data = sqlite3_column_blob(b.read, 1);
        int size = sqlite3_column_bytes(b.read, 1);
        std::memcpy(buffer, data, size);
        benchmark::DoNotOptimize(sqlite3_column_int(b.read, 0));
        sqlite3_reset(b.read);
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_LecturaRegistro(benchmark::State& state) {
    Bench& b = bench();
    char buffer[256];
    for (auto _ : state) {
        uint32_t type = 0;
        uint32_t size = sizeof buffer;
        check(reg::queryValue(b.key, "mirasol", &type, buffer, &size) == reg::OK, "queryValue");
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_EscrituraSqliteDirecta(benchmark::State& state) {
    Bench& b = bench();
    uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        sqlite3_bind_int64(b.write, 1, b.keyId);
        sqlite3_bind_blob(b.write, 2, "contadorA", 9, SQLITE_STATIC);
        sqlite3_bind_blob(b.write, 3, "CONTADORA", 9, SQLITE_STATIC);
        sqlite3_bind_int64(b.write, 4, reg::REG_DWORD);
        sqlite3_bind_blob(b.write, 5, &counter, 4, SQLITE_STATIC);
        check(sqlite3_step(b.write) == SQLITE_DONE, "upsert");
        sqlite3_reset(b.write);
    }
}

void BM_EscrituraRegistro(benchmark::State& state) {
    Bench& b = bench();
    uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        check(reg::setValue(b.key, "contadorB", reg::REG_DWORD, &counter, 4) == reg::OK,
              "setValue");
    }
}

BENCHMARK(BM_LecturaSqliteDirecta)->ReportAggregatesOnly(true);
BENCHMARK(BM_LecturaRegistro)->ReportAggregatesOnly(true);
BENCHMARK(BM_EscrituraSqliteDirecta)->ReportAggregatesOnly(true);
BENCHMARK(BM_EscrituraRegistro)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Interleaved, and REPETITIONS repetitions, unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(REPETITIONS);
    arguments.insert(arguments.begin() + 1, {interleave, repetitions.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench& b = bench();
    sqlite3_finalize(b.read);
    sqlite3_finalize(b.write);
    sqlite3_close(b.db);
    reg::closeStore();
    std::error_code ignored;
    std::filesystem::remove_all(b.folder, ignored);
    return 0;
}
