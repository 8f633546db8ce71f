// mirasol-dibujar: renders the artwork's SVG sources into the files the
// machine's programs read, after a list of drawings (a build step).
#include "dibujar.h"

#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const AYUDA =
    "uso: mirasol-dibujar LISTA FUENTES DESTINO [--hoja FICHERO.png]\n"
    "\n"
    "Dibuja cada línea de LISTA (salida formato tamaño fuente [CLAVE=valor ...])\n"
    "desde los SVG de FUENTES en DESTINO; --hoja escribe además una hoja de\n"
    "contactos de todos los dibujos a su tamaño y a cuatro veces su tamaño.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--hoja")) {
        std::cerr << AYUDA;
        return 2;
    }
    // Text needs a font database, hence an application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacion(argc, argv);
    std::ifstream f(argv[1], std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f) {
        std::cerr << "mirasol-dibujar: no se puede leer " << argv[1] << "\n";
        return 1;
    }
    std::string error;
    auto dibujos = dibujar::leerLista(texto, &error);
    if (!dibujos) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    for (const auto& d : *dibujos) {
        if (!dibujar::dibujar(d, argv[2], argv[3], &error)) {
            std::cerr << argv[1] << ":" << d.linea << ": " << error << "\n";
            return 1;
        }
    }
    if (argc == 6) {
        std::filesystem::path hoja = argv[5];
        std::error_code e;
        std::filesystem::create_directories(hoja.parent_path(), e);
        if (!dibujar::hojaDeContactos(*dibujos, argv[3])
                 .save(QString::fromStdString(hoja.string()))) {
            std::cerr << "mirasol-dibujar: no se puede escribir " << hoja.string() << "\n";
            return 1;
        }
    }
    return 0;
}
