// mirasol-marcar on an installed demo machine against the network simulator:
// a whole session (first use of a provider with its own name server, the
// redial, the page in the demo browser, the session-log lines), the end on
// request, failures and usage, each with its exit code.
#include "espera.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/registry.h"
#include "red.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;

extern char** environ;

namespace {

// The demo machine's machine time runs this much faster (the test's
// MIRASOL_ESCALA, which the simulator and the dialler share).
const char* const CONEXION = "Demo CPI";

std::string leerTodo(const fs::path& f) {
    std::ifstream entrada(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), {});
}

// The session log's lines: the four fields of each record.
std::vector<std::vector<std::string>> lineasDiario(const fs::path& fichero) {
    std::string bytes = leerTodo(fichero);
    std::vector<std::vector<std::string>> lineas;
    if (bytes.size() < 128)
        return lineas;
    uint32_t registros = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
    for (uint32_t r = 1; r < registros && (r + 1) * 128 <= bytes.size(); ++r) {
        std::vector<std::string> campos(1);
        for (size_t i = 0; i < 128; ++i) {
            char c = bytes[r * 128 + i];
            if (c != '\0')
                campos.back() += c;
            else if (campos.size() < 4)
                campos.emplace_back();
            else
                break;
        }
        lineas.push_back(campos);
    }
    return lineas;
}

class Marcar : public ::testing::Test {
protected:
    void SetUp() override {
        maquina.instalar({"--demo"});
        // A server address of this test's own, so that tests running at once
        // never share a provider server.
        ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                   servidor),
                  reg::OK);
        red = std::make_unique<prueba::RedSimulada>(maquina.raiz(), prueba::configuracionDemo());
        ASSERT_EQ(marcar({"definir", CONEXION, "--telefono", "900555010", "--identidad", "demo@cpi",
                          "--clave", "demo", "--dns", servidor}),
                  0)
            << salida;
    }

    // Standard output and error in `salida`, or the error in `errores`.
    int marcar(std::vector<std::string> argumentos, std::string* errores = nullptr) {
        argumentos.insert(argumentos.begin(), prueba::programa("mirasol-marcar").string());
        return prueba::ejecutarPrograma(argumentos, &salida, errores);
    }

    fs::path diario() const { return maquina.raiz() / "c/castamar/diario.msl"; }
    std::vector<std::string> acciones() const {
        std::vector<std::string> a;
        for (const auto& l : lineasDiario(diario())) {
            EXPECT_TRUE(std::regex_match(l[0], std::regex("[0-9]{2}-[a-z]{3}-[0-9]{4}"))) << l[0];
            EXPECT_TRUE(std::regex_match(l[1], std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << l[1];
            EXPECT_EQ(l.size() > 3 ? l[3] : "", CONEXION);
            a.push_back(platform::encoding::toUtf8(l.size() > 2 ? l[2] : ""));
        }
        return a;
    }

    prueba::MaquinaTemporal maquina;
    std::string servidor = prueba::direccionAleatoria();
    std::unique_ptr<prueba::RedSimulada> red;
    std::string salida;
};

TEST_F(Marcar, SesionCompletaConCambioDeDns) {
    ASSERT_EQ(marcar({"conectar", CONEXION}), 0) << salida;
    // First use of cpi: its name server is not the stored one.
    EXPECT_NE(salida.find("[Mirasol: atención] Esta es la primera vez que accede a este "
                          "proveedor de información"),
              std::string::npos)
        << salida;
    EXPECT_NE(salida.find("se vuelve a marcar"), std::string::npos) << salida;
    // The provider's page, shown by the demo browser (no display: as text).
    EXPECT_NE(salida.find("Navegador de demostración: C:\\castamar\\mirasol.htm"),
              std::string::npos)
        << salida;
    EXPECT_NE(salida.find("Bienvenido al CPI de demostración"), std::string::npos) << salida;
    for (const char* estado : {"Estado: Conectando", "Estado: Conectado (", "Estado: Desconectando",
                               "Estado: No conectado"})
        EXPECT_NE(salida.find(estado), std::string::npos) << estado << "\n" << salida;

    EXPECT_EQ(acciones(), (std::vector<std::string>{"Inicio de conexión",
                                                    "Reconexión / Cambio de DNS", "Desconexión"}));
    ASSERT_EQ(marcar({"mostrar", CONEXION}), 0);
    EXPECT_NE(salida.find("DNS:       198.51.100.7"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("demo\n"), std::string::npos) << "the password is not shown";

    // The name server is right from now on: no redial.
    ASSERT_EQ(marcar({"conectar", CONEXION}), 0) << salida;
    EXPECT_EQ(salida.find("se vuelve a marcar"), std::string::npos) << salida;
    ASSERT_EQ(marcar({"diario"}), 0);
    EXPECT_NE(salida.find("Reconexión / Cambio de DNS  Demo CPI"), std::string::npos) << salida;
}

// Started in the background; "desconectar" ends it, as a signal would.
TEST_F(Marcar, DesconexionPedida) {
    ASSERT_EQ(reg::writeDword(reg::CURRENT_USER,
                              "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                              "OpcionCierre", 0),
              reg::OK);
    fs::path registro = maquina.raiz() / "marcar.txt";
    std::string programa = prueba::programa("mirasol-marcar").string();
    std::vector<char*> argv = {programa.data(), const_cast<char*>("conectar"),
                               const_cast<char*>(CONEXION), nullptr};
    posix_spawn_file_actions_t redirecciones;
    posix_spawn_file_actions_init(&redirecciones);
    posix_spawn_file_actions_addopen(&redirecciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&redirecciones, 1, registro.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&redirecciones, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programa.c_str(), &redirecciones, nullptr, argv.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&redirecciones);

    prueba::esperarCondicion(
        [&] { return leerTodo(registro).find("Estado: Conectado (") != std::string::npos; }, 60000);
    EXPECT_EQ(marcar({"desconectar"}), 0) << salida;
    int estado = -1;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << leerTodo(registro);
    EXPECT_NE(leerTodo(registro).find("Estado: No conectado"), std::string::npos)
        << leerTodo(registro);
    EXPECT_EQ(acciones().back(), "Desconexión");
    // Nothing runs any more.
    EXPECT_EQ(marcar({"desconectar"}), 6) << salida;
}

TEST_F(Marcar, ConexionesQueNoSeEstablecen) {
    ASSERT_EQ(red->orden("fallo login-rechazado")[0], "OK");
    EXPECT_EQ(marcar({"conectar", CONEXION}), 1) << salida;
    // The dial-up error box, as the library shows it.
    EXPECT_NE(salida.find("[Mirasol: error]"), std::string::npos) << salida;
    EXPECT_NE(salida.find("(691)"), std::string::npos) << salida;
    EXPECT_EQ(acciones(), (std::vector<std::string>{"Inicio de conexión", "Desconexión"}));

    // A connection that is not there is said so before anything is dialled,
    // and nothing of it reaches the session log.
    auto antes = acciones();
    std::string errores;
    EXPECT_EQ(marcar({"conectar", "No existe"}, &errores), 1) << salida;
    EXPECT_EQ(errores, "No existe la conexión No existe.\n");
    EXPECT_EQ(salida, "");
    EXPECT_EQ(acciones(), antes);
}

TEST_F(Marcar, OrdenesYSuUso) {
    struct Caso {
        std::vector<std::string> argumentos;
        int codigo;
        const char* texto;
    };
    const Caso casos[] = {
        // The help's table gives the codes that the cases below exit with.
        {{"--help"},
         0,
         "\nCódigos de salida:\n"
         "  0                           orden o sesión completada\n"
         "  1                           no se pudo establecer la conexión (o no existe)\n"
         "  2                           uso incorrecto\n"},
        {{}, 2, "falta la orden"},
        {{"volar"}, 2, "orden desconocida: volar"},
        {{"conectar"}, 2, "falta NOMBRE"},
        {{"listar", "--telefono", "1"}, 2, "opción no válida: --telefono"},
        {{"conectar", CONEXION, "--mantener", "dos"}, 2, "necesita un número"},
        {{"definir", "Nueva", "--telefono", "1"}, 2, "necesita --telefono, --identidad y --clave"},
        {{"definir", "Nueva", "--telefono", "1", "--identidad", "a@b", "--clave", "c", "--dns",
          "1.2.3"},
         2,
         "no válida"},
        {{"definir", CONEXION, "--dns", "192.0.2.9"}, 2, "no se puede cambiar"},
        {{"mostrar", CONEXION}, 0, "DNS:       "},
        {{"listar"}, 0, "Demo CPI\tCPI cpi\tusuario demo\tteléfono 900555010"},
        {{"mostrar", "Nadie"}, 7, "No se puede leer la conexión Nadie."},
        {{"borrar", "Nadie"}, 7, "No se ha podido borrar"},
        {{"borrar", CONEXION}, 0, "Conexión borrada: Demo CPI"},
        {{"listar"}, 0, "No hay conexiones definidas."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(marcar(c.argumentos), c.codigo) << salida;
        EXPECT_NE(salida.find(c.texto), std::string::npos) << salida;
    }
}

// --maquina names the machine, whatever MIRASOL_MAQUINA says.
TEST_F(Marcar, LaMaquinaDeLaOpcion) {
    std::string programa = prueba::programa("mirasol-marcar").string();
    std::string otra = (maquina.raiz() / "otra").string();
    EXPECT_EQ(prueba::ejecutarPrograma({"/usr/bin/env", "MIRASOL_MAQUINA=" + otra, programa,
                                        "--maquina", maquina.raiz().string(), "listar"},
                                       &salida),
              0)
        << salida;
    EXPECT_NE(salida.find("Demo CPI\tCPI cpi"), std::string::npos) << salida;
    EXPECT_EQ(marcar({"listar", "--maquina", otra}), 5) << salida;
    EXPECT_FALSE(fs::exists(otra));
}

// A name with control characters is never defined, and one that is in the
// registry already (written by other means) reaches the terminal escaped.
TEST_F(Marcar, NombresConCaracteresDeControl) {
    std::string errores;
    EXPECT_EQ(
        marcar({"definir", "Mal\x1B[2J", "--telefono", "1", "--identidad", "a@b", "--clave", "c"},
               &errores),
        2);
    EXPECT_EQ(errores,
              "El nombre de una conexión no puede tener caracteres de control: Mal\\x1B[2J\n");
    EXPECT_EQ(marcar({"definir", "Café ☕", "--telefono", "1", "--identidad", "a@b", "--clave", "c"},
                     &errores),
              2);
    EXPECT_NE(errores.find("no puede guardar"), std::string::npos) << errores;

    // Demo CPI's record under such a name, with such a number and identity.
    const std::string conexiones = "Software\\Castamar\\Mirasol\\conexiones\\";
    std::string clave = conexiones + "Eco\x1B]0;t\x07";
    reg::Key copia = 0;
    ASSERT_EQ(reg::createKey(reg::CURRENT_USER, clave, &copia), reg::OK);
    for (const std::string& valor : reg::valueNames(reg::CURRENT_USER, conexiones + CONEXION)) {
        uint32_t tipo = 0;
        std::string datos;
        ASSERT_EQ(reg::readValue(reg::CURRENT_USER, conexiones + CONEXION, valor, &tipo, &datos),
                  reg::OK);
        ASSERT_EQ(
            reg::setValue(copia, valor, tipo, datos.data(), static_cast<uint32_t>(datos.size())),
            reg::OK);
    }
    reg::closeKey(copia);
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, clave, "telefono", "900\x1B[2J"), reg::OK);
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, clave, "identidad", "u\x9D@cpi"), reg::OK);
    for (std::vector<std::string> orden :
         {std::vector<std::string>{"listar"},
          std::vector<std::string>{"mostrar", "Eco\x1B]0;t\x07"}}) {
        EXPECT_EQ(marcar(orden), 0) << salida;
        EXPECT_EQ(salida.find('\x1B'), std::string::npos) << salida;
        EXPECT_EQ(salida.find('\x07'), std::string::npos) << salida;
        EXPECT_NE(salida.find("Eco\\x1B]0;t\\x07"), std::string::npos) << salida;
        EXPECT_NE(salida.find("900\\x1B[2J"), std::string::npos) << salida;
        EXPECT_NE(salida.find("u\\x9D"), std::string::npos) << salida;
    }
}

// The longest telephone text a record holds (a 512-character leading block
// and a 128-character number) comes back whole and overruns nothing; the
// sanitizer builds check the buffers.
TEST_F(Marcar, TelefonoMasLargo) {
    std::string telefono = "\x01" + std::string(510, 'b') + "\x01" + std::string(128, '7');
    ASSERT_EQ(telefono.size(), 640u);
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER,
                               std::string("Software\\Castamar\\Mirasol\\conexiones\\") + CONEXION,
                               "telefono", telefono),
              reg::OK);
    EXPECT_EQ(marcar({"mostrar", CONEXION}), 0) << salida;
    EXPECT_NE(salida.find("Teléfono:  " + std::string(128, '7') + "\n"), std::string::npos)
        << salida;
    EXPECT_EQ(marcar({"listar"}), 0) << salida;
    EXPECT_NE(salida.find("teléfono " + std::string(128, '7')), std::string::npos) << salida;
}

// Three calls against the simulator add up in "resumen --csv" to the line
// time that the log's own lines give, a tariff to the cost its arithmetic
// gives; once the month's time has passed the budget, the next call asks
// first (the console answers no) and dials nothing. Before, nothing asks.
TEST_F(Marcar, TresLlamadasEnElResumen) {
    ASSERT_EQ(reg::writeDword(reg::CURRENT_USER,
                              "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                              "OpcionCierre", 0),
              reg::OK);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(marcar({"conectar", CONEXION, "--mantener", "30"}), 0) << salida;
        EXPECT_EQ(salida.find("presupuesto"), std::string::npos) << salida;
    }
    const char* const MESES[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                 "jul", "ago", "sep", "oct", "nov", "dic"};
    uint64_t segundos = 0;
    int llamadas = 0, inicio = 0;
    std::string periodo;
    for (const auto& l : lineasDiario(diario())) {
        int s = std::stoi(l[1].substr(0, 2)) * 3600 + std::stoi(l[1].substr(3, 2)) * 60 +
                std::stoi(l[1].substr(6, 2));
        std::string accion = platform::encoding::toUtf8(l[2]);
        if (accion == "Inicio de conexión") {
            inicio = s;
            if (llamadas++ == 0) {
                int mes = 1;
                while (mes <= 12 && l[0].substr(3, 3) != MESES[mes - 1])
                    ++mes;
                char t[16];
                std::snprintf(t, sizeof t, "%s-%02d", l[0].substr(7, 4).c_str(), mes);
                periodo = t;
            }
        } else if (accion == "Desconexión") {
            segundos += static_cast<uint64_t>((s - inicio + 86400) % 86400);
        }
    }
    ASSERT_EQ(llamadas, 3);
    EXPECT_GE(segundos, 3u) << "each call held the line for 1.5 s";

    // 0.60 a minute is a cent a second.
    ASSERT_EQ(marcar({"tarifa", CONEXION, "--minuto", "0.60"}), 0) << salida;
    ASSERT_EQ(marcar({"resumen", "--csv"}), 0) << salida;
    char coste[32];
    std::snprintf(coste, sizeof coste, "%llu.%02llu",
                  static_cast<unsigned long long>(segundos / 100),
                  static_cast<unsigned long long>(segundos % 100));
    EXPECT_EQ(salida, "conexion,periodo,llamadas,sin_fin,segundos,coste\r\nDemo CPI," + periodo +
                          ",3,0," + std::to_string(segundos) + "," + coste + "\r\n");

    ASSERT_EQ(marcar({"presupuesto", "--minutos", "0"}), 0) << salida;
    size_t lineas = lineasDiario(diario()).size();
    EXPECT_EQ(marcar({"conectar", CONEXION}), 1) << salida;
    EXPECT_NE(salida.find("de su presupuesto mensual. ¿Desea establecer la conexión de todas "
                          "formas? (respuesta: no)\nNo se marca."),
              std::string::npos)
        << salida;
    EXPECT_EQ(salida.find("Estado: Conectando"), std::string::npos) << salida;
    EXPECT_EQ(lineasDiario(diario()).size(), lineas);
}

} // namespace
