// The demo browser shows a page of the machine as the Windows-1252 text it
// is, and says so when the page is missing, is no file of the machine or
// lies on the network.
#include "aplicacion_qt.h"
#include "espera.h"
#include "maquina.h"
#include "pagina.h"
#include "unidades.h"
#include "ventana.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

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
    // What a page's file may not be: a FIFO (the browser would wait for a
    // writer for ever) or a file too large for a page.
    fs::path fifo = maquina.raiz() / "c" / "fifo.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    prueba::escribirFichero(maquina.raiz() / "c" / "grande.htm",
                            std::string(navegador::MAXIMO_PAGINA + 1, ' '));
    bool leida = true;
    ASSERT_TRUE(prueba::vuelveSinEsperarFifo(
        fifo, [&] { leida = navegador::leerPagina(fifo).has_value(); }));
    EXPECT_FALSE(leida);
    for (const Caso& c : {Caso{"", "No hay ninguna página de inicio configurada."},
                          Caso{"C:\\falta.htm", "No se encuentra la página C:\\falta.htm."},
                          Caso{"C:\\fifo.htm", "No se encuentra la página C:\\fifo.htm."},
                          Caso{"C:\\grande.htm", "No se encuentra la página C:\\grande.htm."},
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
