// navsis.exe: the host address of a start page, the commands it tries, and
// the installed program with a stand-in $BROWSER that records its
// arguments, for a page of the machine and for an http address.
#include "maquina.h"
#include "navsis.h"
#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using navsis::direccionAnfitrion;
using navsis::ordenesNavegador;

namespace {

std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream t;
    t << f.rdbuf();
    return t.str();
}

class Navsis : public ::testing::Test {
protected:
    void SetUp() override { maquina.instalar(); }
    std::string host(const std::string& windows) {
        return platform::files::toHost(windows)->lexically_normal().string();
    }
    prueba::MaquinaTemporal maquina;
};

TEST_F(Navsis, DireccionesDeLaMaquinaYDeLaRed) {
    fs::create_directories(host("C:\\castamar\\html"));
    struct Caso {
        std::string pagina;
        std::optional<std::string> direccion;
    };
    const Caso casos[] = {
        {"file:///c|/castamar/html/dir.htm", "file://" + host("C:\\castamar\\html\\dir.htm")},
        {"FILE:///C|/castamar/mirasol.htm", "file://" + host("C:\\castamar\\mirasol.htm")},
        {"C:\\castamar\\mirasol.htm  \r\n", "file://" + host("C:\\castamar\\mirasol.htm")},
        {"http://127.77.0.1/mirasol/inicio.htm?a=1&b=2",
         "http://127.77.0.1/mirasol/inicio.htm?a=1&b=2"},
        {"https://cpi.example/\xF1", "https://cpi.example/\xC3\xB1"},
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

TEST(OrdenesNavegador, BrowserOEscritorio) {
    using Ordenes = std::vector<std::vector<std::string>>;
    const std::string u = "http://x/";
    EXPECT_EQ(ordenesNavegador(nullptr, u), (Ordenes{{"xdg-open", u}}));
    EXPECT_EQ(ordenesNavegador(" : ", u), (Ordenes{{"xdg-open", u}}));
    EXPECT_EQ(ordenesNavegador("firefox", u), (Ordenes{{"firefox", u}}));
    EXPECT_EQ(ordenesNavegador("lynx -dump %s:w3m", u),
              (Ordenes{{"lynx", "-dump", u}, {"w3m", u}}));
    // An address with shell characters stays one argument.
    const std::string raro = "http://x/;rm -rf $HOME";
    EXPECT_EQ(ordenesNavegador("nav", raro), (Ordenes{{"nav", raro}}));
}

TEST_F(Navsis, AbreLaPaginaEnElNavegadorDelAnfitrion) {
    fs::path registro = maquina.raiz() / "argumentos.txt";
    fs::path sustituto = maquina.raiz() / "navegador-sustituto";
    std::ofstream(sustituto) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                             << registro.string() << "'\nexit 0\n";
    fs::permissions(sustituto, fs::perms::owner_all);
    ::setenv("BROWSER", (sustituto.string() + " --nueva %s").c_str(), 1);
    std::string ini = host("C:\\WINDOWS\\navsis.ini");
    std::string exe = host("C:\\WINDOWS\\navsis.exe");
    ASSERT_TRUE(fs::exists(exe));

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
        EXPECT_EQ(prueba::ejecutarPrograma({exe}), 0);
        EXPECT_EQ(leer(registro), c.recibido);
    }
    // No page, or no browser that starts: exit code 1.
    std::ofstream(ini) << "[Main]\r\n";
    EXPECT_EQ(prueba::ejecutarPrograma({exe}), 1);
    ::setenv("BROWSER", (maquina.raiz() / "no-existe").c_str(), 1);
    EXPECT_EQ(prueba::ejecutarPrograma({exe, "http://x/"}), 1);
    ::unsetenv("BROWSER");
}

} // namespace
