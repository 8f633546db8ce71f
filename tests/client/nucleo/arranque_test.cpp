// The start-up of mirasol.exe in-process on a fresh machine: the command
// line, every start-up code with its boxes, the failed configuration, the
// missing logo, the session log, a second instance and the CPI mode; and,
// in a child process, a machine whose mirasol.dll is missing or incomplete.
#include "comun/ventanas_qt.h"
#include "dialogos/frm_diario1.h"
#include "espera.h"
#include "maquina_cliente.h"
#include "mensajes.h"
#include "nucleo/rutas.h"
#include "platform/machine.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

// Starts the program inside the test process and checks whether a window stays up, which exit code
// comes back and which boxes were shown. A test first changes the registry or the files of its
// fresh machine, then scripts the boxes in the order they will come, and only then calls
// arrancar(). A window that stays belongs to the program, not to the fixture's `ventana`, and has
// to be deleted before the machine goes. Two groups need a second process: one to hold the
// instance lock, the other to start with a library that cannot be used.
const char* const UBICACION = "Plataforma\\Telefonia\\Ubicaciones\\1";
const char* const CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";
const char* const DIARIO = "Software\\Castamar\\Mirasol\\preferencias\\diario";

// The box texts below are written in this file's UTF-8 and pass through cp() when they are
// scripted; the library's own texts, taken from mirasol::texto(), do not.
const char* const PREGUNTA_ATR = "El acceso telefónico a redes no está instalado\r"
                                 "e Mirasol lo requiere para su funcionamiento.\r"
                                 "¿Desea instalarlo ahora?";
const char* const ERROR_ENTRADA = "No se ha podido configurar el Acceso Telefónico a Redes\r"
                                  "para acceder a Mirasol. Compruebe que está correctamente\r"
                                  "instalado. Si el problema persiste, reinicie Windows 95 o\r"
                                  "consulte con el Centro de Atención al Usuario.";
const char* const PREGUNTA_TCP = "El protocolo TCP/IP no está correctamente\r"
                                 "instalado para el funcionamiento de Mirasol.\r"
                                 "¿Desea instalarlo ahora?";
const char* const ERROR_INICIACION = "Se ha producido un error durante la iniciación de\r"
                                     "Mirasol que impide su funcionamiento. Intente\r"
                                     "ejecutar la aplicación nuevamente y, si el problema\r"
                                     "persiste, desinstale e instale Mirasol de nuevo.";
const char* const ERROR_BIBLIOTECA = "No se ha podido cargar la librería mirasol.dll.\r"
                                     "Verifique la correcta instalación de la aplicación\r"
                                     "y, si el problema persiste, desinstale e instale\r"
                                     "Mirasol de nuevo.";

// The word cpi counts in any mix of cases and has to come first; the next word is the directory,
// kept with its backslash, and the rest are files. The fourth line shows that leading, repeated
// and trailing spaces add no empty words. "Cpi" alone is still the CPI mode, with no directory and
// no files.
TEST(LeerOrden, PalabrasDeLaLineaDeOrdenes) {
    struct Caso {
        const char* linea;
        bool cpi;
        const char* directorio;
        std::vector<std::string> ficheros;
    };
    const Caso casos[] = {
        {"", false, "", {}},
        {"otra cosa", false, "", {}},
        {"CPI C:\\cpi\\ a.cpi", true, "C:\\cpi\\", {"a.cpi"}},
        {"  cpi   A:\\   uno.cpi  dos.cpi ", true, "A:\\", {"uno.cpi", "dos.cpi"}},
        {"Cpi", true, "", {}},
    };
    for (const Caso& c : casos) {
        OrdenArranque o = LeerOrden(c.linea);
        EXPECT_EQ(o.cpi, c.cpi) << c.linea;
        EXPECT_EQ(o.directorio, c.directorio) << c.linea;
        EXPECT_EQ(o.ficheros, c.ficheros) << c.linea;
    }
}

class Arranque : public MaquinaCliente {
public:
    void TearDown() override {
        // IniciarPrograma() made this window, so the base class does not know it. It is deleted
        // before the base closes the log and releases the instance; when the program ended there
        // is none, and deleting null does nothing.
        delete formArranque();
        MaquinaCliente::TearDown();
    }
    void libreria(mirasol::Mensaje m, uint32_t estilo, int respuesta = ui::IDOK) {
        // The caption follows from the icon: MB_ICONHAND gives "Mirasol: error", any other icon
        // "Mirasol: atención".
        bool esError = (estilo & 0xF0) == ui::MB_ICONHAND;
        cajas.esperar(cp(esError ? "Mirasol: error" : "Mirasol: atención"), mirasol::texto(m),
                      estilo, respuesta);
    }
    // Starts the program; the window when it stays up.
    FormArranque* arrancar(const QStringList& argumentos = {}, int* salida = nullptr) {
        // No test expects -1, so a start that sets no exit code is noticed. A start that keeps its
        // window also reports one, SALIDA_BIEN.
        int codigo = -1;
        bool sigue = IniciarPrograma(argumentos, &codigo);
        // Done after every start, so that a crash in the rest of the test ends the process as a
        // crash.
        senalesPorDefecto();
        if (salida)
            *salida = codigo;
        if (!sigue) {
            EXPECT_EQ(formArranque(), nullptr) << "nothing stays when the program ends";
            return nullptr;
        }
        return formArranque();
    }
    // A stand-in for the help viewer that notes its command line.
    std::string ponerVisorAyuda() {
        std::string nota = rutaAnfitrion("C:\\WINDOWS\\TEMP\\winhelp.txt");
        ponerPrograma("C:\\WINDOWS\\winhelp.exe", "printf '%s\\n' \"$*\" > '" + nota + "'");
        return nota;
    }
    static std::string esperarNota(const std::string& nota) {
        for (int i = 0; i < 500 && !fs::exists(nota); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(nota);
        std::string linea;
        std::getline(f, linea);
        return linea;
    }
    std::string entradaDiario(uint32_t linea, int campo) {
        char buffer[128] = {};
        if (biblioteca().vbLeerDiarioSesiones(linea, buffer) != 0)
            return "<ninguna>";
        // The entry is a row of fields, each ended by a NUL, and `campo` counts from 1. For field
        // 3 the loop steps over two NULs and the text up to the next one is returned. The view
        // covers the whole zeroed buffer, since a plain C string would stop after field 1.
        std::string_view t(buffer, sizeof buffer);
        for (int i = 1; i < campo; ++i)
            t = t.substr(t.find('\0') + 1);
        return std::string(t.substr(0, t.find('\0')));
    }
};

TEST_F(Arranque, Codigo0VentanaInactivaCentrada) {
    primerAcceso();
    // The log is off unless this value is set; it must be written before the start, which opens
    // the log and makes its first entry.
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", uint32_t{1});
    FormArranque* f = arrancar();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Mirasol"));
    EXPECT_EQ(FicheroAyuda(), DirectorioPrograma() + "mslgr.hlp");
    EXPECT_FALSE(f->ContenedorLogotipo->pixmap().isNull());
    EXPECT_EQ(f->minimumSize(), f->size());
    QRect pantalla = f->screen()->geometry();
    // Two pixels of tolerance, because halving odd sizes rounds the centres.
    EXPECT_LE(std::abs(f->frameGeometry().center().x() - pantalla.center().x()), 2);
    EXPECT_LE(std::abs(f->frameGeometry().center().y() - pantalla.center().y()), 2);
    EXPECT_EQ(f->estadoMostrado(), 1);
    EXPECT_EQ(f->iconos().size(), 2u) << "the country's predefined connections";
    EXPECT_TRUE(DiarioAbierto());
    EXPECT_EQ(entradaDiario(1, 3), "Apertura del diario de sesiones");
    EXPECT_EQ(entradaDiario(1, 4), " ");
    EXPECT_EQ(entradaDiario(2, 3), "<ninguna>");
    EXPECT_TRUE(f->MenuDiario->isEnabled());
    // The log viewer is made when it is first opened, not by the start's
    // entry.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmDiario1*>(w), nullptr) << "a viewer before it was opened";
    f->MenuDiario->trigger();
    EXPECT_TRUE(VisorVisible());
    OlvidarVisor();
    CerrarDiario();
    biblioteca().vbCerrarDiarioSesiones();
    f->grab().save(carpetaCapturas() + "/arranque-inactiva.png");
}

// Each start-up code with its boxes; the program ends or goes on.
TEST_F(Arranque, CodigosDeArranque) {
    struct Caso {
        const char* que;
        // Receives the fixture as an argument, because the lambdas in the table capture nothing.
        std::function<void(Arranque&)> preparar;
        bool sigue;
        const char* ayuda; // the help the Yes starts, "" none
    };
    const Caso casos[] = {
        {"1, no",
         [](Arranque& a) {
             // Without this key dial-up networking counts as not installed. No first-use boxes are
             // scripted, since the program ends before it configures the entry. Case "1, sí"
             // removes the same key and differs only in the answer, which opens the help.
             borrarClave(HKEY_LOCAL_MACHINE,
                         "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider");
             a.pregunta(PREGUNTA_ATR, ui::IDNO);
         },
         false, ""},
        {"1, sí",
         [](Arranque& a) {
             borrarClave(HKEY_LOCAL_MACHINE,
                         "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider");
             a.pregunta(PREGUNTA_ATR, ui::IDYES);
         },
         false, "C:\\castamar\\atr.hlp"},
        {"2",
         [](Arranque& a) {
             a.cajas.esperar(cp("Mirasol: atención"), PRIMER_ACCESO,
                             ui::MB_ICONASTERISK | ui::MB_OK, ui::IDOK);
             // The editor ends with 1 instead of the 0 that primerAcceso() gives, so the entry is
             // not configured and the program reports it and ends.
             a.cajas.esperarPrograma(EDITOR_ENTRADA, 1);
             a.error(ERROR_ENTRADA);
         },
         false, ""},
        {"3",
         [](Arranque& a) {
             // With no modem left the entry editor does not run. Answering No brings the library's
             // reminder, and the program still starts.
             borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
             a.libreria(mirasol::Mensaje::SIN_MODEM, ui::MB_ICONQUESTION | ui::MB_YESNO, ui::IDNO);
             a.libreria(mirasol::Mensaje::RECORDAR_MODEM, ui::MB_ICONASTERISK | ui::MB_OK);
         },
         true, ""},
        {"4, sí",
         [](Arranque& a) {
             // Only the TCP/IP binding of this adapter is removed, not its key. This check too
             // comes before the first-use notice.
             borrarValor(HKEY_LOCAL_MACHINE, "Enum\\Root\\Net\\0001\\Bindings", "MSTCP\\0000");
             a.pregunta(PREGUNTA_TCP, ui::IDYES);
         },
         false, "C:\\castamar\\tcpip.hlp"},
        {"4, no",
         [](Arranque& a) {
             borrarValor(HKEY_LOCAL_MACHINE, "Enum\\Root\\Net\\0001\\Bindings", "MSTCP\\0000");
             a.pregunta(PREGUNTA_TCP, ui::IDNO);
         },
         false, ""},
        {"5",
         [](Arranque& a) {
             borrarClave(HKEY_LOCAL_MACHINE, UBICACION);
             // The missing location is noticed only after the entry was configured, so the
             // first-use boxes come before the question.
             a.primerAcceso();
             a.libreria(mirasol::Mensaje::SIN_UBICACION, ui::MB_ICONQUESTION | ui::MB_YESNO,
                        ui::IDNO);
         },
         true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Each case gets its own machine, so the keys removed by one are back for the next. The
        // fixture's machine stays alive underneath.
        MaquinaTemporal otra;
        otra.instalar();
        // Releases the instance object of the case before, so that this start is not taken for a
        // second one.
        SoltarInstancia();
        std::string nota = ponerVisorAyuda();
        c.preparar(*this);
        int salida = -1;
        FormArranque* f = arrancar({}, &salida);
        EXPECT_EQ(f != nullptr, c.sigue);
        EXPECT_EQ(salida, c.sigue ? SALIDA_BIEN : SALIDA_FALLO);
        EXPECT_EQ(cajas.pendientes(), 0u);
        if (*c.ayuda) {
            EXPECT_EQ(esperarNota(nota), c.ayuda);
        } else {
            // That no viewer starts can only be seen by waiting: one started by mistake gets 100
            // ms to leave its note.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(fs::exists(nota));
        }
        // Deleted while `otra` still exists. It also leaves no window behind for the next case,
        // where arrancar() expects none if the program ends.
        delete f;
    }
    capturarCajas(cajas.cajas(), QStringLiteral("arranque-codigos"));
}

// A predefined connection that cannot be created makes the configuration
// fail, and the program ends.
TEST_F(Arranque, ConfiguracionFallida) {
    // The 129 digits are what keeps this connection from being created. They go into country 34's
    // predefined connections, from which the start makes the user's.
    escribirTexto(HKEY_LOCAL_MACHINE,
                  "Software\\Castamar\\Mirasol\\Paises\\34\\ConexionesPredefinidas\\Larga",
                  "telefono", std::string(129, '9'));
    primerAcceso();
    // The library reports first the connection and then the registry; the third box is the
    // program's own, shown before it ends with SALIDA_FALLO.
    libreria(mirasol::Mensaje::DATOS_CONEXION, ui::MB_ICONHAND | ui::MB_OK);
    libreria(mirasol::Mensaje::ERROR_REGISTRO, ui::MB_ICONHAND | ui::MB_OK);
    error(ERROR_INICIACION);
    int salida = -1;
    EXPECT_EQ(arrancar({}, &salida), nullptr);
    EXPECT_EQ(salida, SALIDA_FALLO);
    capturarCajas({cajas.cajas().back()}, QStringLiteral("arranque-iniciacion"));
}

TEST_F(Arranque, SinLogotipoSeAvisaYSigue) {
    std::string bitmaps = DirectorioBitmaps();
    // msl.bmp is a copy of this country file, so removing the source leaves the copy missing, and
    // the box names msl.bmp.
    fs::remove(rutaAnfitrion(bitmaps + "msl200_34.bmp"));
    primerAcceso();
    // The directory is in the machine's code page while error() converts from UTF-8, so it is
    // turned into UTF-8 first.
    error("Revise su instalación. Mirasol no encuentra el bitmap\r" +
          platform::encoding::toUtf8(bitmaps) + "msl.bmp");
    FormArranque* f = arrancar();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->ContenedorLogotipo->pixmap().isNull()) << "the default picture";
    // The first-use notice and this error; the entry editor is a program and does not count as a
    // box.
    EXPECT_EQ(cajas.cajas().size(), 2u);
    capturarCajas({cajas.cajas().back()}, QStringLiteral("arranque-logotipo"));
}

TEST_F(Arranque, DiarioQueNoSeAbre) {
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", uint32_t{1});
    // A directory with the name of the log file makes opening it fail, whatever the user's rights.
    fs::create_directories(rutaAnfitrion(DirectorioPrograma() + "diario.msl"));
    primerAcceso();
    error("Se ha producido un error al abrir el diario\r"
          "de sesiones. Verifique que su disco no esté\r"
          "lleno. Si el problema persiste, consulte con\r"
          "el Centro de Atención al Usuario.");
    error("No se ha podido abrir el diario de sesiones.\r"
          "Intente arrancar la aplicación nuevamente o\r"
          "reiniciar Windows.");
    FormArranque* f = arrancar();
    ASSERT_TRUE(f);
    EXPECT_FALSE(DiarioAbierto());
    EXPECT_FALSE(f->MenuDiario->isEnabled());
    capturarCajas(cajas.cajas(), QStringLiteral("arranque-diario"));
}

// Another process holds the program's single-instance object.
class OtraInstancia : public Arranque {
protected:
    void SetUp() override {
        Arranque::SetUp();
        // The name has to match the lock file the platform makes for mirasol.exe, with its dot
        // written as %2E. The path is asked for after the base SetUp, when the machine is
        // installed.
        fs::path cerrojo = platform::machine::runDir() / "mirasol%2Eexe.lock";
        fs::path listo = maquina.raiz() / "retenido";
        // The holder is the process started (no fork, no shell left behind),
        // so that killing it frees the lock.
        retenedor.start("flock",
                        {"--no-fork", QString::fromStdString(cerrojo.string()), "sh", "-c",
                         QString::fromStdString("touch '" + listo.string() + "'; exec sleep 60")});
        // flock runs the shell only once it has the lock, so the mark proves that the lock is
        // held. Starting earlier could let the program win it.
        ASSERT_TRUE(esperarCondicion([&] { return fs::exists(listo); }, 5000));
    }
    void TearDown() override {
        retenedor.kill();
        // Waits until the holder is really gone, so its lock does not reach the next test.
        retenedor.waitForFinished();
        Arranque::TearDown();
    }
    QProcess retenedor;
};

TEST_F(OtraInstancia, LaSegundaTerminaEnSilencio) {
    // The log is switched on so that finding no lines proves something: the second instance ended
    // before opening it.
    EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", uint32_t{1});
    int salida = -1;
    EXPECT_EQ(arrancar({}, &salida), nullptr);
    EXPECT_EQ(salida, SALIDA_BIEN);
    EXPECT_TRUE(cajas.cajas().empty());
    uint32_t lineas = 0;
    biblioteca().vbLineasDiarioSesiones(&lineas);
    EXPECT_EQ(lineas, 0u) << "no log entry";
    EXPECT_FALSE(
        leerTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "paisActualMirasol"))
        << "nothing configured";
}

TEST_F(OtraInstancia, ModoCpiTerminaConUno) {
    // The CPI mode tells the user about the running session and fails, where a normal second start
    // ends silently with SALIDA_BIEN.
    error("Finalice antes su sesión con Mirasol.");
    int salida = -1;
    EXPECT_EQ(arrancar({"CPI", "C:\\cpi\\", "a.cpi"}, &salida), nullptr);
    EXPECT_EQ(salida, SALIDA_FALLO);
    capturarCajas(cajas.cajas(), QStringLiteral("arranque-cpi-otra"));
}

// The installation of CPI files comes with its own change: nothing can be
// installed yet, so the mode ends with 1, after the configuration.
TEST_F(Arranque, ModoCpiSinVentana) {
    // The two missing files: one error each.
    for (const char* f : {"a", "b"})
        error(std::string("Se han detectado errores en el fichero\rC:\\cpi\\") + f +
              ".cpi.\rConsulte con su Proveedor.");
    // The first order names two files that do not exist, the second none. Both end with
    // SALIDA_FALLO, but only the first shows boxes, so the count below stays at 2.
    for (const QStringList& orden :
         {QStringList{"CPI", "C:\\cpi\\", "a.cpi", "b.cpi"}, QStringList{"cpi"}}) {
        int salida = -1;
        EXPECT_EQ(arrancar(orden, &salida), nullptr);
        EXPECT_EQ(salida, SALIDA_FALLO);
    }
    EXPECT_EQ(cajas.cajas().size(), 2u);
    // The country is written by the configuration, so finding "34" shows that it ran in this mode
    // too.
    EXPECT_EQ(
        leerTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\general", "paisActualMirasol"),
        "34");
}

// The missing library runs in a child (this program again), since the
// process keeps the library it loaded first.
TEST(ArranqueSinBiblioteca, DISABLED_HijoQueComprueba) {
    // Run only by ArranqueSinBiblioteca.MensajeYFin, in a process of its own.
    const char* caso = std::getenv("ARRANQUE_SIN_BIBLIOTECA");
    // The variable is set only by the parent test, so running this one by hand stops here.
    ASSERT_TRUE(caso);
    aplicacionCliente();
    // The machine is made here and not by the MaquinaCliente fixture, whose SetUp would already
    // have loaded the real library.
    MaquinaTemporal maquina;
    maquina.instalar();
    fs::path dll = rutaAnfitrion("C:\\castamar\\mirasol.dll");
    fs::remove(dll);
    // A valid library without mirasol.dll's functions: it can be opened, but the functions are not
    // found. Both cases must give the same box.
    if (std::string(caso) == "incompleta")
        fs::copy_file(rutaAnfitrion("C:\\WINDOWS\\SYSTEM\\rasapi32.dll"), dll);
    ProveedorGuionizado cajas;
    cajas.esperar(cp("Mirasol: error"), cp(ERROR_BIBLIOTECA), ui::MB_ICONHAND | ui::MB_OK,
                  ui::IDOK);
    int salida = -1;
    EXPECT_FALSE(IniciarPrograma({}, &salida));
    EXPECT_EQ(salida, SALIDA_FALLO);
    EXPECT_EQ(formArranque(), nullptr);
    capturarCajas(cajas.cajas(), QStringLiteral("arranque-sin-biblioteca"));
}

TEST(ArranqueSinBiblioteca, MensajeYFin) {
    for (const char* caso : {"falta", "incompleta"}) {
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("ARRANQUE_SIN_BIBLIOTECA", caso);
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again. The filter picks the one child test, and the flag
        // is needed because the DISABLED_ prefix would otherwise skip it.
        hijo.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                   {"--gtest_also_run_disabled_tests",
                    "--gtest_filter=ArranqueSinBiblioteca.DISABLED_HijoQueComprueba"});
        ASSERT_TRUE(hijo.waitForFinished(120000));
        // The child exits with 0 only when its test passed; otherwise its joined output is printed
        // with the case, since its failures are not seen here in any other way.
        EXPECT_EQ(hijo.exitCode(), 0) << caso << "\n" << hijo.readAll().toStdString();
    }
}

} // namespace
