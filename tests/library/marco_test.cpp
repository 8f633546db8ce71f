// The library's frame: the catalogue, the boxes, the registry layer, the
// splash window's closing and the main-window hook with dropped files.
#include "apoyo_biblioteca.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "marco.h"
#include "mirasol.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "tareas.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace mirasol;
namespace reg = platform::registry;
namespace ui = platform::interaction;
namespace win = platform::window;
using prueba::cp1252;

namespace {

const std::string ERROR_ = cp1252("Mirasol: error");
const std::string ATENCION = cp1252("Mirasol: atención");

class Marco : public ::testing::Test {
protected:
    void SetUp() override { fijarTituloYVentana("Mirasol", 77); }
    prueba::MaquinaTemporal maquina;
};

TEST_F(Marco, CatalogoConSusTextosExactos) {
    struct Caso {
        Mensaje clave;
        const char* texto;
    };
    const Caso casos[] = {
        {Mensaje::ERROR_REGISTRO,
         "Se ha producido un error accediendo al registro\nde configuraciones de Windows para "
         "escribir o leer\nlos datos de una conexión. Verifique que Mirasol\nse ha instalado "
         "correctamente. Si el problema\npersiste, intente reinstalar Mirasol"},
        {Mensaje::DATOS_CONEXION,
         "Alguno de los datos de la conexión (teléfono,\nidentidad o clave), tiene una longitud "
         "mayor\nque lo permitido o un formato incorrecto. Por\nfavor, revise dichos datos."},
        {Mensaje::CAMBIO_DNS,
         "Esta es la primera vez que accede a este proveedor de información\no su dirección de "
         "DNS se ha modificado. Es necesario volver a\nestablecer la comunicación para "
         "actualizar dicha dirección."},
        {Mensaje::SIN_MODEM, "No hay configurado ningún módem u otro dispositivo\n(por ejemplo, "
                             "una tarjeta RDSI), que permita acceder\na Mirasol. ¿Desea "
                             "configurarlo ahora?\n"},
        {Mensaje::RECORDAR_MODEM, "Recuerde que, para acceder a Mirasol, es necesario\n"
                                  "configurar algún modem o tarjeta RDSI."},
        {Mensaje::PRIMER_ACCESO,
         "Esta es la primera vez que accede al servicio Mirasol.\nDeberá configurar los datos "
         "relativos al puerto de\ncomunicaciones y el módem mediante los dialogos "
         "que\naparecerán a continuación."},
        {Mensaje::ACCESO_BORRADO,
         "Alguna aplicación ha borrado el Acceso Telefónico a\nredes de Mirasol. Es necesario "
         "volver a configurarlo.\nDeberá configurar los datos relativos al puerto "
         "de\ncomunicaciones y el módem mediante los dialogos que\naparecerán a continuación."},
        {Mensaje::MODEMS_CAMBIADOS,
         "Se ha modificado la configuración de módems del sistema\nDeberá configurar los datos "
         "relativos al puerto de\ncomunicaciones y el módem mediante los dialogos "
         "que\naparecerán a continuación."},
        {Mensaje::DIALOGO_MODEMS, "No se puede abrir el diálogo de configuración de modems"},
        {Mensaje::ERROR_GRAVE, "Mirasol ha detectado un error grave y terminará."},
        {Mensaje::ERROR_NAVEGADOR,
         "Error accediendo a los datos de configuración\ndel navegador activo. Mirasol a "
         "detectado una\ninconsistencia en el registro de configuraciones\no en el fichero .ini "
         "correspondiente. Pruebe a\ndesinatalar y volver instalar su navegador con\nel menú "
         "Configurar->Navegadores."},
        {Mensaje::SIN_NAVEGADOR, "No se ha definido ningún navegador como activo.\nUtilice el "
                                 "menú Configurar->Navegadores."},
        {Mensaje::DIALOGO_UBICACIONES,
         "No se puede abrir el diálogo de configuración de ubicaciones."},
        {Mensaje::SIN_UBICACION, "No hay definida ninguna ubicación en el panel de\ncontrol de "
                                 "Windows 95. ¿Desea hacerlo ahora?"},
        {Mensaje::ERROR_MARCADO,
         "No se ha podido marcar el número de teléfono. Compruebe\nque su formato es correcto y "
         "que ha definido alguna\nubicación válida en el panel de control de Windows 95."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(texto(c.clave), cp1252(c.texto)) << c.texto;
}

TEST_F(Marco, CajasConTituloPropietarioEIcono) {
    prueba::ProveedorGuionizado cajas;
    cajas.esperar(ERROR_, "uno", ui::MB_ICONHAND | ui::MB_OK, ui::IDOK);
    cajas.esperar(ATENCION, "dos", ui::MB_ICONASTERISK | ui::MB_OK, ui::IDOK);
    cajas.esperar(ATENCION, "tres", ui::MB_ICONQUESTION | ui::MB_YESNO, ui::IDYES);
    cajas.esperar(ATENCION, "cuatro", ui::MB_ICONQUESTION | ui::MB_YESNO, ui::IDNO);
    mostrarError("uno");
    mostrarAviso("dos");
    EXPECT_TRUE(preguntarSiNo("tres"));
    EXPECT_FALSE(preguntarSiNo("cuatro"));
    for (const prueba::Caja& c : cajas.cajas())
        EXPECT_EQ(c.propietario, 77u);
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(Marco, SinTituloNoHayCajasYLaPreguntaEsNo) {
    prueba::ProveedorGuionizado cajas; // any box would fail the test
    for (const char* titulo : {static_cast<const char*>(nullptr), ""}) {
        fijarTituloYVentana(titulo, 77);
        mostrarError("uno");
        mostrarAviso("dos");
        EXPECT_FALSE(preguntarSiNo("tres"));
    }
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(Marco, UnTituloLargoSeCortaParaQueQuepaElTituloDeLaCaja) {
    fijarTituloYVentana(std::string(600, 'x').c_str(), 0);
    prueba::ProveedorGuionizado cajas;
    cajas.esperar(std::string(501, 'x') + cp1252(": atención"), "t", ui::IDOK);
    mostrarAviso("t");
    EXPECT_EQ(cajas.cajas().at(0).titulo.size(), 511u);
}

TEST_F(Marco, LeerValorSegunTipoYCapacidad) {
    struct Caso {
        const char* nombre;
        uint32_t tipo;
        std::string bytes;
        uint32_t capacidad;
        uint32_t longitud;
    };
    const Caso casos[] = {
        {"texto", reg::REG_SZ, std::string("abc\0", 4), 16, 3},
        {"texto sin nulo", reg::REG_SZ, "abc", 16, 0},
        {"texto vacio", reg::REG_SZ, std::string("\0", 1), 16, 0},
        {"texto justo", reg::REG_SZ, std::string("abc\0", 4), 4, 3},
        {"no cabe", reg::REG_SZ, std::string("abcd\0", 5), 4, 0},
        {"binario", reg::REG_BINARY, std::string("\0\1\2", 3), 16, 3},
        {"binario grande", reg::REG_BINARY, "12345", 4, 0},
        {"entero", reg::REG_DWORD, "\1\2\3\4", 4, 4},
    };
    Clave clave = crearClave(HKEY_CURRENT_USER, "Prueba");
    ASSERT_NE(clave, 0u);
    for (const Caso& c : casos)
        reg::setValue(clave, c.nombre, c.tipo, c.bytes.data(), c.bytes.size());
    for (const Caso& c : casos) {
        char buffer[16];
        EXPECT_EQ(leerValor(clave, c.nombre, buffer, c.capacidad), c.longitud) << c.nombre;
    }
    char buffer[16];
    EXPECT_EQ(leerValor(clave, "falta", buffer, sizeof buffer), 0u);
    EXPECT_EQ(leerCadena(clave, "texto vacio"), nullptr);
    EXPECT_STREQ(leerCadena(clave, "texto"), "abc");
    uint32_t entero = 0;
    EXPECT_TRUE(leerEntero(clave, "entero", &entero));
    EXPECT_EQ(entero, 0x04030201u);
    EXPECT_FALSE(leerEntero(clave, "binario grande", &entero));
    EXPECT_TRUE(cerrarClave(clave));
}

TEST_F(Marco, EscriturasGuardanTipoYBytes) {
    Clave clave = crearClave(HKEY_CURRENT_USER, "Prueba");
    ASSERT_TRUE(escribirCadena(clave, "c", "abc"));
    ASSERT_TRUE(escribirEntero(clave, "e", 0x01020304));
    ASSERT_TRUE(escribirBinario(clave, "b", "\0\xFF", 2));
    cerrarClave(clave);
    struct Caso {
        const char* nombre;
        uint32_t tipo;
        std::vector<uint8_t> bytes;
    };
    for (const Caso& c :
         {Caso{"c", reg::REG_SZ, {'a', 'b', 'c', 0}}, Caso{"e", reg::REG_DWORD, {4, 3, 2, 1}},
          Caso{"b", reg::REG_BINARY, {0, 0xFF}}}) {
        uint32_t tipo = 0;
        EXPECT_EQ(prueba::leerBytes(HKEY_CURRENT_USER, "Prueba", c.nombre, &tipo), c.bytes);
        EXPECT_EQ(tipo, c.tipo) << c.nombre;
    }
}

TEST_F(Marco, CrearSoloNuevaYAbrirLaQueFalta) {
    EXPECT_EQ(abrirClave(HKEY_CURRENT_USER, "Prueba\\Nueva"), 0u);
    Clave nueva = crearClave(HKEY_CURRENT_USER, "Prueba\\Nueva", true);
    EXPECT_NE(nueva, 0u);
    cerrarClave(nueva);
    EXPECT_EQ(crearClave(HKEY_CURRENT_USER, "Prueba\\Nueva", true), 0u);
    Clave otra = crearClave(HKEY_CURRENT_USER, "Prueba\\Nueva");
    EXPECT_NE(otra, 0u);
    cerrarClave(otra);
    EXPECT_TRUE(cerrarClave(0));
}

TEST_F(Marco, DirectorioInstalacionYBarra) {
    EXPECT_STREQ(directorioInstalacion(), "");
    prueba::escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "mirasol", "C:\\castamar");
    EXPECT_STREQ(directorioInstalacion(), "C:\\castamar");
    for (auto [antes, despues] :
         {std::pair{"", ""}, std::pair{"C:\\x", "C:\\x\\"}, std::pair{"C:\\x\\", "C:\\x\\"}}) {
        char ruta[16];
        std::strcpy(ruta, antes);
        anadirBarra(ruta);
        EXPECT_STREQ(ruta, despues);
        std::string texto = antes;
        anadirBarra(texto);
        EXPECT_EQ(texto, despues);
    }
}

TEST_F(Marco, ValorDeUsuario) {
    prueba::escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general",
                          "paisActualMirasol", "33");
    prueba::escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "vacio", "");
    std::string valor = "sin tocar";
    EXPECT_TRUE(leerValorUsuario("general", "paisActualMirasol", &valor));
    EXPECT_EQ(valor, "33");
    valor = "sin tocar";
    EXPECT_FALSE(leerValorUsuario("general", "vacio", &valor));
    EXPECT_FALSE(leerValorUsuario("general", "falta", &valor));
    EXPECT_FALSE(leerValorUsuario("otra", "paisActualMirasol", &valor));
    EXPECT_EQ(valor, "sin tocar");
}

TEST_F(Marco, TerminarVentanaInicialLeHaceLlegarElMensajeDeSalida) {
    prueba::VentanaRegistrada inicial;
    win::Message m;
    while (win::peek(&m))
        ;
    vbTerminarVentanaInicial(); // no key
    prueba::escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "mirasol", "C:\\castamar");
    vbTerminarVentanaInicial(); // no value
    reg::writeDword(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "hwndInicio", 0);
    vbTerminarVentanaInicial();
    EXPECT_FALSE(win::peek(&m, false));
    reg::writeDword(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "hwndInicio", inicial.hwnd());
    vbTerminarVentanaInicial();
    ASSERT_TRUE(win::peek(&m));
    EXPECT_EQ(m.window, inicial.hwnd());
    EXPECT_EQ(m.message, win::WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, 0);
}

// iniciarEx on a machine without dial-up networking: code 1, the hook in
// place all the same.
class Gancho : public Marco {
protected:
    void SetUp() override {
        EXPECT_EQ(iniciarEx("Mirasol", ventana.hwnd()), 1);
        prueba::senalesPorDefecto();
        win::Message m;
        while (win::peek(&m))
            ;
    }
    void TearDown() override { quitarTareaModal(); }
    prueba::VentanaRegistrada ventana;
};

TEST_F(Gancho, FicherosSoltadosEnOrdenYAvisoPorTecla) {
    EXPECT_TRUE(ventana.aceptaFicheros);
    win::WParam soltado = win::makeDrop({"C:\\uno.cpi", "C:\\dos dos.cpi"});
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_DROPFILES, soltado, 0), 0);
    EXPECT_TRUE(ventana.recibidos.empty());
    win::Message m;
    ASSERT_TRUE(win::peek(&m));
    EXPECT_EQ(m.window, ventana.hwnd());
    EXPECT_EQ(m.message, win::WM_CHAR);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 0);
    char ruta[2047];
    ASSERT_EQ(ObtenerDragDrop(ruta), 1);
    EXPECT_STREQ(ruta, "C:\\uno.cpi");
    ASSERT_EQ(ObtenerDragDrop(ruta), 1);
    EXPECT_STREQ(ruta, "C:\\dos dos.cpi");
    std::strcpy(ruta, "intacto");
    EXPECT_EQ(ObtenerDragDrop(ruta), 0);
    EXPECT_STREQ(ruta, "intacto");
}

TEST_F(Gancho, LaActivacionSeConsumeSiempre) {
    for (win::WParam estado : {win::WA_ACTIVE, win::WA_INACTIVE}) {
        EXPECT_EQ(win::send(ventana.hwnd(), win::WM_ACTIVATE, estado, 0), 0);
        fijarTareaModal(1234);
        EXPECT_EQ(win::send(ventana.hwnd(), win::WM_ACTIVATE, estado, 0), 0);
        quitarTareaModal();
    }
    EXPECT_TRUE(ventana.recibidos.empty());
}

TEST_F(Gancho, ConTareaModalLaVentanaNoSeMueveNiSeLevanta) {
    win::WindowPos posicion{ventana.hwnd(), win::HWND_TOP, 1, 2, 3, 4, win::SWP_SHOWWINDOW};
    auto lParam = reinterpret_cast<win::LParam>(&posicion);
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_WINDOWPOSCHANGING, 0, lParam), 4242);
    EXPECT_EQ(posicion.flags, win::SWP_SHOWWINDOW);
    fijarTareaModal(1234);
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_WINDOWPOSCHANGING, 0, lParam), 0);
    EXPECT_EQ(posicion.flags, win::SWP_SHOWWINDOW | 0x15u);
    ASSERT_EQ(ventana.recibidos.size(), 1u);
    EXPECT_EQ(ventana.recibidos[0].lParam, lParam);
}

TEST_F(Gancho, LoDemasPasaAlProcedimientoAnteriorUnaSolaVez) {
    // A second iniciarEx on the same window must not hook it again.
    EXPECT_EQ(iniciarEx("Mirasol", ventana.hwnd()), 1);
    prueba::senalesPorDefecto();
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_USER + 5, 6, 7), 4242);
    ASSERT_EQ(ventana.recibidos.size(), 1u);
    EXPECT_EQ(ventana.recibidos[0].mensaje, win::WM_USER + 5);
    EXPECT_EQ(ventana.recibidos[0].wParam, 6u);
    EXPECT_EQ(ventana.recibidos[0].lParam, 7);
}

TEST_F(Marco, IniciarSinVentanaNoEnganchaNada) {
    prueba::VentanaRegistrada ventana;
    EXPECT_EQ(iniciarEx("Mirasol", 0), 1);
    prueba::senalesPorDefecto();
    EXPECT_EQ(ventanaPrincipal(), 0u);
    EXPECT_FALSE(ventana.aceptaFicheros);
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_ACTIVATE, win::WA_ACTIVE, 0), 4242);
}

} // namespace
