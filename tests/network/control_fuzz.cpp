// Fuzz target of the simulator's control protocol: any bytes sent on the
// control socket of a simulator running in the target (in a thread of its
// own, with nothing configured). Each whole request line gets exactly one
// answer, "OK" or "ERROR ..." first and an empty line last; a line beyond the
// bound gets its error and the connection ends; an unended line at the end
// gets nothing. Inputs that would stop the simulator ("salir") are left out.
// A failure aborts.
#include "control.h"
#include "exigir.h"
#include "maquina.h"
#include "simulador.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using prueba::exigir;

int conectar(const fs::path& ruta) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::strncpy(dir.sun_path, ruta.c_str(), sizeof dir.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The simulator of the whole run, on its machine's control socket; it runs
// until the program ends.
const fs::path& socketControl() {
    static prueba::MaquinaTemporal maquina;
    static const fs::path ruta = [] {
        red::Opciones o;
        o.maquina = maquina.raiz();
        std::thread([o] { red::ejecutarSimulador(o); }).detach();
        fs::path r = maquina.raiz() / "run" / "red.sock";
        auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int fd;
        while ((fd = conectar(r)) < 0) {
            exigir(std::chrono::steady_clock::now() < hasta, "the simulator did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
        return r;
    }();
    return ruta;
}

// What the control socket must answer: one answer for each whole request,
// and whether an over-long one ends the connection.
struct Esperado {
    size_t respuestas = 0;
    bool demasiadoLarga = false;
    bool salir = false; // a request that stops the simulator
};

Esperado esperado(const std::string& entrada) {
    Esperado e;
    size_t i = 0;
    for (;;) {
        size_t fin = entrada.find('\n', i);
        if (fin == std::string::npos) {
            e.demasiadoLarga = entrada.size() - i > red::MAX_ORDEN;
            return e;
        }
        if (fin - i > red::MAX_ORDEN) {
            e.demasiadoLarga = true;
            return e;
        }
        std::istringstream orden(entrada.substr(i, fin - i));
        std::string palabra;
        if (orden >> palabra && palabra == "salir")
            e.salir = true;
        ++e.respuestas;
        i = fin + 1;
    }
}

// Sends everything, then reads until the simulator closes.
std::string conversar(const std::string& entrada) {
    int fd = conectar(socketControl());
    exigir(fd >= 0, "the control socket does not answer");
    exigir(::send(fd, entrada.data(), entrada.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(entrada.size()),
           "the request was not taken");
    ::shutdown(fd, SHUT_WR);
    std::string respuesta;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        exigir(::poll(&p, 1, 30000) == 1, "the simulator stopped answering");
        char b[4096];
        ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        respuesta.append(b, size_t(n));
    }
    ::close(fd);
    return respuesta;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    std::string entrada(reinterpret_cast<const char*>(datos), largo);
    Esperado e = esperado(entrada);
    if (e.salir)
        return 0;
    std::string respuesta = conversar(entrada);

    // The answers, each ended by an empty line; no answer line is empty.
    size_t respuestas = 0, i = 0;
    while (i < respuesta.size()) {
        size_t fin = respuesta.find("\n\n", i);
        exigir(fin != std::string::npos, "an answer without its empty line");
        std::string primera = respuesta.substr(i, respuesta.find('\n', i) - i);
        exigir(primera == "OK" || primera.starts_with("ERROR "),
               "an answer that is neither OK nor ERROR");
        ++respuestas;
        i = fin + 2;
    }
    exigir(respuestas == e.respuestas + (e.demasiadoLarga ? 1 : 0),
           "not one answer for each request");
    return 0;
}
