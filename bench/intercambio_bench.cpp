// One provider exchange (consultarProveedor: connect, request, both reply
// blocks, the two work files written) against a bare TCP connect, send and
// receive of the same bytes, both with the same in-process loopback server,
// in the same run, their repetitions interleaved. Compare the medians.
#include "maquina_bench.h"
#include "proveedores.h"
#include "servidor_proveedor.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using banco::comprobar;

constexpr int REPETICIONES = 12;
const char* const DIRECCION = "127.77.250.9";

// The demo's answer for the provider cpi: its name server and a page.
const std::string RESPUESTA =
    prueba::bloqueRed("198.51.100.7\r\n") +
    prueba::bloqueRed("Content-type: text/html\n<html><head><title>CPI de demostraci\xF3n</title>"
                      "</head>\n<body><h1>Bienvenido al CPI de demostraci\xF3n</h1>\n<p>Ha "
                      "entrado en la red Mirasol como usuario de demostraci\xF3n.</p></body>"
                      "</html>\n");

prueba::ServidorProveedor& servidor() {
    static prueba::ServidorProveedor* s = [] {
        banco::maquina();
        namespace reg = platform::registry;
        comprobar(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                   DIRECCION) == reg::OK,
                  "registry");
        return new prueba::ServidorProveedor(DIRECCION, RESPUESTA);
    }();
    return *s;
}

void BM_Intercambio(benchmark::State& estado) {
    servidor();
    const std::string arranque = mirasol::rutaFicheroTrabajo("arranque.tmp");
    const std::string dns = mirasol::rutaFicheroTrabajo("dns.tmp");
    for (auto _ : estado)
        comprobar(mirasol::consultarProveedor("cpi", arranque, dns), "exchange");
}

void BM_TcpDesnudoBase(benchmark::State& estado) {
    servidor();
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(4001);
    inet_pton(AF_INET, DIRECCION, &destino.sin_addr);
    const std::string peticion("\0\0\0\x03"
                               "cpi",
                               7);
    char buffer[4096];
    for (auto _ : estado) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        comprobar(::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) == 0,
                  "connect");
        comprobar(::send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL) == 7, "send");
        size_t recibido = 0;
        while (recibido < RESPUESTA.size()) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            comprobar(n > 0, "recv");
            recibido += static_cast<size_t>(n);
        }
        ::close(fd);
    }
}

BENCHMARK(BM_Intercambio);
BENCHMARK(BM_TcpDesnudoBase);

} // namespace

int main(int argc, char** argv) {
    return banco::ejecutar(argc, argv, REPETICIONES);
}
