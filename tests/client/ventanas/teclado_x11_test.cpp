// Every window of mirasol.exe from the keyboard alone and as a screen reader
// reads it, on an X server of the test's own with the real accessibility
// stack (AT-SPI):
// - each dialog, one row of a table: its first focus, then Tab through every
//   control it offers (each with a name; at every step one default button,
//   the focused push button or else the dialog's own, drawn with the classic
//   frame), Enter and Escape doing what its behaviour says, F1 opening its
//   help topic (or nothing where the dialog's rule says so);
// - the tree of every window through AT-SPI: every control the keyboard
//   reaches has a name and a role, every dialog one default button, the main
//   window's tool-bar buttons the names of their menu items.
// Screenshots of each dialog as the keyboard leaves it, and of the whole
// screen with it, at the server's screen size:
// build/capturas/teclado_<W>x<H>_<row>.png and ..._pantalla.png.
#include "accesibilidad.h"
#include "bombeo_qt.h"
#include "comun/textos_interfaz.h"
#include "cuentas.h"
#include "dialogos/form_acerca_de.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/form_sel_conexion.h"
#include "dialogos/frm_aviso_llamada_espera.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_espera.h"
#include "dialogos/frm_llamada_espera.h"
#include "dialogos/frm_localizacion.h"
#include "dialogos/frm_naveg.h"
#include "dialogos/frm_preferencias.h"
#include "dialogos/frm_presupuesto.h"
#include "dialogos/frm_sel_pais_ultramar.h"
#include "dialogos/frm_tarifa.h"
#include "dialogos/modem_ultramar.h"
#include "maquina_cliente.h"
#include "nucleo/rutas.h"
#include "nucleo/ultramar.h"
#include "platform/registry.h"
#include "principal/form_arranque.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace cliente;
using prueba::esperarQue;
using prueba::mundo;
namespace pi = platform::interaction;
namespace reg = platform::registry;

namespace {

// The stack first, for the whole program: the application registers with it
// when it is made, by the machine's environment that comes next.
const auto* const PILA = ::testing::AddGlobalTestEnvironment(new prueba::EntornoAccesible);
const auto* const ENTORNO = ::testing::AddGlobalTestEnvironment(
    new prueba::EntornoCliente(prueba::CON_ULTRAMAR | prueba::CON_VENTANA, "34"));

const std::string MIRASOL = "Software\\Castamar\\Mirasol";
const std::string CONEXIONES = MIRASOL + "\\conexiones";
const std::string ICONOS = MIRASOL + "\\iconos";

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// ---- keys, as a user types them: to the control that has the focus

QWidget* foco() {
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

void tecla(int clave, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QWidget* w = foco();
    ASSERT_TRUE(w) << "ninguna ventana tiene el foco";
    QTest::keyClick(w, Qt::Key(clave), mod);
    prueba::bombear(5);
}

void escribir(const char* texto) {
    QWidget* w = foco();
    ASSERT_TRUE(w);
    QTest::keyClicks(w, u(texto));
    prueba::bombear(5);
}

QString nombreFoco() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nadie)");
}

// Tab until the control of that name has the focus.
void tabHasta(const char* nombre) {
    for (int i = 0; i < 40 && nombreFoco() != QLatin1String(nombre); ++i)
        tecla(Qt::Key_Tab);
    ASSERT_EQ(nombreFoco(), QLatin1String(nombre));
}

// The name a screen reader reads for the control.
QString nombreAccesible(QWidget* w) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

// The shown push buttons of the window that are its default now.
std::vector<std::string> predeterminados(QWidget* ventana) {
    std::vector<std::string> nombres;
    for (QPushButton* b : ventana->findChildren<QPushButton*>())
        if (b->window() == ventana && b->isVisible() && b->isDefault())
            nombres.push_back(b->objectName().toStdString());
    return nombres;
}

// Which button must be the default: the focused push button (as the
// system's dialogs make it), else the dialog's own.
std::string predeterminadoEsperado(const char* propio) {
    auto* boton = qobject_cast<QPushButton*>(QApplication::focusWidget());
    return boton ? boton->objectName().toStdString() : propio;
}

// Whether the button is drawn with the classic default frame: the black line
// around it, where a plain button has its white light edge.
bool conMarcoPredeterminado(QPushButton* b) {
    QImage imagen = b->grab().toImage();
    return imagen.pixelColor(0, imagen.height() / 2) == QColor(Qt::black);
}

// The user's configuration, every key and value, to tell whether a dialog
// wrote anything.
std::string volcado(const std::string& clave = MIRASOL) {
    std::ostringstream s;
    s << "[" << clave << "]\n";
    for (const std::string& v : reg::valueNames(reg::CURRENT_USER, clave)) {
        uint32_t tipo = 0;
        std::string datos;
        reg::readValue(reg::CURRENT_USER, clave, v, &tipo, &datos);
        s << v << "=" << tipo << ":" << datos << "\n";
    }
    for (const std::string& k : reg::subkeyNames(reg::CURRENT_USER, clave))
        s << volcado(clave + "\\" + k);
    return s.str();
}

std::string pantalla() {
    QSize s = QApplication::primaryScreen()->size();
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// ---- the dialogs

// What Enter does once the row's keys have made the dialog ready.
enum class Intro { Acepta, Cancela };

struct Fila {
    const char* nombre; // the row, in messages and screenshots
    std::function<std::unique_ptr<QDialog>()> crear;
    const char* foco;           // the control with the focus at the opening
    const char* predeterminado; // the default button at the opening
    int tema;                   // F1's topic; 0: F1 is not the dialog's
    const char* ayuda;          // F1's help file
    // The keys that make the dialog ready for Enter (none: ready at the
    // opening); Enter before them changes nothing.
    std::function<void(prueba::ProveedorGuionizado&)> preparar;
    Intro intro;
    // What Enter left behind (after the dialog closed).
    std::function<void(QDialog*)> comprobar;
    // The boxes that closing it without accepting shows, answered.
    std::function<void(prueba::ProveedorGuionizado&)> alCerrar = {};
};

template <class T> std::unique_ptr<QDialog> dialogo() {
    return std::make_unique<T>(mundo.ventana);
}

std::unique_ptr<QDialog> selector(const char* titulo) {
    return std::make_unique<FormSelConexion>(u(titulo), mundo.ventana);
}

std::unique_ptr<QDialog> asistente(int proposito, const std::string& nombre = {},
                                   const DatosCPI& cpi = {}) {
    return std::make_unique<FormDefConexion>(proposito, nombre, cpi, mundo.ventana);
}

// The stored number and identity of a connection ("(ninguna)" for none).
std::pair<std::string, std::string> leer(const std::string& nombre) {
    std::string t(MIRASOL_BUFFER_TELEFONO, ' '), i(512, ' '), c(512, ' ');
    if (biblioteca().obtenerConexion(nombre.c_str(), t.data(), i.data(), c.data()) != 1)
        return {"(ninguna)", "(ninguna)"};
    return {recortarBlancos(t.data(), t.size()), recortarBlancos(i.data(), i.size())};
}

std::string ficheroIcono(const std::string& nombre) {
    std::string f;
    LeerRegistro(HKEY_CURRENT_USER, ICONOS + "\\" + nombre, "FicheroIcono", &f);
    return f;
}

// The chooser with its first connection chosen from the keyboard: the focus
// enters the list on its first entry, the space bar selects it.
Fila filaSelector(const char* titulo, int tema, const char* primera) {
    return {titulo,
            [titulo] { return selector(titulo); },
            "ListaConexiones",
            "cmdAceptar",
            tema,
            "mslgr.hlp",
            [](prueba::ProveedorGuionizado&) { tecla(Qt::Key_Space); },
            Intro::Acepta,
            [primera](QDialog* d) {
                EXPECT_EQ(static_cast<FormSelConexion*>(d)->elegidas(),
                          std::vector<std::string>{primera});
            }};
}

const std::vector<Fila>& filas() {
    static const std::vector<Fila> todas = {
        filaSelector("Conectar", 2, "Casa"),
        filaSelector("Modificar conexión", 5, "Casa"),
        filaSelector("Borrar conexión", 5, "Casa"),
        filaSelector("Crear icono", 6, "Trabajo"),
        filaSelector("Modificar icono", 6, "Casa"),
        filaSelector("Eliminar icono", 6, "Casa"),
        // A new connection typed field by field; Siguiente to the icon page,
        // whose box the space bar clears; Enter then defines it.
        {"Definir conexión", [] { return asistente(PROPOSITO_DEFINIR); }, "ConexionNombre",
         "BotonDefinirCx", 5, "mslgr.hlp",
         [](prueba::ProveedorGuionizado&) {
             escribir("Nueva");
             tecla(Qt::Key_Tab);
             escribir("900555010");
             tecla(Qt::Key_Tab);
             escribir("ana@cpi");
             tecla(Qt::Key_Tab);
             escribir("clave");
             tabHasta("BotonSiguiente");
             tecla(Qt::Key_Return);
             ASSERT_EQ(nombreFoco(), QStringLiteral("OpcionCrearIcono"));
             tecla(Qt::Key_Space);
         },
         Intro::Acepta,
         [](QDialog*) {
             EXPECT_EQ(leer("Nueva"),
                       (std::pair<std::string, std::string>("900555010", "ana@cpi")));
             EXPECT_EQ(ficheroIcono("Nueva"), "");
         }},
        // The CPI's identity with its user part selected: what the user
        // types replaces it.
        {"Instalar CPI",
         [] {
             return asistente(PROPOSITO_INSTALAR_CPI, {},
                              {"CPI Nuevo", "usuario@cpinuevo", "clave", "cpi.ico"});
         },
         "ConexionUsuario", "BotonDefinirCx", 5, "mslgr.hlp",
         [](prueba::ProveedorGuionizado&) {
             escribir("ana");
             // The access number, which this machine's country has none of.
             tecla(Qt::Key_Backtab);
             ASSERT_EQ(nombreFoco(), QStringLiteral("ConexionTelefono"));
             escribir("900555010");
         },
         Intro::Acepta,
         [](QDialog*) {
             EXPECT_EQ(leer("CPI Nuevo").second, "ana@cpinuevo");
             EXPECT_EQ(ficheroIcono("CPI Nuevo"), "cpi.ico");
         }},
        // Nothing changed: Enter closes without a question.
        {"Modificar conexión (asistente)",
         [] { return asistente(PROPOSITO_MODIFICAR, "Casa"); },
         "ConexionNombre",
         "BotonDefinirCx",
         5,
         "mslgr.hlp",
         {},
         Intro::Acepta,
         {}},
        // Only the icon page: "Examinar" has the focus, Enter chooses a file
        // with it; Tab to "Aceptar".
        {"Crear icono (asistente)", [] { return asistente(PROPOSITO_CREAR_ICONO, "Trabajo"); },
         "BotonExaminar", "BotonDefinirCx", 6, "mslgr.hlp",
         [](prueba::ProveedorGuionizado& cajas) {
             cajas.esperarFichero("C:\\castamar\\iconos\\mirasol.ico");
             tecla(Qt::Key_Return);
             tabHasta("BotonDefinirCx");
         },
         Intro::Acepta, [](QDialog*) { EXPECT_EQ(ficheroIcono("Trabajo"), "mirasol.ico"); }},
        {"Modificar icono (asistente)", [] { return asistente(PROPOSITO_MODIFICAR_ICONO, "Casa"); },
         "BotonExaminar", "BotonDefinirCx", 6, "mslgr.hlp",
         [](prueba::ProveedorGuionizado& cajas) {
             cajas.esperarFichero("C:\\castamar\\iconos\\mirasol.ico");
             tecla(Qt::Key_Return);
             tabHasta("BotonDefinirCx");
             cajas.esperar(prueba::cp("Mirasol: atención"),
                           prueba::cp("¿Está seguro de modificar el icono de la conexión Casa?"),
                           pi::IDYES);
         },
         Intro::Acepta, [](QDialog*) { EXPECT_EQ(ficheroIcono("Casa"), "mirasol.ico"); }},
        {"Línea multiservicio",
         dialogo<FrmLlamadaEspera>,
         "Agenda",
         "cmdAceptar",
         7,
         "mslgr.hlp",
         {},
         Intro::Acepta,
         [](QDialog*) {
             uint32_t no = 0;
             EXPECT_TRUE(LeerRegistro(HKEY_CURRENT_USER,
                                      MIRASOL + "\\LineaMultiservicio\\LlamadaEspera",
                                      "OpcionNoContrato", &no));
             EXPECT_EQ(no, 1u);
         }},
        // "Cerrar" is the default; closing without an active browser asks
        // first (answered No: the dialog closes). F1 is not this dialog's.
        {"Configuración de navegadores",
         dialogo<frmNaveg>,
         "Agenda",
         "cmdTerminar",
         0,
         "",
         {},
         Intro::Cancela,
         {},
         [](prueba::ProveedorGuionizado& cajas) {
             cajas.esperar(prueba::cp("Mirasol: atención"),
                           prueba::cp("No se ha definido ningún navegador activo.\r¿Desea "
                                      "hacerlo antes de finalizar el diálogo?"),
                           pi::IDNO);
         }},
        // "Cancelar" is the default: Enter keeps every value as it was.
        {"Preferencias",
         dialogo<frmPreferencias>,
         "Agenda",
         "cmdCancelar",
         9,
         "mslgr.hlp",
         {},
         Intro::Cancela,
         {}},
        // But a focused button is the one Enter presses.
        {"Preferencias (Aceptar con el foco)", dialogo<frmPreferencias>, "Agenda", "cmdCancelar", 9,
         "mslgr.hlp", [](prueba::ProveedorGuionizado&) { tabHasta("cmdAceptar"); }, Intro::Acepta,
         [](QDialog*) {
             uint32_t s = 0;
             EXPECT_TRUE(
                 LeerRegistro(HKEY_CURRENT_USER, MIRASOL + "\\Tiempo conexion", "segundos", &s));
             EXPECT_EQ(s, 90u);
         }},
        {"Seleccione el país donde está ubicado", dialogo<frmLocalizacion>, "OpcionLista",
         "cmdAceptar", 7, "mslgr.hlp",
         [](prueba::ProveedorGuionizado&) {
             tabHasta("ListaPaises");
             tecla(Qt::Key_Space);
         },
         Intro::Acepta,
         [](QDialog* d) {
             auto paises = reg::subkeyNames(reg::LOCAL_MACHINE, MIRASOL + "\\Paises");
             ASSERT_FALSE(paises.empty());
             EXPECT_EQ(static_cast<frmLocalizacion*>(d)->elegido(), paises.front());
         }},
        {"Seleccione el país origen", dialogo<FrmSelPaisUltramar>, "ListaPaises", "cmdAceptar", 5,
         "mslgr.hlp", [](prueba::ProveedorGuionizado&) { tecla(Qt::Key_Space); }, Intro::Acepta,
         [](QDialog* d) {
             EXPECT_EQ(static_cast<FrmSelPaisUltramar*>(d)->pais(),
                       ListarPaisesUltramar().front().nombre);
         }},
        // The tariff of a connection typed from the keyboard.
        {"Tarifa", [] { return std::make_unique<frmTarifa>("Trabajo", mundo.ventana); },
         "OpcionTarifa", "cmdAceptar", TEMA_TARIFA, "mslgr.hlp",
         [](prueba::ProveedorGuionizado&) {
             tecla(Qt::Key_Space);
             tecla(Qt::Key_Tab);
             ASSERT_EQ(nombreFoco(), QStringLiteral("txtEstablecimiento"));
             escribir("0,15");
             tecla(Qt::Key_Tab);
             escribir("0,02");
         },
         Intro::Acepta,
         [](QDialog*) {
             auto t = sesion::Tarifa::leer("Trabajo");
             ASSERT_TRUE(t);
             EXPECT_EQ(sesion::textoImporte(t->establecimiento, 4, ','), "0,15");
             EXPECT_EQ(sesion::textoImporte(t->minuto, 4, ','), "0,02");
         }},
        // The arrows move the choice along the options.
        {"Presupuesto mensual",
         [] { return std::make_unique<frmPresupuesto>("EUR", mundo.ventana); },
         "OpcionSinPresupuesto", "cmdAceptar", TEMA_TARIFA, "mslgr.hlp",
         [](prueba::ProveedorGuionizado&) {
             tecla(Qt::Key_Down);
             ASSERT_EQ(nombreFoco(), QStringLiteral("OpcionMinutos"));
             tecla(Qt::Key_Tab);
             ASSERT_EQ(nombreFoco(), QStringLiteral("txtMinutos"));
             escribir("600");
         },
         Intro::Acepta, [](QDialog*) { EXPECT_EQ(sesion::Presupuesto::leer().minutos, 600u); }},
        {"Configuración avanzada",
         dialogo<ModemUltramar>,
         "OpcionDefecto",
         "cmdAceptar",
         5,
         "mslgr.hlp",
         {},
         Intro::Acepta,
         [](QDialog*) { EXPECT_EQ(LeerEsperaUltramar(), 0u); }},
    };
    return todas;
}

class Teclado : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::PilaAccesible* pila = prueba::laPila();
        ASSERT_TRUE(pila && pila->lista()) << (pila ? pila->fallo() : "");
        BorrarClave(HKEY_CURRENT_USER, CONEXIONES);
        BorrarClave(HKEY_CURRENT_USER, ICONOS);
        for (const char* n : {"Casa", "Trabajo"})
            ASSERT_EQ(biblioteca().definirConexion(n, "912345678", "ana@cpi", "secreta", 0), 1);
        ASSERT_TRUE(mundo.ventana->CargarIconos());
        ASSERT_TRUE(mundo.ventana->AnadirIcono("Casa", "cpi.ico"));
        OlvidarPosiciones();
    }

    // Opens the row's dialog as the program does (modal over the main
    // window) and waits until it has the keyboard.
    std::unique_ptr<QDialog> abrir(const Fila& f) {
        std::unique_ptr<QDialog> d = f.crear();
        d->setWindowModality(Qt::ApplicationModal);
        d->show();
        d->activateWindow();
        EXPECT_TRUE(esperarQue([&] { return d->isActiveWindow() && QApplication::focusWidget(); }))
            << f.nombre;
        return d;
    }

    void cerrar(const Fila& f, QDialog* d) {
        if (f.alCerrar)
            f.alCerrar(cajas);
        d->reject();
        EXPECT_FALSE(d->isVisible());
    }

    // The help viewer's command lines, one a line, as it was started.
    std::string orden_ = (mundo.maquina->raiz() / "ayuda.txt").string();
    std::vector<std::string> ordenesAyuda() {
        std::ifstream f(orden_);
        std::vector<std::string> lineas;
        for (std::string l; std::getline(f, l);)
            lineas.push_back(l);
        return lineas;
    }

    prueba::ProveedorGuionizado cajas;
};

// Tab goes through every control the dialog offers and back to the first,
// each named, with one default button at every step: the focused push button
// or else the dialog's own, and the one drawn with the classic frame.
TEST_F(Teclado, TabRecorreCadaControlConNombreYUnBotonPredeterminado) {
    for (const Fila& f : filas()) {
        SCOPED_TRACE(f.nombre);
        std::unique_ptr<QDialog> d = abrir(f);
        ASSERT_TRUE(d->isActiveWindow());
        EXPECT_EQ(nombreFoco(), QLatin1String(f.foco));

        QWidget* primero = QApplication::focusWidget();
        std::vector<QWidget*> recorridos;
        for (int paso = 0; paso < 60; ++paso) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_TRUE(w && w->window() == d.get()) << "paso " << paso;
            SCOPED_TRACE(w->objectName().toStdString());
            recorridos.push_back(w);
            EXPECT_TRUE(w->isVisible() && w->isEnabled());
            EXPECT_FALSE(nombreAccesible(w).isEmpty());
            std::string esperado = predeterminadoEsperado(f.predeterminado);
            EXPECT_EQ(predeterminados(d.get()), std::vector<std::string>{esperado});
            for (QPushButton* b : d->findChildren<QPushButton*>()) {
                if (b->isVisible() && b->isEnabled()) {
                    EXPECT_EQ(conMarcoPredeterminado(b), b->objectName().toStdString() == esperado)
                        << b->objectName().toStdString();
                }
            }
            tecla(Qt::Key_Tab);
            if (QApplication::focusWidget() == primero)
                break;
        }
        EXPECT_EQ(QApplication::focusWidget(), primero) << "Tab no vuelve al primer control";
        // Every control that can take the focus, on every page, has a name.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w->focusPolicy() & Qt::TabFocus) {
                EXPECT_FALSE(nombreAccesible(w).isEmpty()) << w->objectName().toStdString();
            }
        }
        // Every control that takes the focus was reached (a radio button
        // through its group: Tab stops at the chosen one, the arrows move
        // within).
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            bool alcanzado = std::count(recorridos.begin(), recorridos.end(), w) > 0;
            if (auto* r = qobject_cast<QRadioButton*>(w))
                alcanzado =
                    alcanzado || std::any_of(recorridos.begin(), recorridos.end(), [r](QWidget* o) {
                        return qobject_cast<QRadioButton*>(o) &&
                               o->parentWidget() == r->parentWidget();
                    });
            EXPECT_TRUE(alcanzado) << w->objectName().toStdString() << " no se alcanza con Tab";
        }
        cerrar(f, d.get());
    }
}

// Enter does what the behaviour gives the default button (and nothing while
// that button is disabled); Escape cancels without writing anything.
TEST_F(Teclado, IntroYEscape) {
    for (const Fila& f : filas()) {
        SCOPED_TRACE(f.nombre);
        {
            std::unique_ptr<QDialog> d = abrir(f);
            ASSERT_TRUE(d->isActiveWindow());
            std::string antes = volcado();
            if (f.preparar) {
                auto* b = d->findChild<QPushButton*>(QLatin1String(f.predeterminado));
                if (predeterminadoEsperado(f.predeterminado) == f.predeterminado &&
                    !b->isEnabled()) {
                    tecla(Qt::Key_Return);
                    EXPECT_TRUE(d->isVisible()) << "Intro con el botón deshabilitado";
                    EXPECT_EQ(volcado(), antes);
                }
                f.preparar(cajas);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            if (f.alCerrar && f.intro == Intro::Cancela)
                f.alCerrar(cajas);
            prueba::capturar(d.get(), "teclado_" + pantalla() + "_" + f.nombre);
            QApplication::primaryScreen()->grabWindow(0).save(
                prueba::rutaCaptura("teclado_" + pantalla() + "_" + f.nombre + "_pantalla"));
            tecla(Qt::Key_Return);
            ASSERT_TRUE(esperarQue([&] { return !d->isVisible(); })) << "Intro no cierra";
            EXPECT_EQ(d->result(),
                      f.intro == Intro::Acepta ? QDialog::Accepted : QDialog::Rejected);
            if (f.intro == Intro::Cancela) {
                EXPECT_EQ(volcado(), antes);
            }
            if (f.comprobar)
                f.comprobar(d.get());
        }
        SetUp();
        {
            std::unique_ptr<QDialog> d = abrir(f);
            std::string antes = volcado();
            if (f.alCerrar)
                f.alCerrar(cajas);
            tecla(Qt::Key_Escape);
            ASSERT_TRUE(esperarQue([&] { return !d->isVisible(); })) << "Escape no cierra";
            EXPECT_EQ(d->result(), QDialog::Rejected);
            EXPECT_EQ(volcado(), antes);
        }
        EXPECT_EQ(cajas.pendientes(), 0u);
    }
}

// F1 in any control opens the dialog's topic of its help file; in the
// browsers' dialog it does nothing. The help viewer writes each command line
// it is started with.
TEST_F(Teclado, F1AbreElTemaDeAyuda) {
    prueba::ponerPrograma("C:\\WINDOWS\\winhlp32.exe", "printf '%s\\n' \"$*\" >> '" + orden_ + "'");
    std::filesystem::remove(orden_);
    std::vector<std::string> esperadas;
    auto pulsarF1 = [&](const std::string& donde) {
        tecla(Qt::Key_F1);
        EXPECT_TRUE(esperarQue([&] { return ordenesAyuda().size() == esperadas.size(); })) << donde;
        EXPECT_EQ(ordenesAyuda(), esperadas) << donde;
    };
    for (const Fila& f : filas()) {
        SCOPED_TRACE(f.nombre);
        std::unique_ptr<QDialog> d = abrir(f);
        // In the first control and in the last that Tab reaches.
        for (int vez = 0; vez < 2; ++vez) {
            if (f.tema)
                esperadas.push_back("-n " + std::to_string(f.tema) + " " + DirectorioPrograma() +
                                    f.ayuda);
            pulsarF1(nombreFoco().toStdString());
            tecla(Qt::Key_Backtab);
        }
        cerrar(f, d.get());
    }
    // The windows that are not dialogs: the session-log viewer (the main
    // help file) and the about box.
    Visor()->show();
    Visor()->activateWindow();
    ASSERT_TRUE(esperarQue([] { return Visor()->isActiveWindow(); }));
    esperadas.push_back("-n 4 " + DirectorioPrograma() + "mirasol.hlp");
    pulsarF1("frmDiario1");
    CerrarVisor();
    FormAcercaDe* acerca = MostrarAcercaDe();
    ASSERT_TRUE(esperarQue([&] { return acerca->isActiveWindow(); }));
    esperadas.push_back("-n 1 " + DirectorioPrograma() + "mslgr.hlp");
    pulsarF1("FormAcercaDe");
    acerca->close();
}

// ---- the accessibility walk

// The same machine and dialogs, read through AT-SPI.
class Accesibilidad : public Teclado {};

// The tree of the program while `ventana` (UTF-8 title) is shown.
std::vector<prueba::NodoAccesible> arbol(const QString& ventana) {
    return prueba::arbolAccesible(
        ::getpid(), [] { prueba::bombear(5); }, 20, ventana.toStdString());
}

bool hay(const std::vector<prueba::NodoAccesible>& a, const char* rol, const QString& nombre) {
    return std::any_of(a.begin(), a.end(), [&](const prueba::NodoAccesible& n) {
        return n.rol == rol && n.nombre == nombre.toStdString() && n.tiene("showing");
    });
}

// Each dialog as a screen reader finds it: every control the keyboard
// reaches named, one default button, the dialog by its title.
TEST_F(Accesibilidad, CadaDialogoSeLeeConSuNombreYSuBotonPredeterminado) {
    for (const Fila& f : filas()) {
        SCOPED_TRACE(f.nombre);
        std::unique_ptr<QDialog> d = abrir(f);
        auto a = arbol(d->windowTitle());
        ASSERT_GE(a.size(), 2u) << "AT-SPI no ve el programa";
        const std::string texto = prueba::textoDelArbol(a);
        EXPECT_TRUE(hay(a, "dialog", d->windowTitle())) << texto;
        EXPECT_EQ(prueba::sinNombre(a), std::vector<std::string>{}) << texto;
        QString predeterminado =
            d->findChild<QPushButton*>(
                 QString::fromStdString(predeterminadoEsperado(f.predeterminado)))
                ->text()
                .remove('&');
        EXPECT_EQ(prueba::botonesPredeterminados(a),
                  std::vector<std::string>{predeterminado.toStdString()})
            << texto;
        cerrar(f, d.get());
    }
}

// The main window: its tool-bar buttons, which show pictures only, are
// named after their menu items, with the tool tip as their description;
// every control it has named, the icon panel among them. Then the windows that are not dialogs.
TEST_F(Accesibilidad, LaVentanaPrincipalYLasDemasVentanasSeLeen) {
    mundo.ventana->activateWindow();
    auto a = arbol(mundo.ventana->windowTitle());
    ASSERT_GE(a.size(), 2u) << "AT-SPI no ve el programa";
    std::string texto = prueba::textoDelArbol(a);
    EXPECT_EQ(prueba::sinNombre(a), std::vector<std::string>{}) << texto;
    // The icon panel, a list of its icons (their walk is the panel's own test).
    EXPECT_TRUE(hay(a, "list", u("Conexiones"))) << texto;
    for (const char* nombre : {"Salir", "Conectar", "Desconectar", "Navegadores", "Contenidos"})
        EXPECT_TRUE(hay(a, "push-button", u(nombre))) << nombre << "\n" << texto;
    QToolBar* barra = mundo.ventana->findChild<QToolBar*>(QStringLiteral("BarraHerramientas(1)"));
    ASSERT_TRUE(barra);
    const std::pair<const char*, const char*> botones[] = {
        {"BotonSalir", "Salir de Mirasol"},
        {"BotonConectar", "Conectar"},
        {"BotonDesconectar", "Desconectar"},
        {"BotonNavegador", "Configurar navegadores"},
        {"BotonAyuda", "Ayuda de Mirasol"}};
    for (const auto& [boton, consejo] : botones) {
        QWidget* w = barra->findChild<QWidget*>(QLatin1String(boton));
        ASSERT_TRUE(w) << boton;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        EXPECT_EQ(i->text(QAccessible::Description), u(consejo)) << boton;
    }
    struct Ventana {
        const char* titulo;
        std::function<QWidget*()> abrir;
        std::function<void()> cerrar;
    };
    const Ventana ventanas[] = {
        {"Diario de sesiones",
         [] {
             Visor()->show();
             return static_cast<QWidget*>(Visor());
         },
         [] { CerrarVisor(); }},
        {"Acerca de Mirasol", [] { return static_cast<QWidget*>(MostrarAcercaDe()); },
         [] {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (qobject_cast<FormAcercaDe*>(w))
                     w->close();
         }},
        {"Por favor, espere ...",
         [] {
             FijarTextoEspera(u("Creando la ventana de ayuda."));
             return static_cast<QWidget*>(AbrirEspera());
         },
         [] { CerrarEspera(); }},
    };
    for (const Ventana& v : ventanas) {
        SCOPED_TRACE(v.titulo);
        QWidget* w = v.abrir();
        ASSERT_TRUE(w);
        a = arbol(u(v.titulo));
        texto = prueba::textoDelArbol(a);
        EXPECT_EQ(prueba::sinNombre(a), std::vector<std::string>{}) << texto;
        EXPECT_TRUE(std::any_of(a.begin(), a.end(), [&](const prueba::NodoAccesible& n) {
            return n.nivel == 1 && n.nombre == v.titulo;
        })) << texto;
        v.cerrar();
    }
}

} // namespace
