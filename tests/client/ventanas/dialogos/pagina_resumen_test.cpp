// The session-log viewer's "Resumen" page in process with the real
// mirasol.dll on a fresh machine: a month's totals per connection from a
// log with a call without an end and a line that is not understood, the
// months to choose from, the bars of the days, following the log while it
// is open, the CSV through the machine's "Guardar como", the keyboard, and
// screenshots into build/capturas/.
#include "comun/twips.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_presupuesto.h"
#include "dialogos/frm_tarifa.h"
#include "dialogos/grafico_dias.h"
#include "dialogos/pagina_resumen.h"
#include "maquina_cliente.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

void procesar() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::string linea(const std::string& fecha, const std::string& hora, const std::string& accion,
                  const std::string& informacion) {
    std::string l = fecha + '\0' + hora + '\0' + accion + '\0' + informacion;
    return l;
}

void escribir(const std::vector<std::string>& lineas) {
    for (const std::string& l : lineas)
        biblioteca().vbEscribirDiarioSesiones(l.data(), static_cast<uint32_t>(l.size()));
}

const std::string INICIO = cp("Inicio de conexión"), FIN = cp("Desconexión");

// December 2026 and November 2026: two connections, one with a tariff; a
// call without its end (the log closed under it); a record that is not a
// line of the program.
void escribirDiciembre() {
    escribir({
        linea("28-nov-2026", "10:00:00", INICIO, "Casa"),
        linea("28-nov-2026", "10:01:40", FIN, "Casa"),
        linea("01-dic-2026", "09:00:00", "Apertura del diario de sesiones", " "),
        linea("01-dic-2026", "10:00:00", INICIO, "Casa"),
        linea("01-dic-2026", "10:20:00", FIN, "Casa"),
        // A Thursday: ten minutes before the reduced band and ten in it.
        linea("03-dic-2026", "21:50:00", INICIO, "Trabajo"),
        linea("03-dic-2026", "22:10:00", FIN, "Trabajo"),
        linea("03-dic-2026", "23:00:00", INICIO, "Casa"),
        linea("03-dic-2026", "23:30:00", "Cierre del diario de sesiones", " "),
        std::string(40, '\x7F'),
    });
}

void tarifaTrabajo() {
    sesion::Tarifa t;
    t.establecimiento = 1500; // 0,15
    t.minuto = 200;           // 0,02
    t.minutoReducido = 100;   // 0,01
    t.franjaInicio = 22 * 60;
    t.franjaFin = 8 * 60;
    t.moneda = "EUR";
    ASSERT_TRUE(t.guardar("Trabajo"));
}

QString celda(QTreeWidget* lista, int fila, int columna) {
    return lista->topLevelItem(fila)->text(columna);
}

// A row of the list as its cells, joined by "|".
QString fila(QTreeWidget* lista, int n) {
    QStringList c;
    for (int k = 0; k < lista->columnCount(); ++k)
        c << celda(lista, n, k);
    return c.join(QLatin1Char('|'));
}

class Resumen : public MaquinaCliente {
public:
    void SetUp() override {
        MaquinaCliente::SetUp();
        ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
    }
    void TearDown() override {
        OlvidarVisor();
        avisoVisor = nullptr;
        MaquinaCliente::TearDown();
    }

    // The viewer shown on its "Resumen" page.
    PaginaResumen* mostrar() {
        frmDiario1* v = cliente::Visor();
        v->show();
        procesar();
        v->Agenda->setCurrentIndex(frmDiario1::HOJA_RESUMEN);
        procesar();
        return v->Resumen;
    }
    static void elegirMes(PaginaResumen* p, const QString& texto) {
        int i = p->ComboMes->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        p->ComboMes->setCurrentIndex(i);
    }
    static void capturarEn(const char* nombre, int ancho, int alto) {
        frmDiario1* v = cliente::Visor();
        v->resize(ancho, alto);
        procesar();
        v->grab().save(carpetaCapturas() + QStringLiteral("/") + QString::fromLatin1(nombre));
    }
};

TEST_F(Resumen, TotalesDelMesPorConexion) {
    escribirDiciembre();
    tarifaTrabajo();
    PaginaResumen* p = mostrar();
    EXPECT_EQ(p->lecturas(), 1);

    // This month first, then the log's from the newest.
    sesion::Fecha hoy = sesion::fechaDe(sesion::hoy());
    ASSERT_EQ(p->ComboMes->count(), 3);
    EXPECT_EQ(p->ComboMes->itemData(0).toInt(), hoy.anio * 100 + hoy.mes);
    EXPECT_EQ(p->ComboMes->itemText(1), "diciembre de 2026");
    EXPECT_EQ(p->ComboMes->itemText(2), "noviembre de 2026");
    EXPECT_EQ(p->anio() * 100 + p->mes(), hoy.anio * 100 + hoy.mes);
    EXPECT_EQ(fila(p->ListaTotales, 0), "Total|0|0|0:00:00|0:00:00|");
    EXPECT_FALSE(p->cmdExportar->isEnabled());

    elegirMes(p, "diciembre de 2026");
    QTreeWidget* l = p->ListaTotales;
    ASSERT_EQ(l->topLevelItemCount(), 3);
    EXPECT_EQ(fila(l, 0), "Casa|2|1|0:20:00|0:20:00|");
    // 0,15 + (600 s at 0,02 + 600 s at 0,01) / 60
    EXPECT_EQ(fila(l, 1), QString::fromUtf8("Trabajo|1|0|0:20:00|0:20:00|0,45 EUR"));
    EXPECT_EQ(fila(l, 2), QString::fromUtf8("Total|3|1|0:40:00|0:20:00|0,45 EUR"));
    EXPECT_EQ(p->lblAviso->text(), QString::fromUtf8("líneas no reconocidas: 1"));
    EXPECT_EQ(p->lecturas(), 1) << "choosing a month reads nothing";

    // The total is chosen: the bars are every connection's days; a
    // connection's row shows its own.
    EXPECT_EQ(p->conexionElegida(), "");
    std::vector<uint64_t> todas(31, 0);
    todas[0] = todas[2] = 1200;
    EXPECT_EQ(p->Grafico->dias(), todas);
    EXPECT_EQ(p->lblGrafico->text(),
              QString::fromUtf8("Tiempo de línea por día: todas las conexiones"));
    EXPECT_FALSE(p->cmdTarifa->isEnabled()) << "the total has no tariff";
    EXPECT_EQ(p->Grafico->escala().unidad, 60u);
    EXPECT_EQ(p->Grafico->escala().tope, 20u);
    EXPECT_EQ(p->Grafico->accessibleDescription(),
              QString::fromUtf8("día 1: 20 min; día 3: 20 min."));
    l->setCurrentItem(l->topLevelItem(0));
    EXPECT_EQ(p->conexionElegida(), "Casa");
    std::vector<uint64_t> casa(31, 0);
    casa[0] = 1200;
    EXPECT_EQ(p->Grafico->dias(), casa);
    EXPECT_EQ(p->lblGrafico->text(), QString::fromUtf8("Tiempo de línea por día: Casa"));
    EXPECT_TRUE(p->cmdTarifa->isEnabled());

    // The month's CSV: "mirasol-marcar resumen --csv" for those days.
    EXPECT_EQ(p->csvDelMes(), "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n"
                              "Casa,2026-12,2,1,1200,\r\n"
                              "Trabajo,2026-12,1,0,1200,0.45\r\n");

    capturarEn("frmDiario1-resumen.png", aPixeles(6405),
               cliente::Visor()->height()); // the design's width
    capturarEn("frmDiario1-resumen-640x480.png", 632, 425);
    capturarEn("frmDiario1-resumen-1024x768.png", 1016, 713);
    elegirMes(p, "noviembre de 2026");
    EXPECT_EQ(fila(l, 0), "Casa|1|0|0:01:40|0:01:40|");
    EXPECT_EQ(p->conexionElegida(), "Casa") << "a connection with calls that month stays chosen";
    l->setCurrentItem(l->topLevelItem(1));
    elegirMes(p, "diciembre de 2026");
    EXPECT_EQ(p->conexionElegida(), "");
}

// Lines written while the page is open are read with the next repaint;
// a repaint of an unchanged log reads nothing, nor does a hidden viewer;
// showing the viewer again reads the log; emptying the log empties the
// page.
TEST_F(Resumen, SigueAlDiario) {
    escribirDiciembre();
    PaginaResumen* p = mostrar();
    elegirMes(p, "diciembre de 2026");
    avisoVisor = [] { cliente::Visor()->solicitarRefresco(); };
    int lecturas = p->lecturas();
    cliente::Visor()->resize(cliente::Visor()->width() + 30, cliente::Visor()->height());
    procesar();
    EXPECT_EQ(p->lecturas(), lecturas);

    escribir({linea("04-dic-2026", "12:00:00", INICIO, "Trabajo"),
              linea("04-dic-2026", "14:30:00", FIN, "Trabajo")});
    AvisarVisor();
    procesar();
    EXPECT_EQ(p->lecturas(), lecturas + 1);
    EXPECT_EQ(p->anio() * 100 + p->mes(), 202612) << "the month chosen stays";
    EXPECT_EQ(fila(p->ListaTotales, 1), "Trabajo|2|0|2:50:00|2:30:00|");
    p->ListaTotales->setCurrentItem(p->ListaTotales->topLevelItem(1));
    EXPECT_EQ(p->Grafico->escala().unidad, 3600u) << "hours above two hours a day";

    // Hidden, it reads nothing; shown again, it reads the log once more.
    cliente::Visor()->close();
    escribir({linea("05-dic-2026", "12:00:00", INICIO, "Casa"),
              linea("05-dic-2026", "12:01:00", FIN, "Casa")});
    AvisarVisor();
    procesar();
    EXPECT_EQ(p->lecturas(), lecturas + 1);
    cliente::Visor()->show();
    procesar();
    EXPECT_EQ(p->lecturas(), lecturas + 2);
    EXPECT_EQ(fila(p->ListaTotales, 0), "Casa|3|1|0:21:00|0:20:00|");

    pregunta("¿Desea eliminar toda la información\rdel diario de sesiones?", ui::IDYES);
    cliente::Visor()->menuVaciar->trigger();
    procesar();
    EXPECT_EQ(p->ComboMes->count(), 1);
    EXPECT_EQ(p->ListaTotales->topLevelItemCount(), 1);
    EXPECT_EQ(p->lblAviso->text(), "");
}

// A connection's name with control characters shows them as the
// replacement character, in the list and over the bars.
TEST_F(Resumen, LosCaracteresDeControlSeVen) {
    const std::string nombre = "Mi\x1b[2J\x7f"
                               "CPI";
    escribir({linea("01-dic-2026", "10:00:00", INICIO, nombre),
              linea("01-dic-2026", "10:00:30", FIN, nombre)});
    PaginaResumen* p = mostrar();
    elegirMes(p, "diciembre de 2026");
    p->ListaTotales->setCurrentItem(p->ListaTotales->topLevelItem(0));
    const QChar r(0xFFFD);
    EXPECT_EQ(celda(p->ListaTotales, 0, 0), QString("Mi") + r + "[2J" + r + "CPI");
    EXPECT_EQ(p->conexionElegida(), nombre);
    EXPECT_TRUE(p->lblGrafico->text().endsWith(QString("Mi") + r + "[2J" + r + "CPI"));
}

// "Exportar...": the machine's "Guardar como" for a CSV file, which then
// holds the month's rows; cancelling writes nothing.
TEST_F(Resumen, ExportarPorGuardarComo) {
    escribirDiciembre();
    tarifaTrabajo();
    PaginaResumen* p = mostrar();
    elegirMes(p, "diciembre de 2026");
    cajas.esperarFichero("C:\\castamar\\dic.csv");
    p->cmdExportar->click();
    ASSERT_EQ(cajas.ficheros().size(), 1u);
    const ui::OpenFileRequest r = cajas.ficheros()[0];
    EXPECT_EQ(r.kind, ui::FileDialogKind::Save);
    EXPECT_EQ(r.flags, ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST);
    EXPECT_EQ(r.defaultExtension, "csv");
    EXPECT_EQ(r.fileName, "llamadas-2026-12.csv");
    EXPECT_EQ(r.filter, "Texto separado por comas (*.csv)|*.csv|Todos los archivos (*.*)|*.*");
    std::ifstream f(rutaAnfitrion("C:\\castamar\\dic.csv"), std::ios::binary);
    std::stringstream escrito;
    escrito << f.rdbuf();
    EXPECT_EQ(escrito.str(), p->csvDelMes());

    cajas.esperarFichero(std::nullopt);
    p->cmdExportar->click();
    EXPECT_EQ(cajas.ficheros().size(), 2u);

    // A folder where the file should go: the error, and nothing else.
    fs::create_directory(rutaAnfitrion("C:\\castamar\\carpeta.csv"));
    cajas.esperarFichero("C:\\castamar\\carpeta.csv");
    error("No se ha podido escribir el fichero\rC:\\castamar\\carpeta.csv");
    p->cmdExportar->click();
    EXPECT_EQ(cajas.pendientes(), 0u);
}

// The pages change with Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp,
// and with the tabs' access keys; the page's controls are reached by their
// access keys; every control that takes focus has a name for assistive
// technology; F1 opens the viewer's topic.
TEST_F(Resumen, Teclado) {
    escribirDiciembre();
    frmDiario1* v = cliente::Visor();
    v->show();
    v->activateWindow();
    procesar();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    QTest::keyClick(v, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(v->Agenda->currentIndex(), frmDiario1::HOJA_RESUMEN);
    QTest::keyClick(v, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(v->Agenda->currentIndex(), frmDiario1::HOJA_DIARIO);
    QTest::keyClick(v, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v->Agenda->currentIndex(), frmDiario1::HOJA_RESUMEN) << "round to the last";
    QTest::keyClick(v, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(v->Agenda->currentIndex(), frmDiario1::HOJA_DIARIO);
    QTest::keyClick(v, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(v->Agenda->currentIndex(), frmDiario1::HOJA_RESUMEN);
    procesar();

    PaginaResumen* p = v->Resumen;
    QTest::keyClick(v, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(p->ComboMes->hasFocus());
    QTest::keyClick(p->ComboMes, Qt::Key_Down);
    EXPECT_EQ(p->ComboMes->currentText(), "diciembre de 2026");
    QTest::keyClick(p->ComboMes, Qt::Key_Tab);
    EXPECT_TRUE(p->ListaTotales->hasFocus());
    QTest::keyClick(p->ListaTotales, Qt::Key_Up);
    EXPECT_EQ(p->conexionElegida(), "Trabajo") << "the row above the total";

    conNombresAccesibles(p);
    EXPECT_EQ(ordenDeAyuda([&] { QTest::keyClick(p->ListaTotales, Qt::Key_F1); }),
              "-n 4 C:\\castamar\\mirasol.hlp");
}

} // namespace
