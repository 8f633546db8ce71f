// The registry editor's command line: import and export of REGEDIT4 files,
// and single values read, written and deleted. Arguments and messages are the
// host's UTF-8; names and texts go into the machine as Windows-1252.
#include "linea_ordenes.h"

#include "ordenes.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "regedit.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace regedit {

namespace reg = platform::registry;
using platform::encoding::fromUtf8;

namespace {

constexpr const char* DESCRIPTION =
    "Edita el registro de la máquina: carga y escribe ficheros REGEDIT4, y lee, escribe y borra "
    "valores sueltos.";

// The 100 lines promised here repeat PROBLEMS_SHOWN, and the output formats repeat show(); a
// change to either must be made here too. The raw literal keeps the backslashes of the paths and
// of \xHH as written.
constexpr const char* NOTES =
    R"(CLAVE: HKEY_LOCAL_MACHINE\Software\... (también HKLM, HKCU, HKCR, HKU).
VALOR: su nombre; "" o "@" es el valor por defecto de la clave.
Límites: nombres de clave de 255 caracteres, de valor de 16383, 512
niveles de claves bajo la raíz, y 1048576 bytes (1 MiB) de datos por valor;
importar no acepta una línea (o un valor con sus líneas de continuación) de
más de 4194304 bytes ni un nombre con un carácter nulo, y de un fichero con
errores muestra las 100 primeras líneas erróneas.
leer muestra los textos tal cual (los caracteres de control como \xHH), dword
en decimal, multi un texto por línea y los demás tipos en bytes hexadecimales
separados por comas. Tras "--" nada es una opción (datos que empiezan por
"-").
)";

// Collects the output of a command in the caller's strings, which it does not own. fail() and
// misuse() return the exit code along with adding the message, so a command can end with "return
// run.fail(...)": 1 for a failed operation, 2 for a wrong invocation.
struct Run {
    std::string* out;
    std::string* err;

    int fail(const std::string& message) {
        *err += "mirasol-reg: " + message + "\n";
        return 1;
    }
    int misuse(const std::string& message) {
        *err +=
            "mirasol-reg: " + message + "\nPruebe \"mirasol-reg --help\" para más información.\n";
        return 2;
    }
    void report(const std::string& source, const std::vector<Problem>& problems) {
        for (const Problem& p : problems)
            *err += source + (p.line ? ":" + std::to_string(p.line) : std::string()) + ": " +
                    p.message + "\n";
    }
};

// "@" stands for the key's default value, which is the one without a name.
std::string valueName(const std::string& argument) {
    return argument == "@" ? std::string() : fromUtf8(argument);
}

// A key of the command line; `cp1252` holds the text the path points into.
std::optional<KeyPath> keyArgument(const std::string& argument, std::string* cp1252) {
    *cp1252 = fromUtf8(argument);
    // The path refers to the text in *cp1252, so the caller must keep that string alive and
    // unchanged until it has finished with path->subkey.
    return parseKeyPath(*cp1252);
}

std::string hexList(std::string_view data) {
    std::string text;
    char byte[4];
    // The bytes are taken as unsigned because a negative char would be widened by the vararg call
    // and print as "ffffffff" instead of "ff". The buffer holds the longest piece exactly: a
    // comma, two digits and the terminator. Bytes 1, 255 and 42 give "01,ff,2a".
    for (unsigned char c : data) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02x" : ",%02x", c);
        text += byte;
    }
    return text;
}

std::string show(uint32_t type, std::string_view data) {
    // A text reaches the terminal without its control characters.
    if (type == reg::REG_SZ || type == reg::REG_EXPAND_SZ)
        return platform::encoding::toPrintableUtf8(data.substr(0, data.find('\0'))) + "\n";
    // A dword whose data is not four bytes long falls through to the hexadecimal list. The copy
    // avoids reading an integer from an address that may not be aligned for it.
    if (type == reg::REG_DWORD && data.size() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, data.data(), 4);
        return std::to_string(value) + "\n";
    }
    if (type == reg::REG_MULTI_SZ) {
        std::string text;
        // The list ends at its empty text or at the end of the data, whichever comes first:
        // "a\0b\0\0" prints a line for "a" and one for "b".
        while (!data.empty() && data.front() != '\0') {
            size_t end = data.find('\0');
            text += platform::encoding::toPrintableUtf8(data.substr(0, end)) + "\n";
            // A last text without its terminator takes all that remains. Without this case npos +
            // 1 would wrap to 0, nothing would be removed and the loop would not end.
            data.remove_prefix(end == data.npos ? data.size() : end + 1);
        }
        return text;
    }
    return hexList(data) + "\n";
}

// The stored bytes of the data arguments of "escribir"; none when they do
// not fit the type.
std::optional<std::string> dataFor(const std::string& type, const std::vector<std::string>& texts,
                                   uint32_t* code) {
    // Each text carries its own terminator and one more closes the list: "a" and "b" are stored as
    // "a\0b\0\0". No texts at all is valid here and stores just the closing one.
    if (type == "multi") {
        *code = reg::REG_MULTI_SZ;
        std::string data;
        for (const auto& text : texts)
            data += fromUtf8(text) + '\0';
        return data + '\0';
    }
    // From here on every type takes exactly one text, so missing or surplus data is refused.
    if (texts.size() != 1)
        return std::nullopt;
    const std::string& text = texts[0];
    if (type == "sz" || type == "expand") {
        *code = type == "sz" ? reg::REG_SZ : reg::REG_EXPAND_SZ;
        return fromUtf8(text) + '\0';
    }
    if (type == "dword") {
        *code = reg::REG_DWORD;
        // The prefix counts only when something follows it. A bare "0x" is read as decimal, stops
        // at the "x" and is refused by the check below.
        bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const char* first = text.data() + (hex ? 2 : 0);
        uint32_t value = 0;
        auto [end, error] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
        // The whole text must be one number that fits 32 bits. "0x10" gives 16, while "12ab"
        // leaves characters unread, "-1" has a sign that from_chars does not take for an unsigned
        // type, and "4294967296" is out of range.
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        // The four bytes go in the host's order, the same order in which show() copies them back.
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }
    if (type == "binary") {
        *code = reg::REG_BINARY;
        // Bytes may be separated by spaces as well as commas: "01 ff 2a" becomes "01,ff,2a" before
        // it is parsed.
        std::string list = text;
        for (char& c : list)
            c = c == ' ' ? ',' : c;
        std::string data;
        if (!parseHexBytes(list, &data))
            return std::nullopt;
        return data;
    }
    return std::nullopt;
}

// How many bad lines of a file are shown; the others are counted.
constexpr int PROBLEMS_SHOWN = 100;

// Each file stands alone: one that cannot be opened or loaded sets the exit code to 1 and the loop
// goes on with the next. Success on a later file does not clear that code.
int importFiles(Run& run, const std::vector<std::string>& files) {
    if (files.empty())
        return run.misuse("importar necesita al menos un fichero");
    int status = 0;
    for (const auto& file : files) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            status = run.fail(file + ": no se puede leer");
            continue;
        }
        int shown = 0;
        int more = 0;
        // Problems are reported as they arrive, so a file with a great many bad lines needs no
        // list in memory. With 130 of them, 100 are shown and the closing line counts the other
        // 30.
        bool loaded = importar(fd, [&](const Problem& p) {
            if (shown++ < PROBLEMS_SHOWN)
                run.report(file, {p});
            else
                ++more;
        });
        ::close(fd);
        if (more > 0)
            *run.err += file + ": y " + std::to_string(more) + " líneas erróneas más\n";
        if (!loaded)
            status = run.fail(file + ": no se ha cargado nada del fichero");
    }
    return status;
}

// Why a write failed, from its errno.
std::string writeError(int error) {
    // A used-up disk quota is told to the user as a full disk.
    if (error == ENOSPC || error == EDQUOT)
        return "no queda espacio en el disco";
    if (error == EFBIG)
        return "se ha llegado al tamaño máximo de fichero";
    return "error " + std::to_string(error) + " al escribir";
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, std::string_view bytes) {
    // write() may take only part of the bytes: if it accepts 4096 of 10000, the next turn offers
    // the remaining 5904. A call interrupted by a signal before writing anything is repeated.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file of "exportar -o". A regular file (or a new one) is written under a
// temporary name beside it, which takes its name once the export is
// complete, so that an export that fails (a full disk) leaves the file as it
// was; anything else (a device, a pipe, a link) is written in place.
class Destination {
public:
    // opened() must be checked before writing, and finish() must be called to make the export
    // count; destroying the object without it discards the temporary file.
    explicit Destination(const std::string& file) : file_(file) {
        struct stat st {};
        // lstat() looks at a link itself rather than its target, so a link is written through in
        // place and not replaced by a regular file.
        bool exists = ::lstat(file.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            // temporary_ stays empty on this path, which tells finish() that there is nothing to
            // rename and the destructor that there is nothing to remove.
            fd_ = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            error_ = fd_ < 0 ? errno : 0;
            return;
        }
        // The temporary file shares the directory of the final one because rename() does not work
        // across file systems. mkstemp() writes the generated name over the X's, hence the
        // writable data().
        temporary_ = file + ".XXXXXX";
        fd_ = ::mkstemp(temporary_.data());
        if (fd_ < 0) {
            error_ = errno;
            // No file was created, so the name is dropped to keep the destructor from unlinking
            // it.
            temporary_.clear();
            return;
        }
        // The mask can only be read by setting it, so it is put back at once. mkstemp() creates
        // the file for its owner alone; fchmod() then gives it the permissions of the file it
        // replaces or, for a new one, the usual ones: with a mask of 022, 0644.
        mode_t umask = ::umask(0);
        ::umask(umask);
        ::fchmod(fd_, exists ? st.st_mode & 07777 : 0666 & ~umask);
    }
    // Cleans up after an export that did not finish. Once finish() has succeeded, both conditions
    // are false and the file is left alone.
    ~Destination() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
    }
    // A copy would close the same descriptor and unlink the same temporary file a second time.
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    bool opened() const { return fd_ >= 0; }
    int error() const { return error_; }
    // The first error sticks: later pieces are not written, and finish() will not put an
    // incomplete file in place.
    bool write(std::string_view piece) {
        if (error_ == 0 && !writeAll(fd_, piece))
            error_ = errno;
        return error_ == 0;
    }
    // Ends the export: the file takes its new text.
    bool finish() {
        // The descriptor is given up before closing, so the destructor cannot close it again. The
        // result of close() counts because some file systems report a failed write only then.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && error_ == 0)
            error_ = errno;
        // Renaming comes last and only without errors, as it replaces the old file in one step. If
        // anything failed, temporary_ keeps its name and the destructor removes the file.
        if (error_ == 0 && !temporary_.empty() && ::rename(temporary_.c_str(), file_.c_str()) != 0)
            error_ = errno;
        if (error_ == 0)
            temporary_.clear();
        return error_ == 0;
    }

private:
    std::string file_;
    std::string temporary_; // empty: written in place
    int fd_ = -1;
    int error_ = 0;
};

int exportKey(Run& run, const std::vector<std::string>& operands, const std::string& output) {
    if (operands.size() > 1)
        return run.misuse("exportar toma una sola clave");
    std::string key = operands.empty() ? std::string() : fromUtf8(operands[0]);
    // The key is checked before the destination is opened, so a mistyped one neither creates a
    // temporary file nor truncates a device or pipe.
    if (!key.empty() && !parseKeyPath(key))
        return run.misuse("clave no reconocida: " + operands[0]);
    std::optional<Destination> file;
    if (!output.empty() && !file.emplace(output).opened())
        return run.fail(output + ": no se puede escribir (" + writeError(file->error()) + ")");
    // Standard output takes the text as it is read.
    int outputError = 0;
    // Hands each piece to the file or to standard output and answers whether it was written. The
    // cause of a failure is kept in file->error() or outputError for the message below.
    Salida salida = [&](std::string_view piece) {
        if (file)
            return file->write(piece);
        if (!writeAll(STDOUT_FILENO, piece))
            outputError = errno;
        return outputError == 0;
    };
    std::vector<Problem> problems;
    int more = 0;
    // At most PROBLEMS_SHOWN problems are kept and the rest counted. They are printed after the
    // export, and only if it succeeded, so a failure shows just its own message.
    reg::Status st = exportar(key, salida, [&](const Problem& p) {
        if (problems.size() < PROBLEMS_SHOWN)
            problems.push_back(p);
        else
            ++more;
    });
    // The order of the tests matters: finish() runs only when exportar() returned OK. With any
    // other status it is not called, and the destructor of file discards the temporary text,
    // leaving the existing file as it was.
    if (st == reg::CANTWRITE || (st == reg::OK && file && !file->finish()))
        return run.fail((file ? output : std::string("la salida")) + ": no se puede escribir (" +
                        writeError(file ? file->error() : outputError) + ")");
    if (st != reg::OK)
        return run.fail((key.empty() ? std::string("el registro") : operands[0]) + ": " +
                        describe(st));
    run.report("exportar", problems);
    if (more > 0)
        *run.err += "exportar: y " + std::to_string(more) + " nombres más que no se escriben\n";
    // Names that could not be written make the exit code 1 even though the export itself is
    // complete and in place.
    return problems.empty() ? 0 : 1;
}

int readValue(Run& run, const std::vector<std::string>& operands) {
    if (operands.size() != 2)
        return run.misuse("leer necesita CLAVE y VALOR");
    std::string text;
    std::optional<KeyPath> path = keyArgument(operands[0], &text);
    if (!path)
        return run.misuse("clave no reconocida: " + operands[0]);
    Key key = 0;
    reg::Status st = reg::openKey(path->root, path->subkey, &key);
    if (st != reg::OK)
        return run.fail(operands[0] + ": " + describe(st));
    std::string name = valueName(operands[1]);
    uint32_t type = 0;
    std::string data;
    // The first query offers no room, so a value with data answers MORE_DATA and sets size. From
    // then on size equals the length of data, which is the capacity passed to the next query.
    uint32_t size = 0;
    // The value may grow between asking its size and reading it.
    while ((st = reg::queryValue(key, name, &type, data.data(), &size)) == reg::MORE_DATA)
        data.resize(size);
    // Closed before the status is examined, so the key is released whether or not the value was
    // read.
    reg::closeKey(key);
    if (st != reg::OK)
        return run.fail(operands[0] + " \"" + operands[1] + "\": " + describe(st));
    // The value may also have shrunk between the two queries; this cuts the buffer to the bytes
    // really read.
    data.resize(size);
    *run.out += show(type, data);
    return 0;
}

int writeValue(Run& run, const std::vector<std::string>& operands, const std::string& type) {
    if (operands.size() < 2)
        return run.misuse("escribir necesita CLAVE, VALOR y los datos");
    std::string text;
    std::optional<KeyPath> path = keyArgument(operands[0], &text);
    if (!path)
        return run.misuse("clave no reconocida: " + operands[0]);
    uint32_t code = 0;
    // The operands after the key and the value name are the data. They are converted before the
    // registry is touched, so data that do not fit the type change nothing.
    std::optional<std::string> data =
        dataFor(type, std::vector<std::string>(operands.begin() + 2, operands.end()), &code);
    if (!data)
        return run.misuse("datos que no son de tipo " + type);
    // The key and the value as one write: a value that cannot be written
    // leaves no new key behind.
    reg::Status st = reg::atomically([&] {
        Key key = 0;
        reg::Status st = reg::createKey(path->root, path->subkey, &key);
        if (st == reg::OK)
            st = reg::setValue(key, valueName(operands[1]), code, data->data(),
                               static_cast<uint32_t>(data->size()));
        reg::closeKey(key);
        return st;
    });
    return st == reg::OK ? 0 : run.fail(operands[0] + ": " + describe(st));
}

int checkRegistry(Run& run, const std::vector<std::string>& operands) {
    if (!operands.empty())
        return run.misuse("comprobar no lleva argumentos");
    std::string report;
    reg::Status st = reg::checkStore(&report);
    // Damage found in the store is listed in detail before the summary. Other statuses mean the
    // check itself could not be carried out, and are described as such.
    if (st == reg::BADDB) {
        *run.err += report;
        return run.fail("el registro está dañado");
    }
    if (st != reg::OK)
        return run.fail("el registro: " + describe(st));
    *run.out += "El registro está bien.\n";
    return 0;
}

int deleteEntry(Run& run, const std::vector<std::string>& operands) {
    if (operands.empty() || operands.size() > 2)
        return run.misuse("borrar necesita CLAVE y, si se borra un valor, VALOR");
    std::string text;
    std::optional<KeyPath> path = keyArgument(operands[0], &text);
    if (!path)
        return run.misuse("clave no reconocida: " + operands[0]);
    reg::Status st = reg::OK;
    // The number of operands decides, not their content: "borrar CLAVE" removes the key with
    // everything below it, while "borrar CLAVE @" removes only its default value.
    if (operands.size() == 1) {
        st = reg::deleteKey(path->root, path->subkey);
    } else {
        Key key = 0;
        st = reg::openKey(path->root, path->subkey, &key);
        if (st == reg::OK)
            st = reg::deleteValue(key, valueName(operands[1]));
        reg::closeKey(key);
    }
    if (st == reg::ACCESS_DENIED)
        return run.fail(operands[0] + ": una raíz no se puede borrar");
    return st == reg::OK ? 0 : run.fail(operands[0] + ": " + describe(st));
}

} // namespace

namespace {

// The commands and their options: the one definition from which the help,
// the man page and the completion come. `type` and `output` receive the
// options' values, `many` the operands a command takes any number of.
void defineCommands(ordenes::Linea& line, std::string& type, std::string& output,
                    std::vector<std::string>& many) {
    CLI::App& app = line.app();
    // Exactly one command must be given, which is what lets runCommandLine() take the front of the
    // parsed subcommands.
    app.require_subcommand(1);
    // The operands' texts are read back in order after the parse; several
    // of one kind go through a list.
    auto operand = [&many](CLI::App* command, const char* name, const char* description,
                           bool required = true, bool several = false) {
        // A name without dashes makes the option positional. Only the operand that takes several
        // texts is bound to `many`; the others keep their text in the option itself, and
        // runCommandLine() collects them all from there.
        CLI::Option* o = several ? command->add_option(name, many) : command->add_option(name);
        o->description(description)->type_name(name);
        if (required)
            o->required();
    };
    CLI::App* import = app.add_subcommand(
        "importar", "carga ficheros REGEDIT4 (Windows-1252, o UTF-8 con marca de orden de "
                    "bytes); cada fichero se carga entero o, si alguna línea falla, nada de él");
    operand(import, "FICHERO", "los ficheros", true, true);
    CLI::App* exportCommand =
        app.add_subcommand("exportar", "escribe la clave con todo lo que cuelga de ella (sin "
                                       "CLAVE, todo el registro) en REGEDIT4, en Windows-1252 y "
                                       "con CR LF; sin -o, en la salida");
    operand(exportCommand, "CLAVE", "la clave", false);
    exportCommand->add_option("-o", output)
        ->description("el fichero de exportar; uno que ya existe se sustituye solo cuando la "
                      "exportación termina bien")
        ->type_name("FICHERO");
    CLI::App* read = app.add_subcommand("leer", "muestra un valor");
    operand(read, "CLAVE", "la clave");
    operand(read, "VALOR", "el valor");
    CLI::App* write =
        app.add_subcommand("escribir", "crea o cambia un valor (y la clave, si falta)");
    operand(write, "CLAVE", "la clave");
    operand(write, "VALOR", "el valor");
    // Not required, because a multi value may have no texts; dataFor() enforces the single text
    // the other types need.
    operand(write, "DATOS", "los datos, uno salvo para multi", false, true);
    // The accepted names must match the branches of dataFor(). Without the option, type keeps the
    // "sz" it was given by runCommandLine().
    write->add_option("--tipo", type)
        ->description("sz (texto, por omisión), expand (texto con %variables%), dword (número "
                      "decimal o 0x hexadecimal), binary (bytes en hexadecimal: \"01,ff,2a\"), "
                      "multi (un texto por argumento)")
        ->type_name("T")
        ->check(ordenes::unoDe({"sz", "expand", "dword", "binary", "multi"}));
    CLI::App* remove = app.add_subcommand(
        "borrar", "borra el valor, o sin VALOR la clave con todo lo que cuelga de ella");
    operand(remove, "CLAVE", "la clave");
    operand(remove, "VALOR", "el valor", false);
    app.add_subcommand("comprobar", "lee el registro entero y dice si está dañado");
    line.opcionMaquina();
    line.pie({NOTES, {{0, "hecho"}, {1, "error"}}, {}});
}

} // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::string* out, std::string* err) {
    Run run{out, err};
    ordenes::Linea line("mirasol-reg", DESCRIPTION);
    // The parser writes into these three through references, so they must outlive the call to
    // analizar().
    std::string type = "sz";
    std::string output;
    std::vector<std::string> many;
    defineCommands(line, type, output, many);
    std::ostringstream shown, errors;
    std::optional<int> end = line.analizar(arguments, shown, errors);
    *out += shown.str();
    *err += errors.str();
    // A value here means the run ends with the parse, and it is the exit code to return; no
    // command is carried out.
    if (end)
        return *end;
    // The machine must be chosen before any command runs, since the commands open the registry
    // without naming one.
    if (line.maquina())
        platform::machine::setRoot(*line.maquina());
    // The command's operands, in order.
    const CLI::App* selected = line.app().get_subcommands().front();
    // Options come in the order defineCommands() declared them, so "escribir CLAVE VALOR a b
    // --tipo multi" gives the key, the value name, "a" and "b" wherever the option was typed.
    // Those with dashes are not positional and are left out.
    std::vector<std::string> words;
    for (const CLI::Option* o : selected->get_options())
        if (o->get_positional())
            words.insert(words.end(), o->results().begin(), o->results().end());
    // The names must be the ones given in defineCommands(). The last return serves "comprobar", so
    // a new command needs its own branch before it or it would run the check instead.
    std::string command = selected->get_name();
    if (command == "importar")
        return importFiles(run, words);
    if (command == "exportar")
        return exportKey(run, words, output);
    if (command == "leer")
        return readValue(run, words);
    if (command == "escribir")
        return writeValue(run, words, type);
    if (command == "borrar")
        return deleteEntry(run, words);
    return checkRegistry(run, words);
}

} // namespace regedit
