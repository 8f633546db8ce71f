// navsis.exe: the host address of a start page (web addresses and files of
// the machine only), the commands it tries, and the installed program with
// stand-in host browsers: an opener that hands the page over and returns at
// once (navsis stays until it is asked to end), a browser that stays (navsis
// ends with it), one that an opener leaves running in the background, the
// desktop's order of browsers, and the end of the program that started it.
#include "espera.h"
#include "maquina.h"
#include "navsis.h"
#include "platform/files.h"
#include "platform/process.h"
#include "unidades.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;
namespace proc = platform::process;
using navsis::direccionAnfitrion;
using navsis::ordenesNavegador;

namespace {

class Navsis : public ::testing::Test {
protected:
    void SetUp() override {
        maquina.instalar();
        // The desktop's own openers are stand-ins of the test (or missing):
        // no real browser is ever started here.
        fs::create_directories(bin);
        ::setenv("PATH", bin.c_str(), 1);
        ::unsetenv("BROWSER");
        ::unsetenv("MIRASOL_ESCALA");
    }
    void TearDown() override {
        ::setenv("PATH", path.c_str(), 1);
        ::unsetenv("BROWSER");
        ::unsetenv("MIRASOL_ESCALA");
    }
    std::string host(const std::string& windows) {
        return platform::files::toHost(windows)->lexically_normal().string();
    }
    // A stand-in browser at `nombre` in the test's PATH: it appends its
    // arguments to `registro` (one a line), then runs `resto` (shell).
    fs::path sustituto(const std::string& nombre, const std::string& resto = "exit 0") {
        fs::path p = bin / nombre;
        std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                         << registro.string() << "'\n"
                         << resto << "\n";
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    // A FIFO that a stand-in waits on until the test writes a line into it.
    std::string espera(const std::string& nombre) {
        fs::path f = maquina.raiz() / nombre;
        ::mkfifo(f.c_str(), 0600);
        return f.string();
    }
    void soltar(const std::string& fifo) { std::ofstream(fifo) << "ya\n"; }

    std::unique_ptr<proc::Process> navsis(const std::string& argumentos = "") {
        uint32_t error = 0;
        auto p = proc::start("C:\\WINDOWS\\navsis.exe " + argumentos, {}, &error);
        EXPECT_TRUE(p) << "error " << error;
        return p;
    }
    bool grabado(const std::string& texto) {
        return prueba::esperarCondicion([&] { return prueba::leerFichero(registro) == texto; });
    }

    prueba::MaquinaTemporal maquina;
    fs::path bin = maquina.raiz() / "bin";
    fs::path registro = maquina.raiz() / "argumentos.txt";
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
};

TEST_F(Navsis, DireccionesDeLaMaquinaYDeLaRed) {
    fs::create_directories(host("C:\\castamar\\html"));
    fs::create_directory_symlink("/etc", maquina.raiz() / "c/enlace");
    struct Caso {
        std::string pagina;
        std::optional<std::string> direccion;
    };
    const Caso casos[] = {
        {"file:///c|/castamar/html/dir.htm", "file://" + host("C:\\castamar\\html\\dir.htm")},
        {"FILE:///C|/castamar/mirasol.htm", "file://" + host("C:\\castamar\\mirasol.htm")},
        {"C:\\castamar\\mirasol.htm  \r\n", "file://" + host("C:\\castamar\\mirasol.htm")},
        {"C:\\..\\..\\castamar\\mirasol.htm", "file://" + host("C:\\castamar\\mirasol.htm")},
        {"http://127.77.0.1/mirasol/inicio.htm?a=1&b=2",
         "http://127.77.0.1/mirasol/inicio.htm?a=1&b=2"},
        {"https://cpi.example/\xF1", "https://cpi.example/\xC3\xB1"},
        // Files of the host, through z: or a link of C: that leads out.
        {"file:///etc/passwd", std::nullopt},
        {"file:///z|/etc/passwd", std::nullopt},
        {"Z:\\etc\\passwd", std::nullopt},
        {"C:\\enlace\\passwd", std::nullopt},
        // A page without a drive is not looked for in the working folder.
        {"file:///castamar/mirasol.htm", std::nullopt},
        {"file:///c|castamar/mirasol.htm", std::nullopt},
        {"ftp://cpi.example/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"-dump", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        EXPECT_EQ(direccionAnfitrion(c.pagina), c.direccion);
    }
    // Blanks and accents of a host path are percent-encoded.
    auto d = direccionAnfitrion("file:///c|/castamar/html/p\xE1gina nueva.htm");
    ASSERT_TRUE(d);
    EXPECT_NE(d->find("/p%C3%A1gina%20nueva.htm"), std::string::npos) << *d;
}

TEST(OrdenesNavegador, BrowserYLuegoElEscritorio) {
    using Ordenes = std::vector<std::vector<std::string>>;
    const std::string u = "http://x/";
    const Ordenes escritorio = {{"xdg-open", u}, {"x-www-browser", u}};
    auto con = [&](Ordenes propias) {
        propias.insert(propias.end(), escritorio.begin(), escritorio.end());
        return propias;
    };
    EXPECT_EQ(ordenesNavegador(nullptr, u), escritorio);
    EXPECT_EQ(ordenesNavegador(" : ", u), escritorio);
    EXPECT_EQ(ordenesNavegador("firefox", u), con({{"firefox", u}}));
    EXPECT_EQ(ordenesNavegador("lynx -dump %s:w3m", u), con({{"lynx", "-dump", u}, {"w3m", u}}));
    // An address with shell characters stays one argument.
    const std::string raro = "http://x/;rm -rf $HOME";
    EXPECT_EQ(ordenesNavegador("nav", raro),
              (Ordenes{{"nav", raro}, {"xdg-open", raro}, {"x-www-browser", raro}}));
}

// An opener hands the page to the running browser and returns at once: the
// browser's end cannot be seen, so navsis stays for it until it is asked to
// end (as the library ends a task), and then ends with 0.
TEST_F(Navsis, UnAbridorQueVuelveEnseguidaDejaANavsisHastaQueSeLePideTerminar) {
    auto abridor = sustituto("abridor");
    ::setenv("BROWSER", (abridor.string() + " --nueva %s").c_str(), 1);
    std::string ini = host("C:\\WINDOWS\\navsis.ini");
    struct Caso {
        const char* pagina;
        std::string recibido;
    };
    const Caso casos[] = {
        {"file:///c|/castamar/html/dir.htm",
         "--nueva\nfile://" + host("C:\\castamar\\html\\dir.htm") + "\n"},
        {"http://127.77.0.1/mirasol/inicio.htm", "--nueva\nhttp://127.77.0.1/mirasol/inicio.htm\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        fs::remove(registro);
        std::ofstream(ini) << "[Main]\r\nHome Page=" << c.pagina << "\r\n";
        auto p = navsis();
        ASSERT_TRUE(p);
        EXPECT_TRUE(grabado(c.recibido));
        EXPECT_FALSE(p->wait(2000)) << "navsis ended with the opener";
        EXPECT_TRUE(p->requestQuit());
        ASSERT_TRUE(p->wait(10000));
        EXPECT_EQ(p->exitStatus(), 0u);
    }
}

// A browser whose end can be seen (with the machine's clock running so fast
// that nothing ends "at once"): started directly, or left running by an
// opener in the background; navsis ends when it ends, with the command's
// exit code.
TEST_F(Navsis, UnNavegadorQueSePuedeSeguirTerminaANavsis) {
    ::setenv("MIRASOL_ESCALA", "1000000", 1);
    auto fifo = espera("fin");
    struct Caso {
        const char* nombre;
        std::string resto;
        uint32_t salida;
    };
    const Caso casos[] = {
        {"directo", "read x < '" + fifo + "'\nexit 7", 7},
        {"en-segundo-plano", "(read x < '" + fifo + "') &\nexit 0", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fs::remove(registro);
        ::setenv("BROWSER", sustituto(c.nombre, c.resto).c_str(), 1);
        auto p = navsis("http://cpi/");
        ASSERT_TRUE(p);
        EXPECT_TRUE(grabado("http://cpi/\n"));
        EXPECT_FALSE(p->wait(1000)) << "navsis ended before its browser";
        soltar(fifo);
        ASSERT_TRUE(p->wait(10000));
        EXPECT_EQ(p->exitStatus(), c.salida);
    }
}

// Asked to end while it follows a browser, navsis leaves the browser open;
// it also ends when the program that started it ends.
TEST_F(Navsis, AlTerminarDejaElNavegadorAbierto) {
    auto fifo = espera("fin");
    fs::path vivo = maquina.raiz() / "vivo";
    ::setenv("BROWSER",
             sustituto("navegador", "read x < '" + fifo + "'\n: > '" + vivo.string() + "'").c_str(),
             1);
    auto p = navsis("http://cpi/");
    ASSERT_TRUE(p);
    EXPECT_TRUE(grabado("http://cpi/\n"));
    EXPECT_TRUE(p->requestQuit());
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exitStatus(), 0u);
    soltar(fifo);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return fs::exists(vivo); }));

    // Started by a shell that is then killed: navsis goes with it.
    fs::remove(registro);
    ::setenv("BROWSER", sustituto("abridor").c_str(), 1);
    fs::path pid = maquina.raiz() / "pid";
    std::string orden = "'" + host("C:\\WINDOWS\\navsis.exe") + "' http://cpi/ & echo $! > '" +
                        pid.string() + "'; read x < '" + fifo + "'";
    const char* argv[] = {"/bin/sh", "-c", orden.c_str(), nullptr};
    pid_t shell = 0;
    ASSERT_EQ(::posix_spawn(&shell, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    EXPECT_TRUE(grabado("http://cpi/\n"));
    ASSERT_TRUE(prueba::esperarCondicion(
        [&] { return prueba::leerFichero(pid).find('\n') != std::string::npos; }));
    uint32_t hijo = static_cast<uint32_t>(std::stoul(prueba::leerFichero(pid)));
    EXPECT_TRUE(proc::isRunning(hijo));
    ::kill(shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return !proc::isRunning(hijo); }));
}

// The desktop's order: $BROWSER's entries, xdg-open, x-www-browser, each
// tried when the one before cannot be started or fails at once.
TEST_F(Navsis, ElOrdenDelEscritorio) {
    ::setenv("BROWSER", (maquina.raiz() / "no-existe").c_str(), 1);
    sustituto("xdg-open", "exit 3");
    sustituto("x-www-browser");
    auto p = navsis("http://cpi/");
    ASSERT_TRUE(p);
    EXPECT_TRUE(grabado("http://cpi/\nhttp://cpi/\n")) << prueba::leerFichero(registro);
    p->requestQuit();
    EXPECT_TRUE(p->wait(10000));

    // No page, or no browser that starts: exit code 1 at once.
    fs::remove(bin / "x-www-browser");
    for (const char* pagina : {"http://cpi/", "file:///z|/etc/passwd"}) {
        SCOPED_TRACE(pagina);
        fs::remove(registro);
        auto fallo = navsis(pagina);
        ASSERT_TRUE(fallo);
        ASSERT_TRUE(fallo->wait(10000));
        EXPECT_EQ(fallo->exitStatus(), 1u);
    }
    EXPECT_EQ(prueba::leerFichero(registro), "") << "a host file is never handed to a browser";
}

} // namespace
