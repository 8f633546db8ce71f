// The help document, its contents file and its index: what a sound file
// gives, and every kind of damaged file refused with the line that breaks it.
#include "documento_ayuda.h"
#include "espera.h"
#include "platform/encoding.h"
#include "unidades.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using platform::encoding::fromUtf8;

// A document in UTF-8 for the reader, with CRLF line ends as the installed
// files have them.
std::string documento(const std::string& utf8) {
    // Conversion comes before the comparisons: the reader's strings are checked byte for byte, so
    // an expected value with accents has to go through fromUtf8 as well.
    std::string cp1252 = fromUtf8(utf8);
    std::string conCrlf;
    for (char c : cp1252) {
        // Give this function bare LF text: "a\nb" becomes "a\r\nb", but text that already had CRLF
        // would come out with "\r\r\n".
        if (c == '\n')
            conCrlf += '\r';
        conCrlf += c;
    }
    return conCrlf;
}

// Several tests count on this text word by word: two topics (7 and 12), three index keys, and the
// words that the searches find or miss. The signature follows the opening parenthesis directly
// because it has to be the first line.
const char* const EJEMPLO = R"(MIRASOL-AYUDA 1
:Titulo Ayuda de prueba
; un comentario

#7 Preferencias
:Indice tiempo; diario
El tiempo de llamada
se fija aquí.

- Primera opción,
  que sigue.
- Vea {la otra|12}.
Texto tras la lista y unas hojas sueltas.

#12 Otra cosa
Con {llaves} sueltas y {sin número|x}.
)";

TEST(DocumentoAyuda, UnDocumentoSano) {
    std::string error;
    auto doc = ayuda::leerDocumento(documento(EJEMPLO), &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->titulo, "Ayuda de prueba");
    ASSERT_EQ(doc->temas.size(), 2u);
    const ayuda::Tema* siete = doc->tema(7);
    ASSERT_TRUE(siete);
    EXPECT_EQ(siete->titulo, "Preferencias");
    EXPECT_EQ(siete->claves, (std::vector<std::string>{"tiempo", "diario"}));
    // Topic 7 yields a paragraph and two items. Consecutive lines are joined with one space, so
    // "El tiempo de llamada" and "se fija aquí." make one block, and an item's indented
    // continuation loses its indent.
    ASSERT_EQ(siete->bloques.size(), 3u);
    EXPECT_FALSE(siete->bloques[0].elemento);
    EXPECT_EQ(siete->bloques[0].texto, fromUtf8("El tiempo de llamada se fija aquí."));
    EXPECT_TRUE(siete->bloques[1].elemento);
    EXPECT_EQ(siete->bloques[1].texto, fromUtf8("Primera opción, que sigue."));
    // A text line right after an item continues it.
    EXPECT_EQ(siete->bloques[2].texto,
              "Vea {la otra|12}. Texto tras la lista y unas hojas sueltas.");
    // Asking for a number that the document lacks gives a null pointer, so callers must test the
    // result before using it.
    EXPECT_EQ(doc->tema(3), nullptr);
}

TEST(DocumentoAyuda, EnlacesDeUnTexto) {
    // The six pieces are "Vea ", "la otra", ", ", "esa", the run with the false links, and "fin".
    // "{llaves}" has no bar and "{mal|x}" no number, so both stay in the text around them, and no
    // empty piece appears between "{mal|x}" and "{fin|1}".
    auto t = ayuda::trozos("Vea {la otra|12}, {esa|3} y {llaves} o {mal|x}{fin|1}");
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].texto, "Vea ");
    EXPECT_EQ(t[1].texto, "la otra");
    EXPECT_EQ(t[1].tema, 12u);
    EXPECT_EQ(t[2].texto, ", ");
    EXPECT_EQ(t[3].tema, 3u);
    EXPECT_EQ(t[4].texto, " y {llaves} o {mal|x}");
    // Topic 0 marks a piece as plain text. This cannot clash with a real topic, since the reader
    // refuses "#0".
    EXPECT_EQ(t[4].tema, 0u);
    EXPECT_EQ(t[5].texto, "fin");
    EXPECT_EQ(t[5].tema, 1u);
    EXPECT_EQ(ayuda::textoPlano("{fin|1}"), "fin");
    EXPECT_EQ(ayuda::textoPlano("abre { sin cierre"), "abre { sin cierre");
}

TEST(DocumentoAyuda, FicherosDanados) {
    const std::string cabecera = "MIRASOL-AYUDA 1\n";
    struct Caso {
        const char* nombre;
        std::string bytes;
        const char* error;
    };
    // One topic more than the limit. The numbers run from 1 without repeats, so neither the check
    // for zero nor the one for duplicates can refuse the file first.
    std::string muchos = cabecera;
    for (size_t i = 1; i <= ayuda::TEMAS_MAXIMOS + 1; ++i)
        muchos += "#" + std::to_string(i) + " T\n";
    // Where a file breaks two rules the expected message fixes the order of the checks: "otro
    // formato" lacks the signature too, yet must be reported as binary. Its length is given
    // explicitly because a zero byte inside would otherwise cut the string. 99999999999 does not
    // fit the 32 bits of a topic number.
    const Caso casos[] = {
        {"vacío", "", "no es un fichero de ayuda"},
        {"sin firma", "#1 Tema\nTexto\n", "no es un fichero de ayuda"},
        {"otro formato", std::string("?_\x03\x00\x01\x02", 6),
         "el fichero contiene datos binarios"},
        {"sin temas", cabecera + ":Titulo Nada\n", "el fichero no tiene temas"},
        {"texto antes del primer tema", cabecera + "hola\n#1 T\n",
         "línea 2: texto fuera de un tema"},
        {"número cero", cabecera + "#0 T\n", "línea 2: número de tema no válido"},
        {"número enorme", cabecera + "#99999999999 T\n", "línea 2: número de tema no válido"},
        {"número con letras", cabecera + "#1a T\n", "línea 2: número de tema no válido"},
        {"sin título", cabecera + "#5\n", "línea 2: tema sin título"},
        {"repetido", cabecera + "#5 A\n\n#5 B\n", "línea 4: número de tema repetido"},
        {"línea larga", cabecera + "#1 T\n" + std::string(ayuda::LINEA_MAXIMA + 1, 'x') + "\n",
         "línea 3: demasiado larga"},
        {"título largo", cabecera + "#1 " + std::string(ayuda::TITULO_MAXIMO + 1, 'x') + "\n",
         "línea 2: título demasiado largo"},
        {"demasiados temas", muchos, "demasiados temas"},
        {"demasiado grande", cabecera + "#1 T\n" + std::string(ayuda::TAMANO_MAXIMO, '\n'),
         "el fichero es demasiado grande"},
        {"truncado con ceros", cabecera + "#1 T\nTex" + std::string(40, '\0'),
         "el fichero contiene datos binarios"},
    };
    for (const Caso& c : casos) {
        // Declared inside the loop so that a message left by the previous case cannot satisfy the
        // search below.
        std::string error;
        EXPECT_FALSE(ayuda::leerDocumento(c.bytes, &error)) << c.nombre;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.nombre << ": " << error;
    }
}

TEST(DocumentoAyuda, ContenidoCnt) {
    std::string error;
    auto cnt = ayuda::leerContenido(documento(":Base mirasol.hlp\n:Title Ayuda de Mirasol\n"
                                              ":Index Otro=otro.hlp\n; nota\n1 Primeros pasos\n"
                                              "2 Conectar con Mirasol=2\n\n2 Salir = 8\n"),
                                    &error);
    ASSERT_TRUE(cnt) << error;
    EXPECT_EQ(cnt->base, "mirasol.hlp");
    EXPECT_EQ(cnt->titulo, "Ayuda de Mirasol");
    // The directives, the comment and the blank line produce no entries, which leaves three. In "2
    // Salir = 8" the spaces around the equals sign belong to neither the text nor the number.
    ASSERT_EQ(cnt->entradas.size(), 3u);
    EXPECT_EQ(cnt->entradas[0].nivel, 1);
    // An entry without "=number" carries topic 0, meaning that it opens nothing itself.
    EXPECT_EQ(cnt->entradas[0].tema, 0u);
    EXPECT_EQ(cnt->entradas[1].texto, "Conectar con Mirasol");
    EXPECT_EQ(cnt->entradas[1].tema, 2u);
    EXPECT_EQ(cnt->entradas[2].texto, "Salir");
    EXPECT_EQ(cnt->entradas[2].tema, 8u);

    for (auto [bytes, motivo] : {std::pair{"0 Nivel cero\n", "línea 1: se esperaba un nivel"},
                                 {"x Sin nivel\n", "línea 1: se esperaba un nivel"},
                                 {"1 Tema=conectar\n", "línea 1: número de tema no válido"},
                                 {"1 =3\n", "línea 1: texto de la entrada vacío"}}) {
        EXPECT_FALSE(ayuda::leerContenido(bytes, &error)) << bytes;
        EXPECT_NE(error.find(motivo), std::string::npos) << bytes << ": " << error;
    }
    // The length of 5 keeps the final zero byte in the string; without it the text would end at "1
    // A\n", a valid file with one entry.
    EXPECT_FALSE(ayuda::leerContenido(std::string("1 A\n\0", 5), &error));
    EXPECT_NE(error.find("datos binarios"), std::string::npos);
    std::string largo;
    // Starting at 0 and including the limit makes ENTRADAS_MAXIMAS + 1 entries, the smallest
    // number that must be refused.
    for (size_t i = 0; i <= ayuda::ENTRADAS_MAXIMAS; ++i)
        largo += "1 E\n";
    EXPECT_FALSE(ayuda::leerContenido(largo, &error));
    EXPECT_NE(error.find("demasiadas entradas"), std::string::npos);
}

TEST(DocumentoAyuda, IndiceYBusqueda) {
    auto doc = ayuda::leerDocumento(documento(EJEMPLO));
    ASSERT_TRUE(doc);
    // Topic 7 gives "tiempo" and "diario", and topic 12 gives its title. A plain byte comparison
    // would put "Otra cosa" first, because capitals sort before small letters.
    auto claves = ayuda::indice(*doc);
    // Sorted without regard to case; a topic without keywords by its title.
    ASSERT_EQ(claves.size(), 3u);
    EXPECT_EQ(claves[0].texto, "diario");
    EXPECT_EQ(claves[1].texto, "Otra cosa");
    EXPECT_EQ(claves[1].temas, std::vector<uint32_t>{12});
    EXPECT_EQ(claves[2].texto, "tiempo");

    EXPECT_EQ(ayuda::buscar(*doc, fromUtf8("OPCIÓN tiempo")), std::vector<uint32_t>{7});
    // Matches may fall inside a word: topic 12 has "la" just within "llaves".
    EXPECT_EQ(ayuda::buscar(*doc, "la"), (std::vector<uint32_t>{7, 12}));
    // The topic that holds the words as a phrase first.
    EXPECT_EQ(ayuda::buscar(*doc, "sueltas y"), (std::vector<uint32_t>{12, 7}));
    EXPECT_EQ(ayuda::buscar(*doc, "Hojas"), std::vector<uint32_t>{7});
    // Each word exists in the document, but in different topics; a result must hold them all. A
    // blank query below finds nothing rather than everything.
    EXPECT_TRUE(ayuda::buscar(*doc, "tiempo llaves").empty());
    EXPECT_TRUE(ayuda::buscar(*doc, "  ").empty());
}

TEST(DocumentoAyuda, ElIndiceGuardadoSoloSirveAlMismoDocumento) {
    auto carpeta = fs::temp_directory_path() / ("indice-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    auto fichero = carpeta / "prueba.hlp";
    prueba::escribirFichero(fichero, documento(EJEMPLO));
    auto doc = ayuda::abrirDocumento(fichero);
    ASSERT_TRUE(doc);
    // Opening a document does not write its index, so there is none until escribirIndice is
    // called.
    EXPECT_FALSE(ayuda::leerIndice(fichero));
    ASSERT_TRUE(ayuda::escribirIndice(fichero, ayuda::indice(*doc)));
    EXPECT_EQ(ayuda::ficheroIndice(fichero), carpeta / "prueba.gid");
    auto leido = ayuda::leerIndice(fichero);
    ASSERT_TRUE(leido);
    ASSERT_EQ(leido->size(), 3u);
    EXPECT_EQ((*leido)[2].texto, "tiempo");
    EXPECT_EQ((*leido)[2].temas, std::vector<uint32_t>{7});

    // A document changed since (another country's copy) has no index.
    prueba::escribirFichero(fichero, documento(EJEMPLO) + "#40 Nuevo\r\n");
    // The index written earlier is still on disk here, so the refusal comes from the change in the
    // document and not from a lack of index.
    EXPECT_FALSE(ayuda::leerIndice(fichero));
    // A damaged index counts as none.
    ASSERT_TRUE(ayuda::escribirIndice(fichero, ayuda::indice(*doc)));
    std::string guardado = prueba::leerFichero(ayuda::ficheroIndice(fichero));
    // The valid lines are kept and one malformed line follows them: the index is refused whole,
    // not read up to the damage.
    prueba::escribirFichero(ayuda::ficheroIndice(fichero), guardado + "roto\tx,\r\n");
    EXPECT_FALSE(ayuda::leerIndice(fichero));
    fs::remove_all(carpeta);
}

// A help file is whatever a command line names: a FIFO in its place (the
// document, its contents file or its index) is refused without waiting for
// a writer, and so is a document past its size.
TEST(DocumentoAyuda, LoQueNoEsUnFicheroSeRechazaSinEsperar) {
    auto carpeta = fs::temp_directory_path() / ("fifo-" + std::to_string(::getpid()));
    fs::create_directories(carpeta);
    // The FIFO bueno.gid sits where the index of bueno.hlp belongs, so that case has a sound
    // document and an unreadable index. mkfifo fails if the name exists, hence a folder named
    // after the process.
    for (const char* nombre : {"fifo.hlp", "fifo.cnt", "bueno.gid"})
        ASSERT_EQ(::mkfifo((carpeta / nombre).c_str(), 0600), 0);
    prueba::escribirFichero(carpeta / "bueno.hlp", documento(EJEMPLO));
    prueba::escribirFichero(carpeta / "grande.hlp", std::string(ayuda::TAMANO_MAXIMO + 1, '\n'));
    struct Caso {
        const char* que;
        const char* fifo; // the FIFO it would wait on
        std::function<bool(std::string*)> rechaza;
        const char* error;
    };
    // The lambdas return true when the file is refused and hold carpeta by reference, so they must
    // run before this test returns. The index case expects an empty message because leerIndice
    // reports none.
    const Caso casos[] = {
        {"documento", "fifo.hlp",
         [&](std::string* e) { return !ayuda::abrirDocumento(carpeta / "fifo.hlp", e); },
         "no se puede abrir el fichero fifo.hlp"},
        {"contenido", "fifo.cnt",
         [&](std::string* e) { return !ayuda::abrirContenido(carpeta / "fifo.cnt", e); },
         "no se puede abrir el fichero fifo.cnt"},
        {"índice", "bueno.gid",
         [&](std::string*) { return !ayuda::leerIndice(carpeta / "bueno.hlp"); }, ""},
        {"grande", "fifo.hlp",
         [&](std::string* e) { return !ayuda::abrirDocumento(carpeta / "grande.hlp", e); },
         "el fichero grande.hlp es demasiado grande"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Starts as false so that a call that never finishes cannot pass for a refusal.
        bool rechaza = false;
        std::string error;
        EXPECT_TRUE(
            prueba::vuelveSinEsperarFifo(carpeta / c.fifo, [&] { rechaza = c.rechaza(&error); }));
        EXPECT_TRUE(rechaza);
        // Compared whole, not searched as in the damaged files: the message must name the file
        // without its folder.
        EXPECT_EQ(error, c.error);
    }
    fs::remove_all(carpeta);
}

} // namespace
