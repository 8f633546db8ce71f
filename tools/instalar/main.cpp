// mirasol-instalar: creates or updates a machine with the client's installation.
#include "escritorio.h"
#include "instalar.h"
#include "platform/machine.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

const char* const AYUDA =
    "uso: mirasol-instalar [--maquina DIR] [--demo] [--bin DIR] [--datos DIR]\n"
    "                      [--dibujos DIR] [--ayuda DIR]\n"
    "       mirasol-instalar --escritorio [--maquina DIR] [--bin DIR] [--dibujos DIR]\n"
    "\n"
    "Crea o pone al día una máquina: carpetas, enlaces de unidades y del puerto\n"
    "serie, el registro de los ficheros .reg de la instalación, los programas y\n"
    "los ficheros de datos. Conserva los datos del usuario (HKEY_CURRENT_USER,\n"
    "el diario de sesiones, la agenda de acceso remoto).\n"
    "\n"
    "  --maquina DIR  la carpeta de la máquina (si no, $MIRASOL_MAQUINA o\n"
    "                 $XDG_DATA_HOME/mirasol/maquina)\n"
    "  --demo         añade los ajustes del usuario de demostración\n"
    "  --bin DIR      de dónde se toman los programas\n"
    "  --datos DIR    los datos de la instalación\n"
    "  --dibujos DIR  los iconos y bitmaps dibujados\n"
    "  --ayuda DIR    los ficheros de ayuda comprimidos, por idioma\n"
    "  --escritorio   sólo escribe la entrada de escritorio (aplicaciones e iconos en\n"
    "                 $XDG_DATA_HOME) que abre Mirasol con la orden mirasol junto a\n"
    "                 este programa; la máquina se instala al abrirla la primera vez\n"
    "\n"
    "Sin --bin, --datos, --dibujos ni --ayuda se toma lo instalado junto a este\n"
    "programa (<prefijo>/lib/mirasol, <prefijo>/share/mirasol) o, en la carpeta\n"
    "de la compilación, lo compilado y la carpeta installation/ de las fuentes.\n";

std::filesystem::path carpetaPropia() {
    std::error_code e;
    auto yo = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::filesystem::current_path() : yo.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    instalar::Opciones o;
    bool escritorio = false;
    bool maquinaDada = false;
    const instalar::Origenes origenes = instalar::origenesPorDefecto(carpetaPropia());
    o.bin = origenes.bin;
    o.editor = origenes.editor;
    o.datos = origenes.datos;
    o.dibujos = origenes.dibujos;
    o.ayuda = origenes.ayuda;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool conValor = i + 1 < argc;
        if (a == "--demo") {
            o.demo = true;
        } else if (a == "--escritorio") {
            escritorio = true;
        } else if (a == "--maquina" && conValor) {
            o.maquina = argv[++i];
            maquinaDada = true;
        } else if (a == "--bin" && conValor) {
            o.bin = argv[++i];
        } else if (a == "--datos" && conValor) {
            o.datos = argv[++i];
        } else if (a == "--dibujos" && conValor) {
            o.dibujos = argv[++i];
        } else if (a == "--ayuda" && conValor) {
            o.ayuda = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::cout << AYUDA;
            return 0;
        } else {
            std::cerr << "mirasol-instalar: opción no válida: " << a << "\n\n" << AYUDA;
            return 2;
        }
    }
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
    if (!instalar::instalarMaquina(o, std::cout, std::cerr)) {
        std::cerr << "mirasol-instalar: la máquina " << o.maquina.string()
                  << " no ha quedado instalada\n";
        return 1;
    }
    return 0;
}
