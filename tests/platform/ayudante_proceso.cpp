// A small program that the process tests start inside a machine. The first
// argument names what it does; its results go to a host file given next,
// written whole (through a temporary name) so that a test never reads half.
//
//   informe <file> args...   program name, arguments, directory, environment, descriptors
//   escribir <file>          "hecho"
//   salir <code>             ends with that exit code
//   esperar <file> [ignorar] "listo", then waits to be ended (ignoring SIGTERM if asked)
//   retener <file> <name>    takes the single-instance object, "retenido" or "ocupado", waits
//   buscar <file> <name>     its own path, a line end, the program found for <name>
//   modulo <file> <name>     the host path of module <name> as it reports it, or "ninguno"
#include "platform/module.h"
#include "platform/process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void writeWhole(const std::string& file, const std::string& text) {
    std::string partial = file + ".parcial";
    std::ofstream(partial, std::ios::binary) << text;
    std::rename(partial.c_str(), file.c_str());
}

std::string report(int argc, char** argv) {
    std::string text = "programa=" + std::string(argv[0]) + "\n";
    for (int i = 3; i < argc; ++i)
        text += "arg=" + std::string(argv[i]) + "\n";
    char directory[4096];
    if (::getcwd(directory, sizeof directory))
        text += "dir=" + std::string(directory) + "\n";
    for (char** e = environ; *e; ++e)
        text += "env=" + std::string(*e) + "\n";
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(fds))
                text += "fd=" + std::string(entry->d_name) + "\n";
        }
        ::closedir(fds);
    }
    return text;
}

// Waits to be ended, at most a minute so that nothing is left behind.
int waitToBeEnded() {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 100;
    std::string what = argv[1], file = argv[2];
    if (what == "informe") {
        writeWhole(file, report(argc, argv));
        return 0;
    }
    if (what == "escribir") {
        writeWhole(file, "hecho");
        return 0;
    }
    if (what == "salir")
        return std::atoi(argv[2]);
    if (what == "esperar") {
        if (argc > 3 && std::strcmp(argv[3], "ignorar") == 0)
            std::signal(SIGTERM, SIG_IGN);
        writeWhole(file, "listo");
        return waitToBeEnded();
    }
    if (what == "retener" && argc > 3) {
        bool held = false;
        auto instance = platform::process::SingleInstance::acquire(argv[3], &held);
        writeWhole(file, instance ? "retenido" : held ? "ocupado" : "fallo");
        return waitToBeEnded();
    }
    if (what == "buscar" && argc > 3) {
        auto found = platform::process::findProgram(argv[3]);
        writeWhole(file, platform::process::ownPath() + "\n" + found.value_or("ninguno"));
        return 0;
    }
    if (what == "modulo" && argc > 3) {
        auto module = platform::module::load(argv[3]);
        using Where = const char* (*)();
        auto where = reinterpret_cast<Where>(platform::module::function(module, "dondeEstoy"));
        writeWhole(file, where ? where() : "ninguno");
        platform::module::unload(module);
        return 0;
    }
    return 100;
}
