#include "navsis.h"

#include "pagina.h"
#include "platform/clock.h"
#include "platform/encoding.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace navsis {

namespace {

bool empiezaPor(const std::string& texto, const char* prefijo) {
    std::string p(prefijo);
    return texto.size() > p.size() && platform::encoding::equalNoCase(texto.substr(0, p.size()), p);
}

std::string codificar(const std::string& ruta) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : ruta) {
        bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (libre) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += HEX[c >> 4];
            r += HEX[c & 15];
        }
    }
    return r;
}

} // namespace

std::optional<std::string> direccionAnfitrion(const std::string& pagina) {
    std::string direccion(platform::encoding::trimWhiteSpace(pagina));
    if (empiezaPor(direccion, "http://") || empiezaPor(direccion, "https://"))
        return platform::encoding::toUtf8(direccion);
    navegador::Pagina p = navegador::resolver(direccion);
    if (!p.host)
        return std::nullopt;
    return "file://" + codificar(p.host->lexically_normal().string());
}

std::vector<std::vector<std::string>> ordenesNavegador(const char* browser,
                                                       const std::string& direccion) {
    std::vector<std::vector<std::string>> r;
    std::string lista = browser ? browser : "";
    std::stringstream entradas(lista);
    std::string entrada;
    while (std::getline(entradas, entrada, ':')) {
        std::vector<std::string> orden;
        bool sustituida = false;
        std::stringstream palabras(entrada);
        std::string palabra;
        while (palabras >> palabra) {
            for (size_t s = palabra.find("%s"); s != std::string::npos;
                 s = palabra.find("%s", s + direccion.size())) {
                palabra.replace(s, 2, direccion);
                sustituida = true;
            }
            orden.push_back(palabra);
        }
        if (orden.empty())
            continue;
        if (!sustituida)
            orden.push_back(direccion);
        r.push_back(std::move(orden));
    }
    r.push_back({"xdg-open", direccion});
    r.push_back({"x-www-browser", direccion});
    return r;
}

// ---- following a browser command

namespace {

// The quit signals and the children's ends, read as events.
int senales = -1;

sigset_t senalesSeguidas() {
    sigset_t s;
    ::sigemptyset(&s);
    for (int n : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        ::sigaddset(&s, n);
    return s;
}

// The next signal: true for a child's end, false for a request to end.
bool siguienteSenal() {
    for (;;) {
        signalfd_siginfo info{};
        ssize_t n = ::read(senales, &info, sizeof info);
        if (n == sizeof info)
            return info.ssi_signo == SIGCHLD;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Collects every process that has ended; false once none is left.
bool quedanProcesos(pid_t hijo, std::optional<int>* estadoHijo) {
    for (;;) {
        int estado = 0;
        pid_t fin = ::waitpid(-1, &estado, WNOHANG);
        if (fin > 0) {
            if (fin == hijo)
                *estadoHijo = estado;
            continue;
        }
        if (fin == 0)
            return true;
        if (errno != EINTR)
            return false; // ECHILD
    }
}

pid_t lanzar(const std::vector<std::string>& orden) {
    std::vector<char*> args;
    for (const std::string& a : orden)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The browser starts with the signals as a fresh program has them.
    posix_spawnattr_t atributos;
    ::posix_spawnattr_init(&atributos);
    sigset_t ninguna, seguidas = senalesSeguidas();
    ::sigemptyset(&ninguna);
    ::posix_spawnattr_setsigmask(&atributos, &ninguna);
    ::posix_spawnattr_setsigdefault(&atributos, &seguidas);
    ::posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t hijo = 0;
    int error = ::posix_spawnp(&hijo, args[0], nullptr, &atributos, args.data(), environ);
    ::posix_spawnattr_destroy(&atributos);
    return error == 0 ? hijo : -1;
}

} // namespace

bool prepararSeguimiento() {
    pid_t padre = ::getppid();
    sigset_t seguidas = senalesSeguidas();
    if (::sigprocmask(SIG_BLOCK, &seguidas, nullptr) != 0)
        return false;
    senales = ::signalfd(-1, &seguidas, SFD_CLOEXEC);
    if (senales < 0 || ::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 ||
        ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        return false;
    // The program that started navsis may have ended before it could be
    // watched.
    if (::getppid() != padre)
        ::kill(::getpid(), SIGTERM);
    return true;
}

Resultado abrir(const std::vector<std::string>& orden) {
    auto inicio = std::chrono::steady_clock::now();
    pid_t hijo = lanzar(orden);
    if (hijo < 0)
        return {Fin::NO_ARRANCA};
    std::optional<int> estadoHijo;
    while (quedanProcesos(hijo, &estadoHijo)) {
        if (!siguienteSenal())
            return {Fin::PEDIDO};
    }
    int estado = estadoHijo.value_or(0);
    int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    // Measured on the machine's clock, like every time of the machine.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count() *
                platform::clock::scale();
    if (ms >= PLAZO_ENTREGA_MS)
        return {Fin::TERMINADO, codigo};
    return {codigo == 0 ? Fin::ENTREGADA : Fin::NO_ARRANCA, codigo};
}

void esperarFinPedido() {
    std::optional<int> ignorado;
    do
        quedanProcesos(0, &ignorado);
    while (siguienteSenal());
}

} // namespace navsis
