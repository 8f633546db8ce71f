// mirasol-dibujar: renders the artwork's SVG sources into the files the
// machine's programs read, after a list of drawings (a build step).
#include "dibujar.h"
#include "ordenes.h"

#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const DESCRIPCION =
    "Dibuja los gráficos de la instalación a partir de sus fuentes SVG. Cada línea de LISTA "
    "(salida formato tamaño fuente [CLAVE=valor ...]) se dibuja desde los SVG de FUENTES en "
    "DESTINO; --hoja escribe además una hoja de contactos de todos los dibujos a su tamaño y a "
    "cuatro veces su tamaño.";

} // namespace

int main(int argc, char** argv) {
    std::string lista, fuentes, destino, hojaPedida;
    ordenes::Linea linea("mirasol-dibujar", DESCRIPCION);
    CLI::App& app = linea.app();
    // Binds a required operand to its variable by reference. The variables are filled when
    // linea.analizar runs, so they are declared before it and stay empty until then.
    auto operando = [&](const char* nombre, std::string& valor, const char* que) {
        app.add_option(nombre, valor)->description(que)->required()->type_name(nombre);
    };
    operando("LISTA", lista, "la lista de dibujos");
    operando("FUENTES", fuentes, "la carpeta de los SVG");
    operando("DESTINO", destino, "la carpeta donde se escriben");
    app.add_option("--hoja", hojaPedida)
        ->description("escribe también la hoja de contactos en este PNG")
        ->type_name("FICHERO.png");
    // The exit codes shown in the help; the returns of 1 below must agree with them.
    linea.pie({{}, {{0, "hecho"}, {1, "un dibujo no se pudo leer o escribir"}}, {}});
    if (auto fin = linea.analizar(argc, argv, std::cout, std::cerr))
        return *fin;
    // Text needs a font database, hence an application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is told of one argument only, the program's name, so it does not interpret operands
    // already parsed. QGuiApplication keeps a reference to the count, which is why it is a
    // variable that lives as long as the application.
    int argcQt = 1;
    QGuiApplication aplicacion(argcQt, argv);
    std::ifstream f(lista, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Reading through the buffer iterators does not mark the stream at its end, so an empty list
    // is not taken for an unreadable one.
    if (!f) {
        std::cerr << "mirasol-dibujar: no se puede leer " << lista << "\n";
        return 1;
    }
    std::string error;
    auto dibujos = dibujar::leerLista(texto, &error);
    if (!dibujos) {
        std::cerr << lista << ": " << error << "\n";
        return 1;
    }
    // Stops at the first failure; files from earlier lines stay written. The message carries the
    // list's name and line, in the form compilers use.
    for (const auto& d : *dibujos) {
        if (!dibujar::dibujar(d, fuentes, destino, &error)) {
            std::cerr << lista << ":" << d.linea << ": " << error << "\n";
            return 1;
        }
    }
    // Comes last because the sheet is made from the files the loop has just written.
    if (!hojaPedida.empty()) {
        std::filesystem::path hoja = hojaPedida;
        std::error_code e;
        // The error is left aside: a name without a folder has nothing to create, and a folder
        // that is really missing makes save fail.
        std::filesystem::create_directories(hoja.parent_path(), e);
        if (!dibujar::hojaDeContactos(*dibujos, destino)
                 .save(QString::fromStdString(hoja.string()))) {
            std::cerr << "mirasol-dibujar: no se puede escribir " << hoja.string() << "\n";
            return 1;
        }
    }
    return 0;
}
