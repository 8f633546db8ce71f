// The preferences dialog in process with the real mirasol.dll on a fresh
// machine: the defaults of an empty store and what "&Aceptar" writes, the
// connection time read back, the application choice and its checks, the
// session-log limit against the log's size, the clock animation, and
// screenshots of the three pages.
#include "comun/ventanas_qt.h"
#include "dialogos/frm_preferencias.h"
#include "maquina_cliente.h"
#include "nucleo/pais.h"
#include "principal/form_arranque.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QtTest/QTest>
#include <fstream>
#include <sstream>

using namespace prueba;
using namespace cliente;

namespace {

const std::string BASE = "Software\\Castamar\\Mirasol";
const std::string NAVEGADOR = BASE + "\\preferencias\\navegador";
const std::string DIARIO = BASE + "\\preferencias\\diario";
const std::string TIEMPO = BASE + "\\Tiempo conexion";
const std::string TAMANO = "Tama\xF1o";
const std::string OPCION_TAMANO = "OpcionTama\xF1o";

uint32_t numero(const std::string& clave, const std::string& valor) {
    uint32_t n = 12345;
    LeerRegistro(HKEY_CURRENT_USER, clave, valor, &n);
    return n;
}

void procesar() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class Preferencias : public MaquinaCliente {
public:
    void SetUp() override {
        MaquinaCliente::SetUp();
        borrarClave(HKEY_CURRENT_USER, BASE + "\\preferencias");
        borrarClave(HKEY_CURRENT_USER, TIEMPO);
    }
    void TearDown() override {
        FijarMascaraPreferencias(0);
        MaquinaCliente::TearDown();
    }
    std::unique_ptr<frmPreferencias> abrir(int mascara = 0) {
        FijarMascaraPreferencias(mascara);
        auto d = std::make_unique<frmPreferencias>();
        d->show();
        procesar();
        return d;
    }
    // The tab of a page (its key "hoja1".."hoja3"), -1 when it is gone.
    static int pestana(frmPreferencias* d, int pagina) {
        for (int t = 0; t < d->Agenda->count(); ++t)
            if (d->Agenda->tabData(t).toString() == QStringLiteral("hoja%1").arg(pagina + 1))
                return t;
        return -1;
    }
    static void capturar(frmPreferencias* d, const QString& nombre) {
        procesar();
        d->grab().save(carpetaCapturas() + "/" + nombre + ".png");
    }
};

TEST_F(Preferencias, ValoresPorDefectoYLoQueSeGuarda) {
    auto d = abrir();
    EXPECT_EQ(d->windowTitle(), "Preferencias");
    ASSERT_EQ(d->Agenda->count(), 3);
    EXPECT_EQ(d->Agenda->tabText(0), QString::fromUtf8("Aplicación"));
    EXPECT_EQ(d->Agenda->tabText(2), QString::fromUtf8("Tiempo de conexión"));
    EXPECT_TRUE(d->Hojas[0]->isVisible());
    EXPECT_FALSE(d->Hojas[1]->isVisible());
    EXPECT_TRUE(d->cmdCancelar->isDefault());
    EXPECT_TRUE(d->OpcionAplicacionPredefinida->isChecked());
    EXPECT_EQ(d->AplicacionUsuario->text(), "");
    EXPECT_FALSE(d->AplicacionUsuario->isEnabled());
    EXPECT_FALSE(d->cmdExaminar->isEnabled());
    EXPECT_TRUE(d->OpcionCierre->isChecked());
    EXPECT_TRUE(d->OpcionDesconexion->isChecked());
    EXPECT_FALSE(d->ActivarDiario->isChecked());
    EXPECT_TRUE(d->OpcionTamanoDiario->isChecked());
    EXPECT_EQ(d->TamanoDiario->text(), "32");
    EXPECT_EQ(d->BarraTiempo->value(), 90);
    EXPECT_EQ(d->lblBarra[2]->text(), "1:30");
    capturar(d.get(), "frmPreferencias-aplicacion");
    d->Agenda->setCurrentIndex(1);
    EXPECT_TRUE(d->Hojas[1]->isVisible());
    EXPECT_FALSE(d->Hojas[0]->isVisible());
    EXPECT_TRUE(d->TamanoDiario->isVisible());
    capturar(d.get(), "frmPreferencias-diario");
    d->OpcionTamanoDiario->setChecked(false);
    EXPECT_FALSE(d->TamanoDiario->isVisible());
    EXPECT_FALSE(d->lblTamano->isVisible());
    d->OpcionTamanoDiario->setChecked(true);
    d->Agenda->setCurrentIndex(2);
    capturar(d.get(), "frmPreferencias-tiempo");

    d->cmdAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(numero(NAVEGADOR, "OpcionArranqueCpi"), 1u);
    EXPECT_EQ(numero(NAVEGADOR, "OpcionCierre"), 1u);
    EXPECT_EQ(numero(NAVEGADOR, "OpcionDesconexion"), 1u);
    uint32_t tipo = 0;
    EXPECT_EQ(leerBytes(HKEY_CURRENT_USER, NAVEGADOR, "Aplicacion", &tipo),
              std::vector<uint8_t>{0});
    EXPECT_EQ(tipo, 1u);
    EXPECT_EQ(numero(DIARIO, "OpcionActivar"), 0u);
    EXPECT_EQ(numero(DIARIO, OPCION_TAMANO), 1u);
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, DIARIO, TAMANO), "32");
    EXPECT_EQ(numero(TIEMPO, "segundos"), 90u);
    EXPECT_FALSE(DialogoConfiguracionAbierto());
}

TEST_F(Preferencias, TiempoDeConexionFueraDeMargen) {
    const std::pair<uint32_t, int> casos[] = {{20, 90}, {200, 90},  {29, 90}, {151, 90},
                                              {30, 30}, {150, 150}, {45, 45}};
    for (auto [guardado, mostrado] : casos) {
        EscribirRegistro(HKEY_CURRENT_USER, TIEMPO, "segundos", guardado);
        auto d = abrir();
        EXPECT_EQ(d->BarraTiempo->value(), mostrado) << guardado;
        d->cmdCancelar->click();
    }
    EXPECT_EQ(numero(TIEMPO, "segundos"), 45u); // "&Cancelar" wrote nothing
}

// Choosing the predefined application and back brings the typed path
// back; the path must name a readable ".exe".
TEST_F(Preferencias, AplicacionDelUsuario) {
    auto d = abrir();
    d->OpcionAplicacionUsuario->click();
    EXPECT_TRUE(d->AplicacionUsuario->isEnabled());
    EXPECT_TRUE(d->cmdExaminar->isEnabled());
    d->AplicacionUsuario->setText("C:\\castamar\\mia.EXE");
    d->OpcionAplicacionPredefinida->click();
    EXPECT_EQ(d->AplicacionUsuario->text(), "");
    EXPECT_FALSE(d->AplicacionUsuario->isEnabled());
    d->OpcionAplicacionUsuario->click();
    EXPECT_EQ(d->AplicacionUsuario->text(), "C:\\castamar\\mia.EXE");

    error("El fichero no es ejecutable\ro no es accesible.");
    d->cmdAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->AplicacionUsuario->selectedText(), "C:\\castamar\\mia.EXE");

    d->AplicacionUsuario->clear();
    error("Especifique el fichero ejecutable\rde la aplicación.");
    d->Agenda->setCurrentIndex(2);
    d->cmdAceptar->click();
    EXPECT_EQ(d->Agenda->currentIndex(), 0); // the failing page is shown
    EXPECT_TRUE(d->isVisible());

    // "&Examinar": what is chosen replaces the field; Cancelar leaves the
    // field as it was.
    cajas.esperarFichero(std::nullopt);
    d->AplicacionUsuario->setText("C:\\castamar\\tecleada.exe");
    d->cmdExaminar->click();
    EXPECT_EQ(d->AplicacionUsuario->text(), "C:\\castamar\\tecleada.exe");
    std::ofstream(rutaAnfitrion("C:\\castamar\\mia.EXE")) << "MZ";
    cajas.esperarFichero("C:\\castamar\\mia.EXE");
    d->cmdExaminar->click();
    EXPECT_EQ(d->AplicacionUsuario->text(), "C:\\castamar\\mia.EXE");
    ASSERT_EQ(cajas.ficheros().size(), 2u);
    EXPECT_EQ(cajas.ficheros()[0].title, cp("Busque el archivo ejecutable de la aplicación"));
    EXPECT_EQ(cajas.ficheros()[0].filter, "Ficheros ejecutables|*.exe");
    d->OpcionCierre->setChecked(false);
    d->cmdAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(numero(NAVEGADOR, "OpcionArranqueCpi"), 0u);
    EXPECT_EQ(numero(NAVEGADOR, "OpcionCierre"), 0u);
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, NAVEGADOR, "Aplicacion"), "C:\\castamar\\mia.EXE");

    auto otra = abrir();
    EXPECT_TRUE(otra->OpcionAplicacionUsuario->isChecked());
    EXPECT_EQ(otra->AplicacionUsuario->text(), "C:\\castamar\\mia.EXE");
    otra->cmdCancelar->click();
    capturarCajas(cajas.cajas(), QStringLiteral("frmPreferencias-aplicacion"));
}

// The limit against a log of 40 kilobytes (319 lines, 320 records: 40
// kilobytes for both the check and the library's opening).
TEST_F(Preferencias, TamanoDelDiario) {
    ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
    std::string l = "20-dic-2026";
    l += '\0';
    l += "18:00:00";
    for (int i = 0; i < 319; ++i)
        biblioteca().vbEscribirDiarioSesiones(l.data(), static_cast<uint32_t>(l.size()));
    uint32_t kbytes = 0;
    ASSERT_EQ(biblioteca().vbKbytesDiarioSesiones(&kbytes), 0);
    ASSERT_EQ(kbytes, 40u);

    auto invalido = [](const std::string& campo) {
        return "El tamaño especificado para el diario de sesiones\r(" + campo + ") no es válido.";
    };
    const char* const GRANDE = "El tamaño especificado para el diario de sesiones\r"
                               "(32 Kbytes) no es válido.\r"
                               "Su diario de sesiones ya posee, actualmente, un\r"
                               "tamaño de 40 Kbytes\r"
                               "Si desea reducir el tamaño de su diario de sesiones,\r"
                               "debera eliminarlo usando el botón vaciar.";
    struct Caso {
        const char* campo;
        std::string mensaje; // empty: accepted
    };
    const Caso casos[] = {
        {"0", invalido("0")},   {"3a", invalido("3a")}, {"", invalido("")},
        {"-4", invalido("-4")}, {"32", GRANDE},         {"40", ""},
    };
    for (const Caso& c : casos) {
        auto d = abrir();
        d->TamanoDiario->setText(QString::fromUtf8(c.campo));
        if (!c.mensaje.empty())
            error(c.mensaje);
        d->cmdAceptar->click();
        EXPECT_EQ(d->isVisible(), !c.mensaje.empty()) << c.campo;
        if (d->isVisible()) {
            EXPECT_EQ(d->Agenda->currentIndex(), 1) << c.campo;
            d->cmdCancelar->click();
        }
    }
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, DIARIO, TAMANO), "40");
    capturarCajas(cajas.cajas(), QStringLiteral("frmPreferencias-tamano"));

    // Without a limit any text goes, unchanged.
    auto d = abrir();
    d->OpcionTamanoDiario->setChecked(false);
    d->TamanoDiario->setText("3a");
    d->cmdAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, DIARIO, TAMANO), "3a");
    EXPECT_EQ(numero(DIARIO, OPCION_TAMANO), 0u);
}

// Recording switched on where the log cannot be opened: the error, and the
// old values written back.
TEST_F(Preferencias, DiarioQueNoSeAbre) {
    biblioteca().vbCerrarDiarioSesiones();
    std::filesystem::path fichero = rutaAnfitrion("C:\\castamar\\diario.msl");
    std::filesystem::remove(fichero);
    std::filesystem::create_directory(fichero);
    auto d = abrir();
    d->ActivarDiario->setChecked(true);
    d->TamanoDiario->setText("64");
    const char* const ERROR_DIARIO = "Se ha producido un error al abrir el diario\r"
                                     "de sesiones. Verifique que su disco no esté\r"
                                     "lleno. Si el problema persiste, consulte con\r"
                                     "el Centro de Atención al Usuario.";
    error(ERROR_DIARIO); // the size of the log cannot be had
    d->cmdAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, DIARIO));
    d->OpcionTamanoDiario->setChecked(false);
    error(ERROR_DIARIO); // the opening with the new values
    d->cmdAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(numero(DIARIO, "OpcionActivar"), 0u);
    EXPECT_EQ(numero(DIARIO, OPCION_TAMANO), 1u);
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, DIARIO, TAMANO), "32");
    std::filesystem::remove(fichero);
}

TEST_F(Preferencias, VaciarDesdeElDialogo) {
    ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
    std::string l = "x";
    biblioteca().vbEscribirDiarioSesiones(l.data(), 1);
    auto d = abrir(PAGINA_DIARIO);
    const char* const PREGUNTA = "¿Desea eliminar toda la información\rdel diario de sesiones?";
    pregunta(PREGUNTA, ui::IDNO);
    d->cmdVaciarDiario->click();
    uint32_t n = 0;
    biblioteca().vbLineasDiarioSesiones(&n);
    EXPECT_EQ(n, 1u);
    pregunta(PREGUNTA, ui::IDYES);
    d->cmdVaciarDiario->click();
    biblioteca().vbLineasDiarioSesiones(&n);
    EXPECT_EQ(n, 0u);
    d->cmdCancelar->click();
}

// The clock runs frames 1 to 13 while its page is shown, and stands still
// on the other pages.
TEST_F(Preferencias, AnimacionDelReloj) {
    auto d = abrir(PAGINA_APLICACION | PAGINA_TIEMPO);
    ASSERT_EQ(d->Agenda->count(), 2);
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 500)
        QApplication::processEvents();
    EXPECT_EQ(d->fotogramaReloj(), 0);
    d->Agenda->setCurrentIndex(pestana(d.get(), 2));
    int maximo = 0;
    bool vuelta = false;
    reloj.restart();
    while (reloj.elapsed() < 10000 && !vuelta) {
        QApplication::processEvents();
        if (d->fotogramaReloj() < maximo)
            vuelta = true;
        maximo = std::max(maximo, d->fotogramaReloj());
    }
    EXPECT_TRUE(vuelta);
    EXPECT_EQ(maximo, 13);
    EXPECT_EQ(d->fotogramaReloj(), 1);
    EXPECT_FALSE(d->IconoTiempoCx->pixmap().isNull());
    EXPECT_EQ(d->IconoTiempoCx->size(), QSize(22, 22));
    capturar(d.get(), "frmPreferencias-reloj");
    d->cmdCancelar->click();
}

// F1 opens topic 9 of the application help file, from any control.
TEST_F(Preferencias, AyudaConF1) {
    std::string marca = (maquina.raiz() / "ayuda.txt").string();
    ponerPrograma("C:\\WINDOWS\\winhlp32.exe", "printf '%s\\n' \"$*\" > '" + marca + ".tmp'; mv '" +
                                                   marca + ".tmp' '" + marca + "'");
    FijarFicheroAyuda("C:\\castamar\\mslgr.hlp");
    auto d = abrir();
    d->OpcionCierre->setFocus();
    QTest::keyClick(d->OpcionCierre, Qt::Key_F1);
    QElapsedTimer reloj;
    reloj.start();
    while (!std::filesystem::exists(marca) && reloj.elapsed() < 5000)
        QApplication::processEvents();
    std::ifstream f(marca);
    std::string orden;
    std::getline(f, orden);
    EXPECT_EQ(orden, "-n 9 C:\\castamar\\mslgr.hlp");
    d->cmdCancelar->click();
}

// The main window's periodic country check waits while the dialog is open:
// a switch under it would put the country's preferences away while the
// dialog holds edits of them, which "&Aceptar" would then write into the
// new country's. Once the dialog is closed the next check asks.
TEST_F(Preferencias, ElCambioDePaisEsperaAQueSeCierre) {
    fijarRegional("34");
    FormArranque* v = crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    v->PrepararInicio();
    v->TimerReloj->start(); // what the first paint does
    auto reloj = [v] { QMetaObject::invokeMethod(v->TimerReloj, "timeout"); };
    const std::string general = BASE + "\\general";

    auto d = abrir();
    fijarRegional("351");
    reloj(); // no box: none is expected
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, general, "paisActualMirasol"), "34");
    d->cmdCancelar->click();

    pregunta("Se ha modificado, en la configuración regional\r"
             "de Windows 95, el país. ¿Desea que Mirasol se\r"
             "configure para trabajar con este nuevo país?",
             ui::IDNO);
    reloj();
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, general, "paisActualMirasol"), "34");
}

// What the open dialog shows, a box or the file dialog, is the dialog's
// (modal to it); one of the main window's would bring the main window up
// over the dialog. With the dialog closed, the main window's again.
TEST_F(Preferencias, LoQueMuestraEsDelDialogoAbierto) {
    FormArranque* v = crearVentana();
    v->show();
    platform::window::Hwnd dialogo = 0;
    alAbrirse<frmPreferencias>([&](frmPreferencias* d) {
        d->OpcionAplicacionUsuario->click();
        d->AplicacionUsuario->clear();
        error("Especifique el fichero ejecutable\rde la aplicación.");
        d->cmdAceptar->click();
        cajas.esperarFichero(std::nullopt);
        d->cmdExaminar->click();
        dialogo = ManejadorDe(d);
        d->cmdCancelar->click();
    });
    MostrarPreferencias(v);
    aviso("c");
    MensajeAviso(std::string("c"));
    ASSERT_EQ(cajas.cajas().size(), 2u);
    ASSERT_EQ(cajas.ficheros().size(), 1u);
    EXPECT_NE(dialogo, 0u);
    EXPECT_NE(dialogo, v->hwnd());
    EXPECT_EQ(cajas.cajas()[0].propietario, dialogo);
    EXPECT_EQ(cajas.ficheros()[0].owner, dialogo);
    EXPECT_EQ(cajas.cajas()[1].propietario, v->hwnd());
}

} // namespace
