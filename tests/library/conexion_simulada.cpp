/*
 * Runs the library against a simulated access network on a temporary machine. SetUp builds things
 * in the order they depend on each other: the installed machine, the simulator on its root, the
 * scripted boxes, the library start that uses them up, and last one stored connection. The tests
 * then work on those same members, reading the simulator's log through its text orders and
 * scripting further boxes as they go. TearDown hangs up through the same polling helper that the
 * waits use.
 */
#include "conexion_simulada.h"

#include "espera.h"
#include "platform/interaction.h"
#include "platform/registry.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace ui = platform::interaction;
namespace reg = platform::registry;

namespace prueba {

std::string mensaje(std::initializer_list<const char*> lineas) {
    std::string texto;
    for (const char* l : lineas) {
        // The separator depends on the text gathered so far, so "a" and "b" give two lines with no
        // line feed at the end, while an empty first line would add none.
        if (!texto.empty())
            texto += '\n';
        texto += l;
    }
    return cp1252(texto);
}

std::string mensajeErrorMarcado() {
    return mensaje({"No se ha podido marcar el número de teléfono. Compruebe",
                    "que su formato es correcto y que ha definido alguna",
                    "ubicación válida en el panel de control de Windows 95."});
}

std::string mensajeDialogoUbicaciones() {
    return mensaje({"No se puede abrir el diálogo de configuración de ubicaciones."});
}

std::string mensajeSinUbicacion() {
    return mensaje({"No hay definida ninguna ubicación en el panel de",
                    "control de Windows 95. ¿Desea hacerlo ahora?"});
}

std::optional<std::string> valorMaquina(const std::string& ruta, const std::string& nombre) {
    return leerTexto(reg::LOCAL_MACHINE, ruta, nombre);
}

size_t hilosDelProceso() {
    size_t n = 0;
    for ([[maybe_unused]] auto& hilo : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A failed ASSERT ends SetUp at once; googletest then skips the test body but still runs TearDown.
void ConexionSimulada::SetUp() {
    maquina.instalar();
    red.emplace(maquina.raiz(), configuracionRed());
    // The first start makes the entry and confirms it in the editor.
    cajas.esperar(cp1252("Mirasol: atención"),
                  mensaje({"Esta es la primera vez que accede al servicio Mirasol.",
                           "Deberá configurar los datos relativos al puerto de",
                           "comunicaciones y el módem mediante los dialogos que",
                           "aparecerán a continuación."}),
                  ui::MB_ICONASTERISK | ui::MB_OK, ui::IDOK);
    // Both expectations must be in place before arrancar, which meets the box and the editor
    // during its own call.
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    ASSERT_EQ(arrancar(), 0);
    ASSERT_EQ(cajas.pendientes(), 0u);
    ASSERT_EQ(definirConexion("Prueba", ACCESO, "demo@cpi", "demo", DNS_PRUEBA), 1);
}

// SetUp calls this, not the constructor, so an override in a derived fixture takes effect.
std::string ConexionSimulada::configuracionRed() {
    return configuracionDemo(direccionAleatoria());
}

void ConexionSimulada::TearDown() {
    // The library is idle again for the next test of the process.
    EXPECT_TRUE(desconectarDelTodo());
}

int16_t ConexionSimulada::arrancar() {
    int16_t codigo = iniciarEx("Mirasol", ventana.hwnd());
    senalesPorDefecto();
    return codigo;
}

bool ConexionSimulada::esperarEstado(int16_t estado, int msReales) {
    return esperarCondicion([&] { return conexionEstablecida() == estado; }, msReales);
}

bool ConexionSimulada::desconectarDelTodo() {
    return esperarCondicion([] { return desconectar() == 1; });
}

std::vector<std::string> ConexionSimulada::registro() {
    auto lineas = red->orden("registro");
    // Only a leading "OK" is dropped; any other answer comes back whole, so a refused order shows
    // up in the caller's comparison.
    if (!lineas.empty() && lineas.front() == "OK")
        lineas.erase(lineas.begin());
    return lineas;
}

std::vector<std::string> ConexionSimulada::llamadas() {
    std::vector<std::string> numeros;
    for (const std::string& l : registro())
        if (l.starts_with("llamada "))
            numeros.push_back(l.substr(std::strlen("llamada ")));
    return numeros;
}

void ConexionSimulada::vaciarRegistro() {
    red->orden("registro vaciar");
}

void ConexionSimulada::esperarError(const std::string& texto) {
    cajas.esperar("Mirasol: error", texto, ui::MB_ICONHAND | ui::MB_OK, ui::IDOK);
}

void ConexionSimulada::esperarPregunta(const std::string& texto, int respuesta) {
    cajas.esperar(cp1252("Mirasol: atención"), texto, ui::MB_ICONQUESTION | ui::MB_YESNO,
                  respuesta);
}

void ConexionSimulada::cambiarEntrada(const std::function<void(platform::ras::Entry&)>& cambio) {
    auto bytes = leerBytes(reg::LOCAL_MACHINE, CLAVE_ENTRADA, "Entrada");
    // The size check comes before the copy, so memcpy cannot read past the stored bytes. A failed
    // ASSERT leaves this function only; the calling test goes on.
    ASSERT_TRUE(bytes && bytes->size() == sizeof(platform::ras::Entry));
    platform::ras::Entry e;
    std::memcpy(&e, bytes->data(), sizeof e);
    cambio(e);
    reg::Key clave = 0;
    ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE, CLAVE_ENTRADA, &clave), reg::OK);
    // EXPECT and not ASSERT, so that a failed write still reaches closeKey.
    EXPECT_EQ(reg::setValue(clave, "Entrada", reg::REG_BINARY, &e, sizeof e), reg::OK);
    reg::closeKey(clave);
}

} // namespace prueba
