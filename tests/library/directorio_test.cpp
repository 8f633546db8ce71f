// The directory and download commands: the pages' URLs, the start page
// written for the browser, the command left in the caller's buffer, and the
// installation directory copied without terminator.
#include "mirasol.h"
#include "navegadores_apoyo.h"

#include <cstring>

using namespace mirasol;
using namespace prueba;

namespace {

const char* const SERVICIOS = "Software\\Castamar\\Mirasol\\servicios";

class Directorio : public ConNavegadores {
protected:
    void SetUp() override {
        ConNavegadores::SetUp();
        // The known browser 0 keeps its start page here once it has run.
        escribirTexto(HKEY_CURRENT_USER, CLAVE_IE, "Start Page", "about:blank");
    }
    std::optional<std::string> paginaIE() {
        return leerTexto(HKEY_CURRENT_USER, CLAVE_IE, "Start Page");
    }
    // A caller's buffer: 512 blanks (and the terminator a caller adds).
    static std::string buffer() { return std::string(512, ' '); }
};

TEST_F(Directorio, UrlsDeLasPaginas) {
    struct Caso {
        const char* instalacion;
        const char* valor;
        const char* url;
    };
    const Caso casos[] = {
        {"c:\\castamar\\", "FILE:dir.htm", "file:///c|/castamar/html/dir.htm"},
        {"c:\\castamar", "file:dir.htm", "file:///c|/castamar/html/dir.htm"},
        {"C:\\Archivos de programa\\Mirasol", "File:ayuda\\a.htm",
         "file:///C|/Archivos de programa/Mirasol/html/ayuda\\a.htm"},
        {"c:\\castamar", "http://127.77.0.1/directorio.htm", "http://127.77.0.1/directorio.htm"},
        {"c:\\castamar", "fil:dir.htm", "fil:dir.htm"},
        {"", "file:dir.htm", "file:///html/dir.htm"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        escribirTexto(HKEY_LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol",
                      c.instalacion);
        for (const char* valor : {"directorio", "telecarga"}) {
            escribirTexto(HKEY_CURRENT_USER, SERVICIOS, valor, c.valor);
            std::string comando = buffer();
            auto ex = std::string(valor) == "directorio" ? vbObtenerComandoDirectorioEx
                                                         : vbObtenerComandoTelecargaEx;
            EXPECT_EQ(ex(comando.data(), "C:\\ie\\iexplore.exe", 0, 1), 1);
            EXPECT_EQ(paginaIE(), c.url);
            EXPECT_STREQ(comando.c_str(), "C:\\ie\\iexplore.exe ");
            borrarValor(HKEY_CURRENT_USER, SERVICIOS, valor);
        }
    }
}

TEST_F(Directorio, SinPaginaNoSeEscribeNadaPeroHayOrden) {
    std::string comando = buffer();
    EXPECT_EQ(vbObtenerComandoDirectorioEx(comando.data(), "C:\\ie\\iexplore.exe", 0, 1), 0);
    EXPECT_EQ(paginaIE(), "about:blank");
    EXPECT_STREQ(comando.c_str(), "C:\\ie\\iexplore.exe ");
    EXPECT_TRUE(cajas.cajas().empty());

    // A failed start-page write also leaves the command.
    escribirTexto(HKEY_CURRENT_USER, SERVICIOS, "telecarga", "file:telecarga.htm");
    esperarError(Mensaje::ERROR_NAVEGADOR);
    EXPECT_EQ(vbObtenerComandoTelecargaEx(comando.data(), "C:\\n\\netscape.exe", 1, 0), 0);
    EXPECT_STREQ(comando.c_str(), "C:\\n\\netscape.exe ");
}

TEST_F(Directorio, OrdenDelNavegadorActivo) {
    usarGrabador();
    escribirTexto(HKEY_CURRENT_USER, SERVICIOS, "directorio", "file:dir.htm");
    escribirTexto(HKEY_CURRENT_USER, SERVICIOS, "telecarga", "http://127.77.0.1/telecarga");
    std::string comando = buffer();
    ASSERT_EQ(vbObtenerComandoDirectorio(comando.data()), 1);
    EXPECT_EQ(comando.c_str(), rutaGrabador() + " ");
    EXPECT_EQ(platform::files::readProfileString(INI_GRABADOR, "Main", "Home Page"),
              "file:///C|/castamar/html/dir.htm");
    ASSERT_EQ(vbObtenerComandoTelecarga(comando.data()), 1);
    EXPECT_EQ(platform::files::readProfileString(INI_GRABADOR, "Main", "Home Page"),
              "http://127.77.0.1/telecarga");

    borrarValor(HKEY_CURRENT_USER, SERVICIOS, "directorio");
    EXPECT_EQ(vbObtenerComandoDirectorio(comando.data()), 0);
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(Directorio, OrdenSinNavegadorActivo) {
    escribirTexto(HKEY_CURRENT_USER, SERVICIOS, "directorio", "file:dir.htm");
    std::string comando = buffer();
    esperarError(Mensaje::SIN_NAVEGADOR);
    EXPECT_EQ(vbObtenerComandoDirectorio(comando.data()), 0);
    EXPECT_EQ(comando, buffer());
}

TEST_F(Directorio, DirectorioDeLaInstalacionSinTerminador) {
    struct Caso {
        std::string instalacion;
        std::string esperado;
    };
    const Caso casos[] = {
        {"c:\\castamar", "c:\\castamar" + std::string(501, ' ')},
        {"", std::string(512, ' ')},
        // A directory longer than the buffer is cut to it (one blank stays).
        {std::string(700, 'd'), std::string(511, 'd') + " "},
    };
    for (const Caso& c : casos) {
        escribirTexto(HKEY_LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol",
                      c.instalacion);
        std::string directorio = buffer() + '\0' + "resto";
        EXPECT_EQ(vbObtenerDirectorioMirasol(directorio.data()), 1);
        EXPECT_EQ(directorio, c.esperado + '\0' + "resto");
    }
}

} // namespace
