// The host commands' conventions: a command line of the house's kind parsed
// in-process (help, version, every wrong use with its message and code),
// then every host command as a program: --help, --version and a wrong use
// by the conventions, none of them touching a machine.
#include "maquina.h"
#include "ordenes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A command with a subcommand, an operand, checked values and general
// options, as the host commands have them; 3 for a wrong use.
class Prueba {
public:
    // Each object holds a parser of its own. The options declared here are the ones the message
    // and help tests below spell out, so a change here must be matched in their expected texts.
    Prueba() {
        CLI::App& app = linea.app();
        // Exactly one subcommand must be given; an empty argument list therefore ends in "falta la
        // orden".
        app.require_subcommand(1);
        CLI::App* hacer = app.add_subcommand("hacer", "hace algo");
        hacer->add_option("NOMBRE")->description("a quién")->required()->type_name("NOMBRE");
        // The phrase handed to the check becomes the end of the error text: both "dos" and the
        // ten-digit 1234567890 give "--veces: necesita un número de veces".
        hacer->add_option("--veces")
            ->description("cuántas veces")
            ->type_name("N")
            ->check(ordenes::numero("un número de veces"));
        // Left without a description on purpose of the help test, which expects the bare term
        // "--modo M" with nothing after it.
        hacer->add_option("--modo")->type_name("M")->check(ordenes::unoDe({"rapido", "lento"}));
        // With its indent of 4 the term takes 42 columns, past the description column at 30, so it
        // exercises both the move to the next line and the wrapping.
        hacer->add_option("--una-opcion-de-nombre-muy-largo")
            ->description("una descripción larga que no cabe en una sola línea de la ayuda y "
                          "sigue en la siguiente, siempre a partir de la misma columna")
            ->type_name("VALOR");
        linea.opcionMaquina();
        CLI::Option* si = app.add_flag("--si")->description("sí");
        // The exclusion holds in both directions, so declaring it on one of the two flags is
        // enough.
        app.add_flag("--no")->description("no")->excludes(si);
        app.footer("Estado de salida:\n  0                           hecho\n");
    }

    // Returns an exit code when the command is over (0 after help or version, 2 after a wrong use)
    // and nullopt when it should go on with its work. Both streams are emptied first, so the
    // checks see the output of the last call alone.
    std::optional<int> analizar(const std::vector<std::string>& argumentos) {
        salida.str("");
        errores.str("");
        return linea.analizar(argumentos, salida, errores);
    }

    ordenes::Linea linea{"orden-prueba", "Hace pruebas. Nada más."};
    std::ostringstream salida, errores;
};

TEST(Ordenes, AyudaYVersionEnLaSalida) {
    struct Caso {
        std::vector<std::string> argumentos;
        std::string principio;
    };
    const std::string version = std::string("orden-prueba (Mirasol) ") + ordenes::version() + "\n";
    const Caso casos[] = {
        {{"--help"},
         "Uso: orden-prueba [opciones] ORDEN [argumentos]\n\nHace pruebas. Nada más.\n"},
        {{"-h"}, "Uso: orden-prueba [opciones] ORDEN [argumentos]\n"},
        // Help wins over what is wrong or missing.
        {{"--x", "--help"}, "Uso: orden-prueba [opciones] ORDEN [argumentos]\n"},
        {{"hacer", "--help"}, "Uso: orden-prueba hacer [opciones] NOMBRE\n\nhace algo\n"},
        {{"--version"}, version},
        {{"hacer", "--version"}, version},
    };
    for (const Caso& c : casos) {
        // A new parser for each case, so no option or subcommand seen in one case carries over to
        // the next.
        Prueba p;
        SCOPED_TRACE(c.argumentos.front());
        EXPECT_EQ(p.analizar(c.argumentos), 0);
        // Compares just the beginning, since the full help is longer. An output shorter than the
        // expected text makes the comparison fail instead of throwing, because substr starts at 0.
        EXPECT_EQ(p.salida.str().substr(0, c.principio.size()), c.principio);
        EXPECT_EQ(p.errores.str(), "");
    }
}

TEST(Ordenes, UsoIncorrectoEnLosErrores) {
    struct Caso {
        std::vector<std::string> argumentos;
        const char* mensaje;
    };
    const Caso casos[] = {
        {{}, "falta la orden"},
        {{"volar"}, "orden desconocida: volar"},
        {{"--x", "hacer", "n"}, "opción no válida: --x"},
        {{"hacer", "n", "--x"}, "opción no válida: --x"},
        {{"hacer"}, "falta NOMBRE"},
        {{"hacer", "n", "otro"}, "argumento de más: otro"},
        {{"hacer", "n", "--veces"}, "falta el valor de --veces"},
        {{"hacer", "n", "--veces", "dos"}, "--veces: necesita un número de veces"},
        {{"hacer", "n", "--veces", "1234567890"}, "--veces: necesita un número de veces"},
        {{"hacer", "n", "--modo", "x"}, "--modo: \"x\" no es rapido, lento"},
        {{"--si", "--no", "hacer", "n"}, "--si y --no no pueden ir juntas"},
        {{"--maquina"}, "falta el valor de --maquina"},
    };
    for (const Caso& c : casos) {
        Prueba p;
        // The message names the case because the first one has no arguments, and front() on an
        // empty vector is undefined.
        SCOPED_TRACE(c.mensaje);
        EXPECT_EQ(p.analizar(c.argumentos), 2);
        // The whole error output is compared: the program's name, the message, and the hint on a
        // second line.
        EXPECT_EQ(p.errores.str(), std::string("orden-prueba: ") + c.mensaje +
                                       "\nPruebe \"orden-prueba --help\" para más información.\n");
        EXPECT_EQ(p.salida.str(), "");
    }
}

TEST(Ordenes, LaOrdenSigueConLoDado) {
    Prueba p;
    // --maquina belongs to the main command yet is accepted after the subcommand, and a value may
    // be joined with "=" as well as follow as its own argument.
    EXPECT_EQ(p.analizar({"hacer", "n", "--veces", "2", "--maquina", "relativa", "--modo=lento"}),
              std::nullopt)
        << p.errores.str();
    // A relative folder comes back absolute, resolved against the working folder: from /tmp it
    // would be /tmp/relativa.
    EXPECT_EQ(p.linea.maquina(), fs::absolute("relativa"));
    // After "--" an operand may start with a hyphen.
    Prueba q;
    EXPECT_EQ(q.analizar({"hacer", "--", "-n"}), std::nullopt) << q.errores.str();
    EXPECT_EQ(q.linea.app().get_subcommand("hacer")->get_option("NOMBRE")->as<std::string>(), "-n");
    EXPECT_EQ(q.linea.maquina(), std::nullopt);
}

// The house format: items at column 2 (a subcommand's options at 4),
// descriptions at column 30 (on the next line after a long term), lines of
// at most 79 columns.
TEST(Ordenes, FormatoDeLaAyuda) {
    Prueba p;
    ASSERT_EQ(p.analizar({"--help"}), 0);
    std::string ayuda = p.salida.str();
    // The breaks follow from the 79-column limit. The first description line ends at 30 + 45 = 75,
    // and " línea" would bring it to 81; the second ends at 72, and " siempre" would bring it to
    // 80.
    EXPECT_NE(ayuda.find("\nÓrdenes:\n"
                         "  hacer NOMBRE                hace algo\n"
                         "    --veces N                 cuántas veces\n"
                         "    --modo M\n"
                         "    --una-opcion-de-nombre-muy-largo VALOR\n"
                         "                              una descripción larga que no cabe en una "
                         "sola\n"
                         "                              línea de la ayuda y sigue en la "
                         "siguiente,\n"),
              std::string::npos)
        << ayuda;
    EXPECT_NE(ayuda.find("\nOpciones:\n"
                         "  --maquina DIR               la carpeta de la máquina"),
              std::string::npos)
        << ayuda;
    EXPECT_NE(ayuda.find("  -h, --help                  muestra esta ayuda y termina\n"
                         "  --version                   muestra la versión y termina\n"
                         "\nEstado de salida:\n"
                         "  0                           hecho\n"),
              std::string::npos)
        << ayuda;
    std::istringstream lineas(ayuda);
    for (std::string l; std::getline(lineas, l);) {
        // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so "sí",
        // three bytes long, counts as 2 columns.
        size_t columnas = 0;
        for (unsigned char c : l)
            columnas += (c & 0xC0) != 0x80;
        EXPECT_LE(columnas, ordenes::ANCHO) << l;
    }
}

// ---- the programs

struct Orden {
    const char* nombre;
    std::vector<std::string> sinOperando; // a wrong use: an operand or value missing
    // The bare message, without the program's name before it or the hint after it; the test adds
    // both.
    const char* falta;
};

const Orden ORDENES[] = {
    {"mirasol", {"--maquina"}, "falta el valor de --maquina"},
    {"mirasol-marcar", {"mostrar"}, "falta NOMBRE"},
    {"mirasol-reg", {"leer", "HKLM"}, "falta VALOR"},
    {"mirasol-instalar", {"--bin"}, "falta el valor de --bin"},
    {"mirasol-red", {"--config"}, "falta el valor de --config"},
    {"mirasol-dibujar", {}, "falta LISTA"},
};

// Runs a host command in a home and a machine folder of its own, and says
// whether it left them as they were (empty).
class Programas : public ::testing::Test {
protected:
    // env sets the variables for the child alone, leaving the test's own environment as it was.
    // The three folders are named but not created, so a command that writes to one of them has to
    // make it first, and intacta() sees it.
    int ejecutar(const std::string& nombre, const std::vector<std::string>& argumentos) {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "HOME=" + (carpeta.raiz() / "casa").string(),
                                         "XDG_DATA_HOME=" + (carpeta.raiz() / "datos").string(),
                                         "MIRASOL_MAQUINA=" + (carpeta.raiz() / "maquina").string(),
                                         prueba::programa(nombre).string()};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        return prueba::ejecutarPrograma(argv, &salida, &errores);
    }
    // Works because this fixture does not install a machine into the temporary folder, which
    // therefore starts empty.
    bool intacta() const { return fs::is_empty(carpeta.raiz()); }

    prueba::MaquinaTemporal carpeta;
    std::string salida, errores;
};

TEST_F(Programas, AyudaVersionYUsoIncorrecto) {
    for (const Orden& o : ORDENES) {
        SCOPED_TRACE(o.nombre);
        const std::string nombre = o.nombre;
        for (const char* ayuda : {"--help", "-h"}) {
            EXPECT_EQ(ejecutar(nombre, {ayuda}), 0) << errores;
            // The space after the name matters: without it, a usage line for "mirasol-red" would
            // also pass for "mirasol".
            EXPECT_EQ(salida.rfind("Uso: " + nombre + " ", 0), 0u) << salida;
            EXPECT_EQ(errores, "");
        }
        EXPECT_EQ(ejecutar(nombre, {"--version"}), 0) << errores;
        EXPECT_EQ(salida, nombre + " (Mirasol) " + ordenes::version() + "\n");
        EXPECT_EQ(errores, "");
        // The commands share one temporary folder throughout the loop, so something left behind by
        // one also fails this check for those after it; the trace names the first.
        EXPECT_TRUE(intacta()) << "--help and --version install and change nothing";

        const std::string pista = "\nPruebe \"" + nombre + " --help\" para más información.\n";
        // A wrong use exits 2, for every command alike.
        EXPECT_EQ(ejecutar(nombre, {"--no-existe"}), 2);
        EXPECT_EQ(errores, nombre + ": opción no válida: --no-existe" + pista);
        EXPECT_EQ(salida, "");
        EXPECT_EQ(ejecutar(nombre, o.sinOperando), 2);
        EXPECT_EQ(errores, nombre + ": " + o.falta + pista);
        EXPECT_EQ(salida, "");
        EXPECT_TRUE(intacta());
    }
    // Those that take no operand say so of one given.
    for (const char* nombre : {"mirasol", "mirasol-instalar", "mirasol-red"}) {
        // After "--" the word can only be an operand, so the complaint is about an extra argument
        // and not an unknown option.
        EXPECT_EQ(ejecutar(nombre, {"--", "sobra"}), 2) << nombre;
        EXPECT_NE(errores.find(": argumento de más: sobra"), std::string::npos) << errores;
    }
    EXPECT_TRUE(intacta());
}

} // namespace
