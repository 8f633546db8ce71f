// The modem control panel: the modems it stores, its command line, the host
// devices it offers for a port, and its diagnostics against the network
// simulator's modem.
#include "acceso_remoto.h"
#include "atajos.h"
#include "capturas.h"
#include "maquina.h"
#include "modem_falso.h"
#include "panel_modems.h"
#include "platform/modem.h"
#include "platform/registry.h"
#include "red.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

// Ends in a backslash so that a subkey such as "0000" can be appended directly.
const std::string CLASE = "System\\CurrentControlSet\\Services\\Class\\Modem\\";
// The literal is split because a hex escape takes all the hex digits that follow it: the d and e
// of "dem" would join \xF3. The byte is the ó of Windows-1252, the registry's form of the name;
// the panel's widgets give the same name as Unicode.
const std::string TELVOX = "Telvox 336 Fax M\xF3"
                           "dem";

// Finds a child by object name and widget type together, so renaming a widget or changing its
// class breaks the tests here. The expectation prints the missing name before the caller uses the
// pointer.
template <class W> W* hijo(QWidget& w, const char* nombre) {
    auto* h = w.findChild<W*>(nombre);
    EXPECT_TRUE(h) << nombre;
    return h;
}

// A value that cannot be read comes back as "(falta)", which keeps a missing value apart from an
// empty one; the check that a removed modem's key is gone relies on this.
std::string texto(const std::string& clave, const char* valor) {
    std::string t;
    return reg::readString(reg::LOCAL_MACHINE, CLASE + clave, valor, &t) ? t : "(falta)";
}

// The rows of the answers list as "command|answer".
std::vector<std::string> respuestas(PanelModems& panel) {
    std::vector<std::string> filas;
    auto* lista = hijo<QTreeWidget>(panel, "lstRespuestas");
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        filas.push_back((lista->topLevelItem(i)->text(0) + "|" + lista->topLevelItem(i)->text(1))
                            .toStdString());
    return filas;
}

// The port is a row counted from zero: 0 is COM1, 2 is COM3. Making the row current is what brings
// that port's device and buttons up, so this has to come before any check on them.
void abrirDiagnostico(PanelModems& panel, int puerto) {
    hijo<QTabWidget>(panel, "tabModems")->setCurrentIndex(1);
    auto* puertos = hijo<QTreeWidget>(panel, "lstPuertos");
    puertos->setCurrentItem(puertos->topLevelItem(puerto));
}

TEST(PanelModems, EditarAgregarYQuitarModemsEnElRegistro) {
    // Qt needs its application object before the first widget is built.
    aplicacionConAspecto();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem(TELVOX, "E0V1", "COM1");
    // A value the panel has no field for. It is read again after accepting, to show that storing a
    // modem keeps what else its key holds.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, CLASE + "0000", "Manufacturer", "Telvox"),
              reg::OK);
    // A class subkey that describes no modem is none of the panel's business.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, CLASE + "0001", "Nota", "x"), reg::OK);

    {
        PanelModems panel;
        comprobarAtajosDeEtiquetas(panel);
        ASSERT_EQ(hijo<QListWidget>(panel, "lstModems")->count(), 1);
        // The name of a modem already in the registry is fixed; the one added below can still be
        // named.
        EXPECT_FALSE(hijo<QLineEdit>(panel, "txtNombre")->isEnabled());
        EXPECT_EQ(hijo<QComboBox>(panel, "cmbVelocidad")->currentText(), "115200");
        hijo<QComboBox>(panel, "cmbVelocidad")->setCurrentText("57600");
        hijo<QLineEdit>(panel, "txtInicializacion")->setText("ATX3");
        hijo<QCheckBox>(panel, "chkRegistro")->setChecked(true);

        // Adding moves the selection to the new modem, so the fields now show that one. The edits
        // made just above must survive the move, and the registry checks after the block prove it.
        hijo<QAbstractButton>(panel, "cmdAgregar")->click();
        EXPECT_EQ(hijo<QListWidget>(panel, "lstModems")->count(), 2);
        EXPECT_TRUE(hijo<QLineEdit>(panel, "txtNombre")->isEnabled());
        EXPECT_EQ(hijo<QLineEdit>(panel, "txtNombre")->text(), QString::fromUtf8("Módem estándar"));
        // COM1 belongs to the installed modem, which leaves COM2 as the first.
        EXPECT_EQ(hijo<QComboBox>(panel, "cmbPuerto")->currentText(), "COM2") << "first free port";
        hijo<QLineEdit>(panel, "txtNombre")->setText("Segundo");
        capturar(panel, "modems_general");
        hijo<QAbstractButton>(panel, "cmdAceptar")->click();
        EXPECT_EQ(panel.result(), QDialog::Accepted);
    }
    EXPECT_EQ(texto("0000", "DriverDesc"), TELVOX);
    // "ATX3" was typed; the leading AT is cut off before storing.
    EXPECT_EQ(texto("0000", "UserInit"), "X3") << "the driver sends AT itself";
    EXPECT_EQ(texto("0000", "Registro"), "1");
    EXPECT_EQ(texto("0000", "Manufacturer"), "Telvox");
    uint32_t velocidad = 0;
    EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, CLASE + "0000", "VelocidadMaxima", &velocidad));
    EXPECT_EQ(velocidad, 57600u);
    // What a dial opens the port with.
    auto marcado = platform::modem::byName(TELVOX);
    // Reads the modem back through the platform's own lookup, by its Windows-1252 name, so the
    // panel and that lookup must agree on the value that holds the speed.
    ASSERT_TRUE(marcado);
    EXPECT_EQ(marcado->speed, 57600u);
    EXPECT_EQ(platform::modem::byName("Segundo")->speed, 115200u);
    // The new modem goes to 0002: 0000 is the first modem's, and 0001 is taken even though it
    // describes no modem.
    EXPECT_EQ(texto("0002", "DriverDesc"), "Segundo");
    EXPECT_EQ(texto("0002", "AttachedTo"), "COM2");
    EXPECT_EQ(texto("0002", "Registro"), "0");

    {
        // Cancelling stores nothing.
        PanelModems panel;
        hijo<QAbstractButton>(panel, "cmdQuitar")->click();
        hijo<QAbstractButton>(panel, "cmdCancelar")->click();
    }
    ASSERT_EQ(modems::leerModems().size(), 2u);
    {
        PanelModems panel;
        hijo<QAbstractButton>(panel, "cmdQuitar")->click(); // the first
        // Once the first modem is removed, the selection passes to the one that remains.
        EXPECT_EQ(hijo<QLineEdit>(panel, "txtNombre")->text(), "Segundo");
        hijo<QAbstractButton>(panel, "cmdAceptar")->click();
    }
    auto quedan = modems::leerModems();
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan[0].nombre, "Segundo");
    EXPECT_EQ(texto("0000", "DriverDesc"), "(falta)");
    EXPECT_EQ(texto("0001", "Nota"), "x");
}

// Two modems of one name would be one device to the dial-up networking.
TEST(PanelModems, UnNombreRepetidoNoSeGuarda) {
    aplicacionConAspecto();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem(TELVOX, "E0V1", "COM1");
    PanelModems panel;
    hijo<QAbstractButton>(panel, "cmdAgregar")->click();
    // Differs from the installed name in case alone, the accented letter included, so the
    // comparison must fold Ó and ó as well as plain ASCII.
    hijo<QLineEdit>(panel, "txtNombre")->setText(QString::fromUtf8("TELVOX 336 FAX MÓDEM"));
    QString aviso;
    // Has to be queued before the click: the message box runs its own event loop inside click(),
    // and the timer fires there. Without accept() the box would stay open and the test would hang.
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(caja);
        aviso = caja->text();
        caja->accept();
    });
    hijo<QAbstractButton>(panel, "cmdAceptar")->click();
    EXPECT_EQ(aviso, QString::fromUtf8("Cada módem necesita un nombre propio."));
    EXPECT_NE(panel.result(), QDialog::Accepted);
    EXPECT_EQ(modems::leerModems().size(), 1u);
}

TEST(PanelModems, OrdenesDeRundll) {
    // The order may arrive as one argument or split in two, in any case, and with a page suffix
    // such as ",,1". The name must match whole: "modem.cpl2" is refused although it begins with
    // "modem.cpl".
    struct Caso {
        std::vector<std::string> argumentos;
        bool panel;
    } casos[] = {
        {{"shell32.dll,Control_RunDLL", "modem.cpl"}, true},
        {{"SHELL32.DLL,control_rundll modem.cpl"}, true},
        {{"shell32.dll,Control_RunDLL", "modem.cpl,,1"}, true},
        {{"shell32.dll,Control_RunDLL", "intl.cpl"}, false},
        {{"shell32.dll,Control_RunDLL", "modem.cpl2"}, false},
        {{"shell32.dll,Control_RunDLL"}, false},
        {{"user.exe,ExitWindows"}, false},
        {{}, false},
    };
    for (const auto& c : casos) {
        std::string linea;
        // Brackets show in a failure message how the order was split, which the joined text would
        // hide.
        for (const auto& a : c.argumentos)
            linea += "[" + a + "]";
        EXPECT_EQ(modems::esOrdenPanel(c.argumentos), c.panel) << linea;
    }
    prueba::MaquinaTemporal maquina;
    EXPECT_EQ(prueba::ejecutarPrograma({prueba::programa("rundll32.exe").string(),
                                        "shell32.dll,Control_RunDLL", "desk.cpl"}),
              1);
}

TEST(PanelModems, DispositivosDelAnfitrionYEnlaceDelPuerto) {
    prueba::MaquinaTemporal maquina;
    fs::path dev = maquina.raiz() / "dev";
    fs::create_directories(dev);
    // Plain files are enough, since the listing goes by name: a known prefix followed by a number.
    // "ttyUSBx" and "ttyUSB" lack the number, "tty1" the prefix.
    for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS1", "ttyUSBx", "tty1", "ttyUSB"})
        std::ofstream(dev / n).put('x');
    // The order counts too: numbers compare as numbers, so ttyUSB2 comes before ttyUSB10, which a
    // plain text sort would put first.
    std::vector<fs::path> esperados = {dev / "ttyACM0", dev / "ttyS1", dev / "ttyUSB2",
                                       dev / "ttyUSB10"};
    EXPECT_EQ(modems::dispositivosSerie(dev), esperados);

    EXPECT_FALSE(modems::destinoPuerto("COM3"));
    ASSERT_TRUE(modems::enlazarPuerto("COM3", dev / "ttyUSB2"));
    ASSERT_TRUE(modems::enlazarPuerto("COM3", dev / "ttyACM0")) << "an existing link is replaced";
    EXPECT_EQ(modems::destinoPuerto("COM3"), dev / "ttyACM0");
    EXPECT_EQ(fs::read_symlink(maquina.raiz() / "unidades" / "com3"), dev / "ttyACM0");
}

TEST(PanelModems, DiagnosticoDelModemSimulado) {
    aplicacionConAspecto();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem(TELVOX, "E0V1", "COM1");
    reg::closeStore();
    prueba::RedSimulada red(maquina.raiz(),
                            prueba::configuracionDemo(prueba::direccionAleatoria()));

    PanelModems panel;
    abrirDiagnostico(panel, 0);
    auto* puertos = hijo<QTreeWidget>(panel, "lstPuertos");
    EXPECT_EQ(puertos->topLevelItem(0)->text(1).toStdString(), "Telvox 336 Fax Módem");
    // The simulator's port is a symbolic link, and the panel shows the device it points to.
    EXPECT_EQ(puertos->topLevelItem(0)->text(2).toStdString(),
              fs::read_symlink(red.puerto()).string());
    EXPECT_EQ(hijo<QComboBox>(panel, "cmbDispositivo")->currentText().toStdString(),
              fs::read_symlink(red.puerto()).string());
    // The answers are read straight after click() with no turn of the event loop, so the whole
    // query has to finish inside the click.
    hijo<QAbstractButton>(panel, "cmdInformacion")->click();
    auto filas = respuestas(panel);
    for (const char* fila : {"ATI0|TELVOX 336 FAX MODEM", "ATI3|TELVOX 336 FAX MODEM",
                             "AT+GMI|TELVOX", "AT+GMM|TELVOX 336 FAX MODEM", "AT+GMR|1.00"})
        EXPECT_NE(std::find(filas.begin(), filas.end(), fila), filas.end()) << fila;
    // With the five rows found above, the count shows one row per identification order.
    EXPECT_EQ(filas.size(), modems::ordenesIdentificacion().size());
    capturar(panel, "modems_diagnostico");

    // While a call holds the port the panel says so instead of waiting.
    int fd = ::open(red.puerto().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file description, not to the process, so this lock shuts out
    // the panel's own open of the port even though both run in this test.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    hijo<QAbstractButton>(panel, "cmdInformacion")->click();
    EXPECT_TRUE(
        hijo<QLabel>(panel, "lblDiagnostico")->text().contains("utilizado por otro programa"));
    // The rows of the earlier successful query must be cleared, or they would pass for new
    // answers.
    EXPECT_TRUE(respuestas(panel).empty());
    ::close(fd);

    // A port without a modem cannot be asked.
    abrirDiagnostico(panel, 1);
    EXPECT_FALSE(hijo<QAbstractButton>(panel, "cmdInformacion")->isEnabled());
}

// A real modem: a host device chosen for the port is linked to it when it is
// asked, and the modem on it answers.
TEST(PanelModems, UnDispositivoElegidoSeEnlazaAlProbarlo) {
    aplicacionConAspecto();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem(TELVOX, "E0V1", "COM3");
    prueba::ModemFalso usb;
    // Gives ATI3 a line of text before the OK and the other orders a bare OK. The row expected at
    // the end, "ATI3|USB 56K", has neither the line breaks nor the OK.
    usb.responder([](const std::string& linea) -> std::string {
        return linea == "ATI3" ? "\r\nUSB 56K\r\n\r\nOK\r\n" : "\r\nOK\r\n";
    });
    fs::path dev = maquina.raiz() / "dev";
    fs::create_directories(dev);
    // The link gives the fake modem's terminal a name that the device listing accepts.
    fs::create_symlink(usb.esclavo(), dev / "ttyUSB0");

    PanelModems panel(dev);
    abrirDiagnostico(panel, 2);
    auto* dispositivo = hijo<QComboBox>(panel, "cmbDispositivo");
    EXPECT_EQ(dispositivo->currentText(), "(sin conectar)");
    EXPECT_FALSE(hijo<QAbstractButton>(panel, "cmdInformacion")->isEnabled());
    int i = dispositivo->findText(QString::fromStdString((dev / "ttyUSB0").string()));
    ASSERT_GE(i, 0);
    dispositivo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    emit dispositivo->activated(i);
    EXPECT_FALSE(modems::destinoPuerto("COM3")) << "linked before it was asked or accepted";
    hijo<QAbstractButton>(panel, "cmdInformacion")->click();
    EXPECT_EQ(modems::destinoPuerto("COM3"), dev / "ttyUSB0");
    auto filas = respuestas(panel);
    EXPECT_NE(std::find(filas.begin(), filas.end(), "ATI3|USB 56K"), filas.end());
}

TEST(PanelModems, UnModemQueNoRespondeLoDice) {
    aplicacionConAspecto();
    prueba::MaquinaTemporal maquina;
    prueba::instalarModem(TELVOX, "E0V1", "COM2");
    // No responder is set, so the orders get no answer.
    prueba::ModemFalso mudo;
    mudo.enlazar(maquina.raiz(), "com2");
    PanelModems panel;
    abrirDiagnostico(panel, 1);
    hijo<QAbstractButton>(panel, "cmdInformacion")->click();
    EXPECT_TRUE(hijo<QLabel>(panel, "lblDiagnostico")->text().contains("no responde"));
    EXPECT_TRUE(respuestas(panel).empty());
}

} // namespace
