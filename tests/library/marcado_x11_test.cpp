// The system's connection-status window on a real display: found once the
// line is ready, hidden before the connection counts as established, and
// gone with the hang-up.
#include "conexion_simulada.h"
#include "platform/window.h"

using namespace prueba;
namespace win = platform::window;

namespace {

using MarcadoConPantalla = ConexionSimulada;

TEST_F(MarcadoConPantalla, LaVentanaDeEstadoSeOcultaAntesDeEstablecerLaConexion) {
    ASSERT_TRUE(win::windowSystem());
    const std::string titulo = "Conectado a ---mirasol---";
    ASSERT_EQ(conectar("Prueba"), 1);
    ASSERT_TRUE(esperarEstado(CONEXION_ESTABLECIDA));
    auto ventanaEstado = win::find("", titulo);
    ASSERT_TRUE(ventanaEstado);
    EXPECT_FALSE(win::isVisible(*ventanaEstado));
    ASSERT_TRUE(desconectarDelTodo());
    EXPECT_TRUE(esperarCondicion([&] { return !win::find("", titulo); }, 5000));
}

} // namespace
