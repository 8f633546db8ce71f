// User interaction: the provider in use, the console provider of the
// command-line tools and the scripted provider of the tests.
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "platform/interaction.h"
#include "unidades.h"
#include "ventana_falsa.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform::interaction;

namespace {

OpenFileRequest peticion(platform::window::Hwnd propietaria, std::string titulo,
                         std::string filtro) {
    OpenFileRequest r;
    r.owner = propietaria;
    r.title = std::move(titulo);
    r.filter = std::move(filtro);
    return r;
}

TEST(Interaccion, TranscripcionDelProveedorGuionizado) {
    // Constructing the scripted provider puts it in use, as the next line checks; the free
    // functions called below then reach it.
    prueba::ProveedorGuionizado guion;
    EXPECT_EQ(provider(), &guion);
    // Without a style argument any style is accepted: the box shown below has MB_ICONHAND | MB_OK
    // and still matches. The next expectation does give a style, which is then compared.
    guion.esperar("Mirasol: error", "No se puede abrir", IDOK);
    guion.esperar("Mirasol: atenci\xF3n",
                  "\xBF"
                  "Desea hacerlo ahora?",
                  MB_ICONQUESTION | MB_YESNO, IDYES);
    guion.esperarFichero("C:\\castamar\\demo.cpi");
    guion.esperarPrograma("editent.exe \"---mirasol---\"", 1);

    EXPECT_EQ(messageBox(0x42, "No se puede abrir", "Mirasol: error", MB_ICONHAND | MB_OK), IDOK);
    EXPECT_EQ(messageBox(0x42,
                         "\xBF"
                         "Desea hacerlo ahora?",
                         "Mirasol: atenci\xF3n", MB_ICONQUESTION | MB_YESNO),
              IDYES);
    EXPECT_EQ(openFile(peticion(0x42, "Abrir", "Ficheros CPI|*.cpi")), "C:\\castamar\\demo.cpi");
    EXPECT_EQ(runModal("editent.exe \"---mirasol---\"", 0x42), 1u);
    // Nothing scripted may be left over: each expectation was met by one call.
    EXPECT_EQ(guion.pendientes(), 0u);

    auto cajas = guion.cajas();
    // An ASSERT, because the lines below index the vector and must not run if a box is missing.
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].propietario, 0x42u);
    EXPECT_EQ(cajas[0].titulo, "Mirasol: error");
    EXPECT_EQ(cajas[0].estilo, MB_ICONHAND | MB_OK);
    EXPECT_EQ(cajas[1].titulo, "Mirasol: atenci\xF3n");
    EXPECT_EQ(guion.ficheros().at(0).filter, "Ficheros CPI|*.cpi");
    EXPECT_EQ(guion.programas().at(0).propietario, 0x42u);
}

TEST(Interaccion, LoInesperadoHaceFallarLaPrueba) {
    static prueba::ProveedorGuionizado* guion;
    prueba::ProveedorGuionizado local;
    guion = &local;

    // A box nobody expected gets the answer that changes nothing.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(messageBox(0, "\xBFSeguro?", "T", MB_YESNO), IDNO),
                            "caja inesperada \"T\": \"¿Seguro?\"");
    // The box gets IDCANCEL, not the scripted IDYES. EXPECT_NONFATAL_FAILURE wants exactly one
    // failure, so a mismatch must also use up its expectation: left waiting, "uno" would match the
    // box of the next block, which then would not fail.
    EXPECT_NONFATAL_FAILURE(
        {
            guion->esperar("T", "uno", IDYES);
            EXPECT_EQ(messageBox(0, "otro", "T", MB_YESNOCANCEL), IDCANCEL);
        },
        "se esperaba la caja \"T\": \"uno\"");
    // Title and text agree and only the icon differs, which is enough to fail. 16 is the expected
    // style, MB_ICONHAND | MB_OK.
    EXPECT_NONFATAL_FAILURE(
        {
            guion->esperar("T", "uno", MB_ICONHAND | MB_OK, IDOK);
            messageBox(0, "uno", "T", MB_ICONASTERISK | MB_OK);
        },
        "(estilo 16)");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(runModal("control intl.cpl", 0), std::nullopt),
                            "programa inesperado");
    EXPECT_NONFATAL_FAILURE(openFile({}), "diálogo de fichero inesperado");
    // The inner provider lives within the braces so that its destructor, which reports the box
    // never shown, runs while the macro is still collecting failures.
    EXPECT_NONFATAL_FAILURE(
        {
            prueba::ProveedorGuionizado dentro;
            dentro.esperar("Mirasol: error", "nunca", IDOK);
        },
        "no se mostró la caja esperada \"Mirasol: error\": \"nunca\"");
    EXPECT_EQ(provider(), guion); // the inner one put this one back
}

// stdin is /dev/null for the length of a test, whatever ctest was given.
// The one rule of every provider for a box closed without a button (Escape,
// the close box, a program that cannot ask anybody), icons aside.
TEST(Interaccion, LaRespuestaDeUnaCajaCerradaSinBoton) {
    // "botones" is the style with its icon removed. MB_YESNO shows why "respuesta" and "cerrable"
    // are separate: the user cannot close such a box, yet a program unable to ask anybody still
    // needs an answer, IDNO.
    struct Caso {
        uint32_t estilo;
        uint32_t botones;
        int respuesta;
        bool cerrable; // by the user, with Escape or the close box
    } casos[] = {
        {MB_OK, MB_OK, IDOK, true},
        {MB_ICONHAND | MB_OK, MB_OK, IDOK, true},
        {MB_ICONASTERISK | MB_OKCANCEL, MB_OKCANCEL, IDCANCEL, true},
        {MB_ICONQUESTION | MB_YESNO, MB_YESNO, IDNO, false},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, MB_YESNOCANCEL, IDCANCEL, true},
        // Sets the machine's boxes do not offer show OK alone.
        {0x02, MB_OK, IDOK, true},
        {MB_ICONHAND | 0x05, MB_OK, IDOK, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estilo);
        EXPECT_EQ(buttonsOf(c.estilo), c.botones);
        EXPECT_EQ(cancelAnswer(c.estilo), c.respuesta);
        EXPECT_EQ(userCanCancel(c.estilo), c.cerrable);
    }
}

// Swaps the descriptor itself, so whatever reads standard input in this process meets end of file
// at once and no test can hang waiting for an answer.
class SinTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a duplicate of the real standard input, since dup2 closes the old one; TearDown
        // puts it back even when the test has failed.
        guardado_ = ::dup(STDIN_FILENO);
        int nulo = ::open("/dev/null", O_RDONLY);
        ::dup2(nulo, STDIN_FILENO);
        ::close(nulo);
    }
    void TearDown() override {
        ::dup2(guardado_, STDIN_FILENO);
        ::close(guardado_);
    }

private:
    int guardado_ = -1;
};

TEST_F(SinTerminal, ProveedorDeConsola) {
    // Stops here if another provider is still in use, as the answers below would then say nothing
    // about the console one.
    ASSERT_EQ(provider(), consoleProvider());
    struct Caso {
        uint32_t estilo;
        int respuesta;
    } casos[] = {
        {MB_ICONHAND | MB_OK, IDOK},
        {MB_ICONASTERISK | MB_OK, IDOK},
        {MB_ICONQUESTION | MB_YESNO, IDNO},
        {MB_ICONASTERISK | MB_OKCANCEL, IDCANCEL},
        {MB_ICONQUESTION | MB_YESNOCANCEL, IDCANCEL},
    };
    for (const auto& caso : casos) {
        testing::internal::CaptureStderr();
        // The text goes in as Windows-1252 with a lone CR between its lines, and must come out as
        // UTF-8 with LF.
        EXPECT_EQ(messageBox(0, "L\xEDnea uno\rl\xEDnea dos", "Mirasol: atenci\xF3n", caso.estilo),
                  caso.respuesta)
            << caso.estilo;
        std::string salida = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so this checks how the output begins
        // and leaves open what follows it.
        EXPECT_EQ(salida.rfind("Mirasol: atención\nLínea uno\nlínea dos\n", 0), 0u) << salida;
    }
    // Captured only to keep it out of the test's output. With nobody to ask, openFile answers as
    // if the user had cancelled.
    testing::internal::CaptureStderr();
    EXPECT_EQ(openFile(peticion(0, "Abrir", "*.cpi")), std::nullopt);
    testing::internal::GetCapturedStderr();
}

} // namespace

namespace ejecucion {

namespace fs = std::filesystem;
namespace pw = platform::window;

// The toolkit step is a plain function without arguments, so the fixture hands it its state
// through these globals, which SetUp sets before installing the step.
prueba::VentanaFalsa* propietaria = nullptr;
std::vector<bool> habilitadaAlBombear;
fs::path marca;

// Runs while runModal pumps: notes whether the owner is enabled and lets the
// dialog program end.
void pasoDelToolkit() {
    // Noted before the file is created, because from then on the program may end and the owner be
    // enabled again.
    habilitadaAlBombear.push_back(propietaria->habilitada);
    std::ofstream(marca).put('x');
}

// A machine with C:\WINDOWS\dialogo.exe, a script that ends with code 3 once
// the file named by its argument exists (at most 10 s).
class EjecucionModal : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::crearUnidades(maquina.raiz());
        auto programa = maquina.raiz() / "c" / "WINDOWS" / "dialogo.exe";
        prueba::escribirFichero(programa, "#!/bin/sh\n"
                                          "for i in $(seq 1000); do [ -e \"$1\" ] && exit 3; "
                                          "sleep 0.01; done\nexit 9\n");
        // The script needs execute permission to be started as a program.
        fs::permissions(programa, fs::perms::owner_all);
        marca = maquina.raiz() / "marca";
        propietaria = &ventana;
        habilitadaAlBombear.clear();
        handle = pw::registerWindow(&ventana, nullptr);
        pw::setToolkitStep(pasoDelToolkit);
    }
    // The step goes first: it uses propietaria, which points to a member of this fixture.
    void TearDown() override {
        pw::setToolkitStep(nullptr);
        pw::unregisterWindow(handle);
    }

    prueba::MaquinaTemporal maquina;
    prueba::VentanaFalsa ventana;
    pw::Hwnd handle = 0;
};

TEST_F(EjecucionModal, LaPropietariaEsperaDeshabilitadaYVuelveAlFrente) {
    ASSERT_EQ(provider(), consoleProvider());
    // Code 3 also proves that runModal pumped while it waited: only the step creates the file, and
    // without it the script ends with 9.
    auto codigo = runModal("C:\\WINDOWS\\dialogo.exe " + marca.string(), handle);
    EXPECT_EQ(codigo, 3u);
    // Without this check the count below would pass on an empty list, with the step never run.
    ASSERT_FALSE(habilitadaAlBombear.empty());
    EXPECT_EQ(std::count(habilitadaAlBombear.begin(), habilitadaAlBombear.end(), true), 0);
    EXPECT_TRUE(ventana.habilitada);
    // The whole list is compared, so the owner is brought to the front once and nothing else is
    // recorded.
    EXPECT_EQ(ventana.hechos, std::vector<std::string>{"foreground"});
}

// A failed start must be known before the owner is touched: it is neither disabled nor brought to
// the front, and nothing is pumped.
TEST_F(EjecucionModal, UnProgramaQueNoArrancaNoTocaLaPropietaria) {
    EXPECT_EQ(runModal("C:\\WINDOWS\\falta.exe", handle), std::nullopt);
    EXPECT_TRUE(ventana.habilitada);
    EXPECT_TRUE(ventana.hechos.empty());
    EXPECT_TRUE(habilitadaAlBombear.empty());
}

} // namespace ejecucion
