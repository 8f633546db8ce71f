// The splash window in process: the picture and palette chosen for each
// colour depth (handed in, since no display of fewer than 8 bits can be
// made), its size and place, and the squares after each tick. Screenshots go
// to build/capturas/.
#include "aplicacion_qt.h"
#include "ventana_inicial.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>

using lanzador::VentanaInicial;

namespace {

QByteArray recurso(int id) {
    QFile f(lanzador::rutaRecurso(id));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int entero(const QByteArray& d, int desde, int bytes) {
    int v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(d[desde + i]);
    return v;
}

void capturar(QWidget& w, const QString& nombre) {
    const char* bin = std::getenv("MIRASOL_BIN");
    QDir carpeta(QString::fromUtf8(bin ? bin : "build/bin") + "/../capturas");
    carpeta.mkpath(".");
    w.grab().save(carpeta.filePath(nombre + ".png"));
}

struct CasoProfundidad {
    int profundidad;
    int recurso;
    bool paleta;
};

class Profundidad : public ::testing::TestWithParam<CasoProfundidad> {};

TEST_P(Profundidad, PictureAndPaletteSizedAndCentred) {
    aplicacionQt();
    const auto caso = GetParam();
    VentanaInicial v(caso.profundidad);
    ASSERT_TRUE(v.valida());
    EXPECT_EQ(v.recurso(), caso.recurso);

    // The resources themselves: 300x180, bitmap 108 at 4 bits, 109 at 8.
    QByteArray bmp = recurso(caso.recurso);
    ASSERT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(entero(bmp, 18, 4), 300);
    EXPECT_EQ(entero(bmp, 22, 4), 180);
    EXPECT_EQ(entero(bmp, 28, 2), caso.recurso == 108 ? 4 : 8);

    if (caso.paleta) {
        EXPECT_EQ(v.paleta(), lanzador::tablaColores(bmp));
        EXPECT_EQ(v.paleta().size(), 256);
    } else {
        EXPECT_TRUE(v.paleta().isEmpty());
    }

    EXPECT_EQ(v.size(), QSize(300, 180));
    QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(v.pos(), QPoint((pantalla.width() - 300) / 2, (pantalla.height() - 180) / 2));
    // What is shown is the file's picture, pixel for pixel.
    QImage esperado = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(v.grab().toImage().convertToFormat(QImage::Format_RGB32), esperado);
    capturar(v, QString("inicio_%1bits").arg(caso.profundidad));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Profundidad,
    ::testing::Values(CasoProfundidad{4, 108, false}, CasoProfundidad{8, 109, true},
                      CasoProfundidad{16, 109, true}, CasoProfundidad{24, 109, false},
                      CasoProfundidad{32, 109, false}),
    [](const auto& info) { return std::to_string(info.param.profundidad) + "bits"; });

TEST(TablaColores, ShortTableAndBitmapsWithoutOne) {
    // A header of 8 bits a pixel whose table holds only the two colours used.
    QByteArray bmp(54 + 8 + 4, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[28] = 8;
    bmp[46] = 2;
    const char tabla[] = {'\x30', '\x20', '\x10', 0, '\x03', '\x02', '\x01', 0};
    bmp.replace(54, 8, QByteArray(tabla, 8));
    EXPECT_EQ(lanzador::tablaColores(bmp), (QList<QRgb>{qRgb(0x10, 0x20, 0x30), qRgb(1, 2, 3)}));
    bmp[28] = 24;
    EXPECT_TRUE(lanzador::tablaColores(bmp).isEmpty());
    EXPECT_TRUE(lanzador::tablaColores("BM").isEmpty());
}

// Every pixel of each square has its colour, or the picture's own where the
// square is still empty; the one-pixel ring around it (the gaps) is the
// picture's.
void comprobarCuadros(VentanaInicial& v, const std::vector<std::optional<QColor>>& esperados) {
    QImage captura = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage imagen = v.imagen().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < lanzador::NUMERO_CUADROS; ++i) {
        QRect r = VentanaInicial::cuadro(i);
        for (int y = r.top() - 1; y <= r.bottom() + 1; ++y)
            for (int x = r.left() - 1; x <= r.right() + 1; ++x) {
                bool dentro = r.contains(x, y);
                QRgb visto = captura.pixel(x, y);
                QRgb quiere = dentro && esperados[i] ? esperados[i]->rgb() : imagen.pixel(x, y);
                ASSERT_EQ(visto, quiere) << "square " << i << " at " << x << "," << y;
            }
    }
}

TEST(Cuadros, FillOneATickAndChangeColourEachPass) {
    aplicacionQt();
    VentanaInicial v(24);
    ASSERT_EQ(VentanaInicial::cuadro(0), QRect(28, 130, 10, 10));
    ASSERT_EQ(VentanaInicial::cuadro(15), QRect(193, 130, 10, 10));
    const QColor rojo(255, 0, 0), verde(0, 255, 0);

    std::vector<std::optional<QColor>> esperados(16);
    comprobarCuadros(v, esperados);
    for (int tic = 1; tic <= 33; ++tic) {
        v.rellenar();
        int i = (tic - 1) % 16;
        esperados[i] = ((tic - 1) / 16) % 2 == 0 ? rojo : verde;
        // A repaint at any moment shows exactly the squares filled so far.
        if (tic == 5 || tic == 16 || tic == 17 || tic == 33) {
            SCOPED_TRACE("after " + std::to_string(tic) + " ticks");
            comprobarCuadros(v, esperados);
            capturar(v, QString("inicio_%1tics").arg(tic));
        }
    }
    EXPECT_EQ(v.celda(0), rojo);
    EXPECT_EQ(v.celda(1), verde);
    EXPECT_EQ(v.celdaActual(), 1);
}

} // namespace
