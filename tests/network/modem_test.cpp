// The Hayes dialogue on the simulated serial line: commands, registers,
// result codes, the "+++" escape and hang-up when the port closes.
#include "comun.h"
#include "platform/modem.h"
#include "platform/registry.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace prueba;

namespace {

// Reads the answer to what was written: up to `esperado` when it comes.
void comprobar(LineaSerie& linea, const std::string& escrito, const std::string& esperado) {
    linea.escribir(escrito);
    EXPECT_EQ(linea.esperar(esperado, 3000), esperado) << "tras escribir «" << escrito << "»";
}

} // namespace

TEST(ModemHayes, OrdenesRegistrosYCodigosDeResultado) {
    RedDePrueba p;
    LineaSerie linea(p.red.puerto());
    struct Paso {
        std::string escrito, esperado;
    } pasos[] = {
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"at\r", "at\r\r\nOK\r\n"},
        {"aT\r", "aT\r\r\nOK\r\n"},
        // Echo of a line comes before its commands take effect.
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT\r", "\r\nOK\r\n"},
        {"ATS7?\r", "\r\n050\r\n\r\nOK\r\n"},
        {"ATV1S7=30 S8=3\r", "\r\nOK\r\n"},
        {"ATS7?S8?S11?\r", "\r\n030\r\n\r\n003\r\n\r\n095\r\n\r\nOK\r\n"},
        {"A/", "\r\n030\r\n\r\n003\r\n\r\n095\r\n\r\nOK\r\n"},
        {"ATS7=256\r", "\r\nERROR\r\n"},
        {"ATS100=1\r", "\r\nERROR\r\n"},
        {"ATS7\r", "\r\nERROR\r\n"},
        {"ATX5\r", "\r\nERROR\r\n"},
        {"ATE2\r", "\r\nERROR\r\n"},
        {"ATJ\r", "\r\nERROR\r\n"},
        {"ATDT9005K\r", "\r\nERROR\r\n"},
        {"ATO\r", "\r\nNO CARRIER\r\n"},
        // An error stops the line; what ran before it stays done.
        {"ATS8=9J S8=1\rATS8?\r", "\r\nERROR\r\n\r\n009\r\n\r\nOK\r\n"},
        {"AT&C1&D2&K3L1M0\\N3%C0\r", "\r\nOK\r\n"},
        {"ATI\r", "\r\nTELVOX 336 FAX MODEM\r\n\r\nOK\r\n"},
        // Lines without "AT" get no answer; characters before "AT" are skipped.
        {"hola\rxxAT\r", "\r\nOK\r\n"},
        {"ATV0\r", "0\r"},
        {"ATJ\r", "4\r"},
        {"ATQ1\rATS7=40\rATQ0V1\rATS7?\r", "\r\nOK\r\n\r\n040\r\n\r\nOK\r\n"},
        {"ATX0Q0\r", "\r\nOK\r\n"},
        // Backspace edits the line.
        {"ATS8?\b\b7?\r", "\r\n040\r\n\r\nOK\r\n"},
        {"ATZ\r", "\r\nOK\r\n"},
        {"ATS7?\r", "ATS7?\r\r\n050\r\n\r\nOK\r\n"},
    };
    for (auto& paso : pasos)
        comprobar(linea, paso.escrito, paso.esperado);
}

// What standard configuration tools send and expect: blanks between the
// parts of a command, the V.250 service class and identification commands.
TEST(ModemHayes, OrdenesDeLasHerramientasDeConfiguracion) {
    RedDePrueba p;
    LineaSerie linea(p.red.puerto());
    struct Paso {
        std::string escrito, esperado;
    } pasos[] = {
        // "A/" before any line repeats a bare "AT".
        {"A/", "A/\r\nOK\r\n"},
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT S7 = 30 S8 =3\r", "\r\nOK\r\n"},
        {"AT S7 ? S 8?\r", "\r\n030\r\n\r\n003\r\n\r\nOK\r\n"},
        {"ATQ0 V1 E0 S0=0 &C1 &D2 +FCLASS=0\r", "\r\nOK\r\n"},
        {"AT+FCLASS?\r", "\r\n0\r\n\r\nOK\r\n"},
        {"AT+FCLASS=?\r", "\r\n(0)\r\n\r\nOK\r\n"},
        {"AT+FCLASS=1\r", "\r\nERROR\r\n"},
        {"AT+FCLASS\r", "\r\nERROR\r\n"},
        {"AT+GMI\r", "\r\nTELVOX\r\n\r\nOK\r\n"},
        {"at+gmm\r", "\r\nTELVOX 336 FAX MODEM\r\n\r\nOK\r\n"},
        {"AT+GMR\r", "\r\n1.00\r\n\r\nOK\r\n"},
        {"AT+GMI=?\r", "\r\nOK\r\n"},
        {"AT+FCLASS=0;+GMR\r", "\r\n1.00\r\n\r\nOK\r\n"},
        {"AT+GMI=1\r", "\r\nERROR\r\n"},
        {"AT+XYZ\r", "\r\nERROR\r\n"},
        {"ATI0I3\r", "\r\nTELVOX 336 FAX MODEM\r\n\r\nTELVOX 336 FAX MODEM\r\n\r\nOK\r\n"},
    };
    for (auto& paso : pasos)
        comprobar(linea, paso.escrito, paso.esperado);
}

TEST(ModemHayes, LineaDeOrdenesAcotada) {
    RedDePrueba p;
    LineaSerie linea(p.red.puerto());
    comprobar(linea, "ATE0\r", "ATE0\r\r\nOK\r\n");
    // 256 characters, "AT" included, is the longest line.
    std::string justa = "AT";
    while (justa.size() < 256)
        justa += "E0";
    comprobar(linea, justa + "\r", "\r\nOK\r\n");
    comprobar(linea, justa + "E\r", "\r\nERROR\r\n");
    comprobar(linea, "AT" + std::string(100000, 'S') + "\rAT\r", "\r\nERROR\r\n\r\nOK\r\n");
    // What comes before "AT" is not part of the line.
    comprobar(linea, std::string(1000, 'x') + "A" + justa + "\r", "\r\nOK\r\n");
    comprobar(linea, std::string(1000, 'a') + justa + "E\r", "\r\nERROR\r\n");
}

TEST(ModemHayes, EscapeConTiempoDeGuardaYVueltaALinea) {
    RedDePrueba p(20);
    LineaSerie linea(p.red.puerto());
    // S12 = 50: one second of guard time, 50 ms real at this scale.
    auto guarda = std::chrono::milliseconds(static_cast<int>(2 * 1000 / p.red.escala()));
    comprobar(linea, "ATE0DT900555010\r", "ATE0DT900555010\r\r\nCONNECT 33600\r\n");
    EXPECT_EQ(linea.esperar("Identidad: "), "MIRASOL\r\nIdentidad: ");

    // No guard before, or data right after: the plus signs are data.
    for (const char* datos : {"x+++", "+++y"}) {
        std::this_thread::sleep_for(guarda);
        linea.escribir(datos);
        EXPECT_EQ(linea.leerDurante(static_cast<int>(4 * 1000 / p.red.escala())), "") << datos;
        EXPECT_NE(estadoLinea(p.red).find("estado=conectado "), std::string::npos) << datos;
    }

    // With a second of silence on both sides the modem takes the escape.
    std::this_thread::sleep_for(guarda);
    auto inicio = std::chrono::steady_clock::now();
    comprobar(linea, "+++", "\r\nOK\r\n");
    EXPECT_GE(msMaquina(inicio, p.red.escala()), 1000);
    EXPECT_NE(estadoLinea(p.red).find("estado=ordenes-en-llamada "), std::string::npos);
    comprobar(linea, "ATS7?\r", "\r\n050\r\n\r\nOK\r\n");
    comprobar(linea, "ATO\r", "\r\nCONNECT 33600\r\n");
    EXPECT_NE(estadoLinea(p.red).find("estado=conectado "), std::string::npos);

    std::this_thread::sleep_for(guarda);
    comprobar(linea, "+++", "\r\nOK\r\n");
    comprobar(linea, "ATH\r", "\r\nOK\r\n");
    EXPECT_NE(estadoLinea(p.red).find("estado=reposo "), std::string::npos);
    EXPECT_TRUE(p.red.esperarRegistro("colgado"));
}

TEST(ModemHayes, CerrarElPuertoCuelgaYRestableceElModem) {
    RedDePrueba p;
    {
        LineaSerie linea(p.red.puerto());
        comprobar(linea, "ATE0S7=9DT900555010\r", "ATE0S7=9DT900555010\r\r\nCONNECT 33600\r\n");
        linea.esperar("Identidad: ");
        linea.escribir("demo@cpi\r");
        linea.esperar("Clave: ");
        linea.escribir("demo\r");
        EXPECT_EQ(linea.esperar("\r\n\r\nIP "), "\r\nACEPTADO\r\n\r\nIP ");
        EXPECT_NE(estadoLinea(p.red).find("usuario=demo@cpi ip=203.0.113.10"), std::string::npos);
    }
    EXPECT_TRUE(esperarEstado(p.red, "reposo"));
    EXPECT_EQ(estadoLinea(p.red).find("usuario="), std::string::npos);
    EXPECT_TRUE(p.red.esperarRegistro("colgado"));

    // Opened again: defaults (echo on, S7=50), and the address is free again.
    LineaSerie otra(p.red.puerto());
    comprobar(otra, "ATS7?\r", "ATS7?\r\r\n050\r\n\r\nOK\r\n");
    comprobar(otra, "ATE0DT900555010\r", "ATE0DT900555010\r\r\nCONNECT 33600\r\n");
    otra.esperar("Identidad: ");
    otra.escribir("demo@cpi\rdemo\r");
    EXPECT_NE(otra.esperar("203.0.113.1 127.77.0.1\r\n").find("IP 203.0.113.10 "),
              std::string::npos);
}

TEST(ModemHayes, ElEnlaceDelPuertoSeDevuelveAlTerminar) {
    MaquinaTemporal maquina;
    auto enlace = maquina.raiz() / "unidades" / "com1";
    std::filesystem::create_directories(enlace.parent_path());
    std::filesystem::create_symlink("/dev/null", enlace);
    std::string conf = configuracionPrueba(direccionAleatoria());
    {
        RedSimulada red(maquina.raiz(), conf, 20);
        auto esclavo = std::filesystem::read_symlink(enlace);
        EXPECT_EQ(esclavo.string().rfind("/dev/pts/", 0), 0u);

        // A second network on the same machine refuses to start and leaves
        // the first one's link alone.
        EXPECT_THROW(RedSimulada(maquina.raiz(), conf, 20), std::runtime_error);
        EXPECT_EQ(std::filesystem::read_symlink(enlace), esclavo);
        LineaSerie linea(red.puerto());
        comprobar(linea, "AT\r", "AT\r\r\nOK\r\n");
    }
    EXPECT_EQ(std::filesystem::read_symlink(enlace), "/dev/null");
}

TEST(ModemHayes, ModemsYServidorDeLaMaquina) {
    namespace reg = platform::registry;
    MaquinaTemporal maquina;
    const std::string modems = "System\\CurrentControlSet\\Services\\Class\\Modem\\";
    std::string servidor = direccionAleatoria();
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, modems + "0000", "DriverDesc",
                               "Telvox 336 Fax M\xF3"
                               "dem"),
              reg::OK);
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, modems + "0000", "AttachedTo", "COM2"), reg::OK);
    // A port that is not COMn never becomes a file name under unidades/.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, modems + "0001", "AttachedTo", "..\\com1"),
              reg::OK);
    ASSERT_EQ(
        reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol", servidor),
        reg::OK);
    reg::closeStore();

    RedSimulada red(maquina.raiz(),
                    "[proveedor cpi]\ndns = 198.51.100.7\narranque = Location: x\n");
    EXPECT_EQ(red.orden("linea").size(), 2u);
    LineaSerie linea(red.puerto("COM2"));
    comprobar(linea, "AT\r", "AT\r\r\nOK\r\n");
    std::vector<std::string> enlaces;
    for (auto& e : std::filesystem::directory_iterator(maquina.raiz() / "unidades"))
        enlaces.push_back(e.path().filename());
    EXPECT_EQ(enlaces, std::vector<std::string>{"com2"});

    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(4001);
    inet_pton(AF_INET, servidor.c_str(), &dir.sin_addr);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ::send(fd,
           "\0\0\0\x03"
           "cpi",
           7, MSG_NOSIGNAL);
    char respuesta[18] = {};
    EXPECT_EQ(::recv(fd, respuesta, sizeof respuesta, MSG_WAITALL), 18);
    EXPECT_EQ(std::string(respuesta + 4, 14), "198.51.100.7\r\n");
    ::close(fd);
}

TEST(ModemHayes, ModemEnCom10) {
    namespace modem = platform::modem;
    // A port of two digits, as the simulator serves it beside its own COM1.
    MaquinaTemporal maquina;
    RedSimulada red(maquina.raiz(), configuracionPrueba(direccionAleatoria()), 20,
                    {"--puerto", "com10"});
    modem::PortError error = modem::PortError::Failed;
    int fd = modem::openPort("COM10", &error);
    ASSERT_GE(fd, 0) << int(error);
    modem::Line linea(fd, nullptr, nullptr);
    EXPECT_EQ(modem::command(linea, "", modem::Deadline::after(3000)).result, modem::Result::Ok);
    ::close(fd);
}
