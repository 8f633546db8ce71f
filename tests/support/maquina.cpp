/*
 * Gives each test a machine folder of its own and runs the build's programs as child processes.
 * The constructor makes the folder and points the platform at it, and instalar fills it by running
 * the installer through ejecutarPrograma. Child output goes to unlinked temporary files that are
 * read back after the child ends, and the wait for the child is bounded by esperarCondicion.
 */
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

// mkdtemp writes the final name over the X's in `plantilla` itself, so the string holds the real
// path afterwards.
MaquinaTemporal::MaquinaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "mirasol-prueba-XXXXXX");
    if (!::mkdtemp(plantilla.data()))
        throw std::runtime_error("mkdtemp");
    raiz_ = plantilla;
    platform::machine::setRoot(raiz_);
}

// The error_code overload reports a failed removal there instead of throwing out of a destructor.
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

// Without MIRASOL_BIN the path is relative, so it depends on the directory the test is started
// from.
std::filesystem::path programa(const std::string& nombre) {
    const char* bin = std::getenv("MIRASOL_BIN");
    return std::filesystem::path(bin ? bin : "build/bin") / nombre;
}

// All three folders must exist, since directory_iterator throws on a missing one. Extensions match
// by exact case, and links to regular files count as files. The sort is on the whole path, not on
// the file name alone.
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

namespace {

// An unlinked temporary file that takes a child's output (a pipe could fill
// up while nobody reads it); -1 when none is wanted.
int ficheroSalida(bool pedido) {
    if (!pedido)
        return -1;
    char plantilla[] = "/tmp/mirasol-salida-XXXXXX";
    // O_CLOEXEC keeps this descriptor out of the child; the copies made by adddup2 on 1 and 2 do
    // not carry the flag and stay open there.
    int fichero = ::mkostemp(plantilla, O_CLOEXEC);
    if (fichero >= 0)
        ::unlink(plantilla);
    return fichero;
}

// What the file holds; the file is closed.
void leerYCerrar(int fichero, std::string* texto) {
    if (fichero < 0)
        return;
    // The child wrote through a duplicate that shares this file's offset, which now stands at the
    // end of the output; reading has to start with a seek back to 0.
    if (texto) {
        texto->clear();
        char bloque[4096];
        ssize_t n = 0;
        ::lseek(fichero, 0, SEEK_SET);
        while ((n = ::read(fichero, bloque, sizeof bloque)) > 0)
            texto->append(bloque, static_cast<size_t>(n));
    }
    ::close(fichero);
}

} // namespace

int ejecutarPrograma(const std::vector<std::string>& argv, std::string* salida) {
    return ejecutarPrograma(argv, salida, nullptr);
}

int ejecutarPrograma(const std::vector<std::string>& argv, std::string* salida,
                     std::string* errores) {
    std::vector<char*> args;
    // posix_spawn wants an array of char* closed by a null pointer. The pointers lead into `argv`,
    // which must not be empty, since args[0] is the path to run.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The output is read once the program has ended.
    int fichero = ficheroSalida(salida != nullptr);
    int ficheroErrores = ficheroSalida(errores != nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    if (fichero >= 0)
        posix_spawn_file_actions_adddup2(&acciones, fichero, 1);
    // Standard error takes its own file if there is one, else it joins standard output in the same
    // file, where both share one offset and do not overwrite each other. With neither asked for,
    // the child keeps this process's streams.
    if (ficheroErrores >= 0 || fichero >= 0)
        posix_spawn_file_actions_adddup2(&acciones, ficheroErrores >= 0 ? ficheroErrores : fichero,
                                         2);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. No PATH search is made.
    int e = ::posix_spawn(&pid, args[0], &acciones, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (e != 0) {
        leerYCerrar(fichero, nullptr);
        leerYCerrar(ficheroErrores, nullptr);
        return -1;
    }

    int estado = 0;
    bool perdido = false;
    // WNOHANG makes waitpid return 0 while the child runs, so it can be polled for up to 120000
    // ms. EINTR just means another try; any other error, such as no such child, ends the wait as
    // `perdido`.
    bool acabado = esperarCondicion(
        [&] {
            pid_t r = ::waitpid(pid, &estado, WNOHANG);
            perdido = r < 0 && errno != EINTR;
            return r == pid || perdido;
        },
        2 * 60 * 1000);
    if (perdido) {
        leerYCerrar(fichero, nullptr);
        leerYCerrar(ficheroErrores, nullptr);
        return -1;
    }
    // SIGKILL cannot be caught, so the blocking waitpid after it ends and reaps the child. What it
    // wrote until then is still handed to the caller.
    if (!acabado) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
    }
    leerYCerrar(fichero, salida);
    leerYCerrar(ficheroErrores, errores);
    // An exit with code 3 gives 3; death by a signal, including the SIGKILL above, gives -1.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

} // namespace prueba
