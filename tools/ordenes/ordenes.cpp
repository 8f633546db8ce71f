// The host commands' conventions over CLI11: the help in the house format,
// the version, and wrong uses said in Spanish (see ordenes.h).
#include "ordenes.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace ordenes {

const char* version() {
    return MIRASOL_VERSION;
}

namespace {

// Columns a UTF-8 text takes: its code points.
size_t columnas(const std::string& texto) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Órdenes" is 8 bytes but
    // 7 columns. With size() the descriptions after accented terms would be out of line.
    return static_cast<size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// `texto`'s words in lines of at most ANCHO columns: the first goes on from
// column `columna` (where the line already is), the others start at
// `sangria`. Paragraphs (an empty line) are kept, with an empty line between.
std::string envolver(const std::string& texto, size_t sangria, size_t columna) {
    // First the text is cut into paragraphs, then each one is filled word by word. A single line
    // break counts as a blank, so the breaks inside a paragraph of the source text do not reach
    // the help.
    std::string out;
    std::istringstream parrafos(texto);
    std::string linea, parrafo;
    std::vector<std::string> bloques;
    while (std::getline(parrafos, linea)) {
        if (linea.find_first_not_of(' ') == std::string::npos) {
            if (!parrafo.empty())
                bloques.push_back(parrafo);
            parrafo.clear();
            continue;
        }
        parrafo += (parrafo.empty() ? "" : " ") + linea;
    }
    if (!parrafo.empty())
        bloques.push_back(parrafo);
    for (size_t b = 0; b < bloques.size(); ++b) {
        if (b > 0) {
            out += "\n\n" + std::string(sangria, ' ');
            columna = sangria;
        }
        std::istringstream palabras(bloques[b]);
        std::string palabra;
        bool primera = true;
        while (palabras >> palabra) {
            size_t ancho = columnas(palabra);
            // The 1 is the blank before the word. From column 30, words and blanks adding up to 49
            // columns end exactly at 79 and stay; one more moves the word down. `primera` keeps a
            // word wider than the line from being broken off again and again: it goes out whole,
            // past ANCHO.
            if (!primera && columna + 1 + ancho > ANCHO) {
                out += "\n" + std::string(sangria, ' ');
                columna = sangria;
                primera = true;
            }
            if (!primera) {
                out += ' ';
                ++columna;
            }
            out += palabra;
            columna += ancho;
            primera = false;
        }
    }
    return out;
}

// One item of a section: the term at `sangria`, its description at
// COLUMNA_DESCRIPCION (on the next line when the term reaches it).
std::string elemento(const std::string& termino, const std::string& descripcion, size_t sangria) {
    std::string linea = std::string(sangria, ' ') + termino;
    if (descripcion.empty())
        return linea + "\n";
    size_t columna = columnas(linea);
    // At least two blanks must separate term and description. At `sangria` 2 a term of 26 columns
    // ends at 28 and stays on the line; one of 27 sends the description to the next. This also
    // keeps the subtraction below, which is unsigned, from wrapping round.
    if (columna + 2 > COLUMNA_DESCRIPCION) {
        linea += "\n";
        columna = 0;
    }
    linea += std::string(COLUMNA_DESCRIPCION - columna, ' ');
    return linea + envolver(descripcion, COLUMNA_DESCRIPCION, COLUMNA_DESCRIPCION) + "\n";
}

bool variosValores(const CLI::Option* o) {
    // CLI11 gives this maximum to an option that takes any number of values; a fixed count stays
    // below it and gets no "...".
    return o->get_items_expected_max() >= CLI::detail::expected_max_vector_size;
}

// "-o FICHERO", "-h, --help".
std::string terminoOpcion(const CLI::Option* o) {
    std::string t;
    for (const auto& s : o->get_snames())
        t += (t.empty() ? "-" : ", -") + s;
    for (const auto& l : o->get_lnames())
        t += (t.empty() ? "--" : ", --") + l;
    if (llevaValor(o) && !o->get_type_name().empty())
        t += " " + o->get_type_name();
    return t;
}

// An operand as the synopsis writes it: "NOMBRE", "[CLAVE]", "FICHERO...".
std::string usoOperando(const CLI::Option* o) {
    std::string t = o->get_name(true, false) + (variosValores(o) ? "..." : "");
    return o->get_required() ? t : "[" + t + "]";
}

std::vector<const CLI::Option*> operandos(const CLI::App* app) {
    return app->get_options([](const CLI::Option* o) { return o->get_positional(); });
}

// The options that the help lists (not the hidden ones, which have no
// group), help and version last.
std::vector<const CLI::Option*> opciones(const CLI::App* app, bool conAyuda) {
    auto lista = app->get_options([app](const CLI::Option* o) {
        return o->nonpositional() && !o->get_group().empty() && o != app->get_help_ptr() &&
               o != app->get_version_ptr();
    });
    // Left out when the caller only asks whether there are options of its own, or lists those of a
    // subcommand or a parent, where help and version would be repeated. Either pointer is null
    // when the app has no such flag.
    if (conAyuda)
        for (const CLI::Option* o : {app->get_help_ptr(), app->get_version_ptr()})
            if (o)
                lista.push_back(o);
    return lista;
}

std::vector<const CLI::App*> subordenes(const CLI::App* app) {
    // CLI11 keeps option groups as subcommands without a name; they are no order the user can
    // type.
    return app->get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); });
}

std::string usoOperandos(const CLI::App* app) {
    std::string t;
    for (const CLI::Option* o : operandos(app))
        t += " " + usoOperando(o);
    return t;
}

std::string seccionOpciones(const char* titulo, const std::vector<const CLI::Option*>& lista) {
    if (lista.empty())
        return {};
    std::string out = std::string("\n") + titulo + ":\n";
    for (const CLI::Option* o : lista)
        out += elemento(terminoOpcion(o), o->get_description(), 2);
    return out;
}

} // namespace

std::string Formato::make_help(const CLI::App* app, std::string nombre, CLI::AppFormatMode) const {
    std::string out;
    auto propia = sinopsis_.find(app);
    if (propia != sinopsis_.end()) {
        // Both prefixes are five columns wide, so the command's name lines up in every form.
        for (size_t i = 0; i < propia->second.size(); ++i)
            out += (i == 0 ? "Uso: " : "  o: ") + nombre + " " + propia->second[i] + "\n";
    } else {
        out += "Uso: " + nombre;
        // The top command says [opciones] even with none of its own; a subcommand says it only
        // when it has some to list.
        if (!opciones(app, false).empty() || app->get_parent() == nullptr)
            out += " [opciones]";
        out += usoOperandos(app);
        if (!subordenes(app).empty())
            out += app->get_require_subcommand_min() > 0 ? " ORDEN [argumentos]"
                                                         : " [ORDEN [argumentos]]";
        out += "\n";
    }
    if (!app->get_description().empty())
        out += "\n" + envolver(app->get_description(), 0, 0) + "\n";

    auto argumentos = operandos(app);
    if (!argumentos.empty()) {
        out += "\nArgumentos:\n";
        for (const CLI::Option* o : argumentos)
            out += elemento(o->get_name(true, false) + (variosValores(o) ? "..." : ""),
                            o->get_description(), 2);
    }
    auto subs = subordenes(app);
    if (!subs.empty()) {
        out += "\nÓrdenes:\n";
        for (const CLI::App* s : subs) {
            // The operands go into the term, as in "definir NOMBRE", and the options follow two
            // columns further in: that indentation is what ties them to this subcommand in the
            // house format.
            out += elemento(s->get_name() + usoOperandos(s), s->get_description(), 2);
            for (const CLI::Option* o : opciones(s, false))
                out += elemento(terminoOpcion(o), o->get_description(), 4);
        }
    }
    out += seccionOpciones("Opciones", opciones(app, true));
    // A subcommand takes its parent's options too.
    if (const CLI::App* padre = app->get_parent(); padre && app->get_fallthrough())
        out += seccionOpciones("Opciones generales", opciones(padre, false));
    // CLI11 copies the footer to a subcommand when it is created, so a footer equal to the
    // parent's is left out here and the exit statuses are not repeated in each subcommand's help.
    std::string pie = app->get_footer();
    if (!pie.empty() && (!app->get_parent() || pie != app->get_parent()->get_footer()))
        out += "\n" + pie + (pie.back() == '\n' ? "" : "\n");
    return out;
}

CLI::Validator numero(const std::string& falta) {
    return CLI::Validator(
        [falta](std::string& valor) -> std::string {
            // Nine digits keep the value at 999999999 or less, which fits a 32-bit int, so a later
            // conversion cannot overflow. Signs, blanks and points are refused too: "-5" and "1.5"
            // do not pass.
            bool bien = !valor.empty() && valor.size() <= 9 &&
                        valor.find_first_not_of("0123456789") == std::string::npos;
            return bien ? std::string() : "necesita " + falta;
        },
        "");
}

CLI::Validator unoDe(std::vector<std::string> valores) {
    return CLI::Validator(
        [valores](std::string& valor) -> std::string {
            // The match is exact, capitals included. The list is captured by value because the
            // validator is kept by the option and outlives this call.
            if (std::find(valores.begin(), valores.end(), valor) != valores.end())
                return {};
            std::string lista;
            for (const auto& v : valores)
                lista += (lista.empty() ? "" : ", ") + v;
            return "\"" + valor + "\" no es " + lista;
        },
        "");
}

// `app_` is built from `nombre_`, not from the parameter, which has been moved from by then; this
// holds because `nombre_` is declared before `app_` in the class.
Linea::Linea(std::string nombre, std::string descripcion)
    : nombre_(std::move(nombre)), formato_(std::make_shared<Formato>()),
      app_(std::move(descripcion), nombre_) {
    // Before any subcommand, which takes these from its parent.
    app_.formatter(formato_);
    app_.set_help_flag("-h,--help", "muestra esta ayuda y termina");
    // The number must stay the last word of this text: mirasol-manual takes what follows the last
    // blank as the version for the page's footer.
    app_.set_version_flag("--version", nombre_ + " (Mirasol) " + version(),
                          "muestra la versión y termina");
    app_.fallthrough();
}

void Linea::opcionMaquina() {
    // CLI11 writes the value into `textoMaquina_` during the parse; analizar() turns it into the
    // path that maquina() returns.
    app_.add_option("--maquina", textoMaquina_,
                    "la carpeta de la máquina (si no, $MIRASOL_MAQUINA o "
                    "$XDG_DATA_HOME/mirasol/maquina)")
        ->type_name("DIR");
}

void Linea::pie(const Pie& p) {
    std::string texto = p.notas;
    auto estados = p.estados;
    // A command that describes status 2 in its own words keeps them; the common text is added only
    // when that code is absent. The sort then puts it in place, so 0, 1 and 3 become 0, 1, 2, 3.
    if (std::none_of(estados.begin(), estados.end(),
                     [](const auto& e) { return e.first == USO_INCORRECTO; }))
        estados.emplace_back(USO_INCORRECTO, "uso incorrecto");
    std::sort(estados.begin(), estados.end());
    if (!texto.empty())
        texto += "\n";
    texto += p.titulo + ":\n";
    for (const auto& [codigo, que] : estados)
        texto += elemento(std::to_string(codigo), que, 2);
    auto entorno = p.entorno;
    // The option has to exist already, so opcionMaquina() must be called before pie(); otherwise
    // the variable is missing from the help.
    if (app_.get_option_no_throw("--maquina"))
        entorno.insert(entorno.begin(), {"MIRASOL_MAQUINA", "la máquina, si no se da --maquina"});
    if (!entorno.empty()) {
        texto += "\nEntorno:\n";
        for (const auto& [variable, que] : entorno)
            texto += elemento(variable, que, 2);
    }
    app_.footer(texto);
}

std::optional<int> Linea::analizar(const std::vector<std::string>& argumentos, std::ostream& salida,
                                   std::ostream& errores) {
    // CLI11 reports help and version as exceptions that derive from ParseError, so their handlers
    // must come before the general one, or --help would end as a wrong use with status 2.
    try {
        // CLI11 takes the words last first.
        std::vector<std::string> alReves(argumentos.rbegin(), argumentos.rend());
        app_.parse(alReves);
    } catch (const CLI::CallForHelp&) {
        // help() goes down to the subcommand that was parsed, so "orden --help" prints the help of
        // that subcommand.
        salida << app_.help();
        return 0;
    } catch (const CLI::CallForVersion& v) {
        salida << v.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        errores << nombre_ << ": " << mensaje(e) << "\nPruebe \"" << nombre_
                << " --help\" para más información.\n";
        return USO_INCORRECTO;
    }
    // Resolved now, against the folder the command was started in, so that a later change of
    // folder does not move it. An empty text leaves maquina() without a value.
    if (!textoMaquina_.empty())
        maquina_ = std::filesystem::absolute(textoMaquina_);
    return std::nullopt;
}

std::optional<int> Linea::analizar(int argc, char** argv, std::ostream& salida,
                                   std::ostream& errores) {
    return analizar(std::vector<std::string>(argv + 1, argv + argc), salida, errores);
}

namespace {

// The subcommand the parse reached (the app itself when none).
const CLI::App* alcanzada(const CLI::App* app) {
    // Without arguments get_subcommands() gives the subcommands found in the parse, not those
    // defined, so this follows the typed words down.
    for (;;) {
        auto elegidas = app->get_subcommands();
        if (elegidas.empty())
            return app;
        app = elegidas.front();
    }
}

// What comes before ": " in CLI11's messages: the option's name.
std::string nombreEn(const std::string& texto) {
    return texto.substr(0, texto.find(": "));
}

} // namespace

std::string Linea::mensaje(const CLI::ParseError& e) const {
    const CLI::App* app = alcanzada(&app_);
    // What was left over, with the "--" that ended the options.
    std::vector<std::string> sobrantes = app_.remaining(true);
    std::erase(sobrantes, "--");
    // A lone "-" is an operand by custom, hence the length; "-5" does count as an option.
    auto desconocida = std::find_if(sobrantes.begin(), sobrantes.end(), [](const std::string& a) {
        return a.size() > 1 && a[0] == '-';
    });
    std::string texto = e.what();
    // An unknown option says more than what it left missing.
    bool sobra = dynamic_cast<const CLI::ExtrasError*>(&e);
    // CLI11 checks what is required before what is left over, so "mirasol-manual --manul" arrives
    // as a missing PROGRAMA. The mistyped option is named instead, as the likelier cause.
    if ((sobra || dynamic_cast<const CLI::RequiredError*>(&e)) && desconocida != sobrantes.end())
        return "opción no válida: " + *desconocida;
    if (sobra && !sobrantes.empty())
        return "argumento de más: " + sobrantes.front();
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        // Without a subcommand reached, a first leftover word that is no option is taken as a
        // mistyped order; with no such word, the order was not given.
        if (app->get_require_subcommand_min() > 0 && app->get_subcommands().empty()) {
            if (!sobrantes.empty() && sobrantes.front().rfind('-', 0) != 0)
                return "orden desconocida: " + sobrantes.front();
            return "falta la orden";
        }
        // From the subcommand reached up to the top command, the first required option or operand
        // that never appeared is named: "mirasol-manual" alone gives "falta PROGRAMA".
        for (const CLI::App* a = app; a; a = a->get_parent())
            for (const CLI::Option* o : a->get_options())
                if (o->get_required() && o->count() == 0)
                    return o->get_positional() ? "falta " + o->get_name(true, false)
                                               : "falta la opción " + terminoOpcion(o);
        return "faltan argumentos";
    }
    // CLI11 has one type for these cases, so they are told apart by its English wording:
    // "--manual: 1 required FICHERO missing" gives "falta el valor de --manual". If that wording
    // changes, the replies here must follow.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        std::string opcion = nombreEn(texto);
        if (texto.find("missing") != std::string::npos)
            return "falta el valor de " + opcion;
        if (texto.find("flag override") != std::string::npos)
            return opcion + " no lleva valor";
        return "demasiados valores para " + opcion;
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e))
        return texto; // "--opcion: " and the validator's own Spanish text
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        // " excludes " is 10 characters long, which is the 10 skipped below: "--a excludes --b"
        // gives "--a y --b no pueden ir juntas".
        size_t excluye = texto.find(" excludes ");
        if (excluye != std::string::npos)
            return texto.substr(0, excluye) + " y " + texto.substr(excluye + 10) +
                   " no pueden ir juntas";
    }
    return "uso incorrecto (" + texto + ")";
}

} // namespace ordenes
