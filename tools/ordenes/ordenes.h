// The conventions every host command follows, over one option parser
// (CLI11): -h and --help print the usage on standard output and exit 0,
// --version prints the project's version, a wrong use (an unknown option, a
// missing operand or value, a value that does not fit) is said on standard
// error and exits USO_INCORRECTO, and --maquina names a machine.
//
// The help is written in one house format, which mirasol-manual turns into
// the command's man page and bash completion (manual.h):
//
//   Uso: NOMBRE [opciones] ORDEN [argumentos]     the synopsis; more forms
//     o: NOMBRE --otra-forma                      follow as "  o: ..."
//
//   Description paragraphs; the first sentence is the man page's summary.
//
//   Órdenes:                                      a section: its title at
//     orden OPERANDO              description     column 0 ending in ":",
//       --opcion VALOR            description     items at column 2 (options
//                                 continuation    of an item at column 4),
//                                                 descriptions at column 30
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordenes {

// The project's version (CMake's PROJECT_VERSION).
const char* version();

// The exit status of a wrong use, the same for every host command.
inline constexpr int USO_INCORRECTO = 2;

// The column at which descriptions start, and the width of the help's lines.
inline constexpr size_t COLUMNA_DESCRIPCION = 30;
inline constexpr size_t ANCHO = 79;

// The help of a command in the house format (CLI11's formatter).
class Formato : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string nombre,
                          CLI::AppFormatMode modo) const override;
    // Synopsis lines of `app` after "Uso: NOMBRE", in place of the one made
    // from its options and operands.
    void sinopsis(const CLI::App* app, std::vector<std::string> lineas) {
        sinopsis_[app] = std::move(lineas);
    }

private:
    std::map<const CLI::App*, std::vector<std::string>> sinopsis_;
};

// A host command's line. Options, operands and subcommands are added to
// app() as CLI11 has them; descriptions, footers and value names (the
// option's type_name: DIR, FICHERO, N...) are Spanish.
class Linea {
public:
    // `descripcion`: the command's paragraphs (see above).
    Linea(std::string nombre, std::string descripcion);

    CLI::App& app() { return app_; }
    const std::string& nombre() const { return nombre_; }
    void sinopsis(std::vector<std::string> lineas) { sinopsis(app_, std::move(lineas)); }
    void sinopsis(const CLI::App& app, std::vector<std::string> lineas) {
        formato_->sinopsis(&app, std::move(lineas));
    }

    // The help's footer: `notas` (paragraphs, as they are), the exit
    // statuses under `titulo` (the wrong use's is added), and the
    // environment variables read (MIRASOL_MAQUINA with --maquina).
    struct Pie {
        std::string notas;
        std::vector<std::pair<int, std::string>> estados;
        std::vector<std::pair<std::string, std::string>> entorno;
        std::string titulo = "Estado de salida";
    };
    void pie(const Pie& p);

    // Adds --maquina DIR to this app (subcommands take it through
    // fallthrough). After a parse maquina() is the folder given, made
    // absolute; the command points the process at it
    // (platform::machine::setRoot), so that the registry, the library and
    // every program started afterwards use that machine.
    void opcionMaquina();
    const std::optional<std::filesystem::path>& maquina() const { return maquina_; }

    // Parses the arguments (after the program's name). None: the command
    // runs. Otherwise the status to exit with: 0 after the help or the
    // version, printed on `salida`; USO_INCORRECTO after the wrong use's
    // message on `errores`.
    std::optional<int> analizar(const std::vector<std::string>& argumentos, std::ostream& salida,
                                std::ostream& errores);
    std::optional<int> analizar(int argc, char** argv, std::ostream& salida, std::ostream& errores);

    // The Spanish message of a wrong use that the parse of app() ended with.
    std::string mensaje(const CLI::ParseError& e) const;

private:
    std::string nombre_;
    std::shared_ptr<Formato> formato_;
    CLI::App app_;
    std::string textoMaquina_;
    std::optional<std::filesystem::path> maquina_;
};

// Whether an option takes a value (a flag does not).
inline bool llevaValor(const CLI::Option* o) {
    return o->get_items_expected_max() > 0;
}

// A value that must be a whole number of at most nine digits; `falta`
// completes the message "necesita ..." ("un número de segundos").
CLI::Validator numero(const std::string& falta);
// A value that must be one of `valores`.
CLI::Validator unoDe(std::vector<std::string> valores);

} // namespace ordenes
