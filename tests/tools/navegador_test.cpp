// The demo browser shows a page of the machine as the Windows-1252 text it
// is, and says so when the page is missing, is no file of the machine or
// lies on the network.
#include "aplicacion_qt.h"
#include "maquina.h"
#include "unidades.h"
#include "ventana.h"

#include <gtest/gtest.h>

namespace {

TEST(NavegadorDemo, UnaPaginaDeLaMaquinaSeLeeEnWindows1252) {
    aplicacionQt();
    prueba::MaquinaTemporal maquina;
    prueba::crearUnidades(maquina.raiz());
    prueba::escribirFichero(maquina.raiz() / "c" / "pagina.htm",
                            "<h1>Bienvenido al CPI de demostraci\xF3n</h1>");

    QTextBrowser ventana;
    navegador::presentar(ventana, "C:\\pagina.htm");
    EXPECT_EQ(ventana.toPlainText(), QString::fromUtf8("Bienvenido al CPI de demostración"));
    EXPECT_EQ(ventana.windowTitle(),
              QString::fromUtf8("Navegador de demostración - C:\\pagina.htm"));
}

TEST(NavegadorDemo, PaginasQueNoSePuedenMostrar) {
    aplicacionQt();
    prueba::MaquinaTemporal maquina;
    prueba::crearUnidades(maquina.raiz());
    struct Caso {
        std::string direccion;
        const char* texto;
    };
    for (const Caso& c : {Caso{"", "No hay ninguna página de inicio configurada."},
                          Caso{"C:\\falta.htm", "No se encuentra la página C:\\falta.htm."},
                          // A host file is no page of the machine.
                          Caso{"Z:\\etc\\passwd", "No se encuentra la página Z:\\etc\\passwd."},
                          Caso{"http://cpi.mirasol/", "Página de la red\nhttp://cpi.mirasol/"}}) {
        QTextBrowser ventana;
        navegador::presentar(ventana, c.direccion);
        EXPECT_EQ(ventana.toPlainText(), QString::fromUtf8(c.texto)) << c.direccion;
    }
}

// Without a display the page's text goes to the console, whose terminal a
// provider's page cannot reach with control characters.
TEST(NavegadorDemo, SinPantallaElTextoEnLaConsola) {
    prueba::MaquinaTemporal maquina;
    prueba::crearUnidades(maquina.raiz());
    prueba::escribirFichero(maquina.raiz() / "c" / "pagina.htm",
                            "<p>Hola &#27;[2J&#7;</p><p>adi\xF3s</p>");
    std::string salida;
    ASSERT_EQ(prueba::ejecutarPrograma({"/usr/bin/env", "-u", "DISPLAY",
                                        prueba::programa("navdemo.exe").string(), "C:\\pagina.htm"},
                                       &salida),
              0)
        << salida;
    EXPECT_EQ(salida, "Navegador de demostración: C:\\pagina.htm\nHola \\x1B[2J\\x07\nadiós\n");
}

} // namespace
