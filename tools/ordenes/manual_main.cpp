// mirasol-manual: a build step that writes a host command's man page and
// bash completion from what the command says to --help and --version.
#include "manual.h"
#include "ordenes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// What `programa ARGUMENTO` prints on standard output; none when it fails.
std::optional<std::string> salidaDe(const std::string& programa, const char* argumento) {
    // The path reaches the shell between single quotes, inside which nothing can be escaped: each
    // quote closes them, adds \' and opens them again, so it's becomes 'it'\''s'. `argumento` goes
    // in unquoted and has to be a plain word.
    std::string orden = "'";
    for (char c : programa)
        orden += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // With /dev/null as its input, a program that reads finds the end at once instead of holding
    // up the build.
    orden += std::string("' ") + argumento + " </dev/null";
    FILE* tubo = ::popen(orden.c_str(), "r");
    if (!tubo)
        return std::nullopt;
    std::string texto;
    char trozo[4096];
    for (size_t n; (n = std::fread(trozo, 1, sizeof trozo, tubo)) > 0;)
        texto.append(trozo, n);
    // The status is known only after the output has been read to its end; any but 0 discards the
    // text collected.
    if (::pclose(tubo) != 0)
        return std::nullopt;
    return texto;
}

bool escribir(const std::string& fichero, const std::string& texto) {
    std::filesystem::path f(fichero);
    // The error is not looked at: a folder that could not be made shows as a stream that does not
    // open, and the result is false.
    std::error_code e;
    if (f.has_parent_path())
        std::filesystem::create_directories(f.parent_path(), e);
    std::ofstream salida(f, std::ios::binary | std::ios::trunc);
    // A short text can stay in the buffer after write(), so a full disk may show only at the
    // flush.
    return salida.write(texto.data(), static_cast<std::streamsize>(texto.size())) && salida.flush();
}

} // namespace

int main(int argc, char** argv) {
    ordenes::Linea linea("mirasol-manual",
                         "Escribe la página de manual y el completado de bash de una orden "
                         "a partir de lo que dice con --help y --version.");
    std::string programa, manual, completado;
    auto& app = linea.app();
    app.add_option("PROGRAMA", programa, "la orden")->required()->type_name("RUTA");
    app.add_option("--manual", manual, "escribe su página de manual en este fichero")
        ->type_name("FICHERO");
    app.add_option("--completado", completado, "escribe su completado de bash en este fichero")
        ->type_name("FICHERO");
    if (auto fin = linea.analizar(argc, argv, std::cout, std::cerr))
        return *fin;

    auto ayuda = salidaDe(programa, "--help");
    auto version = salidaDe(programa, "--version");
    if (!ayuda || !version) {
        std::cerr << "mirasol-manual: " << programa << " no responde a --help y --version\n";
        return 1;
    }
    std::string nombre = std::filesystem::path(programa).filename().string();
    std::string numero = version->substr(0, version->find('\n'));
    // The last word of the first line: "mirasol-manual (Mirasol) 1.2" gives "1.2". With no blank,
    // npos + 1 wraps to 0 and the line stays whole.
    numero = numero.substr(numero.rfind(' ') + 1);
    ordenes::Ayuda leida = ordenes::leerAyuda(*ayuda);
    if (leida.sinopsis.empty()) {
        std::cerr << "mirasol-manual: la ayuda de " << nombre << " no empieza por \"Uso: \"\n";
        return 1;
    }
    if (!manual.empty() && !escribir(manual, ordenes::manual(leida, nombre, numero))) {
        std::cerr << "mirasol-manual: no se puede escribir " << manual << "\n";
        return 1;
    }
    if (!completado.empty() && !escribir(completado, ordenes::completadoBash(leida, nombre))) {
        std::cerr << "mirasol-manual: no se puede escribir " << completado << "\n";
        return 1;
    }
    return 0;
}
