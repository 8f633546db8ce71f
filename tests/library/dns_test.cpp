// The machine's name-server list around a connection: saved, put behind the
// connection's server, and put back.
#include "dns.h"
#include "maquina_instalada.h"

using namespace mirasol;
using namespace prueba;
namespace ui = platform::interaction;

namespace {

// 198.51.100.7 in the records' form.
constexpr uint32_t CPI = 198 | 51 << 8 | 100 << 16 | 7u << 24;

class Dns : public MaquinaInstalada {
protected:
    void SetUp() override {
        MaquinaInstalada::SetUp();
        prepararEntrada();
    }
    std::optional<std::string> lista() {
        return leerTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "NameServer");
    }
    std::optional<std::string> guardada() {
        return leerTexto(HKEY_LOCAL_MACHINE, CLAVE_IP, "dnsGuardado");
    }
};

TEST_F(Dns, DuranteLaConexionPrimeroElDeLaConexion) {
    ASSERT_TRUE(prepararDns(CPI));
    EXPECT_EQ(lista(), "198.51.100.7,192.0.2.1,192.0.2.2");
    EXPECT_EQ(guardada(), "192.0.2.1,192.0.2.2");
    auto e = entrada();
    EXPECT_EQ(std::vector<uint8_t>(e->dnsAddress, e->dnsAddress + 4),
              (std::vector<uint8_t>{198, 51, 100, 7}));
    EXPECT_STREQ(e->areaCode, " ");
    restaurarDns();
    EXPECT_EQ(lista(), "192.0.2.1,192.0.2.2");
    EXPECT_EQ(guardada(), "");
    // A second restore finds nothing saved and changes nothing.
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "NameServer", "10.0.0.1");
    restaurarDns();
    EXPECT_EQ(lista(), "10.0.0.1");
}

TEST_F(Dns, SinResolucionDeNombresLaListaNoSeToca) {
    for (const char* activo : {"0", "", "x1"}) {
        escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "EnableDNS", activo);
        ASSERT_TRUE(prepararDns(CPI)) << activo;
        EXPECT_EQ(lista(), "192.0.2.1,192.0.2.2") << activo;
        EXPECT_FALSE(guardada()) << activo;
        EXPECT_EQ(entrada()->dnsAddress[0], 198) << activo;
    }
    std::string l;
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "EnableDNS", "1");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "NameServer", "");
    EXPECT_FALSE(leerDnsSistema(&l));
    borrarClave(HKEY_LOCAL_MACHINE, CLAVE_TCP);
    EXPECT_FALSE(leerDnsSistema(&l));
    escribirDnsSistema("1.1.1.1");
    EXPECT_FALSE(existeClave(HKEY_LOCAL_MACHINE, CLAVE_TCP));
}

TEST_F(Dns, SinDispositivoNoSePrepara) {
    borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
    esperarPregunta(Mensaje::SIN_MODEM, ui::IDNO);
    esperarAviso(Mensaje::RECORDAR_MODEM);
    EXPECT_FALSE(prepararDns(CPI));
    EXPECT_EQ(lista(), "192.0.2.1,192.0.2.2");
    EXPECT_FALSE(guardada());
}

} // namespace
