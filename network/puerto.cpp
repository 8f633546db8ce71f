// Pseudo-terminal ports.
#include "puerto.h"

#include "platform/clock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace red {
namespace {

constexpr int64_t REVISION_REAL_MS = 200; // re-check of a closed port without inotify

std::string minusculas(std::string texto) {
    for (char& c : texto)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return texto;
}

} // namespace

Puerto::Puerto(Bucle& bucle, std::string nombre) : bucle_(bucle), nombre_(std::move(nombre)) {}

Puerto::~Puerto() {
    bucle_.cancelar(revision_);
    if (maestro_ < 0)
        return;
    bucle_.olvidar(maestro_);
    std::error_code ec;
    if (std::filesystem::read_symlink(enlace_, ec) == esclavo_) {
        // A target that is gone (the terminal of a simulator that was killed)
        // is not worth restoring.
        std::string ignorado;
        if (habiaEnlace_ && std::filesystem::exists(anterior_, ec))
            apuntarEnlace(anterior_, &ignorado);
        else
            std::filesystem::remove(enlace_, ec);
    }
    ::close(maestro_);
}

bool Puerto::apuntarEnlace(const std::filesystem::path& destino, std::string* error) {
    auto temporal = enlace_;
    temporal += ".red-" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::remove(temporal, ec);
    std::filesystem::create_symlink(destino, temporal, ec);
    if (!ec)
        std::filesystem::rename(temporal, enlace_, ec);
    if (ec) {
        std::filesystem::remove(temporal, ec);
        *error = "no se puede enlazar " + enlace_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void Puerto::ponerCrudo() {
    termios t{};
    if (::tcgetattr(maestro_, &t) != 0)
        return;
    ::cfmakeraw(&t);
    ::tcsetattr(maestro_, TCSANOW, &t);
}

bool Puerto::abrir(const std::filesystem::path& unidades, std::string* error) {
    maestro_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (maestro_ < 0 || ::grantpt(maestro_) != 0 || ::unlockpt(maestro_) != 0) {
        *error = std::string("no se puede crear un pseudoterminal: ") + std::strerror(errno);
        return false;
    }
    char nombre[128] = {};
    if (::ptsname_r(maestro_, nombre, sizeof nombre) != 0) {
        *error = "ptsname";
        return false;
    }
    esclavo_ = nombre;
    // A caller that does not set its own terminal modes gets a raw line,
    // as on a serial port: no echo or line editing by the terminal itself.
    ponerCrudo();

    std::error_code ec;
    std::filesystem::create_directories(unidades, ec);
    enlace_ = unidades / minusculas(nombre_);
    auto estado = std::filesystem::symlink_status(enlace_, ec);
    if (std::filesystem::exists(estado) || std::filesystem::is_symlink(estado)) {
        if (!std::filesystem::is_symlink(estado)) {
            *error = enlace_.string() + " existe y no es un enlace";
            return false;
        }
        anterior_ = std::filesystem::read_symlink(enlace_, ec);
        habiaEnlace_ = true;
    }
    if (!apuntarEnlace(esclavo_, error))
        return false;
    vigilar();
    return true;
}

void Puerto::vigilar() {
    short eventos = POLLIN | (salida_.empty() ? 0 : POLLOUT);
    bucle_.vigilar(maestro_, eventos, [this](short ev) { alEvento(ev); });
}

void Puerto::alEvento(short eventos) {
    // Output first, so that a caller that never stops sending still gets
    // its echo and results.
    if ((eventos & POLLOUT) && !salida_.empty()) {
        ssize_t n = ::write(maestro_, salida_.data(), salida_.size());
        if (n > 0)
            salida_.erase(0, static_cast<size_t>(n));
        if (salida_.empty())
            bucle_.cambiarEventos(maestro_, POLLIN);
    }
    if (!(eventos & (POLLIN | POLLHUP | POLLERR)))
        return;
    char datos[4096];
    ssize_t n = ::read(maestro_, datos, sizeof datos);
    if (n > 0) {
        if (alRecibir_)
            alRecibir_(std::string_view(datos, static_cast<size_t>(n)));
        return;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR))
        cerrado();
}

// Every descriptor of the slave is closed: DTR has dropped.
void Puerto::cerrado() {
    abierto_ = false;
    salida_.clear();
    bucle_.olvidar(maestro_);
    ::tcflush(maestro_, TCIOFLUSH);
    ponerCrudo();
    if (alCerrar_)
        alCerrar_();
    programarRevision();
}

void Puerto::programarRevision() {
    if (!sondeo_ || revision_ != 0)
        return;
    auto ms = static_cast<int64_t>(REVISION_REAL_MS * platform::clock::scale());
    revision_ = bucle_.programar(ms, [this] {
        revision_ = 0;
        comprobarApertura();
    });
}

void Puerto::comprobarApertura() {
    if (abierto_ || maestro_ < 0)
        return;
    pollfd p{maestro_, POLLIN, 0};
    if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) {
        abierto_ = true;
        vigilar();
        return;
    }
    programarRevision();
}

void Puerto::escribir(std::string_view datos) {
    if (!abierto_ || maestro_ < 0)
        return;
    if (salida_.empty()) {
        ssize_t n = ::write(maestro_, datos.data(), datos.size());
        if (n < 0)
            n = 0;
        datos.remove_prefix(static_cast<size_t>(n));
        if (datos.empty())
            return;
    }
    if (salida_.size() + datos.size() > MAX_SALIDA)
        return;
    salida_.append(datos);
    bucle_.cambiarEventos(maestro_, POLLIN | POLLOUT);
}

} // namespace red
