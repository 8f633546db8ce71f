// The session-log viewer in process with the real mirasol.dll on a fresh
// machine: its status texts, following the newest line, scrolling, the
// column borders, recording switched from its menus, emptying, hiding, and
// screenshots into build/capturas/.
#include "bombeo_qt.h"
#include "comun/twips.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_preferencias.h"
#include "lineas_diario.h"
#include "maquina_cliente.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

const std::string DIARIO = "Software\\Castamar\\Mirasol\\preferencias\\diario";

void procesar() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void escribirLinea(const std::string& l) {
    biblioteca().vbEscribirDiarioSesiones(l.data(), static_cast<uint32_t>(l.size()));
}

void escribirLineas(int desde, int hasta) {
    for (int i = desde; i <= hasta; ++i)
        escribirLinea(prueba::lineaDe("20-dic-2026", "18:00:00", cp("Inicio de conexión"),
                                      "Conexion " + std::to_string(i)));
}

void capturarVisor(frmDiario1* v, const char* nombre) {
    v->grab().save(carpetaCapturas() + "/" + nombre + ".png");
}

class Visor : public MaquinaCliente {
public:
    void SetUp() override {
        MaquinaCliente::SetUp();
        // Lines are written straight through the library, with no limit.
        ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
    }
    void TearDown() override {
        OlvidarVisor();
        avisoVisor = nullptr;
        MaquinaCliente::TearDown();
    }

    // The viewer shown with `filas` rows that fit.
    frmDiario1* mostrar(int filas = 20) {
        frmDiario1* v = cliente::Visor();
        v->show();
        procesar();
        for (int i = 0; i < 6 && v->filasQueCaben() != filas; ++i) {
            int diferencia = filas - v->filasQueCaben();
            v->resize(v->width(), v->height() + diferencia * aPixeles(230));
            procesar();
        }
        EXPECT_EQ(v->filasQueCaben(), filas);
        return v;
    }
    static QString panel(frmDiario1* v, int n) { return v->BarraEstadoDiario->texto(n); }
    static std::string informacion(frmDiario1* v, int fila) {
        return cliente::maquina(v->fila(fila)[3]);
    }
    static uint32_t activar() {
        uint32_t n = 99;
        LeerRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", &n);
        return n;
    }
    static uint32_t lineas() {
        uint32_t n = 0;
        biblioteca().vbLineasDiarioSesiones(&n);
        return n;
    }
};

TEST_F(Visor, RegistroVacio) {
    frmDiario1* v = mostrar();
    EXPECT_EQ(panel(v, 1), "Estado: cerrado");
    EXPECT_EQ(panel(v, 2), QString::fromUtf8("Total de líneas =  0"));
    EXPECT_EQ(panel(v, 3), "");
    EXPECT_FALSE(v->BarraS->isVisible());
    EXPECT_EQ(v->windowTitle(), "Diario de sesiones");
}

// 100 lines in 20 rows: the first showing is at the end, the scroll bar
// moves by one line for a small change and to either end at its limits,
// and only the rows shown are read.
TEST_F(Visor, CienLineasEnVeinteFilas) {
    escribirLineas(1, 100);
    frmDiario1* v = mostrar(20);
    EXPECT_EQ(panel(v, 2), QString::fromUtf8("Total de líneas =  100"));
    EXPECT_EQ(panel(v, 3), " 81 a 100 (100%)");
    EXPECT_EQ(informacion(v, 19), "Conexion 100");
    EXPECT_EQ(informacion(v, 0), "Conexion 81");
    EXPECT_EQ(v->filasImpresas(), 20);
    ASSERT_TRUE(v->BarraS->isVisible());
    EXPECT_EQ(v->BarraS->value(), 32767);
    EXPECT_EQ(v->BarraS->singleStep(), 32767 / 80);
    EXPECT_EQ(v->BarraS->pageStep(), 32767 / 80 * 10);

    v->BarraS->setValue(0);
    EXPECT_EQ(panel(v, 3), " 1 a 20 (20%)");
    EXPECT_EQ(informacion(v, 0), "Conexion 1");
    v->BarraS->setValue(v->BarraS->singleStep());
    EXPECT_EQ(panel(v, 3), " 2 a 21 (21%)");
    v->BarraS->setValue(v->BarraS->singleStep() * 11);
    EXPECT_EQ(panel(v, 3), " 12 a 31 (31%)");
    v->BarraS->setValue(32767);
    EXPECT_EQ(panel(v, 3), " 81 a 100 (100%)");

    capturarVisor(v, "frmDiario1");
}

// The keys scroll the log from the bar, which Tab reaches from the tab
// strip: Home to the first line, the arrows by a line, the page keys by
// half the rows, End to the newest.
TEST_F(Visor, ElTecladoDesplazaElDiario) {
    escribirLineas(1, 100);
    frmDiario1* v = mostrar(20);
    v->activateWindow();
    ASSERT_TRUE(prueba::esperarQue([v] { return v->isActiveWindow(); }));
    v->Agenda->setFocus(Qt::TabFocusReason);
    QTest::keyClick(v->Agenda, Qt::Key_Tab);
    ASSERT_TRUE(v->BarraS->hasFocus());
    const std::pair<Qt::Key, const char*> pasos[] = {{Qt::Key_Home, " 1 a 20 (20%)"},
                                                     {Qt::Key_Down, " 2 a 21 (21%)"},
                                                     {Qt::Key_PageDown, " 12 a 31 (31%)"},
                                                     {Qt::Key_Up, " 11 a 30 (30%)"},
                                                     {Qt::Key_End, " 81 a 100 (100%)"}};
    for (const auto& [tecla, panel3] : pasos) {
        QTest::keyClick(v->BarraS, tecla);
        procesar();
        EXPECT_EQ(panel(v, 3), panel3) << tecla;
    }
}

// A new line keeps the newest in view while the view is at the end, and
// leaves an earlier view where it is.
TEST_F(Visor, SigueLaLineaMasNueva) {
    escribirLineas(1, 30);
    frmDiario1* v = mostrar(20);
    avisoVisor = [] { cliente::Visor()->solicitarRefresco(); };
    escribirLineas(31, 31);
    AvisarVisor();
    procesar();
    EXPECT_EQ(panel(v, 3), " 12 a 31 (100%)");
    EXPECT_EQ(informacion(v, 19), "Conexion 31");

    v->BarraS->setValue(0);
    escribirLineas(32, 33);
    AvisarVisor();
    procesar();
    EXPECT_EQ(panel(v, 2), QString::fromUtf8("Total de líneas =  33"));
    EXPECT_EQ(panel(v, 3), " 1 a 20 (61%)");
    EXPECT_EQ(informacion(v, 0), "Conexion 1");
}

// Fewer lines than rows: no scroll bar, the columns fill the width, and new
// lines fill the empty rows.
TEST_F(Visor, PocasLineasSinBarra) {
    escribirLineas(1, 3);
    frmDiario1* v = mostrar(20);
    EXPECT_FALSE(v->BarraS->isVisible());
    EXPECT_EQ(panel(v, 3), " 1 a 3 (100%)");
    int suma = 0;
    for (int k = 0; k < 4; ++k)
        suma += v->anchoColumna(k);
    EXPECT_EQ(suma, aTwips(v->Cuadro->width()));
    EXPECT_EQ(v->Columnas[3]->geometry().right() + 1, v->Cuadro->width());
    EXPECT_EQ(informacion(v, 2), "Conexion 3");
    EXPECT_EQ(v->fila(3)[0], "");
}

// A line whose fields fill the whole record: the last field runs to the
// record's end.
TEST_F(Visor, LineaDe128Bytes) {
    std::string inicio = prueba::lineaDe("20-dic-2026", "18:00:00", cp("Desconexión"), "");
    std::string info(128 - inicio.size(), 'x');
    info.back() = 'Z';
    escribirLinea(inicio + info);
    frmDiario1* v = mostrar();
    EXPECT_EQ(cliente::maquina(v->fila(0)[0]), "20-dic-2026");
    EXPECT_EQ(cliente::maquina(v->fila(0)[1]), "18:00:00");
    EXPECT_EQ(cliente::maquina(v->fila(0)[2]), cp("Desconexión"));
    EXPECT_EQ(informacion(v, 0), info);
}

// A connection's name in the log may hold control characters: the viewer
// shows a visible replacement for each, never the byte itself.
TEST_F(Visor, LosCaracteresDeControlSeVen) {
    escribirLinea(prueba::lineaDe("20-dic-2026", "18:00:00", cp("Inicio de conexión"),
                                  "Mi\x1b[2J\x7f"
                                  "CPI"));
    frmDiario1* v = mostrar();
    const QChar r(0xFFFD);
    EXPECT_EQ(v->fila(0)[3], QString("Mi") + r + "[2J" + r + "CPI");
    capturarVisor(v, "visor-control");
}

// Dragging a border: it stops where every column to its right has its
// minimum width (to the right) or where its own column has (to the left).
TEST_F(Visor, LimitesDeLosBordes) {
    escribirLineas(1, 3);
    frmDiario1* v = mostrar();
    auto arrastrar = [v](int cabecera, QPoint desde, int hastaX) {
        QLabel* c = v->Cabecera[size_t(cabecera)];
        QPoint hasta(hastaX, desde.y());
        QMouseEvent pulsar(QEvent::MouseButtonPress, desde, c->mapToGlobal(desde), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &pulsar);
        QMouseEvent mover(QEvent::MouseMove, hasta, c->mapToGlobal(hasta), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &mover);
        QMouseEvent soltar(QEvent::MouseButtonRelease, hasta, c->mapToGlobal(hasta), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c, &soltar);
        procesar();
    };
    int total = v->anchoDisponible();
    // The right border of "Fecha", taken near the left edge of "Hora", far
    // to the right.
    arrastrar(1, QPoint(2, 8), 5000);
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(v->anchoColumna(k), v->minimoColumna(k), 15) << "column " << k;
    int suma = 0;
    for (int k = 0; k < 4; ++k)
        suma += v->anchoColumna(k);
    EXPECT_EQ(suma, total);

    // The same border far to the left: "Fecha" at its minimum.
    int ancho = v->Cabecera[0]->width();
    arrastrar(0, QPoint(ancho - 2, 8), -5000);
    EXPECT_EQ(v->anchoColumna(0), v->minimoColumna(0));
    EXPECT_EQ(v->Cabecera[0]->text(), "F...");
    EXPECT_GE(v->anchoColumna(3), v->minimoColumna(3));

    // The first header's left edge is no border.
    int antes = v->anchoColumna(0);
    arrastrar(0, QPoint(1, 8), 3000);
    EXPECT_EQ(v->anchoColumna(0), antes);
    capturarVisor(v, "frmDiario1-bordes");
}

// "&Abrir" and "&Cerrar" switch recording through the preferences; a log
// that cannot be opened shows the error and keeps the old preference.
TEST_F(Visor, AbrirYCerrarDesdeElMenu) {
    frmDiario1* v = mostrar();
    avisoVisor = [] { cliente::Visor()->solicitarRefresco(); };
    v->menuAbrir->trigger();
    procesar();
    EXPECT_EQ(activar(), 1u);
    EXPECT_EQ(panel(v, 1), "Estado: abierto");
    v->menuAbrir->trigger(); // already recording: no second opening entry
    procesar();
    EXPECT_EQ(lineas(), 1u);
    EXPECT_EQ(informacion(v, 0), " ");
    EXPECT_EQ(cliente::maquina(v->fila(0)[2]), "Apertura del diario de sesiones");

    v->menuCerrar->trigger();
    procesar();
    EXPECT_EQ(activar(), 0u);
    EXPECT_EQ(panel(v, 1), "Estado: cerrado");
    EXPECT_EQ(lineas(), 2u);
    EXPECT_EQ(cliente::maquina(v->fila(1)[2]), "Cierre del diario de sesiones");

    // A folder where the log file should be: it cannot be opened.
    biblioteca().vbCerrarDiarioSesiones();
    fs::path fichero = rutaAnfitrion("C:\\castamar\\diario.msl");
    fs::remove(fichero);
    fs::create_directory(fichero);
    error("Se ha producido un error al abrir el diario\rde sesiones. Verifique que su disco no "
          "esté\rlleno. Si el problema persiste, consulte con\rel Centro de Atención al Usuario.");
    v->menuAbrir->trigger();
    procesar();
    EXPECT_EQ(activar(), 0u);
    EXPECT_EQ(panel(v, 1), "Estado: cerrado");
    capturarCajas(cajas.cajas(), QStringLiteral("frmDiario1-error"));
    fs::remove(fichero);
}

TEST_F(Visor, Vaciar) {
    escribirLineas(1, 5);
    frmDiario1* v = mostrar();
    const char* texto = "¿Desea eliminar toda la información\rdel diario de sesiones?";
    pregunta(texto, ui::IDNO);
    v->menuVaciar->trigger();
    EXPECT_EQ(lineas(), 5u);
    pregunta(texto, ui::IDYES);
    v->menuVaciar->trigger();
    EXPECT_EQ(lineas(), 0u);
    EXPECT_EQ(panel(v, 2), QString::fromUtf8("Total de líneas =  0"));
    EXPECT_EQ(v->fila(0)[3], "");
}

// MenuDiario shows and hides the viewer; closing only hides it, and the
// next showing refreshes everything.
TEST_F(Visor, MenuDiarioYCierre) {
    FormArranque* f = crearVentana();
    ConectarVisorYPreferencias(f);
    EXPECT_FALSE(f->diarioVisible());
    f->MenuDiario->trigger();
    procesar();
    ASSERT_TRUE(f->diarioVisible());
    frmDiario1* v = cliente::Visor();
    v->close();
    EXPECT_FALSE(v->isVisible());
    EXPECT_TRUE(v->oculto());
    escribirLineas(1, 2);
    AvisarVisor(); // nothing is drawn while hidden
    procesar();
    EXPECT_EQ(v->totalLineas(), 0u);
    f->MenuDiario->trigger();
    procesar();
    EXPECT_EQ(v->totalLineas(), 2u);
    f->MenuDiario->trigger();
    EXPECT_FALSE(f->diarioVisible());
    EXPECT_EQ(cliente::Visor(), v);
}

// "&Opciones" opens the preferences with the session-log page alone.
TEST_F(Visor, OpcionesMuestraSoloElDiario) {
    frmDiario1* v = mostrar();
    int pestanas = -1;
    QString texto;
    alAbrirse<frmPreferencias>([&](frmPreferencias* d) {
        pestanas = d->Agenda->count();
        texto = d->Agenda->tabText(0);
        d->cmdAceptar->click();
    });
    v->menuOpciones->trigger();
    EXPECT_EQ(pestanas, 1);
    EXPECT_EQ(texto, "Diario de sesiones");
    EXPECT_EQ(MascaraPreferencias(), 0);
    EXPECT_TRUE(existeClave(HKEY_CURRENT_USER, DIARIO));
    EXPECT_FALSE(leerTexto(HKEY_CURRENT_USER,
                           "Software\\Castamar\\Mirasol\\preferencias\\navegador", "Aplicacion"));
    uint32_t segundos = 0;
    EXPECT_FALSE(LeerRegistro(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\Tiempo conexion",
                              "segundos", &segundos));
}

// F1 opens topic 4 of the main help file.
TEST_F(Visor, AyudaConF1) {
    std::string marca = (maquina.raiz() / "ayuda.txt").string();
    ponerPrograma("C:\\WINDOWS\\winhlp32.exe", "printf '%s\\n' \"$*\" > '" + marca + ".tmp'; mv '" +
                                                   marca + ".tmp' '" + marca + "'");
    frmDiario1* v = mostrar();
    QTest::keyClick(v, Qt::Key_F1);
    QElapsedTimer reloj;
    reloj.start();
    while (!fs::exists(marca) && reloj.elapsed() < 5000)
        QApplication::processEvents();
    std::ifstream f(marca);
    std::string orden;
    std::getline(f, orden);
    EXPECT_EQ(orden, "-n 4 C:\\castamar\\mirasol.hlp");
}

} // namespace
