// A real host browser on the user's main path: mirasol-marcar connects the
// demo provider against the network simulator with navsis.exe as the active
// browser, and navsis hands the provider's page to a long-lived headless
// Chromium through a desktop opener that returns at once
// (chromium_abridor.sh, as $BROWSER). Chromium has the page (its DOM, read
// through DevTools, holds the page's text), and the line is still up 15 s
// (machine time) after "Conectado": the browser whose end cannot be seen
// counts as open.
#include "espera.h"
#include "maquina.h"
#include "platform/registry.h"
#include "red.h"
#include "unidades.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;

extern char** environ;

namespace {

const char* const CONEXION = "Demo CPI";

// Chromium as the user has it: $MIRASOL_CHROMIUM, or on PATH.
std::optional<fs::path> buscarChromium() {
    if (const char* dado = std::getenv("MIRASOL_CHROMIUM"); dado && *dado)
        return fs::path(dado);
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string carpeta; std::getline(path, carpeta, ':');) {
        for (const char* nombre : {"chromium", "chromium-browser"}) {
            fs::path p = fs::path(carpeta) / nombre;
            if (!carpeta.empty() && ::access(p.c_str(), X_OK) == 0)
                return p;
        }
    }
    return std::nullopt;
}

// ---- DevTools on the loopback: plain HTTP for the list of tabs, a
// WebSocket (RFC 6455, text frames) for one tab's runtime.

class Enchufe {
public:
    explicit Enchufe(uint16_t puerto) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(puerto);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Enchufe() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool abierto() const { return fd_ >= 0; }
    bool enviar(const std::string& datos) {
        return ::send(fd_, datos.data(), datos.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(datos.size());
    }
    // Exactly `n` bytes, or none when the peer closes or is silent for 10 s.
    std::optional<std::string> recibir(size_t n) {
        std::string r;
        while (r.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return std::nullopt;
            char b[4096];
            ssize_t leido = ::recv(fd_, b, std::min(sizeof b, n - r.size()), 0);
            if (leido <= 0)
                return std::nullopt;
            r.append(b, static_cast<size_t>(leido));
        }
        return r;
    }
    // Up to the end of the headers, then what the peer sends until it closes.
    std::string recibirHastaElCierre() {
        std::string r;
        while (auto b = recibir(1))
            r += *b;
        return r;
    }
    std::string recibirCabeceras() {
        std::string r;
        while (r.find("\r\n\r\n") == std::string::npos) {
            auto b = recibir(1);
            if (!b)
                break;
            r += *b;
        }
        return r;
    }

private:
    int fd_ = -1;
};

std::string pedirHttp(uint16_t puerto, const std::string& ruta) {
    Enchufe e(puerto);
    if (!e.abierto() || !e.enviar("GET " + ruta + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(puerto) + "\r\nConnection: close\r\n\r\n"))
        return {};
    return e.recibirHastaElCierre();
}

// One message to a tab's runtime and its answer, over the tab's WebSocket.
std::optional<std::string> evaluar(uint16_t puerto, const std::string& pestana,
                                   const std::string& expresion) {
    Enchufe e(puerto);
    if (!e.abierto() ||
        !e.enviar(
            "GET /devtools/page/" + pestana +
            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(puerto) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"))
        return std::nullopt;
    if (e.recibirCabeceras().find(" 101 ") == std::string::npos)
        return std::nullopt;
    std::string mensaje = R"({"id":1,"method":"Runtime.evaluate","params":{"expression":")" +
                          expresion + R"(","returnByValue":true}})";
    // A client's frame is masked: with the key 0 the bytes stay as they are.
    std::string trama = "\x81";
    if (mensaje.size() < 126) {
        trama += static_cast<char>(0x80 | mensaje.size());
    } else {
        trama += static_cast<char>(0x80 | 126);
        trama += static_cast<char>(mensaje.size() >> 8);
        trama += static_cast<char>(mensaje.size() & 0xFF);
    }
    trama += std::string(4, '\0') + mensaje;
    if (!e.enviar(trama))
        return std::nullopt;
    // The answer, in as many frames as the browser sends it.
    std::string respuesta;
    for (;;) {
        auto cabecera = e.recibir(2);
        if (!cabecera)
            return std::nullopt;
        uint64_t largo = static_cast<uint8_t>((*cabecera)[1]) & 0x7F;
        int extension = largo == 126 ? 2 : largo == 127 ? 8 : 0;
        if (extension) {
            auto bytes = e.recibir(extension);
            if (!bytes)
                return std::nullopt;
            largo = 0;
            for (unsigned char c : *bytes)
                largo = largo << 8 | c;
        }
        auto datos = e.recibir(largo);
        if (!datos)
            return std::nullopt;
        respuesta += *datos;
        if (static_cast<uint8_t>((*cabecera)[0]) & 0x80)
            return respuesta;
    }
}

// The text value of a runtime answer, its escapes undone (DevTools writes
// every character beyond ASCII as \uXXXX).
std::string valorTexto(const std::string& respuesta) {
    const std::string clave = R"("value":")";
    size_t i = respuesta.find(clave);
    if (i == std::string::npos)
        return {};
    std::string r;
    for (i += clave.size(); i < respuesta.size() && respuesta[i] != '"'; ++i) {
        if (respuesta[i] != '\\' || i + 1 >= respuesta.size()) {
            r += respuesta[i];
            continue;
        }
        char c = respuesta[++i];
        if (c == 'n') {
            r += '\n';
        } else if (c == 'u' && i + 4 < respuesta.size()) {
            unsigned u = std::stoul(respuesta.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (u < 0x80) {
                r += static_cast<char>(u);
            } else if (u < 0x800) {
                r += static_cast<char>(0xC0 | u >> 6);
                r += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                r += static_cast<char>(0xE0 | u >> 12);
                r += static_cast<char>(0x80 | (u >> 6 & 0x3F));
                r += static_cast<char>(0x80 | (u & 0x3F));
            }
        } else {
            r += c;
        }
    }
    return r;
}

class NavegadorReal : public ::testing::Test {
protected:
    void SetUp() override {
        auto chromium = buscarChromium();
        ASSERT_TRUE(chromium) << "Chromium is not installed (./mirasol.sh test installs it)";
        maquina.instalar({"--demo"});
        ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                   servidor),
                  reg::OK);
        ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\navegadores",
                                   "activo", "Navegador del sistema"),
                  reg::OK);
        red = std::make_unique<prueba::RedSimulada>(maquina.raiz(), prueba::configuracionDemo());
        // With the provider's own name server already stored: no redial.
        ASSERT_EQ(marcar({"definir", CONEXION, "--telefono", "900555010", "--identidad", "demo@cpi",
                          "--clave", "demo", "--dns", "198.51.100.7"}),
                  0)
            << salida;
        arrancarChromium(*chromium);
    }
    void TearDown() override {
        if (chromium_ <= 0)
            return;
        // Its own process group: the browser and every helper it started,
        // until none of them is left.
        ::kill(-chromium_, SIGTERM);
        auto vacio = [&] {
            ::waitpid(chromium_, nullptr, WNOHANG);
            return ::kill(-chromium_, 0) != 0;
        };
        if (!prueba::esperarCondicion(vacio)) {
            ::kill(-chromium_, SIGKILL);
            prueba::esperarCondicion(vacio);
        }
    }

    void arrancarChromium(const fs::path& programa) {
        std::vector<std::string> args = {programa.string(),
                                         "--headless=new",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + perfil.string(),
                                         "--remote-debugging-port=0"};
        // Chromium refuses to run as root with its sandbox on (CI runs as root).
        if (::geteuid() == 0)
            args.push_back("--no-sandbox");
        args.push_back("about:blank");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t redirecciones;
        posix_spawn_file_actions_init(&redirecciones);
        posix_spawn_file_actions_addopen(&redirecciones, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&redirecciones, 1, registroChromium.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&redirecciones, 1, 2);
        posix_spawnattr_t atributos;
        posix_spawnattr_init(&atributos);
        posix_spawnattr_setpgroup(&atributos, 0);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP);
        int r = posix_spawn(&chromium_, argv[0], &redirecciones, &atributos, argv.data(), environ);
        posix_spawn_file_actions_destroy(&redirecciones);
        posix_spawnattr_destroy(&atributos);
        ASSERT_EQ(r, 0);
        // The endpoint's port, once it listens.
        fs::path activo = perfil / "DevToolsActivePort";
        ASSERT_TRUE(prueba::esperarCondicion(
            [&] { return prueba::leerFichero(activo).find('\n') != std::string::npos; }, 60000))
            << prueba::leerFichero(registroChromium);
        puerto = static_cast<uint16_t>(std::stoul(prueba::leerFichero(activo)));
    }

    int marcar(std::vector<std::string> argumentos) {
        argumentos.insert(argumentos.begin(), prueba::programa("mirasol-marcar").string());
        return prueba::ejecutarPrograma(argumentos, &salida);
    }

    // The id of the tab that shows this machine's C:\castamar\mirasol.htm, or "".
    std::string pestana() {
        std::string lista = pedirHttp(puerto, "/json/list");
        std::regex objeto(
            R"re(\{[^{}]*"id": "([0-9A-F]+)"[^{}]*"url": "file://([^"]*)"[^{}]*\})re");
        std::string pagina = (maquina.raiz() / "c/castamar/mirasol.htm").string();
        for (auto i = std::sregex_iterator(lista.begin(), lista.end(), objeto);
             i != std::sregex_iterator(); ++i)
            if ((*i)[2] == pagina)
                return (*i)[1];
        return {};
    }

    prueba::MaquinaTemporal maquina;
    std::string servidor = prueba::direccionAleatoria();
    std::unique_ptr<prueba::RedSimulada> red;
    std::string salida;
    fs::path perfil = maquina.raiz() / "chromium";
    fs::path registroChromium = maquina.raiz() / "chromium.txt";
    pid_t chromium_ = -1;
    uint16_t puerto = 0;
};

TEST_F(NavegadorReal, ChromiumTieneLaPaginaDelProveedorYLaLineaSigue) {
    fs::path abridor = fs::path(std::getenv("MIRASOL_FUENTES")) / "tests/tools/chromium_abridor.sh";
    ::setenv("BROWSER", (abridor.string() + " %s").c_str(), 1);
    ::setenv("CHROMIUM_PERFIL", perfil.c_str(), 1);
    // No desktop opener of the host besides the test's own.
    std::string path = std::getenv("PATH");
    fs::create_directories(maquina.raiz() / "bin");
    ::setenv("PATH", (maquina.raiz() / "bin").c_str(), 1);
    int codigo = marcar({"conectar", CONEXION, "--mantener", "15"});
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("BROWSER");
    ASSERT_EQ(codigo, 0) << salida;
    EXPECT_NE(salida.find("Estado: Conectado (página o aplicación del proveedor arrancada)"),
              std::string::npos)
        << salida;
    // The session ended by --mantener 15, not with the opener.
    EXPECT_EQ(salida.find("La aplicación arrancada ha terminado."), std::string::npos) << salida;
    EXPECT_NE(salida.find("Estado: Desconectando"), std::string::npos) << salida;

    // Chromium opened the provider's page, the machine's mirasol.htm.
    std::string id;
    ASSERT_TRUE(prueba::esperarCondicion([&] { return !(id = pestana()).empty(); }))
        << pedirHttp(puerto, "/json/list") << prueba::leerFichero(registroChromium);
    std::string texto;
    EXPECT_TRUE(prueba::esperarCondicion([&] {
        auto r = evaluar(puerto, id, "document.readyState + ' ' + document.body.innerText");
        texto = r ? valorTexto(*r) : "";
        return texto.rfind("complete ", 0) == 0;
    }));
    EXPECT_NE(texto.find("Bienvenido al CPI de demostración"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Ha entrado en la red Mirasol como usuario de demostración."),
              std::string::npos)
        << texto;
}

} // namespace
