// The registry editor: the REGEDIT4 text it writes, what it reads (also as
// people write it by hand, and with mistakes), and the program's commands.
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "regedit.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace reg = platform::registry;
namespace fs = std::filesystem;
using platform::encoding::fromUtf8;

namespace {

// Stores the bytes as given under HKEY_LOCAL_MACHINE, making the key if needed; an empty `ruta` is
// the root itself. No NUL is added to texts, and a plain literal ends at its first NUL, so data
// that holds one is passed as a std::string with its length. The assertions leave only this
// function, not the test that calls it.
void poner(std::string_view ruta, std::string_view nombre, uint32_t tipo, std::string_view datos) {
    reg::Key clave = 0;
    ASSERT_EQ(reg::createKey(reg::LOCAL_MACHINE, ruta, &clave), reg::OK);
    ASSERT_EQ(reg::setValue(clave, nombre, tipo, datos.data(), static_cast<uint32_t>(datos.size())),
              reg::OK);
    reg::closeKey(clave);
}

// Exports the key, or the whole registry when `ruta` is empty, and fails the test if something had
// to be left out. Tests that expect problems or another status call regedit::exportText
// themselves.
std::string exportar(std::string_view ruta = "") {
    std::string texto;
    std::vector<regedit::Problem> problemas;
    EXPECT_EQ(regedit::exportText(ruta, &texto, &problemas), reg::OK);
    EXPECT_TRUE(problemas.empty());
    return texto;
}

// Reads and applies in one step. Both stages add to the same list, so an empty result means that
// the text was understood and also written.
std::vector<regedit::Problem> importar(std::string_view texto) {
    std::vector<regedit::Problem> problemas;
    regedit::applyChanges(regedit::parse(texto, &problemas), &problemas);
    return problemas;
}

// The value's type and bytes, or "<missing>".
std::string leer(reg::Key raiz, std::string_view ruta, std::string_view nombre) {
    reg::Key clave = 0;
    if (reg::openKey(raiz, ruta, &clave) != reg::OK)
        return "<missing>";
    uint32_t tipo = 0;
    uint32_t tamano = 0;
    std::string datos;
    // Asked first without a buffer to learn the size, then again with one of that size. The bytes
    // come back as stored, final NUL included: the text "1" reads as "1:1" and a NUL, four bytes.
    reg::Status st = reg::queryValue(clave, nombre, &tipo, nullptr, &tamano);
    datos.resize(tamano);
    if (st == reg::OK)
        st = reg::queryValue(clave, nombre, &tipo, datos.data(), &tamano);
    reg::closeKey(clave);
    return st == reg::OK ? std::to_string(tipo) + ":" + datos : "<missing>";
}

std::vector<std::string> subclaves(reg::Key raiz, std::string_view ruta) {
    return reg::subkeyNames(raiz, ruta);
}

// "Software\Compañía" in Windows-1252.
const std::string COMPANIA = "Software\\Compa\xF1\xED"
                             "a";

TEST(Regedit, FormatoDeLaExportacion) {
    prueba::MaquinaTemporal maquina;
    // Thirty bytes, more than one line of the export takes. After `"b"=hex:` (8 characters) come
    // 23 bytes of 3 characters each, 77 in all, then the backslash; the other 7 go on the next
    // line.
    std::string largo;
    for (int b = 0; b < 30; ++b)
        largo += static_cast<char>(b);
    // Seven bytes with the final NUL. The backslash and both quotes must come out escaped, or the
    // reader would end the text at the first quote.
    poner(COMPANIA, "Ruta", reg::REG_SZ, std::string("C:\\\"a\"\0", 7));
    poner(COMPANIA, "", reg::REG_SZ, std::string("\0", 1));
    // Stored with the low byte first, so 1f 00 00 80 is written as dword:8000001f.
    poner(COMPANIA, "n", reg::REG_DWORD, std::string("\x1f\0\0\x80", 4));
    poner(COMPANIA, "b", reg::REG_BINARY, largo);
    poner(COMPANIA, "e", reg::REG_EXPAND_SZ, std::string("%a%\0", 4));
    // A quoted text stands for its bytes plus a final NUL. This one has no NUL, so it goes out as
    // hex(1), or importing it would add a byte.
    poner(COMPANIA, "sin NUL", reg::REG_SZ, "ab");
    // A line end inside quotes would cut the line in two, so this text also goes out as hex(1),
    // with its NUL.
    poner(COMPANIA, "dos lineas", reg::REG_SZ, std::string("a\r\nb\0", 5));
    // A dword is written as such only with its four bytes; one byte goes out as hex(4).
    poner(COMPANIA, "corto", reg::REG_DWORD, "\x01");
    poner(COMPANIA, "nada", reg::REG_BINARY, "");
    // A type without a name of its own is written with its number in hexadecimal, here hex(b).
    poner("Software\\Abajo", "x", 0x0b, "\x01");
    poner("", "en la raiz", reg::REG_SZ, std::string("r\0", 2));
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Control Panel", "iCountry", "34"), reg::OK);

    // Keys and values come in the order they were made, so Compañía goes before Abajo. Software,
    // made only on the way to its subkeys, has an empty section; HKEY_CURRENT_USER, a root with no
    // values, has none.
    EXPECT_EQ(
        exportar(),
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE]\r\n"
        "\"en la raiz\"=\"r\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software]\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Compa\xF1\xED"
        "a]\r\n"
        "\"Ruta\"=\"C:\\\\\\\"a\\\"\"\r\n"
        "@=\"\"\r\n"
        "\"n\"=dword:8000001f\r\n"
        "\"b\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1a,1b,1c,1d\r\n"
        "\"e\"=hex(2):25,61,25,00\r\n"
        "\"sin NUL\"=hex(1):61,62\r\n"
        "\"dos lineas\"=hex(1):61,0d,0a,62,00\r\n"
        "\"corto\"=hex(4):01\r\n"
        "\"nada\"=hex:\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Abajo]\r\n"
        "\"x\"=hex(b):01\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Control Panel]\r\n"
        "\"iCountry\"=\"34\"\r\n"
        "\r\n");
    // One key: its sections only, spelled as stored.
    EXPECT_EQ(exportar("hklm\\SOFTWARE\\abajo"), "REGEDIT4\r\n"
                                                 "\r\n"
                                                 "[HKEY_LOCAL_MACHINE\\Software\\Abajo]\r\n"
                                                 "\"x\"=hex(b):01\r\n"
                                                 "\r\n");
    // Called directly, since exportar() expects OK.
    std::string texto;
    std::vector<regedit::Problem> problemas;
    EXPECT_EQ(regedit::exportText("HKLM\\Ninguna", &texto, &problemas), reg::NOT_FOUND);
}

// A registry with every kind of value, in an order that is not alphabetical.
void llenarVariado() {
    // The 256 byte values, so that a byte the hexadecimal form mishandled would show.
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    poner("Zeta\\Hija", "z", reg::REG_SZ, fromUtf8("Telvox 336 Fax Módem") + '\0');
    // Ends in a backslash: unescaped, it would escape the closing quote.
    poner("Alfa", "", reg::REG_SZ, std::string("C:\\castamar\\\0", 13));
    // The name needs escaping as well as the text: it holds quotes and ends in a backslash.
    poner("Alfa", "\"comillas\" y \\", reg::REG_SZ, std::string("\"\\\0", 3));
    poner("Alfa", "todos", reg::REG_BINARY, bytes);
    poner("Alfa", "multi", reg::REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    poner("Alfa", "dword", reg::REG_DWORD, "\xff\xff\xff\xff");
    poner("Alfa", "raro", 0x12345678, "\x01\x02");
    // A NUL in the middle and none at the end: quotes could not carry these three bytes.
    poner("Alfa", "texto crudo", reg::REG_SZ, std::string("a\0b", 3));
    // An unnamed value of type REG_NONE with no bytes is still a value, different from a key with
    // none; "Vacia" above it is such a key.
    poner("Alfa\\Vacia\\Mas vacia", "", reg::REG_NONE, "");
    poner("Zeta", "tarde", reg::REG_DWORD, "\x05\0\0\0");
}

TEST(Regedit, ExportarImportarEnMaquinaVaciaYExportarDaLosMismosBytes) {
    std::string primera;
    {
        // Lives only inside these braces, so nothing of it is left when the second machine is
        // made.
        prueba::MaquinaTemporal maquina;
        llenarVariado();
        primera = exportar();
    }
    prueba::MaquinaTemporal vacia;
    EXPECT_TRUE(importar(primera).empty());
    // Comparing the bytes also checks the order of keys and values, which looking values up one by
    // one would not show.
    EXPECT_EQ(exportar(), primera);
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, "Alfa", "texto crudo"), "1:" + std::string("a\0b", 3));
    // leer() gives the type in decimal: 305419896 is 0x12345678.
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, "Alfa", "raro"), "305419896:\x01\x02");
}

TEST(Regedit, ImportaFicherosEscritosAMano) {
    prueba::MaquinaTemporal maquina;
    // A key with a subkey, so that deleting "Vieja" has to take a whole branch with it.
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Software\\Vieja\\Sub", "v", "1"), reg::OK);
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar", "sobra", "1"), reg::OK);
    // UTF-8 with a byte-order mark, LF line ends, blanks, comments, a
    // continued hex line, deletions, a root in lower case.
    const std::string fichero = "\xEF\xBB\xBF"
                                "REGEDIT4\n"
                                "\n"
                                "; instalación de prueba\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Castamar\\Compañía]\n"
                                "  \"Nombre\" = \"Telvox 336 Fax Módem\"  \n"
                                "@=\"C:\\castamar\"\n"
                                "\"Pais\"=dword:22\n"
                                "\"Datos\"=hex:01, 02,\\\n"
                                "    03,\n"
                                "\"Camino\"=hex(2):25,00\n"
                                "[hkey_local_machine\\Software\\Castamar]\n"
                                "\"sobra\"=-\n"
                                "\"nunca hubo\"=-\n"
                                "[-HKEY_CURRENT_USER\\Software\\Vieja]\n"
                                "[-HKEY_CURRENT_USER\\Software\\Nunca hubo]\n";
    // Deleting a value or a key that was not there is no mistake: both "nunca hubo" lines pass
    // without a problem.
    EXPECT_TRUE(importar(fichero).empty());
    const std::string clave = fromUtf8("Software\\Castamar\\Compañía");
    // Looked up as "nombre" though written "Nombre": case does not count. The byte-order mark
    // marks the file as UTF-8, and the text is stored in Windows-1252.
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, clave, "nombre"),
              "1:" + fromUtf8("Telvox 336 Fax Módem") + '\0');
    // A lone backslash that escapes nothing is kept.
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, clave, ""), "1:" + std::string("C:\\castamar\0", 12));
    // The digits of a dword are hexadecimal and may be fewer than eight: 22 is 0x22, stored as 22
    // 00 00 00.
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, clave, "Pais"), "4:" + std::string("\x22\0\0\0", 4));
    // Blanks around the bytes, the continued line and the comma after the last byte add nothing:
    // three bytes remain.
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, clave, "Datos"), "3:\x01\x02\x03");
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, clave, "Camino"), "2:" + std::string("%\0", 2));
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, "Software\\Castamar", "sobra"), "<missing>");
    reg::Key vieja = 0;
    EXPECT_EQ(reg::openKey(reg::CURRENT_USER, "Software\\Vieja", &vieja), reg::NOT_FOUND);

    // A character that Windows-1252 lacks is said, and keeps the file out.
    auto problemas = importar("\xEF\xBB\xBFREGEDIT4\n[HKEY_USERS\\X]\n\"v\"=\"中€\"\n");
    ASSERT_EQ(problemas.size(), 1u);
    EXPECT_EQ(problemas[0].line, 3);
    EXPECT_EQ(leer(reg::USERS, "X", "v"), "<missing>");
}

// A file is loaded whole or not at all: every bad line is reported with its
// number, also those that only fail when written, and nothing is written.
TEST(Regedit, LineasErroneasSeSenalanTodasYNoSeCargaNada) {
    prueba::MaquinaTemporal maquina;
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Bien", "antes", "1"), reg::OK);
    const char* malas[] = {
        "sin igual",
        "\"a\"",
        "\"a\"=\"sin cierre",
        "\"a\"=\"texto\" sobra",
        "\"a\"=dword:123456789",
        "\"a\"=dword:xyz",
        "\"a\"=hex:1,2g",
        "\"a\"=hex:123",
        "\"a\"=hex(zz):01",
        "\"a\"=otra cosa",
        "\"sin cierre=\"x\"",
    };
    // Four lines before the first bad one. The change of "antes" to "2" is valid by itself, so
    // finding "1" there at the end shows that good lines were held back too.
    std::string fichero = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Bien]\r\n\"antes\"=\"2\"\r\n";
    int linea = 4;
    for (const char* mala : malas)
        fichero += std::string(mala) + "\r\n\"tras " + std::to_string(linea += 2) + "\"=\"ok\"\r\n";
    fichero += "[HKEY_NINGUNA\\X]\r\n\"perdido\"=\"x\"\r\n" // unknown root, values skipped
               "[-HKEY_LOCAL_MACHINE\\Borrada]\r\n\"suelto\"=\"x\"\r\n" // a value with no key
               "[HKEY_CURRENT_USER\\Nueva]\r\n\"v\"=\"x\"\r\n"
               "[-HKEY_LOCAL_MACHINE]\r\n"; // refused only by the registry
    auto problemas = importar(fichero);

    ASSERT_EQ(problemas.size(), std::size(malas) + 3);
    for (size_t i = 0; i < std::size(malas); ++i)
        EXPECT_EQ(problemas[i].line, static_cast<int>(5 + 2 * i)) << malas[i];
    EXPECT_EQ(problemas[std::size(malas)].line, linea + 1);
    EXPECT_EQ(problemas[std::size(malas) + 1].line, linea + 4);
    EXPECT_EQ(problemas[std::size(malas) + 2].line, linea + 7);
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, "Bien", "antes"), std::string("1:1\0", 4));
    EXPECT_EQ(leer(reg::LOCAL_MACHINE, "Bien", "tras 6"), "<missing>");
    reg::Key clave = 0;
    // A valid section after the bad lines: it was read, but its key was not made.
    EXPECT_EQ(reg::openKey(reg::CURRENT_USER, "Nueva", &clave), reg::NOT_FOUND);

    // Without the header the file is refused with a single problem, whether or not something
    // follows; an empty file counts as one without it.
    EXPECT_EQ(importar("[HKEY_LOCAL_MACHINE\\X]\r\n").size(), 1u); // no header
    EXPECT_EQ(importar("").size(), 1u);
}

// CR LF, LF and a lone CR all end a line, so a CR never gets into a name;
// names that hold one, or a NUL (written by a program), are left out of an
// export and said. Export, import and export again give the same bytes.
TEST(Regedit, FinesDeLineaYNombresConRetornoDeCarro) {
    prueba::MaquinaTemporal maquina;
    // The CR after "1" ends its line and the CR LF after it is an empty line. The value "b" is
    // continued over a lone CR.
    EXPECT_TRUE(
        importar("REGEDIT4\r[HKEY_USERS\\Mac]\r\"a\"=\"1\"\r\r\n\"b\"=hex:01,\\\r  02\n").empty());
    EXPECT_EQ(leer(reg::USERS, "Mac", "a"), std::string("1:1\0", 4));
    EXPECT_EQ(leer(reg::USERS, "Mac", "b"), "3:\x01\x02");

    struct Caso {
        const char* nombre;
        std::string linea;
        std::vector<int> malas;
    };
    const Caso casos[] = {
        {"clave", "[HKEY_USERS\\Mac\\a\rb]", {3, 4}},
        {"valor", "\"x\ry\"=\"1\"", {3, 4}},
        {"texto", "\"x\"=\"1\r2\"", {3, 4}},
    };
    for (const Caso& c : casos) {
        auto problemas = importar("REGEDIT4\r\n[HKEY_USERS\\Mac]\r\n" + c.linea + "\r\n");
        std::vector<int> lineas;
        for (const auto& p : problemas)
            lineas.push_back(p.line);
        EXPECT_EQ(lineas, c.malas) << c.nombre;
    }
    // No half of the split key was taken for a name.
    EXPECT_EQ(subclaves(reg::USERS, "Mac"), std::vector<std::string>{});

    poner("Con\rretorno", "v", reg::REG_SZ, std::string("1\0", 2));
    poner("Sin", "con\rretorno", reg::REG_SZ, std::string("1\0", 2));
    // A CR in the data is no obstacle: it goes out as hexadecimal, so this value stays in the
    // export and is not among the problems.
    poner("Sin", "bien", reg::REG_SZ, std::string("a\rb\0", 4));
    poner(std::string("Con\0nulo", 8), "v", reg::REG_SZ, std::string("1\0", 2));
    poner("Sin", std::string("con\0nulo", 8), reg::REG_SZ, std::string("1\0", 2));
    std::string primera;
    std::vector<regedit::Problem> problemas;
    ASSERT_EQ(regedit::exportText("", &primera, &problemas), reg::OK);
    // Two keys and two values, one of each with a CR and one of each with a NUL.
    EXPECT_EQ(problemas.size(), 4u);
    EXPECT_EQ(primera.find("retorno"), std::string::npos);
    EXPECT_EQ(primera.find("nulo"), std::string::npos);
    // From here the registry functions work on this machine, though the first still exists;
    // exportar() would otherwise find the four names it cannot write.
    prueba::MaquinaTemporal vacia;
    EXPECT_TRUE(importar(primera).empty());
    EXPECT_EQ(exportar(), primera);
}

// The reader takes a file in pieces of any size, as a pipe or a disk gives
// it: a line, a CR LF or a byte-order mark split between two pieces reads as
// it does whole, and each change is handed on as soon as its lines are read.
TEST(Regedit, LeeIgualAPedazosDeCualquierTamano) {
    // Mixes the three line ends and finishes with a value whose continuation never comes, on a
    // line without an end.
    const std::string fichero = "\xEF\xBB\xBFREGEDIT4\r\n"
                                "[HKEY_USERS\\A]\r"
                                "\"a\"=\"1\"\r\n"
                                "\"b\"=hex:01,\\\r\n"
                                "  02\n"
                                "\"c\"=\"é\"\r\n"
                                "mal\r\n"
                                "\"d\"=hex:03,\\";
    // Feeds the file in pieces of `tamano` bytes and returns a log of the calls made, changes and
    // problems in the order they came, so that two runs compare as two texts. It hides the leer()
    // above inside this test.
    auto leer = [&](size_t tamano) {
        std::string leido;
        regedit::Lector lector(
            [&](regedit::Change&& c) {
                leido += std::to_string(c.line) + ": " + std::to_string(c.kind) + " " + c.subkey +
                         " " + c.name + " " + std::to_string(c.type) + " " +
                         platform::encoding::toUtf8(c.data) + "\n";
            },
            [&](const regedit::Problem& p) {
                leido += std::to_string(p.line) + ": " + p.message + "\n";
            });
        // substr() shortens the last piece to what is left.
        for (size_t i = 0; i < fichero.size(); i += tamano)
            lector.leer(std::string_view(fichero).substr(i, tamano));
        // The end of the input has to be told: until then the last value could still go on in the
        // next piece.
        lector.terminar();
        return leido;
    };
    const std::string entero = leer(fichero.size());
    using namespace std::string_literals;
    EXPECT_EQ(entero, "2: 0 A  0 \n"
                      "3: 2  a 1 1\0\n"
                      "4: 2  b 3 \x01\x02\n"
                      "6: 2  c 1 é\0\n"
                      "7: línea no reconocida\n"
                      "8: bytes hexadecimales incorrectos\n"s);
    // Pieces of one byte split whatever can be split: the three bytes of the mark, those of "é"
    // and each CR LF.
    for (size_t tamano : {1, 2, 3, 5, 8, 13})
        EXPECT_EQ(leer(tamano), entero) << tamano;
}

// An export goes out in pieces as it is read, each of a bounded size; an
// output that refuses a piece ends it at once.
TEST(Regedit, ExportaAPedazosYParaSiLaSalidaFalla) {
    prueba::MaquinaTemporal maquina;
    // The 20000 writes go in as a single transaction. The lambda hands back the first status that
    // is not OK, so the assertion shows what failed.
    ASSERT_EQ(reg::atomically([] {
                  for (int i = 0; i < 20000; ++i)
                      if (reg::Status st = reg::writeString(reg::LOCAL_MACHINE, "Lista",
                                                            "valor" + std::to_string(i), "texto");
                          st != reg::OK)
                          return st;
                  return reg::OK;
              }),
              reg::OK);
    const std::string entero = exportar();
    std::vector<size_t> pedazos;
    std::string junto;
    auto nada = [](const regedit::Problem&) {};
    EXPECT_EQ(regedit::exportar(
                  "",
                  [&](std::string_view pedazo) {
                      pedazos.push_back(pedazo.size());
                      junto += pedazo;
                      return true;
                  },
                  nada),
              reg::OK);
    EXPECT_EQ(junto, entero);
    // The values alone take 428890 bytes, about 21 a line, so pieces of at most 65 KiB (66560
    // bytes) cannot be fewer than seven.
    EXPECT_GT(pedazos.size(), 4u);
    EXPECT_LE(*std::max_element(pedazos.begin(), pedazos.end()), 65u * 1024);

    int llamadas = 0;
    // Takes the first piece and refuses the second. Two calls in all show that nothing more was
    // offered after the refusal.
    EXPECT_EQ(regedit::exportar(
                  "", [&](std::string_view) { return ++llamadas < 2; }, nada),
              reg::CANTWRITE);
    EXPECT_EQ(llamadas, 2);
}

// Hexadecimal data of `bytes` bytes over continued lines, as an export
// writes them ("hex:00,00,...,\" and "  00,...").
std::string hexContinuado(size_t bytes) {
    // Breaks the line after bytes 25, 50 and so on; the last byte has no comma. `bytes` must not
    // be a multiple of 25, or the text would end in a continuation: 1048576 and 1048577, the sizes
    // used, leave 1 and 2.
    std::string texto = "hex:";
    for (size_t i = 0; i < bytes; ++i)
        texto += (i + 1 < bytes ? "00," : "00") + std::string(i % 25 == 24 ? "\\\r\n  " : "");
    return texto;
}

// Keys deeper than 512 levels or with names longer than 255 characters,
// value names longer than 16383, names with a NUL and value data of more
// than 1 MiB are bad lines, and so is a line (or a continued value) of more
// than 4 MiB, which is not kept whole; the lines after them are read as
// usual. What stays within them exports and imports back (without
// recursion, at any depth).
TEST(Regedit, LimitesAlImportar) {
    prueba::MaquinaTemporal maquina;
    // A path of `niveles` keys under the root, which does not count as a level. The letter changes
    // from one level to the next (a to z, then a again) and the name has `largo` characters.
    auto profunda = [](int niveles, size_t largo) {
        std::string ruta = "HKEY_LOCAL_MACHINE";
        for (int i = 0; i < niveles; ++i)
            ruta += "\\" + std::string(largo, static_cast<char>('a' + i % 26));
        return ruta;
    };
    struct Caso {
        const char* nombre;
        std::string lineas;
        int mala; // the line reported, 0 for none
    };
    // Ends with the quote that opens the value's name: each case goes on with the name.
    const std::string valor = "[HKEY_USERS\\V]\r\n\"";
    const std::string mega(reg::MAX_VALUE_DATA - 1, 't'); // and its NUL: 1 MiB
    // The lines after a bad one are read: the last of them is bad too.
    const std::string sigue = "\r\n\"sigue\"=\"1\"\r\n\"mal\"";
    // 1 MiB of data as 3 MiB of text in one line, under the 4 MiB a line may have, so only the
    // limit on the data applies. It ends in a comma, which is accepted.
    std::string unaLinea;
    for (size_t i = 0; i < reg::MAX_VALUE_DATA; ++i)
        unaLinea += "00,";
    // The first limits are tried at the last size that passes and just past it. The last three
    // cases go over 4 MiB of text in different ways: a plain line, a line that is itself
    // continued, and two lines of a little over 2 MiB that pass the limit only when joined.
    const Caso casos[] = {
        {"512 niveles", "[" + profunda(512, 100) + "]", 0},
        {"513 niveles", "[" + profunda(513, 1) + "]", 3},
        {"20000 niveles", "[" + profunda(20000, 100) + "]", 3},
        {"nombre de 255", "[" + profunda(1, 255) + "]", 0},
        {"nombre de 256", "[" + profunda(1, 256) + "]", 3},
        {"borrar 20000 niveles", "[-" + profunda(20000, 1) + "]", 3},
        {"valor de 16383", valor + std::string(16383, 'v') + "\"=\"1\"", 0},
        {"valor de 16384", valor + std::string(16384, 'v') + "\"=\"1\"", 4},
        {"NUL en la clave", "[HKEY_USERS\\V\\a" + std::string(1, '\0') + "b]", 3},
        {"NUL en el valor", valor + "a" + std::string(1, '\0') + "b\"=\"1\"", 4},
        {"texto de 1 MiB", valor + "t\"=\"" + mega + "\"", 0},
        {"texto de 1 MiB y uno", valor + "t\"=\"" + mega + "t\"" + sigue, 4},
        {"hex de 1 MiB", valor + "h\"=" + hexContinuado(reg::MAX_VALUE_DATA), 0},
        {"hex de 1 MiB y uno", valor + "h\"=" + hexContinuado(reg::MAX_VALUE_DATA + 1) + sigue, 4},
        {"hex de 1 MiB en una linea", valor + "h\"=hex:" + unaLinea, 0},
        {"linea de mas de 4 MiB",
         valor + "t\"=\"" + std::string(regedit::MAX_TEXTO, 't') + "\"" + sigue, 4},
        {"linea de mas de 4 MiB que sigue",
         valor + "h\"=hex:" + std::string(regedit::MAX_TEXTO, ' ') + "00,\\\r\n  00" + sigue, 4},
        {"valor de mas de 4 MiB en lineas",
         valor + "h\"=hex:00" + std::string(regedit::MAX_TEXTO / 2, ' ') + ",\\\r\n00" +
             std::string(regedit::MAX_TEXTO / 2, ' ') + ",\\\r\n  00" + sigue,
         4},
    };
    for (const Caso& c : casos) {
        std::string fichero = "REGEDIT4\r\n\r\n" + c.lineas + "\r\n";
        std::vector<int> esperadas;
        if (c.mala)
            esperadas.push_back(c.mala);
        if (size_t mal = fichero.rfind("\"mal\""); c.lineas.ends_with("\"mal\""))
            esperadas.push_back(
                1 + static_cast<int>(std::count(fichero.begin(), fichero.begin() + mal, '\n')));
        auto problemas = importar(fichero);
        std::vector<int> lineas;
        for (const auto& p : problemas)
            lineas.push_back(p.line);
        EXPECT_EQ(lineas, esperadas) << c.nombre;
        if (!problemas.empty()) {
            // The message must not quote a line of several MiB whole.
            EXPECT_LT(problemas[0].message.size(), 100u) << c.nombre;
        }
    }
    // Only the paths at the limits made keys. A refused one left not even its upper levels: the
    // path of 513 would have made a key "a".
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE, ""),
              (std::vector<std::string>{std::string(100, 'a'), std::string(255, 'a')}));

    // A key past the limit, in a store made before there was one, is left
    // out of an export and said.
    reg::closeStore();
    // The rows go straight into the database, past the registry's own functions; the store is
    // closed first so that this process does not hold it open meanwhile.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(platform::machine::registryFile().c_str(), &db), SQLITE_OK);
    // The newest key whose parent has a name of 100 characters is the 512th level, so "honda"
    // hangs at level 513. Key 3 is HKEY_LOCAL_MACHINE, from which "enorme" is deleted below; its
    // data is one byte more than 1 MiB.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO keys(parent, name, folded) SELECT max(id), "
                           "CAST('honda' AS BLOB), CAST('HONDA' AS BLOB) FROM keys "
                           "WHERE parent IN (SELECT id FROM keys WHERE length(name) = 100);"
                           "INSERT INTO key_values(key, name, folded, type, data) VALUES "
                           "(3, CAST('enorme' AS BLOB), CAST('ENORME' AS BLOB), 3, "
                           "zeroblob(1048577))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string texto;
    std::vector<regedit::Problem> problemas;
    ASSERT_EQ(regedit::exportText("", &texto, &problemas), reg::OK);
    // The value comes first because a key's values are written before its subkeys.
    ASSERT_EQ(problemas.size(), 2u);
    EXPECT_NE(problemas[0].message.find("enorme"), std::string::npos);
    EXPECT_NE(problemas[1].message.find("512 niveles"), std::string::npos);
    EXPECT_EQ(texto.find("honda"), std::string::npos);
    EXPECT_EQ(texto.find("enorme"), std::string::npos);
    // Both offending entries have to go before the next export, since exportar() accepts no
    // problems. "honda" goes with the branch that holds it.
    ASSERT_EQ(reg::deleteKey(reg::LOCAL_MACHINE, std::string(100, 'a')), reg::OK);
    ASSERT_EQ(reg::deleteValue(reg::LOCAL_MACHINE, "enorme"), reg::OK);
    std::string primera = exportar();
    prueba::MaquinaTemporal vacia;
    EXPECT_TRUE(importar(primera).empty());
    EXPECT_EQ(exportar(), primera);
}

// ---- the program

struct Salida {
    // The exit status, or -1 when the program could not be started or did not end by itself.
    int estado;
    std::string texto; // standard output and error
};

// Runs the program through the shell and waits for it. The single quotes hand over backslashes, %,
// blanks and control characters untouched; both outputs go to the same pipe, so `texto` mixes
// results and messages.
Salida mirasolReg(const std::vector<std::string>& argumentos) {
    std::string orden = "'" + prueba::programa("mirasol-reg").string() + "'";
    for (const auto& a : argumentos)
        orden += " '" + a + "'"; // the tests' arguments hold no quote
    FILE* tubo = ::popen((orden + " 2>&1").c_str(), "r");
    Salida salida{-1, {}};
    if (!tubo)
        return salida;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, tubo)) > 0)
        salida.texto.append(buffer, n);
    // pclose() gives a wait status, not the exit code, so it has to be taken apart.
    int estado = ::pclose(tubo);
    salida.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return salida;
}

std::string contenido(const fs::path& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(MirasolReg, ExportaReimportaEnMaquinaVaciaYExportaIgual) {
    prueba::MaquinaTemporal origen;
    llenarVariado();
    // Closes this process's store before the program opens the same one.
    reg::closeStore();
    prueba::MaquinaTemporal destino;
    std::string uno = (destino.raiz() / "uno.reg").string();
    std::string dos = (destino.raiz() / "dos.reg").string();
    // The test does not make this directory: the import has to start a machine where there is
    // none.
    std::string nueva = (destino.raiz() / "nueva").string();

    EXPECT_EQ(mirasolReg({"--maquina", origen.raiz().string(), "exportar", "-o", uno}).estado, 0);
    Salida importada = mirasolReg({"--maquina", nueva, "importar", uno});
    EXPECT_EQ(importada.estado, 0) << importada.texto;
    EXPECT_EQ(mirasolReg({"--maquina", nueva, "exportar", "-o", dos}).estado, 0);
    // Two files that could not be read would be empty and so equal; this rules that out.
    EXPECT_FALSE(contenido(uno).empty());
    EXPECT_EQ(contenido(uno), contenido(dos));
    // Without -o the text goes to standard output, byte for byte.
    EXPECT_EQ(mirasolReg({"--maquina", nueva, "exportar"}).texto, contenido(uno));
}

TEST(MirasolReg, ValoresSueltos) {
    prueba::MaquinaTemporal maquina;
    std::string dir = maquina.raiz().string();
    struct Caso {
        std::vector<std::string> escribir; // after KEY VALUE
        std::string leido;
    };
    // The cases write the same value one after another, so each also replaces data of another
    // type. Numbers are read back in decimal (0x22 gives 34), and 4294967295 is the largest a
    // dword holds. The "--" ends the options, so that a text may begin with a dash.
    const Caso casos[] = {
        {{"Telvox 336 Fax Módem"}, "Telvox 336 Fax Módem\n"},
        {{"--tipo", "expand", "%windir%"}, "%windir%\n"},
        {{"--tipo", "dword", "0x22"}, "34\n"},
        {{"--tipo", "dword", "4294967295"}, "4294967295\n"},
        {{"--tipo", "binary", "01,ff 2a"}, "01,ff,2a\n"},
        {{"--tipo", "multi", "uno", "dos"}, "uno\ndos\n"},
        // A text's control characters do not reach the terminal.
        {{"--tipo", "multi", "a\x1B", "b\nc"}, "a\\x1B\nb\\x0Ac\n"},
        {{"\x1B[2Jborrada\ttab"}, "\\x1B[2Jborrada\\x09tab\n"},
        {{"--", "-empieza por guion"}, "-empieza por guion\n"},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> orden = {"--maquina", dir, "escribir", "HKCU\\Software\\Compañía",
                                          "Valor"};
        orden.insert(orden.end(), c.escribir.begin(), c.escribir.end());
        Salida escrito = mirasolReg(orden);
        EXPECT_EQ(escrito.estado, 0) << c.leido << escrito.texto;
        // Key and value are asked for in another case, with Ñ and Í among the letters: ignoring
        // case has to reach beyond ASCII.
        Salida leido = mirasolReg({"--maquina", dir, "leer", "hkcu\\SOFTWARE\\COMPAÑÍA", "valor"});
        EXPECT_EQ(leido.estado, 0);
        EXPECT_EQ(leido.texto, c.leido);
    }
    // Names and texts are stored as Windows-1252.
    std::string texto;
    // Read here through the library, with the name in Windows-1252, although the program was given
    // it in UTF-8.
    EXPECT_TRUE(reg::readString(reg::CURRENT_USER,
                                "Software\\Compa\xF1\xED"
                                "a",
                                "Valor", &texto));
    // On the command line "@" stands for the value without a name, which the library knows by an
    // empty one.
    EXPECT_EQ(
        mirasolReg({"--maquina", dir, "escribir", "HKCU\\Software\\Compañía", "@", "d"}).estado, 0);
    EXPECT_EQ(leer(reg::CURRENT_USER,
                   "Software\\Compa\xF1\xED"
                   "a",
                   ""),
              std::string("1:d\0", 4));

    EXPECT_EQ(mirasolReg({"--maquina", dir, "borrar", "HKCU\\Software\\Compañía", "Valor"}).estado,
              0);
    EXPECT_EQ(mirasolReg({"--maquina", dir, "leer", "HKCU\\Software\\Compañía", "Valor"}).estado,
              1);
    // Without a value the whole key goes, subkeys included: Compañía, under it, can no longer be
    // read. A root is refused.
    EXPECT_EQ(mirasolReg({"--maquina", dir, "borrar", "HKCU\\Software"}).estado, 0);
    EXPECT_EQ(mirasolReg({"--maquina", dir, "leer", "HKCU\\Software\\Compañía", "@"}).estado, 1);
    EXPECT_EQ(mirasolReg({"--maquina", dir, "borrar", "HKCU"}).estado, 1);
}

TEST(MirasolReg, ImportaEnteroOSeNiegaYComprueba) {
    prueba::MaquinaTemporal maquina;
    std::string dir = maquina.raiz().string();
    std::string fichero = (maquina.raiz() / "mal.reg").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(fichero, std::ios::binary) << "REGEDIT4\r\n[HKLM\\A]\r\n\"v\"=\"1\"\r\nmal\r\n";
    Salida importada = mirasolReg({"--maquina", dir, "importar", fichero});
    EXPECT_EQ(importada.estado, 1);
    EXPECT_NE(importada.texto.find(fichero + ":4: "), std::string::npos) << importada.texto;
    EXPECT_NE(importada.texto.find("no se ha cargado nada"), std::string::npos);
    // The key and value on the good lines before the bad one were not written either.
    EXPECT_EQ(mirasolReg({"--maquina", dir, "leer", "HKLM\\A", "v"}).estado, 1);

    // Of many bad lines, the first 100 are shown and the others counted.
    std::string muchas = "REGEDIT4\r\n[HKLM\\A]\r\n";
    // The bad lines are 3 to 152: the first hundred end at 102, and 50 are left to count.
    for (int i = 0; i < 150; ++i)
        muchas += "mal\r\n";
    std::ofstream(fichero, std::ios::binary) << muchas;
    importada = mirasolReg({"--maquina", dir, "importar", fichero});
    EXPECT_EQ(importada.estado, 1);
    EXPECT_NE(importada.texto.find(fichero + ":102: "), std::string::npos) << importada.texto;
    EXPECT_EQ(importada.texto.find(fichero + ":103: "), std::string::npos) << importada.texto;
    EXPECT_NE(importada.texto.find(fichero + ": y 50 líneas erróneas más\n"), std::string::npos)
        << importada.texto;

    Salida bien = mirasolReg({"--maquina", dir, "comprobar"});
    EXPECT_EQ(bien.estado, 0) << bien.texto;
    reg::closeStore();
    // No SQLite header is left in the file. The side files go too, so that nothing from them can
    // be read in place of the damaged pages.
    std::ofstream(maquina.raiz() / "registro.db", std::ios::binary) << std::string(8192, 'x');
    fs::remove(maquina.raiz() / "registro.db-wal");
    fs::remove(maquina.raiz() / "registro.db-shm");
    Salida danado = mirasolReg({"--maquina", dir, "comprobar"});
    EXPECT_EQ(danado.estado, 1);
    EXPECT_NE(danado.texto.find("dañado"), std::string::npos) << danado.texto;
}

// Runs mirasol-reg under a file-size limit (RLIMIT_FSIZE) of `limite` bytes,
// as on a disk with that much room: its standard output to the file
// `salidaEstandar` when one is given, its messages (and otherwise its
// output) through a pipe, which the limit does not reach. The status is -1
// when a signal ended it.
Salida mirasolRegConLimite(rlim_t limite, const std::vector<std::string>& argumentos,
                           const fs::path& salidaEstandar = {}) {
    std::vector<std::string> argv = {prueba::programa("mirasol-reg").string()};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    // Pointers into the strings of `argv`, which must stay as they are until execv(). They are set
    // up before the fork, so the child has no memory to allocate.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    int tubo[2];
    Salida salida{-1, {}};
    if (::pipe(tubo) != 0)
        return salida;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Set in the child alone, after the fork: it lasts through execv() and does not touch the
        // test's own process.
        rlimit limitado{limite, limite};
        ::setrlimit(RLIMIT_FSIZE, &limitado);
        // The limit counts only for regular files, so a standard output sent to one meets it while
        // the messages still get through the pipe.
        int fuera = salidaEstandar.empty()
                        ? tubo[1]
                        : ::open(salidaEstandar.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fuera, 1);
        ::dup2(tubo[1], 2);
        ::close(tubo[0]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(tubo[1]);
    char buffer[4096];
    ssize_t n;
    // Ends when the child's write end closes, which is why the parent has closed its own copy.
    // Reading before waiting matters: a child with more to say than the pipe holds would block and
    // not end.
    while ((n = ::read(tubo[0], buffer, sizeof buffer)) > 0)
        salida.texto.append(buffer, static_cast<size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    salida.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return salida;
}

// With no room on the disk (here the file-size limit, which would otherwise
// end the program with SIGXFSZ and nothing said) every command that cannot
// do what it was asked says so and exits 1, and leaves the registry, and an
// export's file, as they were.
TEST(MirasolReg, SinEspacioFallaConMensajeYNoCambiaNada) {
    prueba::MaquinaTemporal maquina;
    const std::string dir = maquina.raiz().string();
    const std::string kilo(1000, 'k');
    // About 3 MB of data in one transaction, three times the room given later, so that an export
    // cannot fit.
    ASSERT_EQ(reg::atomically([&] {
                  for (int i = 0; i < 3000; ++i)
                      if (reg::Status st = reg::writeString(reg::LOCAL_MACHINE, "Lista",
                                                            "v" + std::to_string(i), kilo);
                          st != reg::OK)
                          return st;
                  return reg::OK;
              }),
              reg::OK);
    const std::string antes = exportar();
    // The program must find the store free of this process; the last exportar() opens it again.
    reg::closeStore();
    constexpr rlim_t MEGA = 1024 * 1024; // less than the export, more than the WAL index

    // An import larger than the room, with a key after the failure.
    const fs::path grande = maquina.raiz() / "grande.reg";
    {
        // The inner block closes the file before the program reads it.
        std::ofstream f(grande, std::ios::binary);
        f << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Nueva]\r\n";
        for (int i = 0; i < 3000; ++i)
            f << "\"v" << i << "\"=\"" << kilo << "\"\r\n";
        f << "[HKEY_LOCAL_MACHINE\\Despues]\r\n\"v\"=\"1\"\r\n";
    }
    Salida importada = mirasolRegConLimite(MEGA, {"--maquina", dir, "importar", grande.string()});
    EXPECT_EQ(importada.estado, 1) << importada.texto;
    EXPECT_NE(importada.texto.find("(no queda espacio en el disco"), std::string::npos)
        << importada.texto;
    EXPECT_NE(importada.texto.find("no se ha cargado nada"), std::string::npos);

    // An export to a file that was there, and to standard output.
    const fs::path viejo = maquina.raiz() / "viejo.reg";
    std::ofstream(viejo, std::ios::binary) << "contenido viejo";
    Salida aFichero =
        mirasolRegConLimite(MEGA, {"--maquina", dir, "exportar", "-o", viejo.string()});
    EXPECT_EQ(aFichero.estado, 1) << aFichero.texto;
    EXPECT_NE(aFichero.texto.find(viejo.string() + ": no se puede escribir (se ha llegado al "
                                                   "tamaño máximo de fichero)"),
              std::string::npos)
        << aFichero.texto;
    // Compared inside EXPECT_TRUE so that a failure does not print the whole file.
    EXPECT_TRUE(contenido(viejo) == "contenido viejo");
    Salida aSalida =
        mirasolRegConLimite(MEGA, {"--maquina", dir, "exportar"}, maquina.raiz() / "salida.reg");
    EXPECT_EQ(aSalida.estado, 1) << aSalida.texto;
    EXPECT_NE(aSalida.texto.find("la salida: no se puede escribir"), std::string::npos)
        << aSalida.texto;

    // No room at all: not even the store's index can be made.
    Salida escrito = mirasolRegConLimite(0, {"--maquina", dir, "escribir", "HKLM\\Otra", "v", "1"});
    EXPECT_EQ(escrito.estado, 1) << escrito.texto;
    EXPECT_NE(escrito.texto.find("HKLM\\Otra: no queda espacio"), std::string::npos)
        << escrito.texto;
    // Even reading needs room here, as nothing can be made beside the store. It must fail as a
    // lack of space and not call the registry damaged.
    Salida leido = mirasolRegConLimite(0, {"--maquina", dir, "leer", "HKLM\\Lista", "v1"});
    EXPECT_EQ(leido.estado, 1) << leido.texto;
    EXPECT_EQ(leido.texto.find("dañado"), std::string::npos) << leido.texto;

    // rfind() from position 0 only matches at the start of the name, so this looks for files
    // called "viejo.reg." and something more, and "viejo.reg" itself does not count.
    for (const auto& entrada : fs::directory_iterator(maquina.raiz())) // no half export left
        EXPECT_EQ(entrada.path().filename().string().rfind("viejo.reg.", 0), std::string::npos);
    Salida comprobado = mirasolReg({"--maquina", dir, "comprobar"});
    EXPECT_EQ(comprobado.estado, 0) << comprobado.texto;
    // One comparison covers the commands that failed: neither Nueva, Despues nor Otra may appear,
    // and Lista is complete.
    EXPECT_EQ(exportar(), antes);
}

TEST(MirasolReg, AyudaYUsoIncorrecto) {
    prueba::MaquinaTemporal maquina;
    std::string dir = maquina.raiz().string();
    Salida ayuda = mirasolReg({"--help"});
    EXPECT_EQ(ayuda.estado, 0);
    EXPECT_EQ(ayuda.texto.rfind("Uso: mirasol-reg", 0), 0u);
    for (std::string orden : {"importar", "exportar", "leer", "escribir", "borrar", "comprobar"})
        EXPECT_NE(ayuda.texto.find("  " + orden), std::string::npos) << orden;

    // Wrong usage exits with 2, apart from the 1 of a command that was understood but could not be
    // done. Texts that do not fit their type ("doce", "1g") and unknown roots count as usage.
    const std::vector<std::vector<std::string>> malos = {
        {},
        {"nada"},
        {"--maquina"},
        {"--desconocida", "leer", "HKLM", "x"},
        {"leer", "HKLM"},
        {"leer", "HKEY_NINGUNA\\X", "x"},
        {"escribir", "HKLM\\X", "v", "--tipo", "dword", "doce"},
        {"escribir", "HKLM\\X", "v", "--tipo", "binary", "1g"},
        {"escribir", "HKLM\\X", "v", "--tipo", "otro", "x"},
        {"escribir", "HKLM\\X", "v", "dos", "textos"},
        {"importar"},
    };
    // A copy, since the machine is put in front of the arguments. The empty case becomes a call
    // with a machine and no command, and the lone "--maquina" a second one without its directory.
    for (auto argumentos : malos) {
        argumentos.insert(argumentos.begin(), {"--maquina", dir});
        Salida salida = mirasolReg(argumentos);
        EXPECT_EQ(salida.estado, 2) << salida.texto;
        EXPECT_NE(salida.texto.find("mirasol-reg: "), std::string::npos) << salida.texto;
    }
    // A file that is not there is a failure of the command, not wrong usage: 1 and not 2.
    EXPECT_EQ(mirasolReg({"--maquina", dir, "importar", dir + "/no-existe.reg"}).estado, 1);
    EXPECT_FALSE(fs::exists(maquina.raiz() / "registro.db")); // nothing asked wrote anything
}

} // namespace
