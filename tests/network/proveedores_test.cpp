// The provider exchange on TCP 4001, spoken by a test client: the answers
// of each provider, hostile answers on request, and bounded requests.
#include "comun.h"
#include "configuracion.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace prueba;

namespace {

std::string longitud(uint32_t n) {
    uint32_t be = htonl(n);
    return std::string(reinterpret_cast<const char*>(&be), 4);
}

std::string bloque(const std::string& s) {
    return longitud(uint32_t(s.size())) + s;
}

int conectar(const std::string& servidor) {
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(4001);
    inet_pton(AF_INET, servidor.c_str(), &dir.sin_addr);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Respuesta {
    std::string datos;
    bool cerrada = false; // the server closed the connection
};

// Reads until the server closes or `msReales` pass.
Respuesta leerHastaCierre(int fd, int msReales = 10000) {
    Respuesta r;
    auto inicio = std::chrono::steady_clock::now();
    for (;;) {
        auto pasado = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - inicio)
                          .count();
        if (pasado >= msReales)
            return r;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(msReales - pasado)) <= 0)
            continue;
        char datos[4096];
        ssize_t n = ::recv(fd, datos, sizeof datos, 0);
        if (n <= 0) {
            r.cerrada = true;
            return r;
        }
        r.datos.append(datos, size_t(n));
    }
}

Respuesta intercambio(const std::string& servidor, const std::string& peticion,
                      int msReales = 10000) {
    int fd = conectar(servidor);
    if (fd < 0)
        return {};
    ::send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL);
    Respuesta r = leerHastaCierre(fd, msReales);
    ::close(fd);
    return r;
}

std::string documento(const std::string& proveedor) {
    red::Configuracion c;
    std::string error;
    red::analizarConfiguracion(configuracionDemo(), ".", &c, &error);
    return c.proveedores[proveedor].arranque;
}

} // namespace

TEST(Proveedores, CadaProveedorSuDnsYSuDocumento) {
    RedDePrueba p;
    EXPECT_EQ(bloque("cpi"), std::string("\0\0\0\x03"
                                         "cpi",
                                         7));
    struct Caso {
        std::string proveedor, dns, primeraLinea;
    } casos[] = {
        {"cpi", "198.51.100.7", "Content-type: text/html\n"},
        {"mirasol", "127.77.0.1", "Location: http://127.77.0.1/mirasol/inicio.htm\n"},
        {"aplic", "127.77.0.1", "Content-type: application/x-msl\n"},
    };
    for (auto& c : casos) {
        auto r = intercambio(p.servidor, bloque(c.proveedor));
        EXPECT_TRUE(r.cerrada) << c.proveedor;
        EXPECT_EQ(r.datos, bloque(c.dns + "\r\n") + bloque(documento(c.proveedor))) << c.proveedor;
        EXPECT_EQ(documento(c.proveedor).rfind(c.primeraLinea, 0), 0u) << c.proveedor;
        EXPECT_TRUE(p.red.esperarRegistro("intercambio " + c.proveedor));
    }

    ASSERT_EQ(p.red.orden("dns cpi 198.51.100.8")[0], "OK");
    EXPECT_EQ(intercambio(p.servidor, bloque("cpi")).datos.substr(0, 18),
              bloque("198.51.100.8\r\n"));
    EXPECT_EQ(p.red.orden("dns nadie 198.51.100.8")[0], "ERROR proveedor desconocido: nadie");
    EXPECT_EQ(p.red.orden("dns cpi 198.51.100")[0].substr(0, 9), "ERROR uso");
}

TEST(Proveedores, PeticionesMalasSeCierranSinRespuesta) {
    RedDePrueba p(20, "espera_peticion = 5s\n");
    struct Caso {
        std::string peticion, registro;
    } casos[] = {
        {bloque("nadie"), "intercambio nadie desconocido"},
        {bloque(""), "intercambio  desconocido"},
        {longitud(4097) + std::string(4097, 'x'), "intercambio rechazado longitud 4097"},
        {longitud(0x7FFFFFFF), "intercambio rechazado longitud 2147483647"},
        {longitud(0xFFFFFFFF) + "cpi", "intercambio rechazado longitud 4294967295"},
    };
    for (auto& c : casos) {
        auto r = intercambio(p.servidor, c.peticion);
        EXPECT_TRUE(r.cerrada) << c.registro;
        EXPECT_EQ(r.datos, "") << c.registro;
        EXPECT_TRUE(p.red.esperarRegistro(c.registro)) << c.registro;
    }
    // A request that never completes is dropped after the request wait.
    auto inicio = std::chrono::steady_clock::now();
    auto r = intercambio(p.servidor, longitud(3) + "cp");
    EXPECT_TRUE(r.cerrada);
    EXPECT_EQ(r.datos, "");
    EXPECT_GE(msMaquina(inicio, p.red.escala()), 5000);
}

TEST(Proveedores, RespuestasHostiles) {
    RedDePrueba p;
    const std::string dns = "198.51.100.7\r\n", doc = documento("cpi");
    struct Caso {
        std::string orden, proveedor, respuesta;
    } casos[] = {
        {"hostil cpi cero", "cpi", longitud(0) + bloque(doc)},
        {"hostil cpi negativo", "cpi", longitud(0xFFFFFFFF) + dns},
        {"hostil cpi enorme", "cpi", longitud(0x7FFFFFFF) + dns},
        {"hostil cpi corte", "cpi",
         bloque(dns) + longitud(uint32_t(doc.size())) + doc.substr(0, doc.size() / 2)},
        {"hostil cpi ninguno", "cpi", bloque(dns) + bloque(doc)},
        {"hostil * cero", "mirasol", longitud(0) + bloque(documento("mirasol"))},
        {"hostil * ninguno", "mirasol", bloque("127.77.0.1\r\n") + bloque(documento("mirasol"))},
    };
    for (auto& c : casos) {
        ASSERT_EQ(p.red.orden(c.orden)[0], "OK") << c.orden;
        auto r = intercambio(p.servidor, bloque(c.proveedor));
        EXPECT_TRUE(r.cerrada) << c.orden;
        EXPECT_EQ(r.datos, c.respuesta) << c.orden;
    }
    EXPECT_EQ(p.red.orden("hostil cpi raro")[0].substr(0, 9), "ERROR uso");

    // Silent: the connection stays open and nothing comes.
    ASSERT_EQ(p.red.orden("hostil cpi mudo")[0], "OK");
    int fd = conectar(p.servidor);
    ::send(fd, bloque("cpi").data(), 7, MSG_NOSIGNAL);
    auto r = leerHastaCierre(fd, 500);
    EXPECT_FALSE(r.cerrada);
    EXPECT_EQ(r.datos, "");
    ::close(fd);
    EXPECT_TRUE(p.red.esperarRegistro("intercambio cpi mudo"));
}

TEST(Proveedores, GoteoDeUnByteCadaSegundo) {
    RedDePrueba p(500);
    ASSERT_EQ(p.red.orden("hostil mirasol goteo")[0], "OK");
    std::string esperada = bloque("127.77.0.1\r\n") + bloque(documento("mirasol"));
    auto inicio = std::chrono::steady_clock::now();
    auto r = intercambio(p.servidor, bloque("mirasol"), 60000);
    EXPECT_TRUE(r.cerrada);
    EXPECT_EQ(r.datos, esperada);
    EXPECT_GE(msMaquina(inicio, p.red.escala()), double(esperada.size() - 1) * 1000);
}

TEST(Proveedores, MuchosClientesALaVez) {
    RedDePrueba p;
    std::vector<int> clientes;
    for (int i = 0; i < 40; ++i) {
        int fd = conectar(p.servidor);
        ASSERT_GE(fd, 0);
        clientes.push_back(fd);
    }
    for (int fd : clientes)
        ::send(fd, bloque("cpi").data(), 7, MSG_NOSIGNAL);
    std::string esperada = bloque("198.51.100.7\r\n") + bloque(documento("cpi"));
    for (int fd : clientes) {
        auto r = leerHastaCierre(fd);
        EXPECT_EQ(r.datos, esperada);
        ::close(fd);
    }
}
