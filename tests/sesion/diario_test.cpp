// The session log's reader against logs written by the library's own
// exports: the same lines in the same order as the library reads them, in
// plain order and wrapped; the file untouched; a log the library holds open
// for writing; headers the library would refuse; the four fields of a line.
#include "apoyo_diario.h"
#include "diario.h"
#include "platform/files.h"

#include <string>
#include <vector>

namespace files = platform::files;

namespace {

class LectorDiario : public prueba::MaquinaDiario {
protected:
    // Every line the reader gives, and checks that it gives as many as the
    // header counts.
    std::vector<std::string> leer() {
        sesion::LectorDiario lector;
        EXPECT_EQ(lector.abrir(ruta), sesion::LectorDiario::Apertura::ABIERTO);
        std::vector<std::string> lineas;
        while (const char* r = lector.siguiente())
            lineas.emplace_back(r, sesion::REGISTRO_DIARIO);
        EXPECT_FALSE(lector.fallo());
        EXPECT_EQ(lineas.size(), lector.lineas());
        return lineas;
    }
    // The lines as the library's vbLeerDiarioSesiones gives them.
    std::vector<std::string> leerConBiblioteca(uint32_t limite) {
        std::vector<std::string> lineas;
        EXPECT_EQ(b.vbAbrirDiarioSesiones(limite), 0);
        char registro[128];
        for (uint32_t i = 1; b.vbLeerDiarioSesiones(i, registro) == 0; ++i)
            lineas.emplace_back(registro, sizeof registro);
        b.vbCerrarDiarioSesiones();
        return lineas;
    }
};

TEST_F(LectorDiario, LasLineasDeLaBibliotecaEnSuOrden) {
    struct Caso {
        uint32_t limite; // kB
        int escritas;
        size_t leidas;
    } casos[] = {
        {0, 0, 0},  {0, 20, 20}, {1, 5, 5}, // not full yet
        {1, 7, 7},                          // full, not wrapped
        {1, 8, 7},                          // the eighth replaced the first
        {1, 20, 7},                         // wrapped more than once
        {1, 21, 7},                         // the next overwrite position back at 1
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << c.limite << " kB, " << c.escritas << " lines");
        std::filesystem::remove(fichero());
        std::vector<std::string> lineas;
        for (int i = 1; i <= c.escritas; ++i)
            lineas.push_back("linea " + std::to_string(i));
        escribir(lineas, c.limite);
        std::string antes = prueba::leerFichero(fichero());
        auto leidas = leer();
        ASSERT_EQ(leidas.size(), c.leidas);
        EXPECT_EQ(leidas, leerConBiblioteca(c.limite));
        if (!leidas.empty()) {
            EXPECT_EQ(leidas.back(), prueba::registroDe(lineas.back()));
        }
        EXPECT_EQ(prueba::leerFichero(fichero()), antes) << "a reader changes nothing";
    }
}

// The library opens the log for writing and lets others read it only: the
// reader gets in (mirasol.exe running), and the writer goes on writing while
// the reader holds the file.
TEST_F(LectorDiario, MientrasLaBibliotecaLoTieneAbierto) {
    escribir({"primera"}, 32);
    ASSERT_EQ(b.vbAbrirDiarioSesiones(32), 0);
    auto leidas = leer();
    ASSERT_EQ(leidas.size(), 1u);

    sesion::LectorDiario lector;
    ASSERT_EQ(lector.abrir(ruta), sesion::LectorDiario::Apertura::ABIERTO);
    std::string segunda = "segunda";
    EXPECT_EQ(b.vbEscribirDiarioSesiones(segunda.data(), uint32_t(segunda.size())), 0);
    // The lines the header counted when the reader opened the log.
    EXPECT_EQ(lector.lineas(), 1u);
    ASSERT_NE(lector.siguiente(), nullptr);
    EXPECT_EQ(lector.siguiente(), nullptr);
    EXPECT_EQ(leer().size(), 2u);
}

TEST_F(LectorDiario, LogsQueNoSeLeen) {
    sesion::LectorDiario lector;
    EXPECT_EQ(lector.abrir(ruta), sesion::LectorDiario::Apertura::NO_EXISTE);
    EXPECT_EQ(lector.lineas(), 0u);
    EXPECT_EQ(lector.siguiente(), nullptr);
    EXPECT_EQ(lector.abrir("C:\\no\\existe\\diario.msl"),
              sesion::LectorDiario::Apertura::NO_EXISTE);

    std::filesystem::create_directory(fichero());
    EXPECT_EQ(lector.abrir(ruta), sesion::LectorDiario::Apertura::NO_SE_ABRE);
    std::filesystem::remove(fichero());

    auto cabecera = [](uint32_t registros, uint32_t siguiente, uint32_t capacidad) {
        std::string c(128, '\0');
        for (int i = 0; i < 4; ++i) {
            c[i] = char(registros >> (8 * i));
            c[4 + i] = char(siguiente >> (8 * i));
            c[8 + i] = char(capacidad >> (8 * i));
        }
        return c;
    };
    struct Caso {
        const char* que;
        std::string bytes;
    } casos[] = {
        {"shorter than a header", std::string(100, '\0')},
        {"no header record", cabecera(0, 1, 0)},
        {"no next position", cabecera(1, 0, 0)},
        {"more records than the capacity", cabecera(9, 1, 8) + std::string(8 * 128, 'x')},
        {"next position outside the ring", cabecera(8, 8, 8) + std::string(7 * 128, 'x')},
        {"more records than the file holds", cabecera(3, 1, 0) + std::string(128, 'x')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        prueba::escribirFichero(fichero(), c.bytes);
        EXPECT_EQ(lector.abrir(ruta), sesion::LectorDiario::Apertura::CABECERA);
        EXPECT_EQ(lector.siguiente(), nullptr);
        EXPECT_EQ(b.vbAbrirDiarioSesiones(0), 2) << "the library refuses it too";
    }
}

TEST(CamposLinea, CuatroCamposEntreCeros) {
    struct Caso {
        std::string registro;
        std::string fecha, hora, accion, informacion;
    } casos[] = {
        {prueba::registroDe(prueba::lineaDe("01-ene-2027", "10:00:00", "Desconexi\xF3n", "Mi CPI")),
         "01-ene-2027", "10:00:00", "Desconexi\xF3n", "Mi CPI"},
        // The information runs to the end of a full record.
        {prueba::registroDe(prueba::lineaDe("f", "h", "a", std::string(128, 'i'))), "f", "h", "a",
         std::string(122, 'i')},
        {std::string(128, 'x'), std::string(128, 'x'), "", "", ""},
        {prueba::registroDe("solo fecha"), "solo fecha", "", "", ""},
        {std::string(128, '\0'), "", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro.substr(0, 20));
        auto campos = sesion::camposDe(c.registro.data());
        EXPECT_EQ(campos.fecha, c.fecha);
        EXPECT_EQ(campos.hora, c.hora);
        EXPECT_EQ(campos.accion, c.accion);
        EXPECT_EQ(campos.informacion, c.informacion);
    }
}

TEST_F(LectorDiario, RutaDeLaBiblioteca) {
    EXPECT_EQ(sesion::rutaDiario(b), "C:\\castamar\\diario.msl");
    ASSERT_EQ(platform::registry::writeString(platform::registry::LOCAL_MACHINE,
                                              "Software\\Castamar\\Mirasol\\general", "mirasol",
                                              "C:\\castamar\\"),
              platform::registry::OK);
    EXPECT_EQ(sesion::rutaDiario(b), "C:\\castamar\\diario.msl");
}

} // namespace
