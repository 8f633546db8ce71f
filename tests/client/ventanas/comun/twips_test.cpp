// The windows on a screen of another logical dpi than 96 (each program of
// this test is given one through the toolkit: 120, 144, or 110, whose
// twips per pixel are not whole): a few representative forms stand as they
// stand at 96 dpi, every length scaled by dpi / 96 within a pixel, their
// texts whole in their larger font; and their screenshots at that dpi,
// named after it, in capturas/.
#include "bombeo_qt.h"
#include "comun/twips.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/form_sel_conexion.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_espera.h"
#include "dialogos/frm_localizacion.h"
#include "dialogos/frm_naveg.h"
#include "dialogos/frm_preferencias.h"
#include "maquina_cliente.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <cmath>
#include <memory>

using namespace cliente;
using namespace prueba;

namespace {

const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new EntornoCliente(CON_ULTRAMAR | CON_VENTANA, "34"));

double escala() {
    return PuntosPorPulgada() / 96;
}

std::string ppp() {
    return std::to_string(std::lround(PuntosPorPulgada())) + "ppp";
}

// Whether a length at this dpi is the one at 96 dpi scaled, within a pixel.
bool escalado(int aqui, int a96) {
    return std::abs(aqui - a96 * escala()) <= 1;
}

std::string texto(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// A control's rectangle in its container at 96 dpi (pixels), as these
// windows have always stood there.
struct Rectangulo {
    const char* control;
    QRect a96;
};

void comprobar(QWidget* forma, std::initializer_list<Rectangulo> rectangulos) {
    for (const Rectangulo& r : rectangulos) {
        auto* w = forma->findChild<QWidget*>(QString::fromLatin1(r.control));
        ASSERT_TRUE(w) << r.control;
        QRect g = w->geometry();
        EXPECT_TRUE(escalado(g.x(), r.a96.x()) && escalado(g.y(), r.a96.y()) &&
                    escalado(g.width(), r.a96.width()) && escalado(g.height(), r.a96.height()))
            << forma->objectName().toStdString() << "." << r.control << ": " << texto(g) << " for "
            << texto(r.a96) << " at 96 dpi";
    }
}

void comprobarTamano(QWidget* forma, QSize a96) {
    EXPECT_TRUE(escalado(forma->width(), a96.width()) && escalado(forma->height(), a96.height()))
        << forma->objectName().toStdString() << ": " << forma->width() << "x" << forma->height();
}

// Every caption of the form's visible buttons, options and one-line labels
// fits its control in the larger font.
void textosEnteros(QWidget* forma) {
    for (auto* b : forma->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->inherits("QToolButton"))
            continue;
        // A push button's size hint holds the style's margins and least
        // width: its text within its bevel is what must fit.
        int necesario = b->sizeHint().width();
        if (b->inherits("QPushButton"))
            necesario = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QChar('&'))) +
                        2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        EXPECT_LE(necesario, b->width())
            << forma->objectName().toStdString() << "." << b->objectName().toStdString();
    }
    for (auto* l : forma->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() ||
            l->text().contains(QChar('\n')))
            continue;
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << forma->objectName().toStdString() << "." << l->objectName().toStdString();
    }
}

void capturarA(QWidget* w, const std::string& nombre) {
    capturar(w, nombre + "-" + ppp());
}

class Escala : public ::testing::Test {
protected:
    void SetUp() override {
        // The premise: the toolkit leaves the screen's dpi to the windows
        // (it would otherwise scale their pixels itself and report 96).
        ASSERT_EQ(std::lround(PuntosPorPulgada()), qEnvironmentVariableIntValue("QT_FONT_DPI"));
        ASSERT_GT(escala(), 1.0);
        OlvidarPosiciones();
    }
};

TEST(Twips, IdaYVueltaDejanLosPixeles) {
    EXPECT_EQ(TwipsPorPixel(), 1440 / PuntosPorPulgada());
    for (int pixeles : {0, 1, 7, 22, 330, 1279, -3, -640}) {
        EXPECT_EQ(aPixeles(aTwips(pixeles)), pixeles) << pixeles;
        EXPECT_EQ(aPixeles(QPoint(aTwips(pixeles), 0)).x(), pixeles) << pixeles;
    }
    EXPECT_EQ(aPixeles(1440), std::lround(PuntosPorPulgada()));
    EXPECT_EQ(aTwips(std::lround(PuntosPorPulgada())), 1440);
}

// A dialog of a fixed design: its size and the rectangles of some of its
// controls, then for each page of its tab strip "Agenda" (or the one page
// of a dialog without one) its texts and its screenshot under that name.
void revisar(QWidget* d, QSize a96, std::initializer_list<Rectangulo> rectangulos,
             const std::vector<std::string>& capturas) {
    d->show();
    bombear();
    comprobarTamano(d, a96);
    comprobar(d, rectangulos);
    auto* agenda = d->findChild<QTabBar*>(QStringLiteral("Agenda"));
    if (agenda) {
        EXPECT_LE(agenda->sizeHint().width(), agenda->width()) << "every tab whole";
    }
    for (size_t pagina = 0; pagina < capturas.size(); ++pagina) {
        if (agenda)
            agenda->setCurrentIndex(static_cast<int>(pagina));
        bombear();
        textosEnteros(d);
        capturarA(d, capturas[pagina]);
    }
}

TEST_F(Escala, Preferencias) {
    frmPreferencias d;
    revisar(&d, {330, 302},
            {{"Agenda", {4, 8, 322, 21}},
             {"Hojas0", {4, 28, 322, 232}},
             {"cmdCancelar", {251, 270, 75, 23}},
             {"Frame3", {8, 128, 306, 90}},
             {"AplicacionUsuario", {30, 72, 182, 21}},
             {"Label2", {94, 146, 196, 32}},
             {"BarraTiempo", {20, 68, 266, 30}},
             {"lblBarra4", {261, 100, 40, 16}}},
            {"frmPreferencias-aplicacion", "frmPreferencias-diario", "frmPreferencias-tiempo"});
    // The clock picture keeps its 22 x 22 pixels, 180 twips above the
    // bottom of its frame.
    EXPECT_EQ(d.IconoTiempoCx->size(), QSize(22, 22));
    EXPECT_EQ(d.IconoTiempoCx->geometry().bottom() + 1, d.FrameTiempoCx->height() - aPixeles(180));
}

TEST_F(Escala, Navegadores) {
    frmNaveg d;
    revisar(&d, {465, 430},
            {{"MarcoHojas", {8, 29, 449, 355}},
             {"cmdTerminar", {368, 395, 89, 25}},
             {"lblNavegadorActivo", {12, 44, 361, 22}},
             {"CuadroNavegadorActivo", {389, 39, 32, 32}},
             {"ListaNavegadores", {12, 96, 313, 112}},
             {"listaClavesRaiz", {118, 152, 207, 58}},
             {"cmdAyudaManual", {335, 185, 86, 25}}},
            {"frmNaveg-general", "frmNaveg-avanzada"});
}

TEST_F(Escala, Pais) {
    frmLocalizacion d;
    revisar(&d, {378, 361},
            {{"Image1", {10, 8, 357, 184}},
             {"OpcionPanelControl", {10, 35, 340, 17}},
             {"ListaPaises", {10, 260, 357, 62}},
             {"cmdCancelar", {285, 330, 82, 23}}},
            {"frmLocalizacion"});
}

TEST_F(Escala, VentanaPrincipal) {
    FormArranque* v = mundo.ventana;
    ASSERT_TRUE(v->AnadirIcono("Directorio Mirasol", "directorio.ico"));
    ASSERT_TRUE(v->AnadirIcono(cp("Conexión con un nombre largo"), "cpi.ico"));
    // At least as wide as its design, 8400 twips.
    EXPECT_GE(v->width(), aPixeles(8400));
    EXPECT_TRUE(escalado(v->LineaMenu->height(), 2));
    EXPECT_TRUE(escalado(v->PanelEstado->y(), 2));
    EXPECT_TRUE(escalado(v->PanelEstado->height(), 36));
    EXPECT_TRUE(escalado(v->Papelera->width(), 32) && escalado(v->Papelera->height(), 32));
    EXPECT_TRUE(escalado(v->ContenedorIconos->x(), 4));
    // A cell of the icon grid: 1290 x 975 twips, 120 below the top.
    QRect c = v->celda(0);
    EXPECT_TRUE(escalado(c.width(), 86) && escalado(c.height(), 65) && escalado(c.y(), 8))
        << texto(c);
    // The state bar's panels: 441, 2381 and 2381 twips.
    EXPECT_TRUE(escalado(v->Estado->panel(1)->width(), 29));
    EXPECT_TRUE(escalado(v->Estado->panel(2)->width(), 158));
    capturarA(v, "principal");
}

TEST_F(Escala, Asistente) {
    FormDefConexion f(PROPOSITO_DEFINIR);
    f.show();
    bombear();
    comprobarTamano(&f, {560, 380});
    EXPECT_TRUE(escalado(f.DibujoDialogo->pixmap().width(), 120) &&
                escalado(f.DibujoDialogo->pixmap().height(), 280));
    textosEnteros(&f);
    capturarA(&f, "FormDefConexion_general");
    f.MostrarPagina(2);
    bombear();
    textosEnteros(&f);
    capturarA(&f, "FormDefConexion_icono");
}

TEST_F(Escala, EsperaElegirYVisor) {
    FrmEspera espera(QStringLiteral("Creando la ventana de ayuda."));
    EXPECT_TRUE(escalado(espera.height(), 112));

    FormSelConexion elegir(QStringLiteral("Conectar"));
    EXPECT_TRUE(escalado(elegir.ListaConexiones->columnWidth(0), 166));

    ASSERT_EQ(biblioteca().vbAbrirDiarioSesiones(0), 0);
    for (const char* accion : {"Inicio de conexión", "Desconexión"}) {
        std::string linea =
            std::string("20-dic-2026") + '\0' + "18:00:00" + '\0' + cp(accion) + '\0' + "Demo CPI";
        biblioteca().vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size()));
    }
    frmDiario1 visor;
    visor.show();
    bombear();
    EXPECT_TRUE(escalado(visor.Cabecera[0]->height(), 17));
    EXPECT_TRUE(escalado(visor.BarraEstadoDiario->height(), 20));
    capturarA(&visor, "frmDiario1");
    visor.Agenda->setCurrentIndex(frmDiario1::HOJA_RESUMEN);
    bombear();
    capturarA(&visor, "frmDiario1-resumen");
}

} // namespace
