// Two real mirasol.exe processes on one machine and one display: the second
// start brings the first one's window forward (from minimised) and ends
// without a window of its own.
#include "espera.h"
#include "maquina_cliente.h"
#include "platform/process.h"
#include "platform/window.h"

#include <QProcess>

using namespace prueba;
namespace win = platform::window;

namespace {

// The main windows of mirasol.exe on the display, with their processes.
std::vector<win::Hwnd> ventanasMirasol() {
    std::vector<win::Hwnd> r;
    for (win::Hwnd v : win::topLevelWindows())
        if (win::title(v) == "Mirasol" && win::isVisible(v))
            r.push_back(v);
    return r;
}

using SegundaInstancia = MaquinaCliente;

TEST_F(SegundaInstancia, TraeLaPrimeraAlFrenteYTermina) {
    ASSERT_TRUE(win::windowSystem());
    // The machine's first start of the library asks for the phonebook
    // entry; done here, so that the programs start without a box.
    primerAcceso();
    ASSERT_EQ(cliente::biblioteca().iniciarEx("Mirasol", 0), 0);
    senalesPorDefecto();
    // The program as the machine has it installed.
    QString exe = QString::fromStdString(rutaAnfitrion("C:\\castamar\\mirasol.exe"));
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove("QT_QPA_PLATFORM");

    QProcess primera;
    primera.setProcessEnvironment(entorno);
    primera.setProcessChannelMode(QProcess::ForwardedChannels);
    primera.start(exe, {});
    ASSERT_TRUE(primera.waitForStarted());
    ASSERT_TRUE(esperarCondicion([] { return ventanasMirasol().size() == 1; }, 30000));
    win::Hwnd ventana = ventanasMirasol().front();
    EXPECT_EQ(win::processOf(ventana), static_cast<uint32_t>(primera.processId()));
    ASSERT_TRUE(win::show(ventana, win::SW_MINIMIZE));
    ASSERT_TRUE(esperarCondicion([&] { return win::isMinimized(ventana); }, 5000));

    QProcess segunda;
    segunda.setProcessEnvironment(entorno);
    segunda.setProcessChannelMode(QProcess::ForwardedChannels);
    segunda.start(exe, {});
    ASSERT_TRUE(segunda.waitForFinished(30000));
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.exitCode(), 0);
    EXPECT_TRUE(esperarCondicion([&] { return !win::isMinimized(ventana); }, 5000))
        << "the first window came back";
    EXPECT_EQ(ventanasMirasol(), std::vector<win::Hwnd>{ventana});
    EXPECT_EQ(primera.state(), QProcess::Running);

    primera.terminate();
    EXPECT_TRUE(primera.waitForFinished(10000));
    EXPECT_EQ(primera.exitCode(), 0);
}

} // namespace
