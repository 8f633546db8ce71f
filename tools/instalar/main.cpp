// mirasol-instalar: creates or updates a machine with the client's installation.
#include "escritorio.h"
#include "instalar.h"
#include "ordenes.h"
#include "platform/machine.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

const char* const DESCRIPCION =
    "Crea o pone al día una máquina. Escribe sus carpetas, los enlaces de unidades y del puerto "
    "serie, el registro de los ficheros .reg de la instalación, los programas y los ficheros de "
    "datos, y conserva los datos del usuario (HKEY_CURRENT_USER, el diario de sesiones, la "
    "agenda de acceso remoto).";

std::filesystem::path carpetaPropia() {
    std::error_code e;
    auto yo = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::filesystem::current_path() : yo.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    instalar::Opciones o;
    bool escritorio = false;
    o.bin = carpetaPropia();
    o.editor = carpetaPropia() / "mirasol-reg";
    o.datos = MIRASOL_DATOS_INSTALACION;
    o.dibujos = MIRASOL_DIBUJOS;
    o.ayuda = MIRASOL_AYUDA_COMPRIMIDA;
    ordenes::Linea linea("mirasol-instalar", DESCRIPCION);
    linea.sinopsis({"[--maquina DIR] [--demo] [--bin DIR] [--datos DIR] [--dibujos DIR] "
                    "[--ayuda DIR]",
                    "--escritorio [--maquina DIR] [--bin DIR] [--dibujos DIR]"});
    CLI::App& app = linea.app();
    linea.opcionMaquina();
    app.add_flag("--demo", o.demo)->description("añade los ajustes del usuario de demostración");
    auto carpeta = [&](const char* nombre, std::filesystem::path& destino, const char* que) {
        app.add_option(nombre, destino)->description(que)->type_name("DIR");
    };
    carpeta("--bin", o.bin,
            "de dónde se copian los programas (si no, la carpeta de este programa)");
    carpeta("--datos", o.datos,
            "los datos de la instalación (si no, " MIRASOL_DATOS_INSTALACION ")");
    carpeta("--dibujos", o.dibujos, "los iconos y bitmaps dibujados (si no, " MIRASOL_DIBUJOS ")");
    carpeta("--ayuda", o.ayuda,
            "los ficheros de ayuda comprimidos, por idioma (si no, " MIRASOL_AYUDA_COMPRIMIDA ")");
    app.add_flag("--escritorio", escritorio)
        ->description("sólo escribe la entrada de escritorio (aplicaciones e icono en "
                      "$XDG_DATA_HOME) que abre Mirasol con la orden mirasol de BIN; la máquina "
                      "se instala al abrirla la primera vez");
    linea.pie(
        {{},
         {{0, "hecho"}, {1, "la máquina o la entrada de escritorio no han quedado instaladas"}},
         {}});
    if (auto fin = linea.analizar(argc, argv, std::cout, std::cerr))
        return *fin;
    bool maquinaDada = linea.maquina().has_value();
    if (maquinaDada)
        o.maquina = *linea.maquina();
    if (o.maquina.empty())
        o.maquina = platform::machine::root();
    if (escritorio) {
        instalar::OpcionesEscritorio e;
        e.orden = std::filesystem::absolute(o.bin / "mirasol");
        e.dibujos = o.dibujos;
        // The entry names the machine when it is not the default one.
        const char* variable = std::getenv("MIRASOL_MAQUINA");
        if (maquinaDada || (variable && *variable))
            e.maquina = std::filesystem::absolute(o.maquina);
        e.destino = instalar::carpetaDatosUsuario();
        if (!instalar::instalarEscritorio(e, std::cerr)) {
            std::cerr << "mirasol-instalar: la entrada de escritorio no ha quedado escrita\n";
            return 1;
        }
        std::cout << (e.destino / "applications" / instalar::NOMBRE_ENTRADA).string() << "\n";
        return 0;
    }
    if (!instalar::instalarMaquina(o, std::cerr)) {
        std::cerr << "mirasol-instalar: la máquina " << o.maquina.string()
                  << " no ha quedado instalada\n";
        return 1;
    }
    return 0;
}
