// The provider's start against a server in the test, with no line up: the
// execution codes, the name-server message, the work files removed, the
// start document carried out with the recording browser.
#include "mirasol.h"
#include "navegadores_apoyo.h"
#include "red.h"
#include "servidor_proveedor.h"

using namespace mirasol;
using namespace prueba;
namespace fs = std::filesystem;

namespace {

class Ejecucion : public ConNavegadores {
protected:
    void SetUp() override {
        ConNavegadores::SetUp();
        escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol", direccion);
    }
    void TearDown() override {
        if (tarea)
            LiberarDescriptorTarea(tarea);
        ConNavegadores::TearDown();
    }
    // Neither work file is left in the installation directory.
    void sinTrabajo() const {
        EXPECT_FALSE(fs::exists(maquina.raiz() / "c/castamar/dns.tmp"));
        EXPECT_FALSE(fs::exists(maquina.raiz() / "c/castamar/arranque.tmp"));
    }

    std::string direccion = direccionAleatoria();
    MirasolTarea tarea = 0;
};

TEST_F(Ejecucion, ServidorInalcanzable) {
    EXPECT_EQ(EjecutarDns("cpi"), 0);
    EXPECT_EQ(ObtenerErrorEjecucion(), 1);
    EXPECT_EQ(EjecutarAplicacion("cpi"), 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 1);
    sinTrabajo();

    // A reply cut in its second block leaves a name-server file behind,
    // which goes too.
    ServidorProveedor servidor(direccion, bloqueRed("1.2.3.4") + longitudRed(50) + "Loc");
    EXPECT_EQ(EjecutarDns("cpi"), 0);
    EXPECT_EQ(ObtenerErrorEjecucion(), 1);
    sinTrabajo();
    EXPECT_TRUE(cajas.cajas().empty());
}

// With no connection in use the stored name server counts as 0, so any
// other address is a change (the message and the redial are seen on a real
// line, in ejecucion_red_test; without a title no box is shown here).
TEST_F(Ejecucion, OtroServidorDeNombres) {
    ServidorProveedor servidor(direccion,
                               bloqueRed("198.51.100.7\r\n") + bloqueRed("Location: http://x/\n"));
    usarGrabador();
    fijarTituloYVentana("", 0);
    EXPECT_EQ(EjecutarAplicacion("cpi"), 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 2);
    sinTrabajo();
    EXPECT_FALSE(fs::exists(grabacion()));
}

TEST_F(Ejecucion, ElServidorDeNombresYaEsElBueno) {
    // Blanks and a line end around the address; 0.0.0.0 is the address
    // stored for "no connection".
    ServidorProveedor servidor(direccion, bloqueRed(" \t0.0.0.0 \r\n") +
                                              bloqueRed("Content-type: application/x-msl\n\n" +
                                                        instalarGrabador() + " cpi\n"));
    usarGrabador();
    EXPECT_EQ(EjecutarDns("cpi"), 1);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    sinTrabajo();
    EXPECT_FALSE(fs::exists(grabacion()));

    tarea = EjecutarAplicacion("cpi");
    EXPECT_NE(tarea, 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    EXPECT_EQ(esperarGrabacion(), "argumentos 1\nargumento cpi\npagina\n");
    sinTrabajo();
    EXPECT_EQ(servidor.peticiones(), (std::vector<std::string>(2, std::string("\0\0\0\x03"
                                                                              "cpi",
                                                                              7))));
    EXPECT_TRUE(cajas.cajas().empty());

    // A host program is refused like a document that starts nothing: no
    // task with the code 0, so the main program shows its error and hangs up.
    fs::remove(grabacion());
    servidor.responder(bloqueRed("0.0.0.0") + bloqueRed("Content-type: application/x-msl\n\n" +
                                                        rutaGrabador() + " cpi\n"));
    EXPECT_EQ(EjecutarAplicacion("cpi"), 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    sinTrabajo();
    EXPECT_FALSE(fs::exists(grabacion()));
}

TEST_F(Ejecucion, NavegadorDelLlamador) {
    ServidorProveedor servidor(direccion,
                               bloqueRed("0.0.0.0") + bloqueRed("Location: http://cpi/\n"));
    escribirTexto(HKEY_CURRENT_USER, CLAVE_IE, "Start Page", "about:blank");
    ::setenv("NAVEGADOR_PAGINA", (std::string("registro|") + CLAVE_IE + "|Start Page").c_str(), 1);
    tarea = EjecutarAplicacionEx("cpi", rutaGrabador().c_str(), 0, 1);
    EXPECT_NE(tarea, 0u);
    EXPECT_EQ(esperarGrabacion(), "argumentos 0\npagina http://cpi/\n");

    // A document that starts nothing: code 0, no task.
    servidor.responder(bloqueRed("0.0.0.0") + bloqueRed("Nada\n"));
    EXPECT_EQ(EjecutarAplicacionEx("cpi", rutaGrabador().c_str(), 0, 1), 0u);
    EXPECT_EQ(ObtenerErrorEjecucion(), 0);
    sinTrabajo();
}

} // namespace
