// The artwork: every picture the programs load is in an installed machine
// (or among the programs' resources) with the size, depth and palette they
// expect, read from the files' own headers; and the renderer's writers and
// list, whose faults those pictures would inherit.
#include "dibujar.h"
#include "maquina.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>

// The programs' resources live in their static libraries, registered by name.
static void registrarRecursos() {
    Q_INIT_RESOURCE(recursos); // _mirasol.exe
    Q_INIT_RESOURCE(cliente);  // mirasol.exe
}

namespace {
namespace fs = std::filesystem;

// Qt's image plugins and the fonts of the renderer's text need an application.
void aplicacion() {
    static int argc = 1;
    static char nombre[] = "prueba_dibujar";
    static char* argv[] = {nombre, nullptr};
    static QGuiApplication* app =
        QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

uint32_t entero(const std::string& b, size_t desde, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[desde + i]);
    return v;
}

std::string leer(const std::string& ruta) {
    if (ruta.rfind(":/", 0) == 0) {
        QFile f(QString::fromStdString(ruta));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    std::ifstream in(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a BITMAPINFOHEADER at `desde` says, and its colour table.
struct Cabecera {
    int ancho = 0, alto = 0, bits = 0;
    uint32_t compresion = 0;
    std::vector<QRgb> tabla;
};

std::optional<Cabecera> cabeceraDib(const std::string& b, size_t desde) {
    if (b.size() < desde + 40 || entero(b, desde, 4) != 40)
        return std::nullopt;
    Cabecera c;
    c.ancho = static_cast<int32_t>(entero(b, desde + 4, 4));
    c.alto = static_cast<int32_t>(entero(b, desde + 8, 4));
    c.bits = static_cast<int>(entero(b, desde + 14, 2));
    c.compresion = entero(b, desde + 16, 4);
    size_t colores = entero(b, desde + 32, 4);
    if (colores == 0 && c.bits <= 8)
        colores = size_t(1) << c.bits;
    for (size_t i = 0; i < colores && b.size() >= desde + 40 + 4 * (i + 1); ++i) {
        size_t e = desde + 40 + 4 * i;
        c.tabla.push_back(qRgb(uint8_t(b[e + 2]), uint8_t(b[e + 1]), uint8_t(b[e])));
    }
    return c;
}

// A picture as the programs expect it. For an icon, `lados` are the sides of
// its images, in the file's order, and `bits` their depth.
struct Esperado {
    const char* ruta; // in the machine (from its root), or a Qt resource
    int ancho, alto, bits;
    std::vector<int> lados;
};

const std::vector<Esperado>& esperados() {
    static const std::vector<Esperado> e = [] {
        std::vector<Esperado> r = {
            // The default icon of a country and of a connection without one.
            {"c/castamar/iconos/mirasol.ico", 0, 0, 4, {16, 32}},
            // The predefined connections' icons.
            {"c/castamar/iconos/directorio.ico", 0, 0, 4, {16, 32}},
            {"c/castamar/iconos/cpi.ico", 0, 0, 4, {16, 32}},
            // The main window's picture lists, one strip each: 3 traffic
            // lights and 8 tool-bar pictures of 16x16, 14 hourglass frames
            // of 17x17; the trash can and its drag picture; the default icon.
            {"c/castamar/interfaz/semaforo.bmp", 3 * 16, 16, 4, {}},
            {"c/castamar/interfaz/herramientas.bmp", 8 * 16, 16, 4, {}},
            {"c/castamar/interfaz/arena.bmp", 14 * 17, 17, 4, {}},
            {"c/castamar/interfaz/papelera.bmp", 32, 32, 4, {}},
            {"c/castamar/interfaz/papelera_arrastre.ico", 0, 0, 4, {16, 32}},
            {"c/castamar/interfaz/defecto.ico", 0, 0, 4, {16, 32}},
            // The session log viewer's window icons: closed and open.
            {"c/castamar/interfaz/diario_cerrado.ico", 0, 0, 4, {16, 32}},
            {"c/castamar/interfaz/diario_abierto.ico", 0, 0, 4, {16, 32}},
            // The launcher: the splash in 16 and 256 colours, its icon.
            {":/lanzador/108.bmp", 300, 180, 4, {}},
            {":/lanzador/109.bmp", 300, 180, 8, {}},
            {":/lanzador/103.ico", 0, 0, 4, {16, 32}},
            // mirasol.exe: the country dialog's illustration.
            {":/cliente/localizacion.bmp", 357, 184, 4, {}},
            // The international access logo and the connection wizard's picture.
            {":/cliente/ultramar.bmp", 160, 40, 4, {}},
            {":/cliente/asistente.bmp", 120, 280, 4, {}},
        };
        // The flags of the countries and of the international access.
        for (const char* ruta :
             {"c/castamar/iconos/es.ico", "c/castamar/iconos/pt.ico", "c/castamar/iconos/ar.ico",
              "c/castamar/iconos/fr.ico", "c/castamar/iconos/gb.ico", "c/castamar/iconos/uy.ico",
              "c/castamar/iconos/cl.ico"})
            r.push_back({ruta, 0, 0, 8, {16, 32}});
        // Logo and about picture of each country: more than 8 bits a pixel
        // on the display, and 8 or fewer.
        for (const char* ruta :
             {"c/castamar/bitmaps/msl200_34.bmp", "c/castamar/bitmaps/msl200_351.bmp",
              "c/castamar/bitmaps/msl200_54.bmp"})
            r.push_back({ruta, 200, 60, 24, {}});
        for (const char* ruta :
             {"c/castamar/bitmaps/msl16_34.bmp", "c/castamar/bitmaps/msl16_351.bmp",
              "c/castamar/bitmaps/msl16_54.bmp"})
            r.push_back({ruta, 200, 60, 4, {}});
        for (const char* ruta :
             {"c/castamar/bitmaps/acerca_34.bmp", "c/castamar/bitmaps/acerca_351.bmp",
              "c/castamar/bitmaps/acerca_54.bmp"})
            r.push_back({ruta, 240, 150, 24, {}});
        for (const char* ruta :
             {"c/castamar/bitmaps/acerca16_34.bmp", "c/castamar/bitmaps/acerca16_351.bmp",
              "c/castamar/bitmaps/acerca16_54.bmp"})
            r.push_back({ruta, 240, 150, 4, {}});
        return r;
    }();
    return e;
}

// The palette a depth must use: the VGA colours for 4 bits, the fixed
// 256-colour palette for 8.
void comprobarTabla(const Cabecera& c, const std::string& ruta) {
    if (c.bits == 4)
        EXPECT_EQ(c.tabla, dibujar::paletaVga()) << ruta;
    else if (c.bits == 8)
        EXPECT_EQ(c.tabla, dibujar::paleta256()) << ruta;
    else
        EXPECT_TRUE(c.tabla.empty()) << ruta;
}

void comprobarBmp(const std::string& b, const Esperado& e, const std::string& ruta) {
    ASSERT_GE(b.size(), 54u) << ruta;
    ASSERT_EQ(b.substr(0, 2), "BM") << ruta;
    auto c = cabeceraDib(b, 14);
    ASSERT_TRUE(c) << ruta;
    EXPECT_EQ(c->ancho, e.ancho) << ruta;
    EXPECT_EQ(c->alto, e.alto) << ruta; // positive: rows bottom-up, as a DIB's are
    EXPECT_EQ(c->bits, e.bits) << ruta;
    EXPECT_EQ(c->compresion, 0u) << ruta;
    size_t fila = (size_t(e.ancho) * e.bits + 31) / 32 * 4;
    EXPECT_EQ(entero(b, 10, 4) + fila * e.alto, b.size()) << ruta << ": pixels after the table";
    comprobarTabla(*c, ruta);
}

void comprobarIco(const std::string& b, const Esperado& e, const std::string& ruta) {
    ASSERT_GE(b.size(), 6u) << ruta;
    ASSERT_EQ(entero(b, 0, 2), 0u) << ruta;
    ASSERT_EQ(entero(b, 2, 2), 1u) << ruta << ": not an icon";
    size_t n = entero(b, 4, 2);
    ASSERT_EQ(n, e.lados.size()) << ruta;
    for (size_t i = 0; i < n; ++i) {
        size_t entrada = 6 + 16 * i;
        ASSERT_GE(b.size(), entrada + 16) << ruta;
        int lado = e.lados[i];
        EXPECT_EQ(uint8_t(b[entrada]), lado) << ruta;
        EXPECT_EQ(uint8_t(b[entrada + 1]), lado) << ruta;
        EXPECT_EQ(entero(b, entrada + 6, 2), uint32_t(e.bits)) << ruta;
        uint32_t bytes = entero(b, entrada + 8, 4), desde = entero(b, entrada + 12, 4);
        ASSERT_LE(size_t(desde) + bytes, b.size()) << ruta;
        auto c = cabeceraDib(b, desde);
        ASSERT_TRUE(c) << ruta << " image " << i;
        EXPECT_EQ(c->ancho, lado) << ruta;
        EXPECT_EQ(c->alto, 2 * lado) << ruta << ": colour rows and mask rows";
        EXPECT_EQ(c->bits, e.bits) << ruta;
        size_t color = (size_t(lado) * e.bits + 31) / 32 * 4 * lado;
        size_t mascara = (size_t(lado) + 31) / 32 * 4 * lado;
        EXPECT_EQ(bytes, 40 + 4 * c->tabla.size() + color + mascara) << ruta;
        comprobarTabla(*c, ruta);
    }
}

class Dibujos : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        maquina_ = new prueba::MaquinaTemporal;
        maquina_->instalar();
        aplicacion();
        registrarRecursos();
    }
    static void TearDownTestSuite() {
        delete maquina_;
        maquina_ = nullptr;
    }
    static inline prueba::MaquinaTemporal* maquina_ = nullptr;
};

TEST_F(Dibujos, EveryPictureWithItsSizeDepthAndPalette) {
    for (const Esperado& e : esperados()) {
        std::string ruta = e.ruta[0] == ':' ? e.ruta : (maquina_->raiz() / e.ruta).string();
        std::string b = leer(ruta);
        ASSERT_FALSE(b.empty()) << e.ruta << " is missing";
        if (e.lados.empty())
            comprobarBmp(b, e, e.ruta);
        else
            comprobarIco(b, e, e.ruta);
        // ... and the programs' reader decodes it.
        QByteArray datos = QByteArray::fromStdString(b);
        QBuffer buffer(&datos);
        buffer.open(QIODevice::ReadOnly);
        QImageReader lector(&buffer);
        EXPECT_FALSE(lector.read().isNull())
            << e.ruta << ": " << lector.errorString().toStdString();
    }
}

TEST_F(Dibujos, NoPictureOfTheMachineLeftOutOfTheTable) {
    std::set<std::string> conocidas;
    for (const Esperado& e : esperados())
        conocidas.insert(e.ruta);
    for (const char* carpeta : {"iconos", "bitmaps", "interfaz"})
        for (const auto& f : fs::directory_iterator(maquina_->raiz() / "c/castamar" / carpeta)) {
            std::string ruta =
                "c/castamar/" + std::string(carpeta) + "/" + f.path().filename().string();
            EXPECT_TRUE(conocidas.count(ruta)) << ruta << " is installed but not checked";
        }
}

// The writers, read back by Qt's own readers: every pixel where it was drawn
// and the icon's transparent corner transparent.
TEST(Escritores, BmpAndIcoReadBackPixelForPixel) {
    aplicacion();
    QImage imagen(5, 3, QImage::Format_ARGB32); // odd width: padded rows
    imagen.fill(qRgb(0, 0, 128));
    imagen.setPixel(0, 0, qRgb(255, 0, 0));
    imagen.setPixel(4, 2, qRgb(255, 255, 0));
    for (int bits : {4, 8, 24}) {
        QImage fuente = bits == 24 ? imagen
                                   : dibujar::cuantificar(imagen, bits == 4 ? dibujar::paletaVga()
                                                                            : dibujar::paleta256());
        QImage leida = QImage::fromData(dibujar::escribirBmp(fuente, bits), "BMP");
        ASSERT_EQ(leida.size(), imagen.size()) << bits;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(leida.pixel(x, y) | 0xFF000000u, imagen.pixel(x, y))
                    << bits << " bits at " << x << "," << y;
    }
    QImage icono(16, 16, QImage::Format_ARGB32);
    icono.fill(qRgb(0, 128, 0));
    icono.setPixel(0, 0, qRgba(0, 0, 0, 0));
    for (int bits : {4, 8}) {
        QByteArray ico = dibujar::escribirIco({icono}, bits);
        QImage leida = QImage::fromData(ico, "ICO");
        ASSERT_EQ(leida.size(), QSize(16, 16)) << bits;
        EXPECT_EQ(qAlpha(leida.pixel(0, 0)), 0) << bits;
        EXPECT_EQ(leida.pixel(15, 15), qRgb(0, 128, 0)) << bits;
        EXPECT_EQ(leida.pixel(1, 0), qRgb(0, 128, 0)) << bits;
    }
}

TEST(Lista, LinesAndFaults) {
    std::string error;
    auto bien = dibujar::leerLista("# a comment\n"
                                   "a/b.ico ico 16,32 x/y   # trailing comment\n"
                                   "\n"
                                   "c.bmp bmp8 300x180 c.svg PAIS=España\n",
                                   &error);
    ASSERT_TRUE(bien) << error;
    ASSERT_EQ(bien->size(), 2u);
    EXPECT_EQ(dibujar::fuentesDe((*bien)[0]),
              (std::vector<std::string>{"x/y-16.svg", "x/y-32.svg"}));
    EXPECT_EQ((*bien)[1].tamanos, (std::vector<QSize>{QSize(300, 180)}));
    EXPECT_EQ((*bien)[1].sustituciones.at(0).second, "España");
    EXPECT_EQ((*bien)[1].linea, 4);

    struct Caso {
        const char* lista;
        const char* motivo;
    };
    for (const Caso& c : {Caso{"a.bmp bmp4 10x10\n", "faltan campos"},
                          Caso{"a.bmp gif 10x10 a.svg\n", "formato desconocido"},
                          Caso{"a.bmp bmp4 10 a.svg\n", "tamaño no válido"},
                          Caso{"a.bmp bmp4 0x10 a.svg\n", "tamaño no válido"},
                          Caso{"a.ico ico 16,x a\n", "tamaño no válido"},
                          Caso{"../a.bmp bmp4 10x10 a.svg\n", "fuera de su carpeta"},
                          Caso{"/tmp/a.bmp bmp4 10x10 a.svg\n", "fuera de su carpeta"},
                          Caso{"a.bmp bmp4 10x10 ../a.svg\n", "fuera de su carpeta"},
                          Caso{"a.bmp bmp4 1x1 a.svg\na.bmp bmp8 1x1 b.svg\n", "repetida"},
                          Caso{"a.bmp bmp4 1x1 a.svg PAIS\n", "CLAVE=valor"}}) {
        error.clear();
        EXPECT_FALSE(dibujar::leerLista(c.lista, &error)) << c.lista;
        EXPECT_NE(error.find(c.motivo), std::string::npos) << c.lista << " -> " << error;
    }
}

TEST(Fuentes, AValueMissingForAMarkIsAFault) {
    aplicacion();
    fs::path carpeta = fs::temp_directory_path() / "dibujar-prueba";
    fs::create_directories(carpeta);
    std::ofstream(carpeta / "a.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
                                        "height=\"4\"><text>{{PAIS}}</text></svg>";
    std::string error;
    auto lista =
        dibujar::leerLista("a.bmp bmp4 4x4 a.svg\nb.bmp bmp4 4x4 a.svg PAIS=Chile\n", &error);
    ASSERT_TRUE(lista) << error;
    EXPECT_FALSE(dibujar::dibujar((*lista)[0], carpeta, carpeta / "salida", &error));
    EXPECT_NE(error.find("{{PAIS}}"), std::string::npos) << error;
    EXPECT_TRUE(dibujar::dibujar((*lista)[1], carpeta, carpeta / "salida", &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(carpeta / "salida" / "b.bmp"));
    fs::remove_all(carpeta);
}

} // namespace
