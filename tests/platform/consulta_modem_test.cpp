// The identification inquiry of a modem: what ends a command, what is kept
// of its answer, and when the inquiry stops asking.
#include "maquina.h"
#include "modem_falso.h"
#include "platform/modem_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

using namespace platform::modem;

namespace {

TEST(ConsultaModem, SoloOkYErrorTerminanUnaOrdenYUnModemMudoLaAcaba) {
    prueba::MaquinaTemporal maquina;
    prueba::ModemFalso modem;
    modem.enlazar(maquina.raiz());
    modem.eco(true);
    modem.responder([](const std::string& linea) -> std::string {
        // Digits that a dial would take for a result code, and RING.
        if (linea == "ATI0")
            return "\r\n336\r\n\r\nRING\r\n\r\nOK\r\n";
        if (linea == "ATI1")
            return "\r\nERROR\r\n";
        if (linea == "AT+GMM")
            return "\r\nTELVOX 336\r\n"; // and then nothing more
        return "";
    });
    std::vector<Answer> respuestas;
    ASSERT_EQ(query("COM1", 9600, {"I0", "I1", "+GMM", "I3"}, 1000, &respuestas), QueryError::None);
    // The port was set to the modem's speed (a pseudo-terminal keeps it).
    int fd = ::open(modem.esclavo().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    ::close(fd);
    ASSERT_EQ(respuestas.size(), 3u) << "asked on after a command without result";
    EXPECT_EQ(respuestas[0].lines, std::vector<std::string>{"336"});
    EXPECT_TRUE(respuestas[0].answered && respuestas[0].ok);
    EXPECT_TRUE(respuestas[1].lines.empty());
    EXPECT_TRUE(respuestas[1].answered);
    EXPECT_FALSE(respuestas[1].ok);
    EXPECT_EQ(respuestas[2].command, "+GMM");
    EXPECT_EQ(respuestas[2].lines, std::vector<std::string>{"TELVOX 336"});
    EXPECT_FALSE(respuestas[2].answered);
}

TEST(ConsultaModem, PuertoSinModemOcupadoOSinEnlace) {
    prueba::MaquinaTemporal maquina;
    std::vector<Answer> respuestas;
    EXPECT_EQ(query("COM1", 115200, {"I0"}, 1000, &respuestas), QueryError::PortNotFound);

    prueba::ModemFalso mudo;
    mudo.enlazar(maquina.raiz());
    EXPECT_EQ(query("COM1", 115200, {"I0", "I1"}, 1000, &respuestas), QueryError::Silent);
    EXPECT_TRUE(respuestas.empty());

    // A dial holds the port with a lock of its own.
    int fd = ::open((maquina.raiz() / "unidades" / "com1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(query("COM1", 115200, {"I0"}, 1000, &respuestas), QueryError::PortInUse);
    ::close(fd);
}

} // namespace
