// The network's configuration file: the demo world and the parser's errors.
#include "configuracion.h"
#include "maquina.h"
#include "red.h"

#include <gtest/gtest.h>

using red::Configuracion;

// Feeds configuration texts to the parser and checks either the Configuracion it fills or the
// exact message, with its line number, that it gives on refusal. The first two tests cover
// accepted texts, the demo network and then encodings, multi-line values and durations; the third
// is a table of texts that must fail. The last one starts whole simulators, because the [fallos]
// section is checked only there, through the control socket's answers and the errors that stop a
// start.
TEST(ConfiguracionRed, LaDemoEsElMundoDeLaMaquina) {
    Configuracion c;
    std::string error;
    ASSERT_TRUE(red::analizarConfiguracion(prueba::configuracionDemo(), ".", &c, &error)) << error;

    using Par = std::pair<std::string, std::string>;
    // A vector of pairs, so the order of the entries is compared too; the users below are a map,
    // where order does not count.
    EXPECT_EQ(c.acceso,
              (std::vector<Par>{{"34", "900555010"}, {"351", "800555020"}, {"54", "08005550303"}}));
    EXPECT_EQ(c.usuarios, (std::map<std::string, std::string>{{"directorio@mirasol", "directorio"},
                                                              {"demo@cpi", "demo"},
                                                              {"prueba@aplic", "prueba"}}));
    // The count has to be asserted before the lookups: operator[] on the map would quietly add an
    // empty provider for a missing name.
    ASSERT_EQ(c.proveedores.size(), 3u);
    EXPECT_EQ(c.proveedores["mirasol"].dns, "127.77.0.1");
    EXPECT_EQ(c.proveedores["cpi"].dns, "198.51.100.7");
    EXPECT_EQ(c.proveedores["aplic"].dns, "127.77.0.1");
    // rfind with position 0 can match only at the start, so a result of 0 means that the document
    // begins with this text.
    EXPECT_EQ(c.proveedores["mirasol"].arranque.rfind("Location: ", 0), 0u);
    EXPECT_EQ(c.proveedores["cpi"].arranque.rfind("Content-type: text/html\n", 0), 0u);
    EXPECT_EQ(c.proveedores["aplic"].arranque.rfind("Content-type: application/x-msl\n\n", 0), 0u);
    EXPECT_EQ(c.dns, "127.77.0.1");
    EXPECT_EQ(c.remoto, "203.0.113.1");
    EXPECT_EQ(c.poolDesde, 0xCB00710Au);
    EXPECT_EQ(c.poolHasta, 0xCB0071C8u);

    // ASSERT rather than EXPECT, since the indexing that follows would run past the end of a
    // shorter vector.
    ASSERT_EQ(c.servicios.size(), 4u);
    EXPECT_EQ(c.servicios[1].codigo, "#470#");
    EXPECT_EQ(c.servicios[1].servicio, red::ServicioLinea::LLAMADA_ESPERA);
    EXPECT_FALSE(c.servicios[1].activar);
    EXPECT_EQ(c.servicios[2].codigo, "*490#");
    EXPECT_EQ(c.servicios[2].servicio, red::ServicioLinea::CONTESTADOR);
    EXPECT_TRUE(c.servicios[2].activar);

    ASSERT_EQ(c.ultramar.size(), 3u);
    EXPECT_EQ(c.ultramar[1].pais, "Francia");
    EXPECT_EQ(c.ultramar[1].compania, "Telalfa");
    EXPECT_EQ(c.ultramar[1].numero, "0800555035");
    EXPECT_EQ(c.ultramar[2].pais, "Reino Unido");
    ASSERT_EQ(c.tarjetas.size(), 2u);
    EXPECT_EQ(c.tarjetas[0].numero + "/" + c.tarjetas[0].pin, "4000123412341234/1234");
    EXPECT_EQ(c.tarjetas[1].tipo, 3);
    // The PIN is optional in a card's line, and one left out is kept as an empty text.
    EXPECT_EQ(c.tarjetas[1].pin, "");

    ASSERT_EQ(c.modems.size(), 1u);
    EXPECT_EQ(c.modems[0].puerto, "COM1");
    // Compared with a plain literal, unlike the user names and passwords of the next test, whose
    // accented letters are expected as Windows-1252 bytes.
    EXPECT_EQ(c.modems[0].nombre, "Telvox 336 Fax Módem");
}

TEST(ConfiguracionRed, TextosDeLaLineaEnWindows1252YValoresLargos) {
    Configuracion c;
    std::string error;
    // The value after <<FIN runs up to the line FIN, which is not part of it; each line inside
    // keeps its line break, the last one included. The "." is the directory from which document
    // paths are resolved.
    ASSERT_TRUE(red::analizarConfiguracion("[usuarios]\n"
                                           "año@cpi = señal\n"
                                           "[proveedor cpi]\n"
                                           "dns = 198.51.100.7\n"
                                           "arranque <<FIN\n"
                                           "Content-type: text/html\n"
                                           "<p>Güera</p>\n"
                                           "FIN\n"
                                           "[red]\n"
                                           "espera_respuesta = 1min\n"
                                           "espera_ip = 250ms\n",
                                           ".", &c, &error))
        << error;
    // The letter a after \xF1 is written as \x61 because a hex escape takes in every hex digit
    // that follows; a plain a would become part of it. The e after \xFC below is written as \x65
    // for the same reason.
    EXPECT_EQ(c.usuarios.at("a\xF1o@cpi"), "se\xF1\x61l");
    EXPECT_EQ(c.proveedores["cpi"].arranque, "Content-type: text/html\n<p>G\xFC\x65ra</p>\n");
    // Durations are held in milliseconds whatever their unit, so 1min becomes 60000.
    EXPECT_EQ(c.esperaRespuesta, 60000);
    EXPECT_EQ(c.esperaIp, 250);
}

TEST(ConfiguracionRed, ErroresConSuLinea) {
    struct Caso {
        std::string texto;
        std::string error;
    } casos[] = {
        {"clave = 1\n", "línea 1: clave fuera de sección"},
        {"[red]\n\n[otra]\n", "línea 3: sección desconocida [otra]"},
        {"[red]\nservidor = 127.0.0.300\n", "línea 2: dirección IPv4 no válida «127.0.0.300»"},
        {"[red]\nespera_login = 10 s\n", "línea 2: duración no válida «10 s»"},
        {"[red]\nespera_login = 2days\n", "línea 2: duración no válida «2days»"},
        {"[red]\nespera_ip = 99999999999s\n", "línea 2: duración no válida «99999999999s»"},
        {"[red]\ncolor = azul\n", "línea 2: clave desconocida «color» en [red]"},
        {"[red]\ndirecciones = 10.0.0.9 - 10.0.0.1\n", "línea 2: rango de direcciones no válido"},
        {"[acceso]\n34 = 900-555\n", "línea 2: número no marcable «900-555»"},
        {"[proveedor]\n", "línea 1: falta el nombre del proveedor"},
        {"[proveedor x]\narranque = Location: y\n", "línea 2: el proveedor «x» no tiene dns"},
        {"[proveedor x]\ndns = 1.2.3.4\narranque <<FIN\nLocation: y\n",
         "línea 3: falta la línea «FIN»"},
        {"[proveedor x]\ndns = 1.2.3.4\ndocumento = no-existe.html\n",
         "línea 3: no se puede leer el documento «./no-existe.html»"},
        {"[servicios]\n*70# = llamada-espera quitar\n",
         "línea 2: se esperaba «activar» o «desactivar»"},
        {"[ultramar]\ntarjeta = 2\n", "línea 2: se esperaba «tipo número [pin]»"},
        {"[modem]\npuerto = LPT1\n", "línea 2: puerto no válido «LPT1» (COM1 ... COM99)"},
        {"[modem]\nnombre = x\n", "línea 2: una sección [modem] no tiene puerto"},
        {"[red]\n" + std::string(5000, 'x') + "\n", "línea 2: línea de más de 4096 bytes"},
        {"[proveedor x]\ndns = 1.2.3.4\narranque <<F\n" + std::string(70000, '\n') + "F\n",
         "línea 3: valor de más de 65536 bytes"},
        {std::string(red::MAX_FICHERO + 1, ';'), "línea 0: el fichero pasa de 1048576 bytes"},
    };
    for (auto& caso : casos) {
        // A new Configuracion for each text, so that nothing parsed before a failure reaches the
        // next case.
        Configuracion c;
        std::string error;
        EXPECT_FALSE(red::analizarConfiguracion(caso.texto, ".", &c, &error)) << caso.error;
        EXPECT_EQ(error, caso.error);
    }
}

TEST(ConfiguracionRed, FallosDesdeElPrincipioYErroresAlArrancar) {
    prueba::MaquinaTemporal maquina;
    std::string base = "[red]\nservidor = " + prueba::direccionAleatoria() +
                       "\n[proveedor cpi]\ndns = 198.51.100.7\narranque = Location: x\n";
    {
        // The faults in the file are in force from the start, without any order sent. The block
        // ends this simulator before the next ones use the same machine directory.
        prueba::RedSimulada red(maquina.raiz(),
                                base + "[fallos]\nocupado = 2\nhostil = cpi cero\n");
        // The order fallo without arguments lists the pending faults after the OK line, one on
        // each line.
        EXPECT_EQ(red.orden("fallo"),
                  (std::vector<std::string>{"OK", "fallo ocupado 2", "hostil cpi cero"}));
        // The control socket's own bounds and errors.
        EXPECT_EQ(red.orden(std::string(2000, 'x')),
                  std::vector<std::string>{"ERROR orden de más de 1024 bytes"});
        EXPECT_EQ(red.orden("trueno"), std::vector<std::string>{"ERROR orden desconocida: trueno"});
        // Zero calls is refused, so a fault cannot be set with an empty count.
        EXPECT_EQ(red.orden("fallo ocupado 0")[0], "ERROR número de llamadas no válido: 0");
    }
    // The first two messages quote a control order: "trueno = 1" appears as "fallo trueno 1", and
    // the hostil line under its own name. Such mistakes are reported with the order and its
    // answer, while a parser's error carries a line number.
    struct Caso {
        std::string texto, mensaje;
    } casos[] = {
        {base + "[fallos]\nhostil = nadie cero\n",
         "«hostil nadie cero»: ERROR proveedor desconocido"},
        {base + "[fallos]\ntrueno = 1\n", "«fallo trueno 1»: ERROR fallo desconocido: trueno"},
        {base + "[red]\nespera_ip = pronto\n", "línea 7: duración no válida «pronto»"},
    };
    for (auto& c : casos) {
        try {
            prueba::RedSimulada red(maquina.raiz(), c.texto);
            // Reached only if the constructor did not throw, which means that the simulator
            // accepted a bad configuration.
            ADD_FAILURE() << "arrancó con: " << c.texto;
        } catch (const std::runtime_error& e) {
            // Searches inside the message instead of comparing it whole, so other text around the
            // expected part does not matter.
            EXPECT_NE(std::string(e.what()).find(c.mensaje), std::string::npos) << e.what();
        }
    }
}
