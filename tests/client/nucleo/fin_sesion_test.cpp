// The session's end (SIGTERM, SIGHUP) reaching a real mirasol.exe on an
// installed machine, on an X server of its own, while one of its boxes
// waits: the box counts as cancelled, a line up is hung up with the name
// servers put back, the log gets its closing line, and the program ends
// with the exit code of its mode.
#include "espera.h"
#include "maquina_cliente.h"
#include "nucleo/libreria.h"
#include "platform/encoding.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "red.h"

#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace prueba;
namespace fs = std::filesystem;
namespace reg = platform::registry;
namespace win = platform::window;

namespace {

const char* const DIARIO = "Software\\Castamar\\Mirasol\\preferencias\\diario";
const char* const TCP = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const std::string DIR = "C:\\cpi\\";

// A visible top-level window with that caption (of `pid`, when given).
std::optional<win::Hwnd> ventanaDe(std::optional<qint64> pid, const std::string& titulo) {
    for (win::Hwnd v : win::topLevelWindows())
        if ((!pid || win::processOf(v) == static_cast<uint32_t>(*pid)) && win::isVisible(v) &&
            win::title(v) == titulo)
            return v;
    return std::nullopt;
}

// Keys and focus as a user gives them.
void xdotool(const QStringList& argumentos) {
    EXPECT_EQ(QProcess::execute("xdotool", argumentos), 0) << argumentos.join(' ').toStdString();
}

class FinSesion : public MaquinaCliente {
protected:
    void SetUp() override {
        MaquinaCliente::SetUp();
        ASSERT_TRUE(win::windowSystem());
        senalesPorDefecto();
    }
    void TearDown() override {
        if (programa.state() != QProcess::NotRunning) {
            programa.kill();
            programa.waitForFinished();
        }
        MaquinaCliente::TearDown();
    }
    // The installed program, on this test's display.
    void arrancar(const QStringList& argumentos = {}) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.remove("QT_QPA_PLATFORM");
        programa.setProcessEnvironment(entorno);
        programa.setProcessChannelMode(QProcess::ForwardedChannels);
        programa.start(QString::fromStdString(rutaAnfitrion("C:\\castamar\\mirasol.exe")),
                       argumentos);
        ASSERT_TRUE(programa.waitForStarted());
    }
    win::Hwnd esperarVentana(const std::string& titulo, int ms = 30000) {
        std::optional<win::Hwnd> v;
        EXPECT_TRUE(esperarCondicion(
            [&] {
                v = ventanaDe(programa.processId(), titulo);
                return v.has_value();
            },
            ms))
            << "no window \"" << titulo << "\"";
        return v.value_or(0);
    }
    // Sends the signal and waits for the program's end; its exit code.
    int senal(int numero) {
        ::kill(static_cast<pid_t>(programa.processId()), numero);
        EXPECT_TRUE(programa.waitForFinished(30000)) << "still running after the signal";
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
        return programa.exitCode();
    }
    // The actions of the session log's lines, oldest first.
    std::vector<std::string> acciones() {
        std::vector<std::string> a;
        cliente::biblioteca().vbAbrirDiarioSesiones(0);
        uint32_t n = 0;
        cliente::biblioteca().vbLineasDiarioSesiones(&n);
        for (uint32_t i = 1; i <= n; ++i) {
            char linea[MIRASOL_LINEA_DIARIO] = {};
            if (cliente::biblioteca().vbLeerDiarioSesiones(i, linea) != 0)
                continue;
            size_t accion = std::strlen(linea) + 1;
            accion += std::strlen(linea + accion) + 1;
            a.push_back(platform::encoding::toUtf8(linea + accion));
        }
        cliente::biblioteca().vbCerrarDiarioSesiones();
        return a;
    }
    std::string servidoresDeNombres() {
        std::string lista;
        reg::readString(reg::LOCAL_MACHINE, TCP, "NameServer", &lista);
        return lista;
    }

    QProcess programa;
};

// Before its window, while the library's first notice waits: the start
// ends there, without the phonebook-entry editor that would follow it.
TEST_F(FinSesion, DuranteElArranque) {
    arrancar();
    esperarVentana(cp("Mirasol: atención"));
    EXPECT_EQ(senal(SIGTERM), 0);
}

// The phonebook-entry editor that follows that notice waits for its user:
// it is asked to quit, and the start ends.
TEST_F(FinSesion, ConElEditorDeLaEntradaAbierto) {
    arrancar();
    win::Hwnd aviso = esperarVentana(cp("Mirasol: atención"));
    xdotool({"windowfocus", "--sync", QString::number(aviso)});
    xdotool({"key", "Return"});
    xdotool({"keyup", "Return"});
    auto editor = [] { return ventanaDe(std::nullopt, "---mirasol---"); };
    ASSERT_TRUE(esperarCondicion([&] { return editor().has_value(); }, 30000));
    EXPECT_EQ(senal(SIGTERM), 0);
    EXPECT_TRUE(esperarCondicion([&] { return !editor(); }));
}

// The idle window, with the country question of the clock's check open
// (the regional country changed): the question counts as No.
TEST_F(FinSesion, LaPreguntaCuentaComoNoYElDiarioSeCierra) {
    arranqueDirecto();
    cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, DIARIO, "OpcionActivar", uint32_t{1});
    for (int numero : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(numero);
        fijarRegional("34");
        arrancar();
        esperarVentana("Mirasol");
        fijarRegional("351");
        esperarVentana(cp("Mirasol: atención"));
        EXPECT_EQ(senal(numero), 0);
        EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general",
                            "paisActualMirasol"),
                  "34");
        auto a = acciones();
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a.back(), "Cierre del diario de sesiones");
        EXPECT_EQ(std::count(a.begin(), a.end(), "Apertura del diario de sesiones"),
                  std::count(a.begin(), a.end(), "Cierre del diario de sesiones"));
    }
}

// Connected to the demo provider through the simulator, with the library's
// notice of the provider's first use open: the line is hung up, the
// machine's name servers are back, and the log has the disconnection and
// its closing line.
TEST_F(FinSesion, ConLaLineaArribaCuelgaPrimero) {
    maquina.instalar({"--demo"});
    std::string servidor = direccionAleatoria();
    reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\Paises\\34\\ip", "mirasol",
                     servidor);
    RedSimulada red(maquina.raiz(), configuracionDemo(servidor));
    arranqueDirecto();
    cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, DIARIO, "OpcionActivar", uint32_t{1});
    const std::string antes = servidoresDeNombres();
    arrancar();
    win::Hwnd principal = esperarVentana("Mirasol");
    // The connection chosen from the menu, with a user's keys.
    xdotool({"windowfocus", "--sync", QString::number(principal)});
    xdotool({"key", "alt+c", "c"});
    win::Hwnd selector = esperarVentana("Conectar");
    xdotool({"windowfocus", "--sync", QString::number(selector)});
    xdotool({"type", "Demo"});
    xdotool({"key", "Return"});
    esperarVentana(cp("Mirasol: atención"));
    EXPECT_EQ(senal(SIGTERM), 0);
    EXPECT_TRUE(red.esperarRegistro("colgado"));
    EXPECT_EQ(servidoresDeNombres(), antes);
    auto a = acciones();
    ASSERT_GE(a.size(), 3u);
    EXPECT_NE(std::find(a.begin(), a.end(), "Inicio de conexión"), a.end());
    EXPECT_EQ(a[a.size() - 2], "Desconexión");
    EXPECT_EQ(a.back(), "Cierre del diario de sesiones");
}

// The CPI mode, with the error box of its first file open: the box counts
// as answered, and the files after it are not installed.
TEST_F(FinSesion, ElModoCpiNoInstalaNadaMas) {
    fs::create_directories(rutaAnfitrion(DIR));
    fs::copy_file(rutaAnfitrion("C:\\castamar\\iconos\\cpi.ico"), rutaAnfitrion(DIR + "prov.ico"));
    std::ofstream(rutaAnfitrion(DIR + "mal.cpi")) << "x\r\n";
    std::ofstream(rutaAnfitrion(DIR + "a.cpi"))
        << "NombreConexion=Tras el fin\r\nCpi=prov\r\nNombreUsuario=a\r\nClave=c\r\nIcono=prov\r\n";
    arrancar({"CPI", QString::fromStdString(DIR), "mal.cpi", "a.cpi"});
    esperarVentana("Mirasol: error");
    EXPECT_EQ(senal(SIGTERM), 1);
    EXPECT_FALSE(leerTexto(cliente::HKEY_CURRENT_USER,
                           "Software\\Castamar\\Mirasol\\conexiones\\Tras el fin", "identidad"));
}

} // namespace
