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

// The folder of the running executable, from which main derives its default sources. The kernel's
// link /proc/self/exe gives the real path however the program was called, through PATH or a
// symbolic link. If it cannot be read, the current folder stands in.
std::filesystem::path carpetaPropia() {
    std::error_code e;
    auto yo = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::filesystem::current_path() : yo.parent_path();
}

} // namespace

// The defaults are put into `o` before the parsing, so that an option left out keeps its default
// and one given replaces it. After that there are two separate ends: with --escritorio the desktop
// entry is written and no machine is installed; without it the machine is.
int main(int argc, char** argv) {
    instalar::Opciones o;
    bool escritorio = false;
    // Kept unchanged beside `o`: the desktop branch compares the two to tell whether --bin or
    // --dibujos named another folder.
    const instalar::Origenes origenes = instalar::origenesPorDefecto(carpetaPropia());
    o.bin = origenes.bin;
    o.editor = origenes.editor;
    o.datos = origenes.datos;
    o.dibujos = origenes.dibujos;
    o.ayuda = origenes.ayuda;
    ordenes::Linea linea("mirasol-instalar", DESCRIPCION);
    linea.sinopsis({"[--maquina DIR] [--demo] [--bin DIR] [--datos DIR] [--dibujos DIR] "
                    "[--ayuda DIR]",
                    "--escritorio [--maquina DIR] [--bin DIR] [--dibujos DIR]"});
    CLI::App& app = linea.app();
    linea.opcionMaquina();
    app.add_flag("--demo", o.demo)->description("añade los ajustes del usuario de demostración");
    // The parser writes straight into `destino`, a field of `o`, when the line is analysed further
    // down. `o` must therefore stay alive and in place until then.
    auto carpeta = [&](const char* nombre, std::filesystem::path& destino, const char* que) {
        app.add_option(nombre, destino)->description(que)->type_name("DIR");
    };
    carpeta("--bin", o.bin, "de dónde se toman los programas");
    carpeta("--datos", o.datos, "los datos de la instalación");
    carpeta("--dibujos", o.dibujos, "los iconos y bitmaps dibujados");
    carpeta("--ayuda", o.ayuda, "los ficheros de ayuda comprimidos, por idioma");
    app.add_flag("--escritorio", escritorio)
        ->description("sólo escribe la entrada de escritorio (aplicaciones e iconos en "
                      "$XDG_DATA_HOME) que abre Mirasol con la orden mirasol junto a este "
                      "programa; la máquina se instala al abrirla la primera vez");
    linea.pie(
        {"Sin --bin, --datos, --dibujos ni --ayuda se toma lo instalado junto a este\n"
         "programa (<prefijo>/lib/mirasol, <prefijo>/share/mirasol) o, en la carpeta\n"
         "de la compilación, lo compilado y la carpeta installation/ de las fuentes.\n",
         {{0, "hecho"}, {1, "la máquina o la entrada de escritorio no han quedado instaladas"}},
         {}});
    // A value here means that the run ends with it as exit code; without one the options are
    // filled in and the work goes on.
    if (auto fin = linea.analizar(argc, argv, std::cout, std::cerr))
        return *fin;
    // Remembered apart from the path, because the root filled in below would hide whether the user
    // named a machine.
    bool maquinaDada = linea.maquina().has_value();
    if (maquinaDada)
        o.maquina = *linea.maquina();
    if (o.maquina.empty())
        o.maquina = platform::machine::root();
    if (escritorio) {
        instalar::OpcionesEscritorio e;
        // --bin and --dibujos name another build's command and icons.
        e.orden =
            std::filesystem::absolute(o.bin == origenes.bin ? origenes.orden : o.bin / "mirasol");
        e.iconos = o.dibujos == origenes.dibujos ? origenes.iconos : o.dibujos / "escritorio";
        e.modelo = origenes.entrada;
        // The entry names the machine when it is not the default one.
        const char* variable = std::getenv("MIRASOL_MAQUINA");
        // A variable that is set but empty counts as not set. The path is made absolute because
        // the entry is opened later, from a folder that need not be this one.
        if (maquinaDada || (variable && *variable))
            e.maquina = std::filesystem::absolute(o.maquina);
        e.destino = instalar::carpetaDatosUsuario();
        if (!instalar::instalarEscritorio(e, std::cerr)) {
            std::cerr << "mirasol-instalar: la entrada de escritorio no ha quedado escrita\n";
            return 1;
        }
        // Standard output receives just the path of the entry written, and failures go to the
        // error stream, so a script can take the output as it is.
        std::cout << (e.destino / "applications" / instalar::NOMBRE_ENTRADA).string() << "\n";
        return 0;
    }
    if (!instalar::instalarMaquina(o, std::cout, std::cerr)) {
        std::cerr << "mirasol-instalar: la máquina " << o.maquina.string()
                  << " no ha quedado instalada\n";
        return 1;
    }
    return 0;
}
