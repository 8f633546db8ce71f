// mirasol.exe's main window in process (offscreen), with the real
// mirasol.dll on a freshly installed machine and the scripted boxes: the
// idle window, the time display, the icon panel with its store, keys,
// mouse, drag and trash can, the message boxes, the wait window and the
// about box it owns, and screenshots of every window into the build's
// capturas/ folder.
#include "bombeo_qt.h"
#include "comun/convenciones.h"
#include "comun/imagenes.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "conexiones_masivas.h"
#include "dialogos/form_acerca_de.h"
#include "dialogos/frm_espera.h"
#include "maquina_cliente.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTime>
#include <QUrl>
#include <QtTest/QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace cliente;
namespace pi = platform::interaction;
namespace reg = platform::registry;

using prueba::bombear;
using prueba::capturar;
using prueba::cp;
using prueba::esperarQue;
using prueba::mundo;
using prueba::ponerPais;

namespace {

// One subkey per connection sits below this key, named after the connection and holding
// NumeroOrden (its position) and FicheroIcono (its picture). The tests write and read these
// directly to go round the window.
const std::string CLAVE_ICONOS = "Software\\Castamar\\Mirasol\\iconos";

// Turns a Windows path of the test machine into the path where the file really lies on the host,
// for use with std::filesystem and std::ofstream. The result of toHost is dereferenced unchecked,
// so pass only paths that can be mapped.
std::filesystem::path anfitrion(const std::string& windows) {
    return *platform::files::toHost(windows);
}

// Registered while statics are initialised, so googletest sets the environment up before the first
// test and before any fixture reads mundo.ventana. googletest owns the object and deletes it; do
// not free it here.
const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

// One main window serves every test of this fixture, so a test starts from whatever SetUp restores
// and not from a new window. Anything else a test changes on it, such as its clock or its signal
// connections, the test has to put back itself.
class Ventana : public ::testing::Test {
protected:
    // Borrowed from the environment. googletest builds a fixture object for each test, so this is
    // read again each time and needs no cleanup.
    FormArranque* v = mundo.ventana;
    // The script of expected message boxes. As a member it begins empty in each test; an expected
    // box must be queued before the call that shows it, because the answer is taken from the
    // script while that call runs.
    prueba::ProveedorGuionizado cajas;

    // Puts the shared window back to idle: no store, no selection, idle arrangement, state 1 and
    // no counter running. The icons are loaded last, when the key is gone and the surface has its
    // normal size, so a test begins with an empty panel.
    void SetUp() override {
        reg::deleteKey(reg::CURRENT_USER, CLAVE_ICONOS);
        v->SeleccionarIcono(-1);
        v->PrepararInterfaz(true);
        v->MostrarEstado(1);
        v->DetenerContador();
        // The window's own layout (a test may have sized the surface itself).
        v->resize(v->width() + 1, v->height());
        // Back to the first width. Asking for the size the window already has would cause no
        // resize event, so it goes one pixel away and returns; the net size is unchanged but the
        // layout has run.
        v->resize(v->width() - 1, v->height());
        ASSERT_TRUE(v->CargarIconos());
    }

    // Icons for these connections, in these positions.
    void ponerIconos(const std::vector<std::pair<std::string, uint32_t>>& iconos) {
        // The whole key goes first, so a second call in the same test replaces the icons of the
        // first instead of adding to them.
        reg::deleteKey(reg::CURRENT_USER, CLAVE_ICONOS);
        for (const auto& [nombre, orden] : iconos) {
            std::string clave = CLAVE_ICONOS + "\\" + nombre;
            EscribirRegistro(HKEY_CURRENT_USER, clave, "NumeroOrden", orden);
            EscribirRegistro(HKEY_CURRENT_USER, clave, "FicheroIcono", "cpi.ico");
        }
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE(v->CargarIconos());
    }
    // Icon i is called "Conexion i" and sits in position i, so in the tests that use these a
    // number in a name is also the position where the icon began.
    void diezIconos() {
        std::vector<std::pair<std::string, uint32_t>> iconos;
        for (uint32_t i = 0; i < 10; ++i)
            iconos.push_back({"Conexion " + std::to_string(i), i});
        ponerIconos(iconos);
    }
    // The drawing surface sized for a grid of 3 columns and 2.5 rows.
    void superficieTresColumnas() {
        // Twips turned into pixels: 120 + 3 * 1410 = 4350 wide and 120 + 5475 / 2 = 2857 high. Two
        // rows fit whole and half of the third shows, which is what makes the panel scroll with
        // ten icons (4 rows needed, 2 whole, so 2 steps of scroll).
        v->ContenedorIconosInterno->resize(aPixeles(120 + 3 * 1410), aPixeles(120 + 1095 * 5 / 2));
        v->RedibujarIconos();
        // The paging, clicking and scrolling numbers in the tests are worked out for this grid. If
        // the cell size changes, the failure shows here first and not as a wrong selection later.
        ASSERT_EQ(v->rejilla().columnas, 3);
        ASSERT_EQ(v->rejilla().filasCompletas, 2);
    }
    // The icon store's error box, expected.
    void errorAlmacen() {
        // Queue this before the load or save that is meant to fail. The text is compared with its
        // \r line breaks, so a change of wording or wrapping in the program has to be repeated
        // here.
        cajas.esperar(
            cp("Mirasol: error"),
            cp("Se ha producido un error accediendo al\rregistro de configuraciones para leer "
               "o\rescribir los datos correspondientes a los\riconos de las conexiones. "
               "Reinicie Mirasol\ry, si el problema persiste, consulte con el\rproveedor de "
               "la aplicación."),
            16, pi::IDOK);
    }
    // Reads the position from the registry and not from the window, so it proves what was saved.
    // 9999 stays in n when the value is not there, and so means "no such icon"; no test here uses
    // a position that high.
    int orden(const std::string& nombre) {
        uint32_t n = 9999;
        LeerRegistro(HKEY_CURRENT_USER, CLAVE_ICONOS + "\\" + nombre, "NumeroOrden", &n);
        return static_cast<int>(n);
    }
    // Sends a press and its release, as a real key does, since the panel tells a complete Enter
    // from a release alone. sendEvent delivers at once, so the effect can be checked when this
    // returns. Without w the keys go to the drawing surface.
    void tecla(int clave, Qt::KeyboardModifiers mod = Qt::NoModifier, QWidget* w = nullptr) {
        if (!w)
            w = v->ContenedorIconosInterno;
        QKeyEvent pulsada(QEvent::KeyPress, clave, mod);
        QApplication::sendEvent(w, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, clave, mod);
        QApplication::sendEvent(w, &soltada);
    }
    // In coordinates of the surface and following the scroll: after scrolling, the centre of a row
    // that has left the screen lies outside the visible cells and iconoEn finds nothing there.
    QPoint centro(int posicion) { return v->celda(posicion).center(); }
    // `boton` is the button that caused the event and `botones` those held down after it, as Qt
    // defines them: a move has NoButton and the held one, a release has its button and none held.
    // `local` is in coordinates of w; the global position is derived from it.
    void raton(QEvent::Type tipo, QPoint local, Qt::MouseButton boton, Qt::MouseButtons botones,
               Qt::KeyboardModifiers mod = Qt::NoModifier, QWidget* w = nullptr) {
        if (!w)
            w = v->ContenedorIconosInterno;
        QMouseEvent e(tipo, local, w->mapToGlobal(local), boton, botones, mod);
        QApplication::sendEvent(w, &e);
    }
    // Press on `desde`, move past the drag threshold and on to `hasta`
    // (coordinates of the surface), without releasing.
    void arrastrar(int desde, QPoint hasta) {
        // The drag is left open so that a test can look at it half way. End it with soltar, or the
        // window, which the next test shares, keeps dragging.
        QPoint p = centro(desde);
        raton(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        raton(QEvent::MouseMove, p + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
        raton(QEvent::MouseMove, hasta, Qt::NoButton, Qt::LeftButton);
    }
    void soltar(QPoint en) { raton(QEvent::MouseButtonRelease, en, Qt::LeftButton, Qt::NoButton); }
    // The trash can is another widget, but during a drag the mouse events go to the surface where
    // the button was pressed. Its centre is therefore taken to the screen and back into the
    // surface's coordinates, where it may lie outside the surface.
    QPoint sobrePapelera() {
        return v->ContenedorIconosInterno->mapFromGlobal(
            v->Papelera->mapToGlobal(v->Papelera->rect().center()));
    }
};

// ---- the idle window

TEST_F(Ventana, ReposoBarraUnoMenusNoConectadoYReloj) {
    EXPECT_EQ(v->windowTitle(), "Mirasol");
    // isVisibleTo asks whether the bar would show if v does, so the result does not depend on the
    // window being on screen. Bars are numbered from 1; only the first belongs to the idle window.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v->barra(i + 1)->isVisibleTo(v), i == 0) << i;
    struct Boton {
        const char* nombre;
        const char* consejo;
        bool habilitado;
    } botones[] = {{"BotonSalir", "Salir de Mirasol", true},
                   {"BotonConectar", "Conectar", true},
                   {"BotonDesconectar", "Desconectar", false},
                   {"BotonNavegador", "Configurar navegadores", true},
                   {"BotonAyuda", "Ayuda de Mirasol", true}};
    for (const Boton& b : botones) {
        // Looked up inside bar 1 and not in the whole window, because bar 4 has buttons with the
        // same object names.
        auto* a = v->barra(1)->findChild<QAction*>(b.nombre);
        ASSERT_TRUE(a) << b.nombre;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(b.consejo));
        EXPECT_EQ(a->isEnabled(), b.habilitado) << b.nombre;
        // The buttons show a picture only; the words are in the tooltip checked above.
        EXPECT_TRUE(a->text().isEmpty());
    }
    struct Elemento {
        const char* nombre;
        const char* texto;
        bool habilitado;
    } elementos[] = {{"MenuInstalarCPI", "&Instalar CPI", true},
                     {"MenuSalir", "&Salir", true},
                     {"MenuDiario", "&Diario de sesiones", true},
                     {"MenuDefinirConexion", "&Definir", true},
                     {"MenuModificarConexion", "&Modificar", true},
                     {"MenuConectar", "&Conectar", true},
                     {"MenuDesconectar", "De&sconectar", false},
                     {"menuComunicaciones", "&Comunicaciones", true},
                     {"menuModemsPropiedades", "&Modems", true},
                     {"menuModemsEspera", "&Línea multiservicio", true},
                     {"menNavegadores", "&Navegadores", true},
                     {"menuPreferencias", "&Preferencias", true},
                     {"menuPais", "Paí&s", true},
                     {"MenuAyudaContenidos", "&Contenidos", true},
                     {"MenuAyudaAcerca", "&Acerca de Mirasol", true},
                     {"MenuPanelEliminarIcono", "&Eliminar icono", true},
                     {"MenuPanelModificarIcono", "Modificar &icono", true}};
    for (const Elemento& e : elementos) {
        // Menu items are found by object name, so renaming one breaks this lookup even when the
        // text on screen stays the same. The ampersands in the table are part of the text: they
        // mark the access keys.
        auto* a = v->findChild<QAction*>(e.nombre);
        ASSERT_TRUE(a) << e.nombre;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.texto)) << e.nombre;
        EXPECT_EQ(a->isEnabled(), e.habilitado) << e.nombre;
    }
    struct Menu {
        const char* nombre;
        const char* texto;
        int tema;
    } menus[] = {{"MenuArchivo", "&Archivo", 3},       {"MenuVer", "&Ver", 4},
                 {"MenuConexiones", "&Conexiones", 5}, {"MenuIconos", "&Iconos", 6},
                 {"MenuConfigurar", "Con&figurar", 7}, {"MenuAyuda", "A&yuda", 1}};
    for (const Menu& m : menus) {
        auto* menu = v->findChild<QMenu*>(m.nombre);
        ASSERT_TRUE(menu) << m.nombre;
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.texto));
        // A property that was not set reads as 0, and no topic in the table is 0, so this also
        // proves that each menu has its help topic.
        EXPECT_EQ(menu->property("HelpContextID").toInt(), m.tema);
    }
    // No connections besides the predefined ones: nothing to delete, no icons to make.
    EXPECT_FALSE(v->MenuBorrarConexion->isEnabled());
    EXPECT_FALSE(v->MenuCrearIcono->isEnabled());

    EXPECT_EQ(v->Estado->texto(2), "No conectado");
    EXPECT_FALSE(v->Estado->panel(1)->pixmap().isNull());
    // Only the shape HH:MM:SS is checked, since the value is the time of day at which the test
    // runs.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(v->Estado->texto(3)).hasMatch())
        << v->Estado->texto(3).toStdString();
    EXPECT_TRUE(v->TimerReloj->isActive()); // the first paint started it
    EXPECT_FALSE(v->Reloj->isVisible());
    EXPECT_FALSE(v->RelojArena->isVisible());
    EXPECT_FALSE(v->ContenedorLogotipo->pixmap().isNull());
    // Neither SetUp nor the idle window may have shown a box; a box there would have no answer in
    // the script.
    EXPECT_EQ(cajas.cajas().size(), 0u);
}

// SetUp leaves state 1, so the first MostrarEstado(2) is a real change and the second is a
// repetition that must touch nothing.
TEST_F(Ventana, ElEstadoMostradoOtraVezNoCambiaNada) {
    v->MostrarEstado(2);
    EXPECT_EQ(v->Estado->texto(2), "Conectando");
    // Two pixmaps with the same cache key are the same picture object contents, so an unchanged
    // key shows that the panel's picture was not set again.
    qint64 semaforo = v->Estado->panel(1)->pixmap().cacheKey();
    // A mark put on the label behind the strip's back. If the repeated MostrarEstado wrote the
    // text again, even the same text, the mark would be lost.
    v->Estado->panel(2)->setText("marca");
    v->MostrarEstado(2);
    EXPECT_EQ(v->Estado->panel(2)->text(), "marca");
    EXPECT_EQ(v->Estado->panel(1)->pixmap().cacheKey(), semaforo);
    v->MostrarEstado(3);
    EXPECT_EQ(v->Estado->texto(2), "Conectado");
    v->MostrarEstado(4);
    EXPECT_EQ(v->Estado->texto(2), "Desconectando");
}

// false is the arrangement for a connection and true the idle one. The test goes one way and back,
// so it also proves that what the first call turned off is turned on again.
TEST_F(Ventana, ArreglosDeReposoYConexion) {
    v->PrepararInterfaz(false);
    EXPECT_TRUE(v->barra(2)->isVisibleTo(v));
    EXPECT_FALSE(v->barra(1)->isVisibleTo(v));
    EXPECT_TRUE(v->MenuDesconectar->isEnabled());
    for (QAction* a :
         {v->MenuConectar, v->menNavegadores, v->MenuDefinirConexion, v->MenuModificarConexion})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // The whole icon panel goes off, so no second connection can be started from it while one is
    // under way.
    EXPECT_FALSE(v->ContenedorIconos->isEnabled());
    // Opening "Configurar" with the modem's items off keeps "Línea multiservicio" off.
    emit v->MenuConfigurar->aboutToShow();
    EXPECT_FALSE(v->menuModemsEspera->isEnabled());
    v->PrepararInterfaz(true);
    for (QAction* a :
         {v->MenuConectar, v->menNavegadores, v->MenuDefinirConexion, v->MenuModificarConexion})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    emit v->MenuConfigurar->aboutToShow();
    // Worked out again each time the menu opens: back in the idle arrangement the item depends on
    // the machine's TAPI provider, and the expected value is asked of the library so that the test
    // holds for whichever provider is installed.
    EXPECT_EQ(v->menuModemsEspera->isEnabled(), biblioteca().vbObtenerTipoProveedorTapi() == 1);
    // On bar 4 these three buttons are present but disabled, unlike their namesakes on bar 1, of
    // which two are enabled.
    v->MostrarBarra(4);
    for (const char* b : {"BotonConectar", "BotonDesconectar", "BotonNavegador"})
        EXPECT_FALSE(v->barra(4)->findChild<QAction*>(b)->isEnabled()) << b;
    v->MostrarBarra(1);
}

// ---- the time display

TEST_F(Ventana, ContadorDescendenteLlegaACeroYSeQueda) {
    uint32_t ahora = 1000;
    // The window reads time through this function, so the test moves `ahora` by hand. The window's
    // own timer may still call for an update, but while `ahora` stands still that changes nothing.
    v->reloj = [&] { return ahora; };
    // Mode 1 counts down. Hours, minutes and seconds are added together and shown normalised: 90
    // seconds given as seconds come out as 00:01:30.
    v->IniciarContador(1, "Tiempo pendiente:", 0, 0, 90);
    EXPECT_EQ(v->Reloj->texto(1), "Tiempo pendiente:");
    EXPECT_EQ(v->textoContador(), "00:01:30");
    EXPECT_TRUE(v->Reloj->isVisible());
    EXPECT_TRUE(v->RelojArena->isVisible());
    EXPECT_TRUE(v->TemporizadorArena->isActive());
    EXPECT_TRUE(v->Temporizador->isActive());
    // 1500 ms take off one whole second, 90 to 89, and 500 ms remain for the next update. Dropping
    // the remainder would make the display lag a little more at each update.
    ahora += 1500;
    v->ActualizarContador();
    EXPECT_EQ(v->textoContador(), "00:01:29");
    ahora += 500; // the half second left over counts now
    v->ActualizarContador();
    EXPECT_EQ(v->textoContador(), "00:01:28");
    EXPECT_FALSE(v->ContadorAgotado());
    // Far more than the 88 seconds left. The display stops at zero instead of going below it, and
    // later updates keep it there.
    ahora += 200000;
    v->ActualizarContador();
    EXPECT_EQ(v->textoContador(), "00:00:00");
    EXPECT_TRUE(v->ContadorAgotado());
    ahora += 5000;
    v->ActualizarContador();
    EXPECT_EQ(v->Reloj->texto(2), "00:00:00");
    v->DetenerContador();
    EXPECT_FALSE(v->Reloj->isVisible());
    EXPECT_FALSE(v->RelojArena->isVisible());
    EXPECT_FALSE(v->Temporizador->isActive());
    // The replaced clock refers to the local `ahora`; it must be put back before this function
    // ends, or the window would read a dead variable. The checks above are EXPECT, so a failure
    // among them still reaches this line.
    v->reloj = platform::clock::tickCount;
}

TEST_F(Ventana, ContadorAscendenteSeDetieneEn999Horas) {
    uint32_t ahora = 0xFFFFF000u; // the tick count wraps meanwhile
    v->reloj = [&] { return ahora; };
    // Mode 0 counts up and shows no hourglass. 999:59:58 plus one second is 999:59:59, the highest
    // value shown; three seconds more leave it there instead of starting a fourth digit of hours.
    v->IniciarContador(0, QString::fromUtf8("Tiempo conexión:"), 999, 59, 58);
    EXPECT_FALSE(v->RelojArena->isVisible());
    EXPECT_EQ(v->textoContador(), "999:59:58");
    ahora += 1000;
    v->ActualizarContador();
    EXPECT_EQ(v->textoContador(), "999:59:59");
    ahora += 3000;
    v->ActualizarContador();
    EXPECT_EQ(v->textoContador(), "999:59:59");
    v->DetenerContador();
    v->reloj = platform::clock::tickCount;
}

// Comparing cache keys works because each frame is a picture kept by the window: when the
// hourglass comes round it shows the same pixmap and not a newly read one with a new key.
TEST_F(Ventana, ElRelojDeArenaDaLaVueltaTrasTrece) {
    v->IniciarContador(1, "Tiempo pendiente:", 0, 0, 10);
    std::vector<qint64> vistos;
    for (int i = 0; i < 14; ++i) {
        // Ticks the timer by hand, through its name, so the fourteen frames need no waiting. No
        // events are processed inside the loop, so the real timer cannot add a tick of its own.
        QMetaObject::invokeMethod(v->TemporizadorArena, "timeout");
        vistos.push_back(v->RelojArena->pixmap().cacheKey());
    }
    // Frames 2..13, then 1 and 2 again.
    EXPECT_NE(vistos[0], vistos[11]);
    // The first tick shows frame 2 and the twelfth frame 13. The thirteenth goes back to frame 1
    // and the fourteenth to frame 2, which is why index 13 equals index 0.
    EXPECT_EQ(vistos[13], vistos[0]);
    v->DetenerContador();
}

// ---- message boxes, the file dialog, help, the diagnostic

TEST_F(Ventana, LasCuatroCajasConSuTituloYEstilo) {
    // The boxes are queued in the order of the calls below. Each pairs a title with the style its
    // function must ask for; the three "atención" boxes differ only in that style and in the
    // answers possible.
    cajas.esperar(cp("Mirasol: error"), "uno\rdos", 16, pi::IDOK);
    cajas.esperar(cp("Mirasol: atención"), "b", 65, pi::IDCANCEL);
    cajas.esperar(cp("Mirasol: atención"), "c", 64, pi::IDOK);
    cajas.esperar(cp("Mirasol: atención"), "d", 36, pi::IDNO);
    // A wait pointer is set first, to prove that the boxes leave the program's pointer as they
    // found it.
    FijarPunteroPantalla(PUNTERO_ESPERA);
    // Lines given separately reach the box as one text joined with \r. The machine's answer, here
    // IDOK, comes back as the program's own constant, BOTON_ACEPTAR.
    EXPECT_EQ(MensajeError(lineas({"uno", "dos"})), BOTON_ACEPTAR);
    EXPECT_EQ(MensajeConfirmacion(std::string("b")), BOTON_CANCELAR);
    EXPECT_EQ(MensajeAviso(std::string("c")), BOTON_ACEPTAR);
    EXPECT_EQ(MensajePregunta(std::string("d")), BOTON_NO);
    EXPECT_EQ(PunteroPantalla(), PUNTERO_ESPERA);
    FijarPunteroPantalla(PUNTERO_DEFECTO);
    for (const prueba::Caja& c : cajas.cajas())
        EXPECT_EQ(c.propietario, v->hwnd());
}

// The caller's folder, name and flags reach the machine's dialog; what the
// user did not choose (Cancelar, no dialog) comes back as nothing, also
// when a name was offered.
TEST_F(Ventana, ElegirFichero) {
    // What is asked for when the caller gives no options; options given by the caller replace
    // these and are not added to them, as the last row shows.
    const uint32_t POR_DEFECTO = pi::OFN_FILEMUSTEXIST | pi::OFN_NOCHANGEDIR;
    struct Caso {
        std::string directorio, fichero;
        // Without a value the shorter call is used, so the function's own default is tested and
        // not a copy of it.
        std::optional<int> opciones;
        // No value means that the user cancelled. The result must then be empty even in the first
        // row, where "mio.cpi" was offered as the name.
        std::optional<std::string> respuesta;
        // An empty folder is asked for as "\\", the root, and not as an empty text; a folder that
        // was given goes through unchanged.
        std::string resultado, directorioPedido;
        uint32_t opcionesPedidas;
    } casos[] = {
        {{}, "mio.cpi", {}, std::nullopt, "", "\\", POR_DEFECTO},
        {{}, {}, {}, std::nullopt, "", "\\", POR_DEFECTO},
        {"C:\\cpi", {}, {}, "C:\\cpi\\a.cpi", "C:\\cpi\\a.cpi", "C:\\cpi", POR_DEFECTO},
        {"C:\\cpi", "nuevo.cpi", int(pi::OFN_PATHMUSTEXIST), "C:\\cpi\\nuevo.cpi",
         "C:\\cpi\\nuevo.cpi", "C:\\cpi", pi::OFN_PATHMUSTEXIST},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.directorio + "|" + c.fichero);
        // A provider for each row, so that ficheros() holds just the request of that row and its
        // single entry can be checked.
        prueba::ProveedorGuionizado propias;
        propias.esperarFichero(c.respuesta);
        FijarPunteroPantalla(PUNTERO_ESPERA);
        std::string elegido = c.opciones ? ElegirFichero("Instalar CPI", "Ficheros CPI|*.cpi",
                                                         c.directorio, c.fichero, *c.opciones)
                                         : ElegirFichero("Instalar CPI", "Ficheros CPI|*.cpi",
                                                         c.directorio, c.fichero);
        EXPECT_EQ(elegido, c.resultado);
        EXPECT_EQ(PunteroPantalla(), PUNTERO_ESPERA);
        FijarPunteroPantalla(PUNTERO_DEFECTO);
        auto pedidos = propias.ficheros();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].title, "Instalar CPI");
        EXPECT_EQ(pedidos[0].filter, "Ficheros CPI|*.cpi");
        EXPECT_EQ(pedidos[0].initialDirectory, c.directorioPedido);
        EXPECT_EQ(pedidos[0].fileName, c.fichero);
        EXPECT_EQ(pedidos[0].flags, c.opcionesPedidas);
        EXPECT_EQ(pedidos[0].kind, pi::FileDialogKind::Open);
        EXPECT_EQ(pedidos[0].owner, v->hwnd());
    }
}

// Without winhlp32.exe F1 must end in an error box and leave the window usable: the key counts as
// handled, the wait window is closed and the main window is enabled again.
TEST_F(Ventana, SinVisorDeAyudaNoSePuedeCrearLaVentana) {
    std::filesystem::remove(anfitrion("C:\\WINDOWS\\winhlp32.exe"));
    cajas.esperar(cp("Mirasol: error"), cp("No se puede crear la ventana de ayuda."), 16, pi::IDOK);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(v, &f1);
    EXPECT_TRUE(f1.isAccepted());
    // None pending, so the box was really shown and not merely allowed.
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_EQ(EsperaAbierta(), nullptr);
    EXPECT_TRUE(v->isEnabled());
}

// The hidden diagnostic takes two steps: a right click near the logo's corner with Shift, Ctrl and
// Alt together arms it, and then the keys 6 and 7 in turn show the IP address. Missing one
// modifier, or clicking at 20,20, does not arm it.
TEST_F(Ventana, DiagnosticoOculto) {
    const auto todas = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    auto pulsar = [&](QPoint p, Qt::KeyboardModifiers mod) {
        raton(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, mod,
              v->ContenedorLogotipo);
        raton(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton, mod,
              v->ContenedorLogotipo);
    };
    pulsar({2, 2}, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(v->diagnosticoArmado());
    pulsar({20, 20}, todas);
    EXPECT_FALSE(v->diagnosticoArmado());
    pulsar({2, 2}, todas);
    ASSERT_TRUE(v->diagnosticoArmado());
    // Queued before the keys, because the box opens while the second key is being delivered. With
    // no connection the address is all zeros.
    cajas.esperar(cp("Mirasol: atención"), cp("Su dirección IP es: 0.0.0.0"), 64, pi::IDOK);
    QKeyEvent seis(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, "6");
    QApplication::sendEvent(v, &seis);
    QKeyEvent siete(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
    QApplication::sendEvent(v, &siete);
    // Showing the address disarms it, so the next 6 and 7 do nothing until it is armed again.
    EXPECT_FALSE(v->diagnosticoArmado());
}

TEST_F(Ventana, LosFicherosSoltadosLleganPorLaBiblioteca) {
    std::vector<std::string> recibidos;
    // Replaces what the window does with a CPI file, so the test sees the paths and nothing is
    // installed. The function refers to `recibidos` and must not outlive it.
    v->instalarCPI = [&](const std::string& ruta) {
        recibidos.push_back(ruta);
        return true;
    };
    auto* datos = new QMimeData;
    std::filesystem::path a = anfitrion("C:\\castamar\\uno.cpi"),
                          b = anfitrion("C:\\castamar\\dos.cpi");
    std::ofstream(a) << "x";
    std::ofstream(b) << "x";
    datos->setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())),
                    QUrl::fromLocalFile(QString::fromStdString(b.string()))});
    // As a drag does it: the enter makes the window the drop target.
    QDragEnterEvent entra(QPoint(50, 50), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &entra);
    QDropEvent suelta(QPointF(50, 50), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &suelta);
    // The files do not arrive during the drop itself, so events are pumped until both are in.
    EXPECT_TRUE(esperarQue([&] { return recibidos.size() == 2; }));
    // Dropped as host paths, they come back as Windows paths of the test machine, in the order of
    // the drop.
    EXPECT_EQ(recibidos,
              (std::vector<std::string>{"C:\\castamar\\uno.cpi", "C:\\castamar\\dos.cpi"}));
    // Drops the reference to `recibidos` before it goes out of scope; the window outlives this
    // test and keeps whatever function is set here.
    v->instalarCPI = [](const std::string&) { return false; };
    // A drop event does not take ownership of its data, so the test frees it once both events have
    // been delivered.
    delete datos;
}

// At namespace scope because the window procedure below captures nothing: it has no other way to
// hand the messages to the test.
std::vector<uint32_t> mensajesInicial;

TEST_F(Ventana, CadaActivacionCierraLaVentanaInicial) {
    // The launcher's splash window, as another window of this process.
    QWidget inicial;
    // Gives the plain widget a handle of the platform layer, which is what the registry value and
    // the messages work with.
    auto* registrada = new qtadapter::Window(&inicial);
    platform::window::setProcedure(registrada->handle(),
                                   [](platform::window::Hwnd, uint32_t m, platform::window::WParam,
                                      platform::window::LParam) -> platform::window::LResult {
                                       mensajesInicial.push_back(m);
                                       return 0;
                                   });
    // How the launcher makes its splash window known: the main window looks up this handle when it
    // is activated. It has to be written before the activations below.
    reg::writeDword(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "hwndInicio",
                    registrada->handle());
    // Twice, because the handle is not forgotten after the first time: each activation sends its
    // own WM_QUIT. The procedure only records the message, so the splash window is still there for
    // the second one.
    for (int vez = 1; vez <= 2; ++vez) {
        QEvent activa(QEvent::WindowActivate);
        QApplication::sendEvent(v, &activa);
        EXPECT_TRUE(esperarQue([&] { return mensajesInicial.size() == size_t(vez); })) << vez;
    }
    EXPECT_EQ(mensajesInicial,
              (std::vector<uint32_t>{platform::window::WM_QUIT, platform::window::WM_QUIT}));
    // The handle dies with `inicial` at the end of this test. Without the 0, a later activation of
    // the main window would post to a window that is gone.
    reg::writeDword(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "hwndInicio", 0);
}

// ---- the wait window and the about box

TEST_F(Ventana, EsperaConTextoLargoCreceYSigueCentrada) {
    // The text is set before the window is opened, and opening again after a new text must fit the
    // window to it.
    FijarTextoEspera("Creando la ventana de ayuda.");
    FrmEspera* corta = AbrirEspera();
    // Copied now, since `corta` is not used again after the second AbrirEspera.
    int anchoCorto = corta->width();
    EXPECT_EQ(corta->windowTitle(), "Por favor, espere ...");
    EXPECT_EQ(corta->height(), aPixeles(1680));
    capturar(corta, "espera");
    FijarTextoEspera(QString::fromUtf8("Recuperando la configuración para trabajar en una tierra "
                                       "con un nombre muy, muy largo."));
    FrmEspera* larga = AbrirEspera();
    // Lets the pending layout and move events run; the geometry read below would otherwise be the
    // old one.
    bombear();
    EXPECT_GT(larga->width(), anchoCorto);
    EXPECT_GE(larga->width(), larga->etiqueta()->width());
    QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // Growing must keep the window centred on the screen and the label centred in the window. The
    // one or two pixels allowed are for rounding when a width is odd and for the window's frame.
    EXPECT_NEAR(larga->frameGeometry().center().x(), pantalla.center().x(), 2);
    EXPECT_NEAR(larga->etiqueta()->geometry().center().x(), larga->width() / 2, 1);
    CerrarEspera();
    EXPECT_EQ(EsperaAbierta(), nullptr);
}

// First the about box with its picture, closed from the keyboard; then the same box with the
// picture taken away, which must warn and still open.
TEST_F(Ventana, AcercaDeConSuDibujoYSinEl) {
    FormAcercaDe* a = MostrarAcercaDe();
    bombear();
    EXPECT_EQ(a->windowTitle(), "Acerca de Mirasol");
    // The window takes its size from the picture, so a picture of another size changes the window
    // and not the picture.
    EXPECT_EQ(a->size(), a->grafico()->pixmap().size());
    EXPECT_EQ(a->grafico()->pixmap().size(), QSize(240, 150));
    capturar(a, "acerca_34");
    // Escape closes it as its close box does.
    QPointer<FormAcercaDe> abierta = a;
    ASSERT_TRUE(esperarQue([&] { return QApplication::activeWindow() == a; }));
    QTest::keyClick(a, Qt::Key_Escape);
    EXPECT_TRUE(esperarQue([&] { return !abierta; }));

    std::filesystem::path acerca = anfitrion("C:\\castamar\\bitmaps\\acerca.bmp");
    // Renamed and not deleted, so that it can be put back at the end; the other tests share this
    // installation.
    std::filesystem::rename(acerca, acerca.string() + ".no");
    cajas.esperar(cp("Mirasol: error"),
                  cp("Revise su instalación. Mirasol no encuentra el bitmap\r") +
                      DirectorioBitmaps() + "acerca.bmp",
                  16, pi::IDOK);
    FormAcercaDe* sin = MostrarAcercaDe();
    // After the error box the window still opens, with some picture in place of the missing one.
    EXPECT_FALSE(sin->grafico()->pixmap().isNull());
    sin->close();
    std::filesystem::rename(acerca.string() + ".no", acerca);
}

// ---- pictures

TEST_F(Ventana, ImagenDanadaOEnormeDaLaPorDefectoEnPocoTiempo) {
    // Bytes that are no icon at all: the reader must refuse them and not draw noise.
    std::filesystem::path roto = anfitrion("C:\\castamar\\iconos\\roto.ico");
    std::ofstream(roto, std::ios::binary) << std::string(5000, '\x7f');
    // A bitmap header that claims 60000 x 60000 pixels at 24 bits.
    std::string bmp(54, '\0');
    // Writes a 32 bit number with its lowest byte first, as bitmap headers hold it: 60000 is
    // 0xEA60, so 0x60, 0xEA, 0, 0 go to bytes 18 to 21. The function's own `v` hides the fixture's
    // window here.
    auto poner = [&](size_t en, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[en + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    poner(2, 54 + 16);
    poner(10, 54);
    poner(14, 40);
    poner(18, 60000);
    poner(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    // Sixteen bytes of pixels against the 10,800,000,000 that the header promises (60000 x 60000 x
    // 3). The size must be refused from the header, before memory is taken for it.
    bmp += std::string(16, '\xff');
    std::filesystem::path enorme = anfitrion("C:\\castamar\\iconos\\enorme.bmp");
    std::ofstream(enorme, std::ios::binary) << bmp;

    QElapsedTimer t;
    t.start();
    for (const char* f : {"roto.ico", "enorme.bmp", "no_existe.ico"}) {
        QPixmap p;
        // False tells that the file could not be used, yet the pixmap is filled all the same, with
        // the shared default picture. Callers can draw it without looking at the result.
        EXPECT_FALSE(CargarImagen(DirectorioIconos() + f, &p)) << f;
        EXPECT_EQ(p.cacheKey(), ImagenPorDefecto().cacheKey()) << f;
    }
    // The limit is for the three files together. Trying to reserve or fill the claimed picture
    // would go past it.
    EXPECT_LT(t.elapsed(), 1000);
    QPixmap bueno;
    EXPECT_TRUE(CargarImagen(DirectorioIconos() + "cpi.ico", &bueno));
}

// ---- the icon panel

TEST(Rejilla, Aritmetica) {
    // No window is needed: the grid depends on the width, the height and the number of icons
    // alone. First row traced: 10 icons in 3 columns need 4 rows, 2 fit whole, so the scroll goes
    // up to 4 - 2 = 2. The third row, in part on screen, does not count as seen.
    struct Caso {
        int ancho, alto, iconos;
        int columnas, completas, pantalla, necesarias, maximo;
    } casos[] = {
        {120 + 3 * 1410, 120 + 1095 * 5 / 2, 10, 3, 2, 3, 4, 2}, // the case of ten icons
        {120 + 3 * 1410, 120 + 1095 * 2, 6, 3, 2, 2, 2, 0},      // exactly enough rows
        {5000, 3000, 0, 3, 2, 3, 0, 0},                          // empty store
        {300, 3000, 5, 1, 2, 3, 5, 3},                           // narrower than one cell
        {1600, 100, 2, 1, 0, 0, 2, 2},                           // lower than one row
    };
    for (const Caso& c : casos) {
        Rejilla r = calcularRejilla(c.ancho, c.alto, c.iconos);
        std::string nombre = std::to_string(c.ancho) + "x" + std::to_string(c.alto);
        EXPECT_EQ(r.columnas, c.columnas) << nombre;
        EXPECT_EQ(r.filasCompletas, c.completas) << nombre;
        EXPECT_EQ(r.filasPantalla, c.pantalla) << nombre;
        // Icons divided by columns, rounded up: 5 icons in the single column of a narrow surface
        // need 5 rows. There is at least one column however narrow the surface, which keeps this
        // division possible.
        EXPECT_EQ(r.filasNecesarias, c.necesarias) << nombre;
        EXPECT_EQ(r.scroll, c.maximo > 0) << nombre;
        // Rows needed less whole rows, and 0 when that is negative: the empty store has 0 - 2 and
        // so no scroll. On a surface lower than a row no row is whole, and 2 - 0 = 2.
        EXPECT_EQ(r.maximoScroll, c.maximo) << nombre;
        // The space between columns is not negative even when the surface is narrower than a cell,
        // so cells do not overlap.
        EXPECT_GE(r.hueco, 0) << nombre;
    }
}

TEST(Rotulos, CortadosOPartidos) {
    QFontMetrics m(QApplication::font());
    // The same limit that the captions are drawn with: the cell's width less 60. Measured with the
    // application's font, so these cases depend on a font in which "Directorio Internacional" is
    // too wide for one line.
    auto cabe = [&](const QString& t) { return AnchoTexto(m, t) <= ANCHO_CELDA - 60; };
    EXPECT_EQ(partirRotulo(m, "Demo CPI"), QStringList{"Demo CPI"});
    // A single word cannot be parted, so it is cut with dots, and the dots must fit in the line
    // too.
    QStringList largo = partirRotulo(m, "Telecomunicacionesinternacionales");
    ASSERT_EQ(largo.size(), 1);
    EXPECT_TRUE(largo[0].endsWith("...")) << largo[0].toStdString();
    EXPECT_TRUE(cabe(largo[0]));
    QStringList dos = partirRotulo(m, "Directorio Internacional");
    EXPECT_EQ(dos, (QStringList{"Directorio", "Internacional"}));
    // Parted at the space first; only the second line is too long and gets the dots. There is no
    // third line.
    QStringList cortada = partirRotulo(m, "Mi proveedor preferidisimodetodoslosdias");
    ASSERT_EQ(cortada.size(), 2);
    EXPECT_TRUE(cortada[1].endsWith("..."));
    EXPECT_TRUE(cabe(cortada[1]));
}

TEST_F(Ventana, AlmacenVacioPanelVacioYTeclasSinEfecto) {
    EXPECT_TRUE(v->iconos().empty());
    EXPECT_FALSE(v->BarraScroll->isEnabled());
    int pedidos = 0;
    // The connections are kept in order to undo them below: the window outlives this test and the
    // functions refer to the local `pedidos`.
    auto c = QObject::connect(v, &FormArranque::conectarPedido, [&] { ++pedidos; });
    auto b = QObject::connect(v, &FormArranque::borrarConexionPedido, [&] { ++pedidos; });
    for (int k : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete, Qt::Key_End})
        tecla(k);
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(v->seleccionado(), -1);
    QObject::disconnect(c);
    QObject::disconnect(b);
    // SetUp deleted this key, so it has been made again since: an empty store is a key without
    // subkeys and not an error.
    EXPECT_TRUE(ExisteClave({HKEY_CURRENT_USER, CLAVE_ICONOS, {}}));
}

// The steps run one after another on the same panel, each starting from the selection and first
// row that the one before left. With 3 columns the rows are 0-2, 3-5, 6-8 and 9.
TEST_F(Ventana, DiezIconosConTecladoYDesplazamiento) {
    diezIconos();
    superficieTresColumnas();
    EXPECT_TRUE(v->BarraScroll->isEnabled());
    EXPECT_EQ(v->BarraScroll->minimum(), 0);
    EXPECT_EQ(v->BarraScroll->maximum(), 2);

    raton(QEvent::MouseButtonPress, centro(0), Qt::LeftButton, Qt::LeftButton);
    raton(QEvent::MouseButtonRelease, centro(0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v->seleccionado(), 0);
    // Down adds 3, Home and End stay in the row, and Left from 3 goes to 2 in the row above. From
    // 5 Down gives 8, in row 2; with two whole rows the first must become 1. Down from 8 would be
    // 11, which does not exist, so nothing moves. Shift with Home or End goes to the ends of the
    // store. The page keys scroll one row and leave the selection alone.
    struct Paso {
        int tecla;
        Qt::KeyboardModifiers mod;
        int seleccion, primeraFila;
    } pasos[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0},    {Qt::Key_Down, Qt::NoModifier, 4, 0},
        {Qt::Key_End, Qt::NoModifier, 5, 0},      {Qt::Key_Home, Qt::NoModifier, 3, 0},
        {Qt::Key_Left, Qt::NoModifier, 2, 0},     {Qt::Key_Down, Qt::NoModifier, 5, 0},
        {Qt::Key_Down, Qt::NoModifier, 8, 1},     {Qt::Key_Down, Qt::NoModifier, 8, 1},
        {Qt::Key_End, Qt::ShiftModifier, 9, 2},   {Qt::Key_End, Qt::NoModifier, 9, 2},
        {Qt::Key_Right, Qt::NoModifier, 9, 2},    {Qt::Key_Home, Qt::ShiftModifier, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, 0, 0},     {Qt::Key_PageDown, Qt::NoModifier, 0, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 2}, {Qt::Key_PageDown, Qt::NoModifier, 0, 2},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 1},   {Qt::Key_Right, Qt::ShiftModifier, 0, 1},
        {Qt::Key_Escape, Qt::NoModifier, -1, 1},  {Qt::Key_PageUp, Qt::NoModifier, -1, 0},
    };
    int n = 0;
    for (const Paso& p : pasos) {
        tecla(p.tecla, p.mod);
        EXPECT_EQ(v->seleccionado(), p.seleccion) << "paso " << n;
        EXPECT_EQ(v->primeraFila(), p.primeraFila) << "paso " << n;
        ++n;
    }
    // Row 3 on screen: a click on its first cell selects icon 9.
    tecla(Qt::Key_PageDown);
    tecla(Qt::Key_PageDown);
    EXPECT_EQ(v->iconoEn(centro(9)), 9);
    EXPECT_EQ(v->iconoEn(centro(0)), -1); // scrolled away
    QStringList conectadas;
    auto c = QObject::connect(v, &FormArranque::conectarPedido,
                              [&](const QString& s) { conectadas << s; });
    raton(QEvent::MouseButtonDblClick, centro(9), Qt::LeftButton, Qt::LeftButton);
    // Clears the selection, so that the Enter below can only connect the icon chosen by
    // SeleccionarIcono.
    tecla(Qt::Key_Escape);
    v->SeleccionarIcono(7);
    tecla(Qt::Key_Return);
    // The release of an Enter pressed in another window (a message box that
    // has just closed) connects nothing.
    QKeyEvent soloSoltada(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(v->ContenedorIconosInterno, &soloSoltada);
    QObject::disconnect(c);
    // Exactly two: the double click and the complete Enter. The release sent alone adds nothing.
    EXPECT_EQ(conectadas, (QStringList{"Conexion 9", "Conexion 7"}));
    // The keys reach the panel wherever the window's focus is.
    tecla(Qt::Key_Left, Qt::NoModifier, v);
    EXPECT_EQ(v->seleccionado(), 6);
    v->resize(v->width() + 1, v->height()); // the window's own layout again
    v->resize(v->width() - 1, v->height());
    capturar(v, "principal_diez_iconos");
}

// A drop on another icon exchanges the two and leaves the rest in place. Names are checked in the
// window and positions in the registry, because both must change together.
TEST_F(Ventana, ArrastrarIntercambiaYGuarda) {
    diezIconos();
    superficieTresColumnas();
    v->SeleccionarIcono(2);
    arrastrar(2, centro(5));
    EXPECT_TRUE(v->arrastrando());
    soltar(centro(5));
    EXPECT_FALSE(v->arrastrando());
    EXPECT_EQ(v->iconos()[5].nombre, "Conexion 2");
    EXPECT_EQ(v->iconos()[2].nombre, "Conexion 5");
    EXPECT_EQ(orden("Conexion 2"), 5);
    EXPECT_EQ(orden("Conexion 5"), 2);
    EXPECT_EQ(v->seleccionado(), 5); // the selection follows its icon

    // Far enough to start a drag but still over its own cell at the end, so there is nothing to
    // exchange.
    arrastrar(4, centro(4) + QPoint(5, 0));
    soltar(centro(4) + QPoint(5, 0));
    EXPECT_EQ(orden("Conexion 4"), 4);
    // A drop on a gap does nothing either.
    arrastrar(4, v->celda(4).topLeft() - QPoint(3, 3));
    soltar(v->celda(4).topLeft() - QPoint(3, 3));
    EXPECT_EQ(orden("Conexion 4"), 4);
    EXPECT_EQ(orden("Conexion 3"), 3);
}

TEST_F(Ventana, PapeleraCambiaElDibujoYPideBorrar) {
    diezIconos();
    QStringList borradas;
    auto c = QObject::connect(v, &FormArranque::borrarConexionPedido,
                              [&](const QString& s) { borradas << s; });
    // Over another icon the drag still shows the icon's own picture, which gives the key to
    // compare with.
    arrastrar(1, centro(0));
    qint64 propio = v->imagenArrastre().cacheKey();
    EXPECT_EQ(propio, v->imagenIcono(1).cacheKey());
    raton(QEvent::MouseMove, sobrePapelera(), Qt::NoButton, Qt::LeftButton);
    EXPECT_NE(v->imagenArrastre().cacheKey(), propio);
    capturar(v, "principal_arrastre_papelera");
    // Leaving the trash can brings the first picture back; the second entry below shows that the
    // change can be repeated within one drag.
    raton(QEvent::MouseMove, centro(0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(v->imagenArrastre().cacheKey(), propio);
    raton(QEvent::MouseMove, sobrePapelera(), Qt::NoButton, Qt::LeftButton);
    // Dropping here only emits borrarConexionPedido with the name. The panel deletes nothing
    // itself, so without a listener that acts on it the icon stays.
    soltar(sobrePapelera());
    QObject::disconnect(c);
    EXPECT_EQ(borradas, QStringList{"Conexion 1"});
    EXPECT_EQ(v->iconos()[1].nombre, "Conexion 1"); // the workflow asks before anything goes
}

// The right press alone opens the menu, without holding up the test, and sets its items for the
// icon under the pointer. A predefined connection can be connected and modified, but neither it
// nor its icon can be deleted; one of the user's own can.
TEST_F(Ventana, MenuContextualDeUnaPredefinida) {
    ponerIconos({{"Demo CPI", 0}, {"Mia", 1}});
    raton(QEvent::MouseButtonPress, centro(0), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(v->MenuPanelIconos->isVisible());
    EXPECT_FALSE(v->MenuPanelBorrarCx->isEnabled());
    EXPECT_FALSE(v->MenuPanelEliminarIcono->isEnabled());
    EXPECT_FALSE(v->MenuPanelModificarIcono->isEnabled());
    EXPECT_TRUE(v->MenuPanelModificarCx->isEnabled());
    EXPECT_TRUE(v->MenuPanelConectar->isEnabled());
    QStringList conectadas;
    auto c = QObject::connect(v, &FormArranque::conectarPedido,
                              [&](const QString& s) { conectadas << s; });
    v->MenuPanelConectar->trigger();
    // Closed before the next press, so that the checks which follow are about a menu opened anew
    // for icon 1.
    v->MenuPanelIconos->hide();
    raton(QEvent::MouseButtonPress, centro(1), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(v->MenuPanelBorrarCx->isEnabled());
    EXPECT_TRUE(v->MenuPanelEliminarIcono->isEnabled());
    v->MenuPanelIconos->hide();
    QObject::disconnect(c);
    EXPECT_EQ(conectadas, QStringList{"Demo CPI"});
}

// A name with control characters is drawn with a visible replacement for
// each, and the icon keeps the name as it is stored.
TEST_F(Ventana, UnNombreConControlSeVeSinSusBytes) {
    // Written in two pieces because "C" is also a hexadecimal digit: in one literal \x07 would run
    // on into the name and give another character.
    const std::string nombre = "Mi\x1b[2J\x07"
                               "CPI";
    ponerIconos({{nombre, 0}});
    v->RedibujarIconos();
    ASSERT_EQ(v->iconos().size(), 1u);
    const QChar r(0xFFFD);
    // The two control characters, \x1b and \x07, each become U+FFFD. The rest of the sequence,
    // "[2J", is ordinary text and stays. The lines are joined because a caption may have been
    // parted in two.
    EXPECT_EQ(v->rotuloIcono(0).join(' '), QString("Mi") + r + "[2J" + r + "CPI");
    EXPECT_EQ(v->iconos()[0].nombre, nombre);
    capturar(v, "FormArranque-control");
}

// Adding a name that is already there changes its picture and keeps its position, so three calls
// give two icons. A file in the icons folder is stored by its name alone; one from elsewhere keeps
// its full path.
TEST_F(Ventana, AnadirReutilizaLaPosicionYGuardaElNombreCorto) {
    ASSERT_TRUE(v->AnadirIcono("Uno", DirectorioIconos() + "cpi.ico"));
    ASSERT_TRUE(v->AnadirIcono("Dos", "C:\\otra\\dos.ico"));
    ASSERT_TRUE(v->AnadirIcono("Uno", DirectorioIconos() + "directorio.ico"));
    ASSERT_EQ(v->iconos().size(), 2u);
    std::string fichero;
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_ICONOS + "\\Uno", "FicheroIcono", &fichero);
    EXPECT_EQ(fichero, "directorio.ico");
    LeerRegistro(HKEY_CURRENT_USER, CLAVE_ICONOS + "\\Dos", "FicheroIcono", &fichero);
    EXPECT_EQ(fichero, "C:\\otra\\dos.ico");
    EXPECT_EQ(orden("Uno"), 0);
    EXPECT_EQ(orden("Dos"), 1);
    // A missing file shows the default picture and keeps its name.
    EXPECT_EQ(v->imagenIcono(1).toImage(), ImagenPorDefecto().toImage());

    cajas.esperar(cp("Mirasol: atención"),
                  cp("Esto eliminará el icono asociado a la conexión Uno."), 65, pi::IDCANCEL);
    // Answered with Cancelar, so nothing may change, neither in the registry nor on the panel.
    v->EliminarIcono("Uno");
    EXPECT_EQ(orden("Uno"), 0);
    cajas.esperar(cp("Mirasol: atención"),
                  cp("Esto eliminará el icono asociado a la conexión Uno."), 65, pi::IDOK);
    v->EliminarIcono("Uno");
    EXPECT_EQ(orden("Uno"), 9999);
    // Reloaded, the store has one icon: it takes the first position.
    EXPECT_EQ(orden("Dos"), 0);
    // Dos moved from position 1 to 0 and its number was written again. The panel has no empty
    // place at its end.
    ASSERT_EQ(v->iconos().size(), 1u);
}

// The position comes from the registry and can be any 32 bit number. Used as a size, 0xFFFFFFF0
// would ask for thousands of millions of entries. Positions that are too high or already taken are
// given a free one: Cerca keeps 0, and Lejos and Repetida share out 1 and 2.
TEST_F(Ventana, OrdenFueraDeRangoNoReservaMemoriaYSeRepara) {
    ponerIconos({{"Lejos", 0xFFFFFFF0u}, {"Cerca", 0}, {"Repetida", 0}});
    ASSERT_EQ(v->iconos().size(), 3u);
    EXPECT_EQ(v->iconos()[0].nombre, "Cerca");
    EXPECT_EQ(orden("Cerca"), 0);
    // Read from the registry, so the repair was saved and not just applied to what is shown.
    EXPECT_GE(orden("Lejos"), 1);
    EXPECT_LE(orden("Lejos"), 2);
    EXPECT_NE(orden("Lejos"), orden("Repetida"));
}

TEST_F(Ventana, AlmacenConUnValorQueFalta) {
    // The number is stored as text and the picture's file is not stored at all. The load reports
    // this once and returns false instead of guessing a position.
    EscribirRegistro(HKEY_CURRENT_USER, CLAVE_ICONOS + "\\Rota", "NumeroOrden", "0"); // a text
    errorAlmacen();
    EXPECT_FALSE(v->CargarIconos());
}

// A save that cannot be written loses nothing: the store and the panel stay
// as they were.
TEST_F(Ventana, UnaEscrituraQueFallaDejaElAlmacen) {
    ponerIconos({{"Uno", 0}, {"Dos", 1}});
    errorAlmacen();
    // No registry key takes a name this long.
    EXPECT_FALSE(v->AnadirIcono(std::string(300, 'x'), "cpi.ico"));
    EXPECT_EQ(orden("Uno"), 0);
    EXPECT_EQ(orden("Dos"), 1);
    // The icon that could not be saved is not on the panel either; showing it would promise
    // something that is lost at the next start.
    ASSERT_EQ(v->iconos().size(), 2u);
    EXPECT_EQ(v->iconos()[1].nombre, "Dos");
}

// Creating an icon needs a connection that has none yet; modifying and deleting need icons to
// choose from. With four connections, one icon leaves all three possible and four icons leave
// nothing to create.
TEST_F(Ventana, EstadosDeLosMenusDeIconos) {
    for (const char* c : {"Demo CPI", "Directorio Mirasol", "Mia", "Otra"})
        EscribirRegistro(HKEY_CURRENT_USER,
                         std::string("Software\\Castamar\\Mirasol\\conexiones\\") + c, "telefono",
                         "1");
    struct Caso {
        std::vector<std::pair<std::string, uint32_t>> iconos;
        bool crear, modificar, eliminar;
    } casos[] = {
        {{}, true, false, false},
        {{{"Mia", 0}}, true, true, true},
        {{{"Mia", 0}, {"Otra", 1}, {"Demo CPI", 2}, {"Directorio Mirasol", 3}}, false, true, true}};
    for (const Caso& c : casos) {
        // Loading the icons also brings the menus up to date, so no further call is needed before
        // the checks.
        ponerIconos(c.iconos);
        EXPECT_EQ(v->MenuCrearIcono->isEnabled(), c.crear) << c.iconos.size();
        EXPECT_EQ(v->MenuModificarIcono->isEnabled(), c.modificar) << c.iconos.size();
        EXPECT_EQ(v->MenuEliminarIcono->isEnabled(), c.eliminar) << c.iconos.size();
        EXPECT_TRUE(v->MenuBorrarConexion->isEnabled());
    }
    reg::deleteKey(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\conexiones");
    // The connections were deleted straight from the registry, which the window does not notice,
    // so it has to be told to look again.
    v->ActualizarMenus();
    EXPECT_FALSE(v->MenuBorrarConexion->isEnabled());
}

// ---- the panel at scale: what a change or a paint costs, counted

// The surface painted whole into an image, as the screen would show it.
QImage pintar(QWidget* w) {
    // Paints at once and without a screen, so the counters read before and after it hold the work
    // of exactly one paint. A fixed format lets two images be compared pixel by pixel.
    QImage imagen(w->size(), QImage::Format_RGB32);
    w->render(&imagen);
    return imagen;
}

TEST_F(Ventana, CincoMilIconosSoloLoQueSeVe) {
    prueba::conexionesMasivas(5000, true);
    // The counters grow through the whole run and are not set to zero, so tests compare
    // differences.
    const uint64_t escritos = TrabajoAlmacenIconos().valoresEscritos;
    ASSERT_TRUE(v->CargarIconos());
    ASSERT_EQ(v->iconos().size(), 5000u);
    EXPECT_EQ(TrabajoAlmacenIconos().valoresEscritos, escritos); // a sound store is only read
    superficieTresColumnas();
    // 3 rows, the partly visible one included, by 3 columns: 9 captions at most, out of 5000.
    const int enPantalla = v->rejilla().filasPantalla * v->rejilla().columnas;
    // The order matters, since each step relies on what the earlier paints left prepared:
    // returning to the first screen costs nothing because its captions were kept. Changing one
    // icon may cost its own caption again and no other.
    struct Paso {
        const char* que;
        std::function<void()> hacer;
        uint64_t rotulos, imagenes; // at most
    } pasos[] = {
        // The four icon files are read once between them.
        {"the first screen", [] {}, uint64_t(enPantalla), 4},
        {"the same again", [] {}, 0, 0},
        {"the last screen", [&] { v->BarraScroll->setValue(v->BarraScroll->maximum()); },
         uint64_t(enPantalla), 0},
        {"back to the first", [&] { v->BarraScroll->setValue(0); }, 0, 0},
        {"a resize", [&] { superficieTresColumnas(); }, 0, 0},
        {"an icon added beyond the screen",
         [&] { ASSERT_TRUE(v->AnadirIcono(cp("Una más"), "cpi.ico")); }, 0, 0},
        {"an icon on screen changed",
         [&] { ASSERT_TRUE(v->AnadirIcono(prueba::nombreMasivo(1), "mirasol.ico")); }, 1, 0},
    };
    for (const Paso& p : pasos) {
        p.hacer();
        // Taken after the step and before the paint, so only what the painting itself prepares is
        // counted.
        uint64_t rotulos = RotulosPartidos(), imagenes = ImagenesDecodificadas();
        pintar(v->ContenedorIconosInterno);
        EXPECT_LE(RotulosPartidos() - rotulos, p.rotulos) << p.que;
        EXPECT_LE(ImagenesDecodificadas() - imagenes, p.imagenes) << p.que;
    }
    // Nothing was made for assistive technology that nobody asked for.
    EXPECT_EQ(v->ContenedorIconosInterno->iconosAccesiblesHechos(), 0u);
}

// Each change of one icon writes that icon's values and looks up a few
// names, whatever the store's size; the registry then holds exactly what
// the panel shows.
TEST_F(Ventana, UnCambioEscribeSoloSuIcono) {
    prueba::conexionesMasivas(5000, true);
    ASSERT_TRUE(v->CargarIconos());
    const std::string uno = prueba::nombreMasivo(1), dos = prueba::nombreMasivo(2);
    struct Caso {
        const char* que;
        std::function<bool()> hacer;
        uint64_t valores, borradas;
    } casos[] = {
        {"a new icon", [] { return AnadirIcono(cp("Nueva"), "cpi.ico"); }, 2, 0},
        {"the same file again", [] { return AnadirIcono(cp("Nueva"), "cpi.ico"); }, 0, 0},
        {"another file", [] { return AnadirIcono(cp("Nueva"), "es.ico"); }, 1, 0},
        {"a swap", [] { return IntercambiarIconos(1, 2); }, 2, 0},
        {"removed, its position left free", [&] { return QuitarIcono(dos); }, 0, 1},
        {"taken again by a new one", [] { return AnadirIcono(cp("Otra"), "cpi.ico"); }, 2, 0},
        // "Eliminar icono": the last icon moves to the freed position.
        {"removed, compacted", [&] { return EliminarIconoYCompactar(uno); }, 1, 1},
    };
    for (const Caso& c : casos) {
        // A copy, while `despues` refers to the live counters. Taking `antes` by reference too
        // would make each difference 0.
        TrabajoAlmacen antes = TrabajoAlmacenIconos();
        ASSERT_TRUE(c.hacer()) << c.que;
        const TrabajoAlmacen& despues = TrabajoAlmacenIconos();
        EXPECT_EQ(despues.valoresEscritos - antes.valoresEscritos, c.valores) << c.que;
        EXPECT_EQ(despues.clavesBorradas - antes.clavesBorradas, c.borradas) << c.que;
        // Four names at most, among 5000: a search through the whole store would show here at
        // once.
        EXPECT_LE(despues.entradasComparadas - antes.entradasComparadas, 4u) << c.que;
    }
    // Compacted: 5000 icons in 5000 positions, the last one (Nueva, at 5000)
    // moved to the position that connection 1 left (2, after the swap);
    // Otra took the one that connection 2 left (1).
    EXPECT_EQ(orden(uno), 9999);
    EXPECT_EQ(orden(dos), 9999);
    EXPECT_EQ(orden(cp("Otra")), 1);
    EXPECT_EQ(orden(cp("Nueva")), 2);
    // 5000 at first, two added and two removed. Without the compaction there would be 5001 places,
    // one of them free.
    ASSERT_EQ(v->iconos().size(), 5000u);
    EXPECT_EQ(v->iconos()[2].nombre, cp("Nueva"));
    EXPECT_EQ(v->iconos()[2].fichero, "es.ico");
    // Reading the store again finds what the panel shows, and writes nothing.
    std::vector<std::string> mostrados;
    for (const Icono& i : v->iconos())
        mostrados.push_back(i.enUso ? i.nombre + "|" + i.fichero : "");
    uint64_t escritos = TrabajoAlmacenIconos().valoresEscritos;
    ASSERT_TRUE(v->CargarIconos());
    EXPECT_EQ(TrabajoAlmacenIconos().valoresEscritos, escritos);
    std::vector<std::string> leidos;
    for (const Icono& i : v->iconos())
        leidos.push_back(i.enUso ? i.nombre + "|" + i.fichero : "");
    EXPECT_EQ(leidos, mostrados);
}

// Removing an icon leaves the positions as reading the store again would,
// holes and all; a whole save is still one write of everything.
TEST_F(Ventana, EliminarCompactaComoAlLeerDeNuevo) {
    // Position by position: in the first row D, the last, fills the place of B and C does not
    // move. The expected lists have no gaps, so the number of icons is also the number of
    // positions.
    struct Caso {
        std::vector<std::string> iconos; // in positions 0, 1, ...
        std::vector<std::string> antes;  // removed first, their positions left free
        // Removed through the window, with its question, after the ones in `antes`. In the fourth
        // row 0 and 1 are then free and three icons are left, so C stays in 2 while D and E,
        // beyond the end, take 0 and 1.
        std::string quitar;
        std::vector<std::string> queda; // by position
    } casos[] = {
        {{"A", "B", "C", "D"}, {}, "B", {"A", "D", "C"}},
        {{"A", "B", "C"}, {}, "C", {"A", "B"}},
        {{"A", "B"}, {}, "B", {"A"}},
        // Two free positions below the end: the icons beyond move in order.
        {{"A", "B", "C", "D", "E"}, {"B"}, "A", {"D", "E", "C"}},
        {{"A", "B", "C", "D", "E"}, {"D"}, "E", {"A", "B", "C"}},
    };
    for (const Caso& c : casos) {
        std::vector<std::pair<std::string, uint32_t>> iconos;
        for (size_t p = 0; p < c.iconos.size(); ++p)
            iconos.push_back({c.iconos[p], static_cast<uint32_t>(p)});
        ponerIconos(iconos);
        for (const std::string& n : c.antes)
            ASSERT_TRUE(QuitarIcono(n));
        cajas.esperar(cp("Mirasol: atención"),
                      cp("Esto eliminará el icono asociado a la conexión ") + c.quitar + ".", 65,
                      pi::IDOK);
        v->EliminarIcono(c.quitar);
        auto mostrados = [&] {
            std::vector<std::string> r;
            for (const Icono& i : v->iconos())
                r.push_back(i.enUso ? i.nombre : "");
            return r;
        };
        EXPECT_EQ(mostrados(), c.queda) << c.quitar;
        for (size_t p = 0; p < c.queda.size(); ++p)
            EXPECT_EQ(orden(c.queda[p]), static_cast<int>(p)) << c.queda[p];
        // The store is read from the registry again, and must give the same order without the
        // window's help.
        ASSERT_TRUE(v->CargarIconos());
        EXPECT_EQ(mostrados(), c.queda) << c.quitar << ", read again";
    }
    TrabajoAlmacen antes = TrabajoAlmacenIconos();
    ASSERT_TRUE(v->GuardarIconos());
    // A whole save deletes the icons' key once and then writes two values for each icon in use:
    // three icons remain from the last case, so six values.
    EXPECT_EQ(TrabajoAlmacenIconos().clavesBorradas - antes.clavesBorradas, 1u);
    EXPECT_EQ(TrabajoAlmacenIconos().valoresEscritos - antes.valoresEscritos,
              2u * static_cast<uint64_t>(IconosEnUso()));
}

// ---- the panel from the keyboard and for assistive technology

// What assistive technology reads of the panel; what it is told when the
// focus and the selection move needs the platform's accessibility, on X11
// (form_arranque_x11_test.cpp).
class Accesible : public Ventana {
protected:
    // A widget has the focus only in an active window, so the tests of focus wait here until the
    // window is active.
    void SetUp() override {
        Ventana::SetUp();
        v->activateWindow();
        ASSERT_TRUE(esperarQue([&] { return v->isActiveWindow(); }));
    }
    // The interface belongs to Qt, which keeps it for the widget; do not delete it. A later call
    // gives the same one.
    QAccessibleInterface* panel() {
        return QAccessible::queryAccessibleInterface(v->ContenedorIconosInterno);
    }
};

TEST_F(Accesible, ElPanelEsUnaListaDeSusIconos) {
    ponerIconos({{"Uno", 0}, {"Hueco", 1}, {cp("Conexión dos"), 2}, {"Tres", 3}});
    ASSERT_TRUE(QuitarIcono("Hueco"));
    QAccessibleInterface* lista = panel();
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->role(), QAccessible::List);
    EXPECT_FALSE(lista->text(QAccessible::Name).isEmpty());
    // The free position 1 is no child.
    ASSERT_EQ(lista->childCount(), 3);
    QStringList nombres;
    for (int i = 0; i < lista->childCount(); ++i) {
        QAccessibleInterface* icono = lista->child(i);
        ASSERT_TRUE(icono && icono->isValid()) << i;
        EXPECT_EQ(icono->role(), QAccessible::ListItem);
        EXPECT_EQ(icono->parent(), lista);
        // Number to child and child to number must agree, or a screen reader would announce a
        // wrong place in the list.
        EXPECT_EQ(lista->indexOfChild(icono), i);
        EXPECT_EQ(lista->child(i), icono); // made once
        EXPECT_TRUE(icono->state().selectable);
        EXPECT_FALSE(icono->state().selected);
        nombres << icono->text(QAccessible::Name);
    }
    EXPECT_EQ(nombres, (QStringList{"Uno", QString::fromUtf8("Conexión dos"), "Tres"}));
    QAccessibleInterface* dos = lista->child(1);
    // Both rect() and childAt() work in screen coordinates, so the centre can be handed over as it
    // is.
    EXPECT_EQ(lista->childAt(dos->rect().center().x(), dos->rect().center().y()), dos);

    // Selected with the focus on the panel: selected and focused, and said.
    v->ContenedorIconosInterno->setFocus();
    ASSERT_TRUE(esperarQue([&] { return v->ContenedorIconosInterno->hasFocus(); }));
    // SeleccionarIcono takes a position of the store and child() a number that skips the free
    // ones: position 2 is child 1 here.
    v->SeleccionarIcono(2);
    EXPECT_TRUE(dos->state().selected);
    EXPECT_TRUE(dos->state().focused);
    EXPECT_EQ(lista->focusChild(), dos);
    v->SeleccionarIcono(3);
    EXPECT_FALSE(dos->state().selected);
    EXPECT_FALSE(dos->state().focused);

    // Its actions: press connects, setFocus selects, showMenu opens the menu.
    QStringList conectadas;
    auto c = QObject::connect(v, &FormArranque::conectarPedido,
                              [&](const QString& n) { conectadas << n; });
    QAccessibleActionInterface* acciones = lista->child(0)->actionInterface();
    ASSERT_TRUE(acciones);
    // Selects by the action and not by the mouse; the press that follows then connects the same
    // icon, Uno.
    acciones->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(v->seleccionado(), 0);
    acciones->doAction(QAccessibleActionInterface::pressAction());
    acciones->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(v->MenuPanelIconos->isVisible());
    v->MenuPanelIconos->hide();
    QObject::disconnect(c);
    EXPECT_EQ(conectadas, QStringList{"Uno"});

    // A change of the store drops the children of what changed.
    ASSERT_TRUE(v->AnadirIcono("Cuatro", "cpi.ico")); // takes the free position 1
    EXPECT_EQ(lista->childCount(), 4);
    // The children are asked for again by number. `dos` was obtained before the change and is not
    // used from here on.
    EXPECT_EQ(lista->child(1)->text(QAccessible::Name), "Cuatro");
    EXPECT_EQ(lista->child(2)->text(QAccessible::Name), QString::fromUtf8("Conexión dos"));
}

TEST_F(Accesible, CincoMilIconosSinCincoMilObjetos) {
    prueba::conexionesMasivas(5000, true);
    ASSERT_TRUE(v->CargarIconos());
    QAccessibleInterface* lista = panel();
    // The count comes from the store, so asking for it makes no objects; the next line checks
    // that.
    ASSERT_EQ(lista->childCount(), 5000);
    EXPECT_EQ(v->ContenedorIconosInterno->iconosAccesiblesHechos(), 0u);
    EXPECT_EQ(lista->child(4999)->text(QAccessible::Name),
              QString::fromLatin1(prueba::nombreMasivo(4999)));
    EXPECT_TRUE(lista->child(4999)->state().offscreen);
    EXPECT_FALSE(lista->child(0)->state().offscreen);
    // Two for the two icons asked for: 4999 was asked for twice and made once, and looking at its
    // state made none of its neighbours.
    EXPECT_EQ(v->ContenedorIconosInterno->iconosAccesiblesHechos(), 2u);
}

TEST_F(Accesible, ElTecladoLlegaAlPanelYLoRecorre) {
    diezIconos();
    superficieTresColumnas();
    // Tab reaches the panel from wherever the focus is in the window.
    v->setFocus();
    bool alcanzado = false;
    for (int i = 0; i < 20 && !alcanzado; ++i) {
        // The focus widget changes with each Tab, so it is looked up every time; when there is
        // none the key goes to the window. Twenty tries bound the loop if the panel cannot be
        // reached.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v, Qt::Key_Tab);
        alcanzado = v->ContenedorIconosInterno->hasFocus();
    }
    ASSERT_TRUE(alcanzado);
    // The focus is drawn: on the surface's edge while no icon is selected.
    QImage bordeConFoco = pintar(v->ContenedorIconosInterno);
    v->ContenedorIconosInterno->clearFocus();
    EXPECT_NE(pintar(v->ContenedorIconosInterno), bordeConFoco);
    v->ContenedorIconosInterno->setFocus();
    ASSERT_TRUE(esperarQue([&] { return v->ContenedorIconosInterno->hasFocus(); }));
    // With the focus and no selection an arrow takes the first icon on screen.
    v->BarraScroll->setValue(1);
    QTest::keyClick(v->ContenedorIconosInterno, Qt::Key_Right);
    EXPECT_EQ(v->seleccionado(), 3);
    QTest::keyClick(v->ContenedorIconosInterno, Qt::Key_Right);
    EXPECT_EQ(v->seleccionado(), 4);
    // And around the selected icon's caption.
    v->ContenedorIconosInterno->clearFocus();
    QImage sinFoco = pintar(v->ContenedorIconosInterno);
    v->ContenedorIconosInterno->setFocus();
    ASSERT_TRUE(esperarQue([&] { return v->ContenedorIconosInterno->hasFocus(); }));
    QImage conFoco = pintar(v->ContenedorIconosInterno);
    EXPECT_NE(conFoco, sinFoco);
    // With an icon selected the mark is around its caption and no longer on the edge: the top
    // three lines of pixels are the same with and without the focus.
    EXPECT_EQ(conFoco.copy(0, 0, conFoco.width(), 3), sinFoco.copy(0, 0, sinFoco.width(), 3));
    // Enter connects the focused icon, as a double click does; the menu key
    // and Shift+F10 open its menu.
    QStringList conectadas;
    auto c = QObject::connect(v, &FormArranque::conectarPedido,
                              [&](const QString& n) { conectadas << n; });
    QTest::keyClick(v->ContenedorIconosInterno, Qt::Key_Return);
    QObject::disconnect(c);
    EXPECT_EQ(conectadas, QStringList{"Conexion 4"});
    for (auto [tecla, mod] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(v->ContenedorIconosInterno, tecla, mod);
        EXPECT_TRUE(v->MenuPanelIconos->isVisible()) << tecla;
        v->MenuPanelIconos->hide();
    }
    // Without a selection the menu keys open nothing.
    QTest::keyClick(v->ContenedorIconosInterno, Qt::Key_Escape);
    QTest::keyClick(v->ContenedorIconosInterno, Qt::Key_Menu);
    EXPECT_FALSE(v->MenuPanelIconos->isVisible());
    capturar(v, "principal_teclado");
}

// ---- screenshots of the idle window of every installed country

TEST_F(Ventana, CapturasPorPais) {
    // For each country the panel is filled with that country's predefined connections, as a new
    // installation would show it. The store is emptied first, so the icons of one country do not
    // appear in the picture of the next.
    for (const char* pais : {"34", "351", "54"}) {
        ponerPais(pais);
        reg::deleteKey(reg::CURRENT_USER, CLAVE_ICONOS);
        ASSERT_TRUE(v->CargarIconos());
        std::string clave = std::string("Software\\Castamar\\Mirasol\\Paises\\") + pais +
                            "\\ConexionesPredefinidas";
        for (const std::string& nombre : ListarSubclaves(HKEY_LOCAL_MACHINE, clave)) {
            std::string icono;
            LeerRegistro(HKEY_LOCAL_MACHINE, clave + "\\" + nombre, "icono", &icono);
            // The picture's name comes from the country's own entry; a failure here leaves the
            // loop and the test.
            ASSERT_TRUE(v->AnadirIcono(nombre, icono));
        }
        ASSERT_TRUE(v->CargarLogotipo());
        // Called once the logo and icons of this country are loaded, so the widths checked below
        // are those of the window with its new contents.
        v->PrepararInicio();
        bombear(50);
        EXPECT_GE(v->width(), v->ContenedorLogotipo->width());
        // Nothing of the status strip sticks out of the window.
        EXPECT_LE(v->Estado->geometry().right(), v->PanelEstado->width());
        EXPECT_GE(v->Estado->geometry().left(), v->RelojArena->geometry().right());
        capturar(v, std::string("principal_") + pais);
    }
    // The other tests expect this country, the one the environment was set up with, and its logo.
    ponerPais("34");
    v->CargarLogotipo();
    v->MostrarEstado(3);
    v->PrepararInterfaz(false);
    v->IniciarContador(0, QString::fromUtf8("Tiempo conexión:"), 0, 12, 5);
    capturar(v, "principal_conectado");
    for (int n : {1, 2})
        EXPECT_EQ(v->Reloj->panel(n)->text(), v->Reloj->texto(n)) << n; // not cut
    v->IniciarContador(1, QString::fromUtf8("Tiempo pendiente:"), 0, 0, 45);
    v->MostrarEstado(2);
    capturar(v, "principal_conectando");
    // Back to the idle window, undoing the connected look that was put on for the last two
    // pictures.
    v->DetenerContador();
    v->PrepararInterfaz(true);
    v->MostrarEstado(1);
}

} // namespace
