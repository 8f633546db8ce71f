// The program's path helpers: the parts of a path, the program's folders
// without the library, and files and the current folder on a machine of
// their own.
#include "maquina.h"
#include "nucleo/rutas.h"
#include "platform/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace cliente;

namespace {

TEST(Rutas, SepararYCompletar) {
    EXPECT_EQ(SepararRuta("C:\\castamar\\msl.bmp").directorio, "C:\\castamar\\");
    EXPECT_EQ(SepararRuta("C:\\castamar\\msl.bmp").fichero, "msl.bmp");
    EXPECT_EQ(SepararRuta("msl.bmp").directorio, "");
    EXPECT_EQ(SepararRuta("msl.bmp").fichero, "msl.bmp");
    EXPECT_EQ(SepararUnidad("C:\\a").unidad, "C:");
    EXPECT_EQ(SepararUnidad("C:\\a").resto, "\\a");
    EXPECT_EQ(SepararUnidad("\\a").unidad, "");
    EXPECT_TRUE(RutaAbsoluta("C:\\a"));
    EXPECT_TRUE(RutaAbsoluta("\\a"));
    EXPECT_FALSE(RutaAbsoluta("C:a"));
    EXPECT_EQ(TerminarEnBarra("C:\\a"), "C:\\a\\");
    EXPECT_EQ(TerminarEnBarra("C:\\a\\"), "C:\\a\\");
    // Without the library the program directory is the current one.
    EXPECT_EQ(DirectorioPrograma(), ".\\");
    EXPECT_EQ(DirectorioIconos(), ".\\iconos\\");
    EXPECT_EQ(DirectorioHtml(), ".\\html");
}

TEST(Rutas, FicheroValidoYDirectorioActual) {
    prueba::MaquinaTemporal maquina;
    std::filesystem::create_directories(maquina.raiz() / "c" / "castamar");
    std::filesystem::create_directories(maquina.raiz() / "unidades");
    std::filesystem::create_directory_symlink("../c", maquina.raiz() / "unidades" / "c:");
    std::ofstream(maquina.raiz() / "c" / "castamar" / "LOGO.BMP") << "x";
    EXPECT_TRUE(FicheroValido("C:\\castamar\\LOGO.BMP", ".bmp"));
    EXPECT_FALSE(FicheroValido("C:\\castamar\\LOGO.BMP", ".ico"));
    EXPECT_FALSE(FicheroValido("C:\\castamar\\otro.bmp", ".bmp"));

    std::string antes = platform::files::currentDirectory();
    ASSERT_TRUE(CambiarDirectorio("C:\\castamar"));
    EXPECT_TRUE(FicheroValido("LOGO.BMP", ".bmp"));
    VolverDirectorio();
    EXPECT_EQ(platform::files::currentDirectory(), antes);
}

} // namespace
