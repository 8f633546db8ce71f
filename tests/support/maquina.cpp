#include "maquina.h"

#include "espera.h"
#include "platform/machine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace prueba {

MaquinaTemporal::MaquinaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "mirasol-prueba-XXXXXX");
    if (!::mkdtemp(plantilla.data()))
        throw std::runtime_error("mkdtemp");
    raiz_ = plantilla;
    platform::machine::setRoot(raiz_);
}

MaquinaTemporal::~MaquinaTemporal() {
    std::error_code ignorado;
    std::filesystem::remove_all(raiz_, ignorado);
}

void MaquinaTemporal::instalar(const std::vector<std::string>& opciones) const {
    std::vector<std::string> argv = {programa("mirasol-instalar"), "--maquina", raiz_};
    argv.insert(argv.end(), opciones.begin(), opciones.end());
    std::string salida;
    if (ejecutarPrograma(argv, &salida) != 0)
        throw std::runtime_error("mirasol-instalar: " + salida);
}

std::filesystem::path programa(const std::string& nombre) {
    const char* bin = std::getenv("MIRASOL_BIN");
    return std::filesystem::path(bin ? bin : "build/bin") / nombre;
}

std::vector<std::filesystem::path> programasDe(const std::filesystem::path& raiz) {
    std::vector<std::filesystem::path> r;
    for (const char* carpeta : {"c/WINDOWS", "c/WINDOWS/SYSTEM", "c/castamar"})
        for (const auto& f : std::filesystem::directory_iterator(raiz / carpeta)) {
            auto ext = f.path().extension();
            if (f.is_regular_file() && (ext == ".exe" || ext == ".dll" || ext == ".so"))
                r.push_back(f.path());
        }
    std::sort(r.begin(), r.end());
    return r;
}

int ejecutarPrograma(const std::vector<std::string>& argv, std::string* salida) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The output goes to an unlinked temporary file, read once the program
    // has ended (a pipe could fill up while nobody reads it).
    char plantilla[] = "/tmp/mirasol-salida-XXXXXX";
    int fichero = salida ? ::mkostemp(plantilla, O_CLOEXEC) : -1;
    if (fichero >= 0)
        ::unlink(plantilla);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    if (fichero >= 0) {
        posix_spawn_file_actions_adddup2(&acciones, fichero, 1);
        posix_spawn_file_actions_adddup2(&acciones, fichero, 2);
    }
    pid_t pid = 0;
    int e = ::posix_spawn(&pid, args[0], &acciones, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (e != 0) {
        if (fichero >= 0)
            ::close(fichero);
        return -1;
    }

    int estado = 0;
    bool perdido = false;
    bool acabado = esperarCondicion(
        [&] {
            pid_t r = ::waitpid(pid, &estado, WNOHANG);
            perdido = r < 0 && errno != EINTR;
            return r == pid || perdido;
        },
        2 * 60 * 1000);
    if (perdido) {
        if (fichero >= 0)
            ::close(fichero);
        return -1;
    }
    if (!acabado) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
    }
    if (fichero >= 0) {
        salida->clear();
        char bloque[4096];
        ssize_t n = 0;
        ::lseek(fichero, 0, SEEK_SET);
        while ((n = ::read(fichero, bloque, sizeof bloque)) > 0)
            salida->append(bloque, static_cast<size_t>(n));
        ::close(fichero);
    }
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

} // namespace prueba
