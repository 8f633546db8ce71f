// What the tests of the browsers, the directory pages and the provider
// documents share: a machine with the installation directory C:\castamar,
// scripted boxes, browser records as the browser dialog writes them, and the
// recording stand-in browser (navegador_grabador.exe, named by $GRABADOR).
#pragma once

#include "apoyo_biblioteca.h"
#include "dialogos_guionizados.h"
#include "espera.h"
#include "maquina.h"
#include "marco.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "unidades.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace prueba {

inline const char* const CLAVE_NAVEGADORES = "Software\\Castamar\\Mirasol\\navegadores";
inline const char* const CLAVE_IE = "Software\\Microsoft\\Internet Explorer\\Main";
inline const char* const INI_GRABADOR = "C:\\WINDOWS\\grabador.ini";

// A browser subkey's values; a value left out is not written.
struct RegistroNavegador {
    std::optional<uint32_t> tipo = {};
    std::optional<std::string> pathExe = {}, pathIni = {};
    std::optional<uint32_t> claveRaiz = {};
    std::optional<std::string> seccion = {}, clave = {};
};

inline void definirNavegador(const std::string& nombre, const RegistroNavegador& r) {
    namespace reg = platform::registry;
    std::string ruta = std::string(CLAVE_NAVEGADORES) + "\\" + nombre;
    reg::Key k = 0;
    ASSERT_EQ(reg::createKey(reg::CURRENT_USER, ruta, &k), reg::OK);
    reg::closeKey(k);
    auto texto = [&](const char* valor, const std::optional<std::string>& t) {
        if (t) {
            ASSERT_EQ(reg::writeString(reg::CURRENT_USER, ruta, valor, *t), reg::OK);
        }
    };
    auto entero = [&](const char* valor, const std::optional<uint32_t>& n) {
        if (n) {
            ASSERT_EQ(reg::writeDword(reg::CURRENT_USER, ruta, valor, *n), reg::OK);
        }
    };
    entero("tipo", r.tipo);
    texto("pathExe", r.pathExe);
    texto("pathIni", r.pathIni);
    entero("claveRaiz", r.claveRaiz);
    texto("seccion", r.seccion);
    texto("clave", r.clave);
}

inline void activarNavegador(const std::string& nombre) {
    namespace reg = platform::registry;
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, CLAVE_NAVEGADORES, "activo", nombre), reg::OK);
}

// The recording browser's Windows path (through drive z:).
inline std::string rutaGrabador() {
    const char* ruta = std::getenv("GRABADOR");
    return ruta ? platform::files::toWindows(ruta) : std::string();
}

// The recording browser installed in the machine (a copy at
// C:\cpi\grabador.exe): the only kind of program that a provider's start
// document may start.
inline std::string instalarGrabador() {
    namespace fs = std::filesystem;
    auto carpeta = platform::files::toHost("C:\\cpi");
    const char* grabador = std::getenv("GRABADOR");
    if (!carpeta || !grabador)
        return {};
    fs::create_directories(*carpeta);
    fs::copy_file(grabador, *carpeta / "grabador.exe", fs::copy_options::overwrite_existing);
    return "C:\\cpi\\grabador.exe";
}

// The recording browser as the active browser, keeping its start page in
// its INI file (tipo 0) or in the registry place of the known browser 0.
inline void usarGrabador(bool enRegistro = false) {
    RegistroNavegador r{.tipo = 0,
                        .pathExe = rutaGrabador(),
                        .pathIni = INI_GRABADOR,
                        .claveRaiz = 0,
                        .seccion = "Main",
                        .clave = "Home Page"};
    std::string donde = std::string("ini|") + INI_GRABADOR + "|Main|Home Page";
    if (enRegistro) {
        r = {.tipo = 1,
             .pathExe = rutaGrabador(),
             .claveRaiz = mirasol::HKEY_CURRENT_USER,
             .seccion = CLAVE_IE,
             .clave = "Start Page"};
        donde = std::string("registro|") + CLAVE_IE + "|Start Page";
        platform::registry::Key k = 0;
        platform::registry::createKey(platform::registry::CURRENT_USER, CLAVE_IE, &k);
        platform::registry::closeKey(k);
    }
    definirNavegador("Grabador", r);
    activarNavegador("Grabador");
    ::setenv("NAVEGADOR_PAGINA", donde.c_str(), 1);
}

// What the recording browser wrote into `grabacion`, once it has (at most
// 20 s).
inline std::string esperarGrabacion(const std::filesystem::path& grabacion) {
    esperarCondicion([&] { return std::filesystem::exists(grabacion); }, 20000);
    return leerFichero(grabacion);
}

class ConNavegadores : public ::testing::Test {
protected:
    void SetUp() override {
        crearUnidades(maquina.raiz());
        std::filesystem::create_directories(maquina.raiz() / "c/castamar/html");
        escribirTexto(mirasol::HKEY_LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                      "mirasol", "C:\\castamar");
        mirasol::fijarTituloYVentana("Mirasol", 77);
        ::setenv("NAVEGADOR_GRABACION", grabacion().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("NAVEGADOR_PAGINA"); }

    void esperarError(mirasol::Mensaje m) {
        cajas.esperar(cp1252("Mirasol: error"), mirasol::texto(m),
                      platform::interaction::MB_ICONHAND | platform::interaction::MB_OK,
                      platform::interaction::IDOK);
    }

    void usarGrabador(bool enRegistro = false) { prueba::usarGrabador(enRegistro); }
    std::filesystem::path grabacion() const { return maquina.raiz() / "grabacion.txt"; }

    std::string esperarGrabacion() const { return prueba::esperarGrabacion(grabacion()); }

    std::string htmlHost(const std::string& nombre) const {
        return leerFichero(maquina.raiz() / "c/castamar" / nombre);
    }

    MaquinaTemporal maquina;
    ProveedorGuionizado cajas;
};

} // namespace prueba
