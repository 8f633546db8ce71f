// The control socket against peers that do not play along: silent clients
// that take every place, a log flooded with long lines and read back slowly.
#include "central.h"
#include "comun.h"
#include "control.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace prueba;
using Reloj = std::chrono::steady_clock;

namespace {

double msDesde(Reloj::time_point inicio) {
    return std::chrono::duration<double, std::milli>(Reloj::now() - inicio).count();
}

int conectarControl(const std::filesystem::path& maquina) {
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::string ruta = (maquina / "run/red.sock").string();
    std::strncpy(dir.sun_path, ruta.c_str(), sizeof dir.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the peer closed `fd` within `msReales` (what it sent is skipped).
bool cerradoPorElOtro(int fd, int msReales) {
    auto inicio = Reloj::now();
    while (msDesde(inicio) < msReales) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char datos[4096];
        if (::recv(fd, datos, sizeof datos, 0) <= 0)
            return true;
    }
    return false;
}

// The simulator's resident memory in kilobytes.
long memoriaResidente(pid_t pid) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.rfind("VmRSS:", 0) == 0)
            return std::stol(linea.substr(6));
    return -1;
}

// Provider requests for an unknown provider whose name is `nombre`, `veces`
// times, never more at once than the server takes (64).
void pedirProveedorDesconocido(const std::string& servidor, const std::string& nombre, int veces) {
    uint32_t be = htonl(uint32_t(nombre.size()));
    std::string peticion = std::string(reinterpret_cast<const char*>(&be), 4) + nombre;
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(4001);
    inet_pton(AF_INET, servidor.c_str(), &dir.sin_addr);
    for (int hecho = 0; hecho < veces;) {
        std::vector<int> tanda;
        for (; hecho < veces && tanda.size() < 50; ++hecho) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
            ::send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL);
            tanda.push_back(fd);
        }
        for (int fd : tanda) {
            EXPECT_TRUE(cerradoPorElOtro(fd, 10000));
            ::close(fd);
        }
    }
}

} // namespace

// Sixteen peers that connect and say nothing (or half a request) take every
// place; the next request waits in the queue until the idle bound drops
// them, and no longer.
TEST(Control, LosClientesMudosSeCortanTrasLaEspera) {
    constexpr int ESPERA_MS = 1000; // real time, whatever the scale
    RedDePrueba p(20, "espera_control = " + std::to_string(ESPERA_MS) + "ms\n");
    std::vector<int> mudos;
    auto inicio = Reloj::now();
    for (size_t i = 0; i < red::MAX_CLIENTES_CONTROL; ++i) {
        int fd = conectarControl(p.maquina.raiz());
        ASSERT_GE(fd, 0);
        if (i % 2)
            ::send(fd, "lis", 3, MSG_NOSIGNAL);
        mudos.push_back(fd);
    }
    EXPECT_EQ(p.red.orden("listo").at(0), "OK");
    double ms = msDesde(inicio);
    EXPECT_GE(ms, ESPERA_MS * 0.9) << "answered while every place was taken";
    EXPECT_LT(ms, ESPERA_MS + 3000);
    for (int fd : mudos) {
        EXPECT_TRUE(cerradoPorElOtro(fd, 500));
        ::close(fd);
    }

    // A peer that sends whole requests keeps its place past the bound.
    int fd = conectarControl(p.maquina.raiz());
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ESPERA_MS / 2));
        ASSERT_EQ(::send(fd, "listo\n", 6, MSG_NOSIGNAL), 6);
        EXPECT_FALSE(cerradoPorElOtro(fd, 100)) << "request " << i;
    }
    ::close(fd);
}

// Thousands of requests logged with 4 KB names: the log keeps its last lines,
// shortened, in bounded memory, and a reader that takes its time still gets
// the whole answer with its closing empty line.
TEST(Control, UnRegistroInundadoCabeYSeEnviaEntero) {
    // In sanitizer builds AddressSanitizer keeps freed memory in quarantine
    // (256 MB, and a cache per thread), so that the resident size would say
    // nothing of what the log holds: this test's simulator keeps none.
    const char* opciones = std::getenv("ASAN_OPTIONS");
    std::string sinCuarentena = opciones && *opciones ? std::string(opciones) + ":" : "";
    sinCuarentena += "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    ::setenv("ASAN_OPTIONS", sinCuarentena.c_str(), 1);
    RedDePrueba p(20, "espera_control = 1s\n");
    ASSERT_EQ(p.red.orden("listo").at(0), "OK");
    long antes = memoriaResidente(p.red.pid());
    std::string nombre(4000, 'n');
    pedirProveedorDesconocido(p.servidor, nombre, 6000);
    pedirProveedorDesconocido(p.servidor, "ultimo", 1);
    long inundado = memoriaResidente(p.red.pid());

    int fd = conectarControl(p.maquina.raiz());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "registro\n", 9, MSG_NOSIGNAL), 9);
    std::string respuesta;
    auto inicio = Reloj::now();
    while (respuesta.find("\n\n") == std::string::npos && msDesde(inicio) < 20000) {
        // Slower than the idle bound over the whole answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char datos[16384];
        ssize_t n = ::recv(fd, datos, sizeof datos, MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n > 0)
            respuesta.append(datos, size_t(n));
    }
    ::close(fd);
    EXPECT_GT(msDesde(inicio), 1000.0);
    long despues = memoriaResidente(p.red.pid());

    auto fin = respuesta.find("\n\n");
    ASSERT_NE(fin, std::string::npos) << "cut after " << respuesta.size() << " bytes";
    EXPECT_EQ(fin + 2, respuesta.size());
    EXPECT_EQ(respuesta.rfind("OK\n", 0), 0u);
    EXPECT_LE(respuesta.size(), red::MAX_BYTES_REGISTRO + 16);
    EXPECT_NE(respuesta.find("\nintercambio ultimo desconocido\n\n"), std::string::npos);
    std::string larga =
        "intercambio " + std::string(red::MAX_LINEA_REGISTRO - 15, 'n') + "\u2026\n";
    EXPECT_NE(respuesta.find("\n" + larga), std::string::npos) << "a long line, shortened";
    // The log held whole would be 10000 lines of 4 KB, 40 MB, before any copy
    // for the answer.
    EXPECT_LT(despues - antes, 8 * 1024)
        << "kB: " << antes << " -> " << inundado << " -> " << despues;
}
