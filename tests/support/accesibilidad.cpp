// The accessibility stack of an X11 test and the walk of a program's tree.
#include "accesibilidad.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace prueba {
namespace {

// The system's python: pyatspi is a package of the distribution's, not of
// another python that may come first on the PATH.
const char* const PYTHON = "/usr/bin/python3";
const char* const REGISTRO = "/usr/libexec/at-spi2-registryd";

std::string recorredor() {
    const char* fuentes = std::getenv("MIRASOL_FUENTES");
    return std::string(fuentes ? fuentes : ".") + "/tests/support/arbol_accesible.py";
}

// Starts `argv` in the process group `grupo` (0: a group of its own) with
// its standard output on `salida` (-1: the test's); it dies with the test.
pid_t lanzar(const std::vector<std::string>& argv, pid_t grupo, int salida) {
    pid_t pid = ::fork();
    if (pid != 0) {
        if (pid > 0)
            ::setpgid(pid, grupo ? grupo : pid);
        return pid;
    }
    ::setpgid(0, grupo);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (salida >= 0) {
        ::dup2(salida, STDOUT_FILENO);
        ::close(salida);
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Reads `fd` to its end, running `mientras` between looks; false when
// `segundos` passed first.
bool leerHastaElFinal(int fd, std::string* texto, const std::function<void()>& mientras,
                      int segundos) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    char bloque[4096];
    while (std::chrono::steady_clock::now() < fin) {
        pollfd p{fd, POLLIN, 0};
        int listos = ::poll(&p, 1, 10);
        if (listos < 0 && errno != EINTR)
            return false;
        if (listos > 0) {
            ssize_t n = ::read(fd, bloque, sizeof bloque);
            if (n == 0)
                return true;
            if (n > 0)
                texto->append(bloque, static_cast<size_t>(n));
        }
        if (mientras)
            mientras();
    }
    return false;
}

// One line of `fd`, without its end, within `segundos`.
bool leerLinea(int fd, std::string* linea, int segundos) {
    auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    char c;
    while (std::chrono::steady_clock::now() < fin) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if (::read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        *linea += c;
    }
    return false;
}

// Runs the walker with `argumentos`; its exit status (-1 when it did not end
// in time) and its output.
int ejecutarRecorredor(const std::vector<std::string>& argumentos, std::string* salida,
                       const std::function<void()>& mientras, int segundos) {
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        return -1;
    std::vector<std::string> argv = {PYTHON, recorredor()};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    pid_t pid = lanzar(argv, 0, tubo[1]);
    ::close(tubo[1]);
    bool acabado = pid > 0 && leerHastaElFinal(tubo[0], salida, mientras, segundos + 10);
    ::close(tubo[0]);
    if (pid <= 0)
        return -1;
    if (!acabado)
        ::kill(pid, SIGKILL);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return acabado && WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

std::vector<std::string> campos(const std::string& linea, char separador) {
    std::vector<std::string> partes;
    std::string parte;
    std::istringstream entrada(linea);
    while (std::getline(entrada, parte, separador))
        partes.push_back(parte);
    if (!linea.empty() && linea.back() == separador)
        partes.emplace_back();
    return partes;
}

} // namespace

PilaAccesible::PilaAccesible() {
    if (!std::getenv("DISPLAY")) {
        fallo_ = "sin pantalla: la pila accesible necesita el servidor X de la prueba";
        return;
    }
    // What the bus starts (the accessibility bus and its own daemon) is
    // left to us when the bus ends, so that the test ends them and reaps them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int tubo[2];
    if (::pipe(tubo) != 0) {
        fallo_ = std::strerror(errno);
        return;
    }
    // The bus writes its address to the pipe once it listens.
    grupo_ = lanzar({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--print-address=" + std::to_string(tubo[1])},
                    0, -1);
    ::close(tubo[1]);
    // It keeps the pipe open: the address is the first line.
    std::string direccion;
    bool leida = grupo_ > 0 && leerLinea(tubo[0], &direccion, 10);
    ::close(tubo[0]);
    if (!leida) {
        fallo_ = "no se pudo iniciar dbus-daemon";
        return;
    }
    if (const char* anterior = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        busAnterior_ = anterior;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", direccion.c_str(), 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    if (lanzar({REGISTRO}, grupo_, -1) <= 0) {
        fallo_ = "no se pudo iniciar at-spi2-registryd";
        return;
    }
    // Ready when the registry answers the walker.
    std::string salida;
    if (ejecutarRecorredor({"--listo"}, &salida, {}, 20) != 0)
        fallo_ = "el registro de AT-SPI no responde (¿falta python3-pyatspi?): " + salida;
}

PilaAccesible::~PilaAccesible() {
    if (grupo_ <= 0)
        return;
    ::kill(-grupo_, SIGTERM);
    // Every process of the group is ours by then (we are their subreaper);
    // one that takes more than two seconds to end is killed.
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        pid_t fin = ::waitpid(-grupo_, nullptr, WNOHANG);
        if (fin < 0)
            break;
        if (fin == 0 && std::chrono::steady_clock::now() > limite)
            ::kill(-grupo_, SIGKILL);
        if (fin == 0)
            ::poll(nullptr, 0, 5);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (busAnterior_)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAnterior_->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

bool NodoAccesible::tiene(std::string_view estado) const {
    return std::find(estados.begin(), estados.end(), estado) != estados.end();
}

namespace {
PilaAccesible* pilaDelPrograma = nullptr;
} // namespace

void EntornoAccesible::SetUp() {
    pilaDelPrograma = new PilaAccesible;
}

void EntornoAccesible::TearDown() {
    delete pilaDelPrograma;
    pilaDelPrograma = nullptr;
}

PilaAccesible* laPila() {
    return pilaDelPrograma;
}

std::vector<NodoAccesible> arbolAccesible(pid_t pid, const std::function<void()>& mientras,
                                          int segundos, const std::string& titulo) {
    std::string salida;
    std::vector<NodoAccesible> arbol;
    std::vector<std::string> argumentos = {std::to_string(pid), std::to_string(segundos)};
    if (!titulo.empty())
        argumentos.push_back(titulo);
    if (ejecutarRecorredor(argumentos, &salida, mientras, segundos) != 0)
        return arbol;
    for (const std::string& linea : campos(salida, '\n')) {
        auto partes = campos(linea, '\t');
        if (partes.size() != 4)
            continue;
        NodoAccesible nodo;
        nodo.nivel = std::atoi(partes[0].c_str());
        nodo.rol = partes[1];
        nodo.nombre = partes[2];
        for (const std::string& e : campos(partes[3], ','))
            if (!e.empty())
                nodo.estados.push_back(e);
        arbol.push_back(std::move(nodo));
    }
    return arbol;
}

std::vector<std::string> sinNombre(const std::vector<NodoAccesible>& arbol) {
    std::vector<std::string> faltan;
    for (size_t i = 0; i < arbol.size(); ++i) {
        const NodoAccesible& n = arbol[i];
        if (!n.tiene("focusable") || !n.tiene("showing"))
            continue;
        if (n.nombre.empty() || n.rol.empty() || n.rol == "unknown" || n.rol == "invalid")
            faltan.push_back((n.rol.empty() ? "(sin rol)" : n.rol) + " en la línea " +
                             std::to_string(i + 1));
    }
    return faltan;
}

std::vector<std::string> botonesPredeterminados(const std::vector<NodoAccesible>& arbol) {
    std::vector<std::string> nombres;
    for (const NodoAccesible& n : arbol)
        if (n.rol == "push-button" && n.tiene("is-default") && n.tiene("showing"))
            nombres.push_back(n.nombre);
    return nombres;
}

std::string textoDelArbol(const std::vector<NodoAccesible>& arbol) {
    std::string texto;
    for (const NodoAccesible& n : arbol) {
        texto +=
            std::string(static_cast<size_t>(n.nivel) * 2, ' ') + n.rol + " \"" + n.nombre + "\"";
        for (const std::string& e : n.estados)
            texto += " " + e;
        texto += "\n";
    }
    return texto;
}

} // namespace prueba
