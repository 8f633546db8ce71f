// The client's test machine, for a test or for a whole program.
#include "maquina_cliente.h"

#include "acceso_remoto.h"
#include "aceptador.h"
#include "bombeo_qt.h"
#include "espera.h"
#include "nucleo/arranque.h"
#include "nucleo/mensajes.h"
#include "nucleo/rutas.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "principal/instalar_ventanas.h"
#include "qtadapter/adapter.h"

#include <QAccessible>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>

namespace prueba {

namespace fs = std::filesystem;
namespace reg = platform::registry;

// Makes the machine that client tests run on, in two ways over the same helpers. The fixture
// installs one before each test, loads the library and scripts the boxes the program is to show;
// the environment installs one in `mundo` for the whole test program and lets an accepting
// provider answer the boxes of the first start. Both call this function before anything else, so
// the windows are installed once and the application exists before any widget. The last functions
// write widgets and answered boxes as PNG files into one folder.
QApplication& aplicacionCliente() {
    static int argc = 1;
    static char nombre[] = "mirasol.exe";
    static char* argv[] = {nombre, nullptr};
    // Never destroyed: Qt's test input devices must not outlive it at exit.
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        qtadapter::applyClassicLook();
        cliente::InstalarVentanas();
        return a;
    }();
    return *app;
}

// With "34", msl200_34.bmp becomes msl.bmp and acerca_34.bmp becomes acerca.bmp. The machine must
// be installed already, because both sources are read from its bitmaps folder; copy_file throws
// when one is missing. Overwriting allows a country to be put over an earlier one.
void ponerPais(const std::string& pais) {
    fs::path bitmaps = *platform::files::toHost("C:\\castamar\\bitmaps");
    fs::copy_file(bitmaps / ("msl200_" + pais + ".bmp"), bitmaps / "msl.bmp",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(bitmaps / ("acerca_" + pais + ".bmp"), bitmaps / "acerca.bmp",
                  fs::copy_options::overwrite_existing);
    reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "paisActualMirasol",
                     pais);
}

// ---- a machine for each test

std::optional<int>& terminacionRegistrada() {
    // A static reached through a function, so the callback set in SetUp can write it without
    // capturing the fixture.
    static std::optional<int> codigo;
    return codigo;
}

void MaquinaCliente::SetUp() {
    aplicacionCliente();
    maquina.instalar();
    ASSERT_TRUE(cliente::cargarBiblioteca());
    // Cleared for each test: a code found here later comes from an ending in this test, not from
    // the one before.
    terminacionRegistrada().reset();
    cliente::OlvidarTerminacion();
    cliente::FijarTerminacion([](int codigo) { terminacionRegistrada() = codigo; });
    cliente::FijarProfundidadPantalla(24);
    cliente::OlvidarPosiciones();
    cliente::SoltarInstancia();
}

void MaquinaCliente::TearDown() {
    ventana.reset();
    // The process keeps one library: its session log is closed for the next
    // machine.
    cliente::CerrarDiario();
    // TearDown also runs when SetUp stopped at a failed load, so the library's function is tested
    // before it is called.
    if (cliente::biblioteca().vbCerrarDiarioSesiones)
        cliente::biblioteca().vbCerrarDiarioSesiones();
    cliente::SoltarInstancia();
    // A box that was scripted but never shown fails the test here, so the tests need not check for
    // it themselves.
    EXPECT_EQ(cajas.pendientes(), 0u);
}

cliente::FormArranque* MaquinaCliente::crearVentana() {
    ventana = std::make_unique<cliente::FormArranque>();
    return ventana.get();
}

void MaquinaCliente::error(const std::string& texto, int respuesta) {
    cajas.esperar(cp("Mirasol: error"), cp(texto), ui::MB_ICONHAND | ui::MB_OK, respuesta);
}

void MaquinaCliente::aviso(const std::string& texto) {
    cajas.esperar(cp("Mirasol: atención"), cp(texto), ui::MB_ICONASTERISK | ui::MB_OK, ui::IDOK);
}

// Caption and icon are those of aviso(); only the buttons differ, so here the caller must choose
// the answer.
void MaquinaCliente::confirmacion(const std::string& texto, int respuesta) {
    cajas.esperar(cp("Mirasol: atención"), cp(texto), ui::MB_ICONASTERISK | ui::MB_OKCANCEL,
                  respuesta);
}

void MaquinaCliente::pregunta(const std::string& texto, int respuesta) {
    cajas.esperar(cp("Mirasol: atención"), cp(texto), ui::MB_ICONQUESTION | ui::MB_YESNO,
                  respuesta);
}

std::string MaquinaCliente::ordenDeAyuda(const std::function<void()>& pulsar) {
    std::string marca = (maquina.raiz() / "ayuda.txt").string();
    std::filesystem::remove(marca);
    // The script fills ayuda.txt.tmp and then renames it, so once ayuda.txt exists its line is
    // complete. `$*` joins the arguments with spaces, without the program's own name.
    ponerPrograma("C:\\WINDOWS\\winhlp32.exe", "printf '%s\\n' \"$*\" > '" + marca + ".tmp'; mv '" +
                                                   marca + ".tmp' '" + marca + "'");
    pulsar();
    // Events are processed while waiting, so that work the key press left in the queue can still
    // start the viewer.
    if (!esperarCondicion([&] {
            QApplication::processEvents();
            return std::filesystem::exists(marca);
        }))
        return {};
    std::ifstream f(marca);
    std::string orden;
    std::getline(f, orden);
    return orden;
}

void MaquinaCliente::conNombresAccesibles(QWidget* ventana) {
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show if `ventana` did, so a window that was
        // never shown can be checked too.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(ventana))
            continue;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(i) << w->objectName().toStdString();
        EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
}

void MaquinaCliente::primerAcceso() {
    // PRIMER_ACCESO already holds code page bytes (\xE1 for á), so only the caption goes through
    // cp().
    cajas.esperar(cp("Mirasol: atención"), PRIMER_ACCESO, ui::MB_ICONASTERISK | ui::MB_OK,
                  ui::IDOK);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
}

void MaquinaCliente::fijarRegional(const std::string& pais) {
    escribirTexto(cliente::HKEY_CURRENT_USER, "Control Panel\\International", "iCountry", pais);
}

void MaquinaCliente::arranqueDirecto() {
    escribirEntrada("---mirasol---", "modem", cp("Telvox 336 Fax Módem"));
    ponerPais("34");
}

// ---- one machine for the whole program

MundoCliente mundo;

void EntornoCliente::SetUp() {
    mundo.app = &aplicacionCliente();
    mundo.app->setQuitOnLastWindowClosed(false);
    qtadapter::install();
    mundo.maquina = new MaquinaTemporal;
    mundo.maquina->instalar(opciones_ & CON_DEMO ? std::vector<std::string>{"--demo"}
                                                 : std::vector<std::string>{});
    if (!pais_.empty())
        ponerPais(pais_);
    // `pais_` is part of the source key, so this option needs a country.
    if (opciones_ & CON_ULTRAMAR)
        cliente::CopiarClave(
            {cliente::HKEY_LOCAL_MACHINE,
             "Software\\Castamar\\Mirasol\\Paises\\" + pais_ + "\\Ultramar",
             {}},
            {cliente::HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\Ultramar", {}});
    // One address serves both options. With CON_SERVIDOR | CON_RED (4 + 8 = 12) the configuration
    // and the simulator share it; with CON_RED alone the simulator gets it and the user's
    // configuration is left as installed.
    if (opciones_ & (CON_SERVIDOR | CON_RED))
        mundo.servidor = direccionAleatoria();
    if (opciones_ & CON_SERVIDOR) {
        ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                   mundo.servidor),
                  reg::OK);
    }
    if (opciones_ & CON_RED)
        mundo.red.emplace(mundo.maquina->raiz(), configuracionDemo(mundo.servidor));
    // The first start of the library on the machine is accepted as a user
    // would accept it.
    Aceptador aceptador;
    // The accepting provider is in place only during the start; the former one is put back at the
    // end, so it receives the boxes the tests raise.
    ui::Provider* anterior = ui::setProvider(&aceptador);
    std::string error;
    ASSERT_TRUE(cliente::cargarBiblioteca(&error)) << error;
    if (opciones_ & CON_VENTANA) {
        mundo.ventana = new cliente::FormArranque;
        cliente::biblioteca().iniciarEx("Mirasol", mundo.ventana->hwnd());
        // Must follow iniciarEx(): with the library's fault handler still in place, a crashing
        // test would end with code 0.
        senalesPorDefecto();
        mundo.ventana->CargarIconos();
        cliente::FijarFicheroAyuda(cliente::DirectorioPrograma() + "mslgr.hlp");
        mundo.ventana->CargarLogotipo();
        mundo.ventana->PrepararInicio();
        mundo.ventana->show();
        QCoreApplication::processEvents();
    }
    ui::setProvider(anterior);
}

void EntornoCliente::TearDown() {
    // The window goes first and the machine last, since the simulator was built on the machine's
    // root folder.
    delete mundo.ventana;
    mundo.ventana = nullptr;
    mundo.red.reset();
    delete mundo.maquina;
    mundo.maquina = nullptr;
}

// ---- what the tests do with it

QString carpetaCapturas() {
    QString carpeta = QString::fromLocal8Bit(qgetenv("MIRASOL_CAPTURAS"));
    if (carpeta.isEmpty())
        carpeta = QStringLiteral("capturas");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absolutePath();
}

QString rutaCaptura(const std::string& nombre) {
    return carpetaCapturas() + QStringLiteral("/") + QString::fromStdString(nombre) +
           QStringLiteral(".png");
}

void capturar(QWidget* w, const std::string& nombre) {
    bombear();
    ASSERT_TRUE(w->grab().save(rutaCaptura(nombre))) << nombre;
}

// Numbering starts at 1 in each call, so a second call with the same prefix overwrites the first
// one's pictures.
void capturarCajas(const std::vector<Caja>& lista, const QString& prefijo) {
    int n = 0;
    for (const Caja& c : lista) {
        QMessageBox caja;
        caja.setWindowTitle(cliente::deMaquina(c.titulo));
        QString texto = cliente::deMaquina(c.texto);
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        caja.setText(texto);
        // The style packs icon and buttons in separate hex digits: 0x24 gives 0x20 here, the
        // question icon, and 0x04 in the switch below, Yes and No.
        uint32_t icono = c.estilo & 0xF0;
        caja.setIcon(icono == ui::MB_ICONHAND       ? QMessageBox::Critical
                     : icono == ui::MB_ICONQUESTION ? QMessageBox::Question
                                                    : QMessageBox::Information);
        switch (c.estilo & 0x0F) {
        case ui::MB_OKCANCEL:
            caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
            caja.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
            break;
        case ui::MB_YESNO:
            caja.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
            caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
            break;
        default:
            caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        }
        // Shown without exec(), so nothing waits for an answer; the box disappears at the end of
        // the iteration.
        caja.show();
        QApplication::processEvents();
        caja.grab().save(carpetaCapturas() + QStringLiteral("/") + prefijo + QStringLiteral("-") +
                         QString::number(++n) + QStringLiteral(".png"));
    }
}

} // namespace prueba
