// The README's demo (tools/demo.sh) without a display, on a machine of the
// test's own, while another program listens at the machine's server address
// 127.77.0.1:4001: the simulator serves on the next free address, which the
// demo writes into the machine, and the whole session is in the log.
#include "maquina.h"
#include "platform/registry.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

TEST(Demo, ASessionWhenTheServersAddressIsTaken) {
    // Taken by this test, or already by someone else: either way taken. The
    // address may still hold connections of an earlier demo in TIME_WAIT,
    // which keep a plain bind out but not a listener.
    int otro = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int si = 1;
    ::setsockopt(otro, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(4001);
    ::inet_pton(AF_INET, "127.77.0.1", &dir.sin_addr);
    if (::bind(otro, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0) {
        ASSERT_EQ(::listen(otro, 4), 0);
    }

    prueba::MaquinaTemporal maquina;
    fs::path demo = fs::path(std::getenv("MIRASOL_FUENTES")) / "tools" / "demo.sh";
    std::string salida;
    int codigo =
        prueba::ejecutarPrograma({"/usr/bin/env", "MIRASOL_MAQUINA=" + maquina.raiz().string(),
                                  demo.string(), prueba::programa("").string()},
                                 &salida);
    ::close(otro);
    EXPECT_EQ(codigo, 0) << salida;
    EXPECT_NE(salida.find("Máquina de demostración instalada en " + maquina.raiz().string() + "\n"),
              std::string::npos)
        << salida;
    EXPECT_NE(salida.find("127.77.0.1:4001 está ocupado por otro programa"), std::string::npos)
        << salida;
    // The simulator's address, and the machine's.
    const std::string marca = "network/demo.conf, servidor ";
    auto desde = salida.find(marca);
    ASSERT_NE(desde, std::string::npos) << salida;
    desde += marca.size();
    std::string servidor = salida.substr(desde, salida.find(':', desde) - desde);
    EXPECT_NE(servidor, "127.77.0.1");
    std::string registrado;
    EXPECT_TRUE(platform::registry::readString(platform::registry::CURRENT_USER,
                                               "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                               &registrado));
    EXPECT_EQ(registrado, servidor);
    for (const char* linea : {"Estado: Conectado", "Inicio de conexión  Demo CPI",
                              "Reconexión / Cambio de DNS  Demo CPI", "Desconexión  Demo CPI"})
        EXPECT_NE(salida.find(linea), std::string::npos) << linea << "\n" << salida;
}

} // namespace
