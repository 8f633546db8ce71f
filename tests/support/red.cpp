#include "red.h"

#include "espera.h"
#include "maquina.h"
#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace prueba {
namespace {

using Reloj = std::chrono::steady_clock;

int msDesde(Reloj::time_point inicio) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - inicio).count());
}

std::string leerTodo(const std::filesystem::path& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

std::string direccionAleatoria() {
    static std::mt19937 azar{std::random_device{}()};
    std::uniform_int_distribution<int> x(1, 254), y(1, 254);
    return "127.77." + std::to_string(x(azar)) + "." + std::to_string(y(azar));
}

std::string configuracionDemo(const std::string& servidor) {
    const char* fuentes = std::getenv("MIRASOL_FUENTES");
    std::string texto =
        leerTodo(std::filesystem::path(fuentes ? fuentes : ".") / "network" / "demo.conf");
    if (!servidor.empty())
        texto += "\n[red]\nservidor = " + servidor + "\n";
    return texto;
}

RedSimulada::RedSimulada(const std::filesystem::path& maquina, const std::string& configuracion,
                         double escala, std::vector<std::string> argumentos)
    : maquina_(maquina), socket_(maquina / "run" / "red.sock"),
      escala_(escala > 0 ? escala : platform::clock::scale()) {
    auto conf = maquina / "red.conf";
    std::ofstream(conf, std::ios::binary) << configuracion;
    auto errores = maquina / "red.err";
    std::vector<std::string> args = {programa("mirasol-red").string(),
                                     "--maquina",
                                     maquina.string(),
                                     "--config",
                                     conf.string(),
                                     "--escala",
                                     std::to_string(escala_)};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        int fd = ::open(errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    bool listo = esperarCondicion([&] {
        int estado = 0;
        if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("mirasol-red no arrancó (estado " + std::to_string(estado) +
                                     "): " + leerTodo(errores));
        }
        // Another simulator of the same machine would answer too.
        auto r = orden("listo");
        return r.size() == 2 && r[0] == "OK" && r[1] == "pid " + std::to_string(pid_);
    });
    if (listo)
        return;
    parar();
    throw std::runtime_error("mirasol-red no respondió: " + leerTodo(errores));
}

RedSimulada::~RedSimulada() {
    parar();
}

void RedSimulada::parar() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int estado = 0;
    bool matado = !esperarCondicion([&] { return ::waitpid(pid_, &estado, WNOHANG) != 0; }, 5000);
    if (matado) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &estado, 0);
    }
    pid_ = -1;
    // A simulator that does not end cleanly on request (or that a sanitizer
    // stopped) fails the test that ran it.
    if (matado || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        ADD_FAILURE() << "mirasol-red no terminó limpiamente (estado " << estado
                      << "): " << leerTodo(maquina_ / "red.err");
}

std::vector<std::string> RedSimulada::orden(const std::string& linea) {
    std::vector<std::string> lineas;
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::strncpy(dir.sun_path, socket_.c_str(), sizeof dir.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return lineas;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
        ::close(fd);
        return lineas;
    }
    std::string peticion = linea + "\n";
    if (::send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL) != ssize_t(peticion.size())) {
        ::close(fd);
        return lineas;
    }
    std::string respuesta;
    auto inicio = Reloj::now();
    while (respuesta.find("\n\n") == std::string::npos && msDesde(inicio) < 10000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char datos[65536];
        ssize_t n = ::recv(fd, datos, sizeof datos, 0);
        if (n <= 0)
            break;
        respuesta.append(datos, size_t(n));
    }
    ::close(fd);
    auto fin = respuesta.find("\n\n");
    if (fin == std::string::npos)
        return lineas;
    std::istringstream in(respuesta.substr(0, fin + 1));
    std::string l;
    while (std::getline(in, l))
        lineas.push_back(l);
    return lineas;
}

bool RedSimulada::esperarRegistro(const std::string& linea, int msReales) {
    return esperarCondicion(
        [&] {
            for (auto& l : orden("registro"))
                if (l == linea)
                    return true;
            return false;
        },
        msReales);
}

std::filesystem::path RedSimulada::puerto(const std::string& nombre) const {
    std::string n = nombre;
    for (char& c : n)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return maquina_ / "unidades" / n;
}

LineaSerie::LineaSerie(const std::filesystem::path& enlace) {
    fd_ = ::open(enlace.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("no se abre " + enlace.string() + ": " + std::strerror(errno));
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
}

LineaSerie::~LineaSerie() {
    cerrar();
}

void LineaSerie::cerrar() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LineaSerie::escribir(std::string_view datos) {
    while (!datos.empty() && fd_ >= 0) {
        ssize_t n = ::write(fd_, datos.data(), datos.size());
        if (n > 0) {
            datos.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

bool LineaSerie::leer(int msReales) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, msReales) <= 0)
        return false;
    char datos[4096];
    ssize_t n = ::read(fd_, datos, sizeof datos);
    if (n <= 0)
        return false;
    pendiente_.append(datos, size_t(n));
    return true;
}

std::string LineaSerie::esperar(std::string_view texto, int msReales) {
    auto inicio = Reloj::now();
    for (;;) {
        auto pos = pendiente_.find(texto);
        if (pos != std::string::npos) {
            std::string r = pendiente_.substr(0, pos + texto.size());
            pendiente_.erase(0, pos + texto.size());
            return r;
        }
        int falta = msReales - msDesde(inicio);
        if (falta <= 0)
            break;
        if (!leer(std::min(falta, 50)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string r = std::move(pendiente_);
    pendiente_.clear();
    return r;
}

std::string LineaSerie::leerDurante(int msReales) {
    auto inicio = Reloj::now();
    int falta;
    while ((falta = msReales - msDesde(inicio)) > 0)
        leer(std::min(falta, 50));
    std::string r = std::move(pendiente_);
    pendiente_.clear();
    return r;
}

std::string LineaSerie::orden(std::string_view orden, int msReales) {
    escribir(std::string(orden) + "\r");
    auto inicio = Reloj::now();
    std::string r;
    for (;;) {
        int falta = msReales - msDesde(inicio);
        r += esperar("\r\n", std::max(falta, 0));
        if (falta <= 0 || r.ends_with("\r\nOK\r\n") || r.ends_with("\r\nERROR\r\n"))
            return r;
    }
}

} // namespace prueba
