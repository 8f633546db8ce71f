// The man pages and bash completions made from the commands' --help: the
// house format read back, roff's escapes, and the built pages and scripts
// (groff renders each without a warning, the page holds every option of the
// help, the completion offers the commands and their options).
#include "manual.h"
#include "maquina.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using ordenes::leerAyuda;

namespace {

// The spaces carry the meaning: two before an element, four before its child, and descriptions in
// a column of their own. The text holds the awkward cases on purpose: a description that goes on,
// a term alone on its line, a backslash and a line that begins with a period.
const char* const AYUDA = R"(Uso: orden [opciones] ORDEN
  o: orden --otra

Hace cosas. Con calma.

Segundo párrafo, en
dos líneas.

Órdenes:
  mirar FICHERO...            mira los ficheros, uno a uno, hasta que
                              terminan
    -o DIR                    deja aquí lo visto
  dejar [CLAVE]
                              deja la clave

Opciones:
  --maquina DIR               la máquina
  -h, --help                  la ayuda

C:\castamar es la carpeta.
.empieza por punto

Códigos de salida:
  0                           hecho
)";

TEST(Manual, LeeElFormatoDeLaAyuda) {
    ordenes::Ayuda a = leerAyuda(AYUDA);
    EXPECT_EQ(a.sinopsis, (std::vector<std::string>{"orden [opciones] ORDEN", "orden --otra"}));
    // Lines of one paragraph are joined with a space; a blank line begins the next paragraph.
    EXPECT_EQ(a.descripcion, (std::vector<std::string>{"Hace cosas. Con calma.",
                                                       "Segundo párrafo, en dos líneas."}));
    // ASSERT and not EXPECT, because the lines below index the sections.
    ASSERT_EQ(a.secciones.size(), 3u);
    const ordenes::Seccion& o = a.secciones[0];
    EXPECT_EQ(o.titulo, "Órdenes");
    ASSERT_EQ(o.elementos.size(), 2u);
    EXPECT_EQ(o.elementos[0].termino, "mirar FICHERO...");
    EXPECT_EQ(o.elementos[0].descripcion, "mira los ficheros, uno a uno, hasta que terminan");
    ASSERT_EQ(o.elementos[0].hijos.size(), 1u);
    EXPECT_EQ(o.elementos[0].hijos[0].termino, "-o DIR");
    EXPECT_EQ(o.elementos[1].termino, "dejar [CLAVE]");
    EXPECT_EQ(o.elementos[1].descripcion, "deja la clave");
    // A line without indentation ends the list of options but not its section, so the text becomes
    // a paragraph of "Opciones".
    EXPECT_EQ(a.secciones[1].parrafos,
              (std::vector<std::string>{"C:\\castamar es la carpeta. .empieza por punto"}));
    EXPECT_EQ(a.secciones[2].titulo, "Códigos de salida");
    EXPECT_EQ(a.secciones[2].elementos[0].termino, "0");
}

TEST(Manual, PaginaEnRoff) {
    std::string m = ordenes::manual(leerAyuda(AYUDA), "orden", "1.2.3");
    // The pieces cover the escapes: a letter outside ASCII as \[uXXXX], a hyphen as \- and a
    // backslash as \e. NOMBRE takes just the first sentence, with a small initial and no period,
    // and titles are put in capitals, accents included.
    for (const char* trozo : {
             ".TH \"ORDEN\" 1 \"\" \"Mirasol 1.2.3\" \"\\[u00D3]rdenes de Mirasol\"\n",
             ".SH NOMBRE\norden \\- hace cosas\n",
             ".SH SINOPSIS\n\\fBorden\\fR \\fB[opciones]\\fR \\fIORDEN\\fR\n.br\n",
             "Segundo p\\[u00E1]rrafo, en dos l\\[u00ED]neas.\n",
             ".SH \"\\[u00D3]RDENES\"\n.TP\n\\fBmirar\\fR \\fIFICHERO...\\fR\n",
             ".RS\n.TP\n\\fB\\-o\\fR \\fIDIR\\fR\ndeja aqu\\[u00ED] lo visto\n.RE\n",
             "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n",
             "C:\\ecastamar es la carpeta.",
             ".SH \"C\\[u00D3]DIGOS DE SALIDA\"\n",
         })
        EXPECT_NE(m.find(trozo), std::string::npos) << trozo << "\n" << m;
    // Plain ASCII, and no line of the text taken for a request.
    for (unsigned char c : m)
        EXPECT_LT(c, 0x80);
    const std::set<std::string> peticiones = {".\\\"", ".TH", ".SH", ".TP", ".RS",
                                              ".RE",   ".PP", ".br", ".nh"};
    std::istringstream lineas(m);
    for (std::string l; std::getline(lineas, l);) {
        // roff takes a line for a request if it begins with a period or an apostrophe, so the
        // text's own ".empieza" must not appear so.
        if (!l.empty() && (l[0] == '.' || l[0] == '\'')) {
            // A name is at most three characters here: ".SH NOMBRE" gives ".SH", and a comment
            // gives its three opening characters.
            EXPECT_EQ(peticiones.count(l.substr(0, std::min(l.find(' '), size_t{3}))), 1u) << l;
        }
    }
}

// ---- what the build made

// The whole output of a shell command line.
std::string salidaDe(const std::string& orden, int* estado = nullptr) {
    // If the pipe cannot be opened, estado is left as it was; the caller that checks it starts it
    // at -1, which then fails.
    FILE* tubo = ::popen(orden.c_str(), "r");
    std::string texto;
    if (!tubo)
        return texto;
    char trozo[4096];
    for (size_t n; (n = std::fread(trozo, 1, sizeof trozo, tubo)) > 0;)
        texto.append(trozo, n);
    // This is the wait status and not the bare exit code; it is 0 only if the shell ended normally
    // with code 0.
    int e = ::pclose(tubo);
    if (estado)
        *estado = e;
    return texto;
}

fs::path construido(const char* variable, const std::string& nombre) {
    const char* carpeta = std::getenv(variable);
    // Building a path from a null pointer is undefined, hence the empty text; the name is then
    // looked for in the current folder.
    return fs::path(carpeta ? carpeta : "") / nombre;
}

std::string ayudaDe(const std::string& nombre) {
    std::string salida;
    prueba::ejecutarPrograma({prueba::programa(nombre).string(), "--help"}, &salida);
    return salida;
}

// Every option name a help lists: "--maquina", "-o", "-h", ...
std::set<std::string> opcionesDe(const ordenes::Ayuda& a) {
    std::set<std::string> nombres;
    // A term such as "-h, --help" or "--maquina DIR" is cut at the spaces: words without a leading
    // hyphen are dropped, and "-h," loses its comma.
    auto de = [&](const ordenes::Elemento& e) {
        std::istringstream palabras(e.termino);
        for (std::string p; palabras >> p;)
            if (p[0] == '-')
                nombres.insert(p.back() == ',' ? p.substr(0, p.size() - 1) : p);
    };
    for (const auto& s : a.secciones)
        for (const auto& e : s.elementos) {
            de(e);
            for (const auto& h : e.hijos)
                de(h);
        }
    return nombres;
}

TEST(Manuales, CadaOrdenTieneSuPaginaSinAvisos) {
    for (const char* nombre : {"mirasol", "mirasol-marcar", "mirasol-reg", "mirasol-instalar",
                               "mirasol-red", "mirasol-dibujar"}) {
        SCOPED_TRACE(nombre);
        fs::path pagina = construido("MIRASOL_MANUALES", std::string(nombre) + ".1");
        ASSERT_TRUE(fs::exists(pagina));
        int estado = -1;
        // -z drops the rendered page and -ww turns on the warnings, so whatever is left in the
        // output is a complaint.
        EXPECT_EQ(salidaDe("groff -man -Tutf8 -ww -z '" + pagina.string() + "' 2>&1", &estado), "");
        EXPECT_EQ(estado, 0);
        std::string texto =
            salidaDe("MANWIDTH=200 LC_ALL=C.UTF-8 man -l '" + pagina.string() + "' 2>&1");
        EXPECT_NE(texto.find("NOMBRE\n       " + std::string(nombre) + " - "), std::string::npos)
            << texto;
        // The page says what the help says.
        for (const std::string& opcion : opcionesDe(leerAyuda(ayudaDe(nombre))))
            EXPECT_NE(texto.find(opcion), std::string::npos) << opcion;
    }
}

// Runs the built scripts in a real bash with the variables it would set itself on a Tab, and reads
// back what they leave in COMPREPLY.
class Completado : public ::testing::Test {
protected:
    // What the completion offers for the words (the last one being
    // completed), one a line.
    std::set<std::string> ofrece(const std::string& nombre,
                                 const std::vector<std::string>& palabras) {
        std::string guion = construido("MIRASOL_COMPLETADO", nombre).string();
        // The script's function is the command's name after an underscore, with hyphens replaced:
        // "mirasol-reg" gives _mirasol_reg.
        std::string funcion = "_";
        for (char c : nombre)
            funcion += c == '-' ? '_' : c;
        std::string orden = "source '" + guion + "'; COMP_WORDS=(" + nombre;
        for (const auto& p : palabras)
            orden += " '" + p + "'";
        // Word 0 is the command, so the number of words is also the index of the last one:
        // {"--si", "co"} gives COMP_CWORD=2.
        orden += "); COMP_CWORD=" + std::to_string(palabras.size()) + "; " + funcion +
                 "; printf '%s\\n' \"${COMPREPLY[@]}\"";
        // popen starts sh, but arrays need bash, so the line goes as one quoted argument of bash
        // -c. Each quote inside it becomes '\'', which closes, adds a literal quote and opens
        // again.
        std::string comillas;
        for (char c : orden)
            comillas += c == '\'' ? std::string("'\\''") : std::string(1, c);
        std::istringstream lineas(salidaDe("bash -c '" + comillas + "'"));
        // A set, so the order of the offers does not matter. With nothing offered printf still
        // prints an empty line, which is dropped.
        std::set<std::string> r;
        for (std::string l; std::getline(lineas, l);)
            if (!l.empty())
                r.insert(l);
        return r;
    }
    prueba::MaquinaTemporal carpeta;
};

TEST_F(Completado, OrdenesYSusOpciones) {
    using Palabras = std::set<std::string>;
    EXPECT_EQ(ofrece("mirasol-marcar", {""}),
              (Palabras{"listar", "mostrar", "definir", "borrar", "conectar", "desconectar",
                        "diario", "resumen", "tarifa", "presupuesto"}));
    // The option before it is not taken for the command, so "co" is still completed as one.
    EXPECT_EQ(ofrece("mirasol-marcar", {"--si", "co"}), (Palabras{"conectar"}));
    Palabras conectar = ofrece("mirasol-marcar", {"conectar", "Demo CPI", "--"});
    for (const char* o : {"--mantener", "--sin-diario", "--maquina", "--help"})
        EXPECT_EQ(conectar.count(o), 1u) << o;
    // This option belongs to "definir", and an option of another command must not be offered.
    EXPECT_EQ(conectar.count("--telefono"), 0u);
    EXPECT_EQ(ofrece("mirasol-reg", {""}),
              (Palabras{"importar", "exportar", "leer", "escribir", "borrar", "comprobar"}));
    EXPECT_EQ(ofrece("mirasol-reg", {"exportar", "-"}).count("-o"), 1u);
    // A value's name says what it is: a folder for DIR, a file for FICHERO.
    fs::create_directories(carpeta.raiz() / "sub");
    std::ofstream(carpeta.raiz() / "suelto.reg") << "REGEDIT4\r\n";
    // The beginning "s" fits both the folder and the file, so the kind of value expected is what
    // decides between them.
    std::string base = carpeta.raiz().string() + "/s";
    EXPECT_EQ(ofrece("mirasol-reg", {"--maquina", base}), (Palabras{base + "ub"}));
    EXPECT_EQ(ofrece("mirasol-reg", {"importar", base}),
              (Palabras{base + "ub", base + "uelto.reg"}));
    // A telephone number can be neither listed nor guessed, so nothing is offered, not even files.
    EXPECT_EQ(ofrece("mirasol-marcar", {"definir", "X", "--telefono", ""}), Palabras{});

    // Every command of every help is offered: the completion is made from it.
    for (const char* nombre : {"mirasol-marcar", "mirasol-reg"}) {
        // Gathers the first word of each term, "importar" from "importar FICHERO", and compares
        // whole sets: a command offered but not in the help fails as well.
        Palabras ordenes;
        for (const auto& s : leerAyuda(ayudaDe(nombre)).secciones)
            if (s.titulo == "Órdenes")
                for (const auto& e : s.elementos)
                    ordenes.insert(e.termino.substr(0, e.termino.find(' ')));
        EXPECT_EQ(ofrece(nombre, {""}), ordenes) << nombre;
    }
}

} // namespace
