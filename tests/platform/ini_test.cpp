// Initialisation files: reading keys, writing them with the rest of the file
// kept byte for byte, and writers in several processes.
#include "maquina.h"
#include "platform/files.h"
#include "unidades.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

// Written in lower case while fichero() names the host directory WINDOWS, so these tests also need
// the path lookup to ignore case.
const char* const INI = "C:\\windows\\navega.ini";

// GoogleTest builds a new fixture for each test, so each one starts on its own temporary machine
// and sees no navega.ini left by another.
class Ini : public ::testing::Test {
protected:
    Ini() { prueba::crearUnidades(maquina_.raiz()); }

    // The host's path to the file that INI names. escribir() and leer() go through it, so contents
    // are set up and checked as raw bytes without the functions under test.
    fs::path fichero() const { return maquina_.raiz() / "c" / "WINDOWS" / "navega.ini"; }
    void escribir(const std::string& contenido) const {
        prueba::escribirFichero(fichero(), contenido);
    }
    std::string leer() const { return prueba::leerFichero(fichero()); }

private:
    prueba::MaquinaTemporal maquina_;
};

TEST_F(Ini, Leer) {
    // The literals are split after \xED because a hexadecimal escape takes every hex digit that
    // follows: the "a" of the next piece would otherwise become part of the byte. The last section
    // ends its lines with LF alone, so both line ends are read.
    escribir("; preferencias\r\n"
             "[Main]\r\n"
             "  Home Page = http://inicio/ \r\n"
             "Vac\xED"
             "a=\r\n"
             "Citado=\"  con blancos  \"\r\n"
             ";Oculta=no\r\n"
             "[ Otra ]\r\n"
             "Home Page=otra\r\n"
             "sin igual\r\n"
             "[Compa\xF1\xED"
             "as]\n"
             "Clave=\xF1\n");
    struct Caso {
        const char* seccion;
        const char* clave;
        const char* valor;
    };
    // An empty value and a missing key must differ: "Vacía" exists and gives "", while a commented
    // line, a line without "=" and an unknown section give the default. Quotes are dropped but the
    // blanks inside them stay. \xCD matches \xED, so case is ignored for accented letters too.
    const Caso casos[] = {
        {"main", "HOME PAGE", "http://inicio/"},
        {"Main",
         "VAC\xCD"
         "A",
         ""},
        {"Main", "Citado", "  con blancos  "},
        {"Main", "Oculta", "(nada)"},
        {"Otra", "home page", "otra"},
        // The names given are taken without their blanks, as a write takes them.
        {" Otra ", " Home Page\t", "otra"},
        {"Otra", "sin igual", "(nada)"},
        {"COMPA\xD1\xCD"
         "AS",
         "clave", "\xF1"},
        {"Ninguna", "Home Page", "(nada)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.clave);
        EXPECT_EQ(readProfileString(INI, caso.seccion, caso.clave, "(nada)"), caso.valor);
    }
    EXPECT_EQ(readProfileString("C:\\WINDOWS\\NO.INI", "Main", "Home Page", "(nada)"), "(nada)");
}

TEST_F(Ini, EscribirConservaElResto) {
    struct Caso {
        const char* nombre;
        const char* antes; // nullptr: no file
        const char* seccion;
        const char* clave;
        const char* valor;
        const char* despues;
    };
    // A replaced line is written afresh as key=value, losing its old blanks. A new key goes right
    // after the last key of its section, ahead of trailing comments and blank lines. A last line
    // without an end is given one before anything is added after it.
    const Caso casos[] = {
        {"crea el fichero", nullptr, "Main", "Home Page", "http://a/",
         "[Main]\r\nHome Page=http://a/\r\n"},
        {"cambia el valor", "; c\r\n[Main]\r\n Home Page = viejo \r\nX=1\r\n[Otra]\r\nY=2\r\n",
         "MAIN", "home page", "nuevo",
         "; c\r\n[Main]\r\nHome Page=nuevo\r\nX=1\r\n[Otra]\r\nY=2\r\n"},
        {"clave nueva tras la última de su sección",
         "[Main]\r\nA=1\r\n;fin\r\n\r\n[Otra]\r\nB=2\r\n", "main", "C", "3",
         "[Main]\r\nA=1\r\nC=3\r\n;fin\r\n\r\n[Otra]\r\nB=2\r\n"},
        {"clave nueva en la última sección", "[Main]\r\nA=1", "Main", "B", "2",
         "[Main]\r\nA=1\r\nB=2\r\n"},
        {"sección nueva", "[Main]\r\nA=1", "Nueva", "K", "v",
         "[Main]\r\nA=1\r\n\r\n[Nueva]\r\nK=v\r\n"},
        {"la misma clave en otra sección no cuenta", "[Otra]\r\nK=x\r\n[Main]\r\n", "Main", "K",
         "y", "[Otra]\r\nK=x\r\n[Main]\r\nK=y\r\n"},
        {"líneas sin CR", "[Main]\nA=1\nB=2\n", "Main", "A", "9", "[Main]\nA=9\nB=2\n"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Clears the previous case's file, so that the case with a null "antes" really starts
        // without one. Removing a file that does not exist is no error here.
        fs::remove(fichero());
        if (caso.antes)
            escribir(caso.antes);
        EXPECT_TRUE(writeProfileString(INI, caso.seccion, caso.clave, caso.valor));
        EXPECT_EQ(leer(), caso.despues);
        EXPECT_EQ(readProfileString(INI, caso.seccion, caso.clave), caso.valor);
    }
}

TEST_F(Ini, EscriturasRechazadas) {
    const std::string antes = "[Main]\r\nA=1\r\n";
    escribir(antes);
    // Written out, this would be the line "A=B=1", whose first "=" ends the key at "A".
    EXPECT_FALSE(writeProfileString(INI, "Main", "A=B", "1"));
    // A line break inside the value would put a second line, "lineas", into the file.
    EXPECT_FALSE(writeProfileString(INI, "Main", "A", "dos\r\nlineas"));
    EXPECT_FALSE(writeProfileString(INI, "", "A", "1"));
    EXPECT_FALSE(writeProfileString(INI, "Main", " ", "1"));
    // Lines that would read as a comment or a section header, never as the key.
    EXPECT_FALSE(writeProfileString(INI, "Main", " ;A", "1"));
    EXPECT_FALSE(writeProfileString(INI, "Main", "[Otra", "1"));
    // From here even a well-formed write must fail, because of the attribute alone.
    ASSERT_TRUE(setAttributes(INI, ATTR_READONLY));
    EXPECT_FALSE(writeProfileString(INI, "Main", "A", "2"));
    // One comparison covers all the refusals above: they share the file, so a change made by any
    // of them would show here.
    EXPECT_EQ(leer(), antes);
    EXPECT_FALSE(writeProfileString("C:\\NO\\HAY\\x.ini", "Main", "A", "1"));
}

// A file past the limit of 1 MiB is neither read nor rewritten.
TEST_F(Ini, UnFicheroDemasiadoGrande) {
    const std::string cabeza = "[Main]\r\nA=1\r\n;";
    for (size_t relleno : {size_t(0), size_t(1)}) {
        // The head takes 14 bytes and the final CR LF 2, so 1048560 "x" make exactly 1048576
        // bytes, which is accepted; one more makes 1048577, which is not. The filler sits in a
        // comment line, so only the size can affect the result.
        std::string contenido =
            cabeza + std::string(1024 * 1024 - cabeza.size() - 2 + relleno, 'x');
        contenido += "\r\n";
        escribir(contenido);
        bool cabe = relleno == 0;
        SCOPED_TRACE(contenido.size());
        // The read has to come before the write: adding "B=2" to the file that just fits takes it
        // past the limit.
        EXPECT_EQ(readProfileString(INI, "Main", "A", "(nada)"), cabe ? "1" : "(nada)");
        EXPECT_EQ(writeProfileString(INI, "Main", "B", "2"), cabe);
        if (!cabe) {
            EXPECT_EQ(leer(), contenido);
        }
    }
}

TEST_F(Ini, EscritoresEnVariosProcesos) {
    // Each process writes its own keys; none of them may be lost.
    std::vector<pid_t> hijos;
    // Process h writes k<h*100> to k<h*100+24>, for example k300 to k324 for h = 3, so no two
    // processes share a key. The file does not exist yet, so they also compete to create it and
    // its section.
    for (int h = 0; h < 4; ++h) {
        pid_t pid = ::fork();
        // The child leaves through _exit, which skips the destructors: the fixture's copy in the
        // child must not clean up the machine that the parent and the other children still use.
        if (pid == 0) {
            bool bien = true;
            // The write stands to the left of && so that it still runs after an earlier one has
            // failed.
            for (int i = 0; i < 25; ++i)
                bien =
                    writeProfileString(INI, "Main", "k" + std::to_string(h * 100 + i), "v") && bien;
            ::_exit(bien ? 0 : 1);
        }
        hijos.push_back(pid);
    }
    // All children must have ended before the keys are read back. WIFEXITED comes first because
    // the exit status means nothing for a child killed by a signal.
    for (pid_t pid : hijos) {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    for (int h = 0; h < 4; ++h)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(readProfileString(INI, "Main", "k" + std::to_string(h * 100 + i)), "v");
}

} // namespace
