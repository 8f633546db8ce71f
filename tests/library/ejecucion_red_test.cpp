// The provider's start on a line dialled into the network simulator: the
// first use of a provider that needs its own name server (the message, the
// name server stored, the redial, then the page), and a provider that starts
// its own application.
#include "espera.h"
#include "maquina_instalada.h"
#include "navegadores_apoyo.h"
#include "red.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <thread>

using namespace mirasol;
using namespace prueba;
namespace fs = std::filesystem;

namespace {

class EjecucionEnRed : public MaquinaInstalada {
protected:
    void SetUp() override {
        MaquinaInstalada::SetUp();
        ::setenv("NAVEGADOR_GRABACION", grabacion().c_str(), 1);
        escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol", servidor);
        // A provider of the test that starts the recording browser as its
        // application, and uses the network's own name server.
        std::string conf = configuracionDemo();
        conf.replace(conf.find("[usuarios]\n"), 11, "[usuarios]\nprueba@grabador = prueba\n");
        conf += "\n[proveedor grabador]\ndns = " + servidor +
                "\narranque <<FIN\nContent-type: application/x-msl\n\n" + instalarGrabador() +
                " --aplicacion\nFIN\n";
        red = std::make_unique<RedSimulada>(maquina.raiz(), conf);
        prepararEntrada();
        usarGrabador();
    }
    void TearDown() override {
        if (tarea)
            LiberarDescriptorTarea(tarea);
        colgar();
        MaquinaInstalada::TearDown();
    }

    // Polls as the user interface does (faster), at most a minute.
    bool esperarEstado(int16_t estado) {
        return prueba::esperarCondicion([&] { return conexionEstablecida() == estado; }, 60000);
    }
    void colgar() {
        prueba::esperarCondicion([] { return desconectar() == 1; }, 30000);
    }
    fs::path grabacion() const { return maquina.raiz() / "grabacion.txt"; }
    std::string esperarGrabacion() const { return prueba::esperarGrabacion(grabacion()); }
    void sinTrabajo() const {
        EXPECT_FALSE(fs::exists(maquina.raiz() / "c/castamar/dns.tmp"));
        EXPECT_FALSE(fs::exists(maquina.raiz() / "c/castamar/arranque.tmp"));
    }
    std::optional<uint32_t> dnsGuardado(const std::string& conexion) {
        auto bytes = leerBytes(HKEY_CURRENT_USER,
                               "Software\\Castamar\\Mirasol\\conexiones\\" + conexion, "dns");
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        uint32_t d;
        std::memcpy(&d, bytes->data(), 4);
        return d;
    }

    std::string servidor = direccionAleatoria();
    std::unique_ptr<RedSimulada> red;
    MirasolTarea tarea = 0;
};

TEST_F(EjecucionEnRed, PrimerUsoDeUnProveedorConSuServidorDeNombres) {
    ASSERT_EQ(definirConexion("Demo CPI", "900555010", "demo@cpi", "demo", 0), 1);
    EXPECT_EQ(dnsGuardado("Demo CPI"), inet_addr(servidor.c_str()));
    ASSERT_EQ(conectar("Demo CPI"), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));

    esperarAviso(Mensaje::CAMBIO_DNS);
    EXPECT_EQ(EjecutarAplicacion("cpi"), 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 2);
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_EQ(dnsGuardado("Demo CPI"), inet_addr("198.51.100.7"));
    sinTrabajo();
    EXPECT_FALSE(fs::exists(grabacion()));
    // The library hung up and dials again by itself.
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    tarea = EjecutarAplicacion("cpi");
    EXPECT_NE(tarea, 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    EXPECT_EQ(esperarGrabacion(), "argumentos 0\npagina C:\\castamar\\mirasol.htm\n");
    EXPECT_NE(leerFichero(maquina.raiz() / "c/castamar/mirasol.htm")
                  .find(cp1252("<h1>Bienvenido al CPI de demostración</h1>\r\n")),
              std::string::npos);
    sinTrabajo();
}

TEST_F(EjecucionEnRed, AplicacionDelProveedor) {
    ASSERT_EQ(definirConexion("Grabador", "900555010", "prueba@grabador", "prueba", 0), 1);
    ASSERT_EQ(conectar("Grabador"), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    tarea = EjecutarAplicacion("grabador");
    EXPECT_NE(tarea, 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    EXPECT_EQ(esperarGrabacion(), "argumentos 1\nargumento --aplicacion\npagina\n");
    sinTrabajo();

    // The same provider through EjecutarDns only: the name server is right.
    EXPECT_EQ(EjecutarDns("grabador"), 1);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    sinTrabajo();
    EXPECT_EQ(conexionEstablecida(), CONEXION_ESTABLECIDA);
}

} // namespace
