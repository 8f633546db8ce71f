// Reading and checking help documents, contents files and their index.
#include "documento_ayuda.h"

#include "platform/encoding.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ayuda {
namespace fs = std::filesystem;
namespace enc = platform::encoding;

namespace {

// Splits into lines (LF or CRLF ends), checking the line bound and that the
// text holds no NUL byte (the mark of a binary or truncated file).
bool partirLineas(std::string_view bytes, std::vector<std::string_view>* lineas,
                  std::string* error) {
    if (bytes.find('\0') != std::string_view::npos) {
        *error = "el fichero contiene datos binarios";
        return false;
    }
    size_t inicio = 0;
    // A final line needs no line end, and a trailing "\n" adds no empty line: "a\nb" and "a\nb\n"
    // both give two lines. Empty input gives none, which is why the callers check the count before
    // using an index.
    while (inicio < bytes.size()) {
        size_t fin = bytes.find('\n', inicio);
        if (fin == std::string_view::npos)
            fin = bytes.size();
        std::string_view linea = bytes.substr(inicio, fin - inicio);
        // The CR goes before the length check, so CRLF and LF files have the same bound.
        if (!linea.empty() && linea.back() == '\r')
            linea.remove_suffix(1);
        if (linea.size() > LINEA_MAXIMA) {
            *error = "línea " + std::to_string(lineas->size() + 1) + ": demasiado larga";
            return false;
        }
        // These are views into `bytes`, not copies: the buffer must outlive the vector.
        lineas->push_back(linea);
        inicio = fin + 1;
    }
    return true;
}

// The whole text must be a decimal number from 1 to NUMERO_MAXIMO. from_chars stops at the first
// non-digit, so "12a" fails on the end comparison, and " 12" and "+12" fail at once. Zero is
// refused because a Trozo with topic 0 is plain text.
std::optional<uint32_t> numero(std::string_view texto) {
    uint32_t n = 0;
    auto [fin, e] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (e != std::errc() || fin != texto.data() + texto.size() || n == 0 || n > NUMERO_MAXIMO)
        return std::nullopt;
    return n;
}

// substr clamps its length, so a line shorter than the prefix just compares unequal.
bool empiezaPor(std::string_view linea, std::string_view prefijo) {
    return linea.substr(0, prefijo.size()) == prefijo;
}

// A directive ":Nombre valor": the value when the name matches.
std::optional<std::string_view> directiva(std::string_view linea, std::string_view nombre) {
    // The length test comes first because the later ones index past the name. A blank must follow
    // the name: ":Indice" alone and ":Indices x" are both refused. The name matches without regard
    // to case, and the value returned is a view into the line.
    if (linea.size() <= nombre.size() + 1 || linea[0] != ':' ||
        !enc::equalNoCase(linea.substr(1, nombre.size()), nombre) ||
        (linea[nombre.size() + 1] != ' ' && linea[nombre.size() + 1] != '\t'))
        return std::nullopt;
    return enc::trimBlanks(linea.substr(nombre.size() + 1));
}

// A help file is whatever the command line or a document names: only a
// regular file of at most `maximo` bytes is read, and a FIFO or a device is
// refused at once instead of holding the viewer.
std::optional<std::string> leerFichero(const fs::path& fichero, size_t maximo, std::string* error) {
    namespace pf = platform::files;
    // Messages carry the file name without its directories. It is empty when the path is empty or
    // ends in a separator, a case that has its own message below.
    std::string nombre = fichero.filename().string();
    uint32_t fallo = 0;
    auto bytes = pf::readWholeHost(fichero, {.maxBytes = maximo}, &fallo);
    if (bytes)
        return bytes;
    if (fallo == pf::ERR_FILE_TOO_LARGE)
        *error = "el fichero " + nombre + " es demasiado grande";
    else if (nombre.empty())
        *error = "el fichero no existe";
    else
        *error = "no se puede abrir el fichero " + nombre;
    return std::nullopt;
}

// Size and modification time, as in "5120 1000.25", tie an index to the document it was made from.
// The nanoseconds are not padded with zeros, so the text is fit for an equality test, not for
// ordering. The result is empty if stat fails.
std::string sello(const fs::path& documento) {
    struct stat info {};
    if (::stat(documento.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// A line-by-line parser whose members hold the state between lines: the topics so far, whether a
// block is open, and the keyword total. An object serves for one document, since leer() moves the
// result out and does not reset the rest; leerDocumento() makes a new one for each call.
class LectorDocumento {
public:
    std::optional<Documento> leer(std::string_view bytes, std::string* error) {
        std::vector<std::string_view> lineas;
        if (bytes.size() > TAMANO_MAXIMO) {
            *error = "el fichero es demasiado grande";
            return std::nullopt;
        }
        if (!partirLineas(bytes, &lineas, error))
            return std::nullopt;
        // The signature takes the first line, so parsing starts at index 1, and the messages add
        // one to give the line number an editor shows.
        if (lineas.empty() || enc::trimBlanks(lineas[0]) != FIRMA_DOCUMENTO) {
            *error = "no es un fichero de ayuda";
            return std::nullopt;
        }
        for (size_t i = 1; i < lineas.size(); ++i) {
            if (!linea(lineas[i])) {
                *error = "línea " + std::to_string(i + 1) + ": " + motivo_;
                return std::nullopt;
            }
        }
        if (documento_.temas.empty()) {
            *error = "el fichero no tiene temas";
            return std::nullopt;
        }
        // The move has to be written out: a member, unlike a local variable, is not moved
        // implicitly on return.
        return std::move(documento_);
    }

private:
    // Returns false so that a check can refuse a line in one statement; leer() puts the line
    // number in front. Only the pointer is kept, so pass string literals.
    bool fallo(const char* motivo) {
        motivo_ = motivo;
        return false;
    }

    // The order of the tests is the grammar. Comments and headers are looked for in the untrimmed
    // line, so an indented ";" or "#5" is ordinary text. A comment returns without touching
    // abierto_, so a paragraph continues across it.
    bool linea(std::string_view linea) {
        if (empiezaPor(linea, ";"))
            return true;
        // Without a digit after it, "#" is text. "#0 Algo" does count as a header, and cabecera()
        // then refuses the number.
        if (linea.size() > 1 && linea[0] == '#' && linea[1] >= '0' && linea[1] <= '9')
            return cabecera(linea.substr(1));
        std::string_view texto = enc::trimBlanks(linea);
        // Before the first topic just blank lines, comments and ":Titulo" are accepted. Once a
        // topic exists ":Titulo" is no longer looked for and would be read as text.
        if (documento_.temas.empty()) {
            if (texto.empty())
                return true;
            if (auto titulo = directiva(linea, "Titulo")) {
                if (titulo->size() > TITULO_MAXIMO)
                    return fallo("título demasiado largo");
                documento_.titulo = *titulo;
                return true;
            }
            return fallo("texto fuera de un tema");
        }
        Tema& tema = documento_.temas.back();
        if (auto claves = directiva(linea, "Indice"))
            return indice(tema, *claves);
        if (texto.empty()) {
            abierto_ = false;
            return true;
        }
        // An item begins a new block even when a paragraph is open, with no blank line needed
        // between them. The lines after it join the item until a blank line, another item or a new
        // topic.
        if (empiezaPor(texto, "- ")) {
            tema.bloques.push_back({true, std::string(enc::trimBlanks(texto.substr(2)))});
            abierto_ = true;
            return true;
        }
        // abierto_ is set only after a block has been added to the current topic, and cabecera()
        // clears it, so back() has a block here. The lines "Uno" and "dos" become "Uno dos".
        if (abierto_) {
            tema.bloques.back().texto += ' ';
            tema.bloques.back().texto += texto;
            return true;
        }
        tema.bloques.push_back({false, std::string(texto)});
        abierto_ = true;
        return true;
    }

    // Takes the header without its "#": "12 Marcar" gives number 12 and title "Marcar". With no
    // blank in it, substr(0, npos) takes everything as the number, and the empty title is then
    // refused.
    bool cabecera(std::string_view resto) {
        size_t corte = resto.find_first_of(" \t");
        auto n = numero(resto.substr(0, corte));
        if (!n)
            return fallo("número de tema no válido");
        std::string_view titulo = corte == std::string_view::npos
                                      ? std::string_view{}
                                      : enc::trimBlanks(resto.substr(corte));
        if (titulo.empty())
            return fallo("tema sin título");
        if (titulo.size() > TITULO_MAXIMO)
            return fallo("título demasiado largo");
        if (documento_.temas.size() == TEMAS_MAXIMOS)
            return fallo("demasiados temas");
        // Links and contents entries find a topic by number alone, so a repeated number would
        // leave the second topic out of reach.
        if (documento_.tema(*n))
            return fallo("número de tema repetido");
        documento_.temas.push_back({*n, std::string(titulo), {}, {}});
        // The new topic has no blocks yet; an open flag left from the previous one would make the
        // next text line call back() on an empty vector.
        abierto_ = false;
        return true;
    }

    // Splits on ";" and skips blank pieces, so "a;;b" gives two keywords. std::min turns "not
    // found" into the end of the list, and the last piece leaves inicio past the size, which ends
    // the loop. Several ":Indice" lines in a topic add up.
    bool indice(Tema& tema, std::string_view lista) {
        for (size_t inicio = 0; inicio <= lista.size();) {
            size_t fin = std::min(lista.find(';', inicio), lista.size());
            std::string_view clave = enc::trimBlanks(lista.substr(inicio, fin - inicio));
            inicio = fin + 1;
            if (clave.empty())
                continue;
            if (clave.size() > TITULO_MAXIMO)
                return fallo("palabra clave demasiado larga");
            if (++claves_ > CLAVES_MAXIMAS)
                return fallo("demasiadas palabras clave");
            tema.claves.emplace_back(clave);
        }
        return true;
    }

    Documento documento_;
    bool abierto_ = false; // a paragraph or item takes the next text line
    // Counts the keywords of the whole document, not of one topic, against CLAVES_MAXIMAS.
    size_t claves_ = 0;
    const char* motivo_ = "";
};

} // namespace

// The pointer refers into `temas` and stops being valid when that vector grows or the document is
// destroyed. Null means that no topic has the number.
const Tema* Documento::tema(uint32_t numero) const {
    for (const Tema& t : temas)
        if (t.numero == numero)
            return &t;
    return nullptr;
}

// Cuts a block's text into plain runs, with topic 0, and links written "{text|number}". "Vea
// {Marcar|5} ya" gives "Vea " with 0, "Marcar" with 5 and " ya" with 0. Malformed links are kept
// as text rather than reported.
std::vector<Trozo> trozos(std::string_view texto) {
    std::vector<Trozo> resultado;
    // Joins adjacent plain pieces, so a stray brace does not split the run around it.
    auto llano = [&](std::string_view parte) {
        if (parte.empty())
            return;
        if (!resultado.empty() && resultado.back().tema == 0)
            resultado.back().texto += parte;
        else
            resultado.push_back({std::string(parte), 0});
    };
    size_t i = 0;
    while (i < texto.size()) {
        size_t abre = texto.find('{', i);
        if (abre == std::string_view::npos)
            break;
        size_t cierra = texto.find('}', abre);
        // Searching backwards from the closing brace takes the last bar, so link text may itself
        // hold bars: "{a|b|7}" is "a|b" leading to 7. A bar found before the opening brace, or
        // right after it as in "{|5}", fails the next test.
        size_t barra = cierra == std::string_view::npos ? cierra : texto.rfind('|', cierra);
        std::optional<uint32_t> destino;
        if (barra != std::string_view::npos && barra > abre + 1)
            destino = numero(texto.substr(barra + 1, cierra - barra - 1));
        if (!destino) {
            // Not a link: the brace is text.
            llano(texto.substr(i, abre + 1 - i));
            // Only the brace is passed over, so a link further on is still found: "{x} {b|3}"
            // gives the text "{x} " and then the link "b" to 3.
            i = abre + 1;
            continue;
        }
        llano(texto.substr(i, abre - i));
        resultado.push_back({std::string(texto.substr(abre + 1, barra - abre - 1)), *destino});
        i = cierra + 1;
    }
    llano(texto.substr(std::min(i, texto.size())));
    return resultado;
}

// Keeps the text of links but drops their braces, bars and numbers, so that buscar() does not
// match on markup.
std::string textoPlano(std::string_view texto) {
    std::string plano;
    for (const Trozo& t : trozos(texto))
        plano += t.texto;
    return plano;
}

std::optional<Documento> leerDocumento(std::string_view bytes, std::string* error) {
    std::string ignorado;
    return LectorDocumento().leer(bytes, error ? error : &ignorado);
}

// Unlike a help document, a contents file has no signature, and its lines are trimmed first, so
// entries and comments may be indented. One bad entry refuses the whole file.
std::optional<Contenido> leerContenido(std::string_view bytes, std::string* error) {
    std::string ignorado;
    if (!error)
        error = &ignorado;
    if (bytes.size() > TAMANO_MAXIMO_CONTENIDO) {
        *error = "el fichero es demasiado grande";
        return std::nullopt;
    }
    std::vector<std::string_view> lineas;
    if (!partirLineas(bytes, &lineas, error))
        return std::nullopt;
    Contenido contenido;
    for (size_t i = 0; i < lineas.size(); ++i) {
        auto fallo = [&](const char* motivo) {
            *error = "línea " + std::to_string(i + 1) + ": " + motivo;
            return std::nullopt;
        };
        std::string_view linea = enc::trimBlanks(lineas[i]);
        if (linea.empty() || linea[0] == ';')
            continue;
        if (linea[0] == ':') {
            if (auto base = directiva(linea, "Base"))
                contenido.base = *base;
            else if (auto titulo = directiva(linea, "Title"))
                contenido.titulo = *titulo;
            continue; // other directives (":Index", ":Link") mean nothing here
        }
        // The length test precedes the look at the second character. An entry needs at least a
        // level digit, a blank and one more character.
        if (linea[0] < '1' || linea[0] > '0' + NIVEL_MAXIMO || linea.size() < 3 ||
            (linea[1] != ' ' && linea[1] != '\t'))
            return fallo("se esperaba un nivel del 1 al 9");
        if (contenido.entradas.size() == ENTRADAS_MAXIMAS)
            return fallo("demasiadas entradas");
        Entrada entrada;
        entrada.nivel = linea[0] - '0';
        std::string_view texto = enc::trimBlanks(linea.substr(2));
        // The last "=" separates the topic, so the text may contain others: "2 A=B=7" is level 2,
        // "A=B", topic 7. An entry without "=" names no topic, but "1 Mal=nada" is an error, not a
        // heading.
        if (size_t igual = texto.rfind('='); igual != std::string_view::npos) {
            auto n = numero(enc::trimBlanks(texto.substr(igual + 1)));
            if (!n)
                return fallo("número de tema no válido");
            entrada.tema = *n;
            texto = enc::trimBlanks(texto.substr(0, igual));
        }
        if (texto.empty() || texto.size() > TITULO_MAXIMO)
            return fallo("texto de la entrada vacío o demasiado largo");
        entrada.texto = texto;
        contenido.entradas.push_back(std::move(entrada));
    }
    return contenido;
}

std::optional<Documento> abrirDocumento(const fs::path& fichero, std::string* error) {
    std::string ignorado;
    if (!error)
        error = &ignorado;
    // The size limit is applied during the read as well as in leerDocumento(), which also takes
    // bytes that did not come from a file.
    auto bytes = leerFichero(fichero, TAMANO_MAXIMO, error);
    if (!bytes)
        return std::nullopt;
    return leerDocumento(*bytes, error);
}

std::optional<Contenido> abrirContenido(const fs::path& fichero, std::string* error) {
    std::string ignorado;
    if (!error)
        error = &ignorado;
    auto bytes = leerFichero(fichero, TAMANO_MAXIMO_CONTENIDO, error);
    if (!bytes)
        return std::nullopt;
    return leerContenido(*bytes, error);
}

// Keywords that fold to the same text share one entry, shown in the spelling met first. The map's
// order makes the result sorted by folded text.
std::vector<Clave> indice(const Documento& documento) {
    std::map<std::string, Clave> porClave; // keyed by the folded text
    auto anadir = [&](const std::string& texto, uint32_t tema) {
        Clave& clave = porClave[enc::fold(texto)];
        if (clave.texto.empty())
            clave.texto = texto;
        // A topic that repeats a keyword, perhaps in another case, is listed once under it.
        if (std::find(clave.temas.begin(), clave.temas.end(), tema) == clave.temas.end())
            clave.temas.push_back(tema);
    };
    for (const Tema& tema : documento.temas) {
        for (const std::string& clave : tema.claves)
            anadir(clave, tema.numero);
        // A topic without keywords is indexed by its title, so it can still be found in the index.
        if (tema.claves.empty())
            anadir(tema.titulo, tema.numero);
    }
    std::vector<Clave> claves;
    for (auto& [_, clave] : porClave)
        claves.push_back(std::move(clave));
    return claves;
}

fs::path ficheroIndice(const fs::path& documento) {
    fs::path indice = documento;
    indice.replace_extension(".gid");
    return indice;
}

// Writes the signature, the document's stamp and one line per entry: the text, a tab and the
// topics with commas, as in "Tarifas\t3,9". leerIndice() reads this layout back, so change the two
// together.
bool escribirIndice(const fs::path& documento, const std::vector<Clave>& claves,
                    std::string* error) {
    std::string texto = std::string(FIRMA_INDICE) + "\r\n" + sello(documento) + "\r\n";
    for (const Clave& clave : claves) {
        texto += clave.texto;
        char separador = '\t';
        for (uint32_t tema : clave.temas) {
            texto += separador + std::to_string(tema);
            separador = ',';
        }
        texto += "\r\n";
    }
    // Through a temporary name, so that a viewer reading it meanwhile never
    // sees half an index.
    fs::path destino = ficheroIndice(documento);
    fs::path temporal = destino;
    // The process number keeps two programs indexing the same document from writing to one
    // temporary file. The name stays in the same directory, so the rename does not cross file
    // systems.
    temporal += "." + std::to_string(::getpid());
    {
        std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
        out << texto;
        // A failed open also shows up here, since it leaves the stream in a failed state. The
        // enclosing block closes the file before it is renamed.
        if (!out.flush()) {
            std::error_code e;
            fs::remove(temporal, e);
            if (error)
                *error = "no se puede escribir el índice " + destino.filename().string();
            return false;
        }
    }
    std::error_code e;
    fs::rename(temporal, destino, e);
    if (e) {
        fs::remove(temporal, e);
        if (error)
            *error = "no se puede escribir el índice " + destino.filename().string();
        return false;
    }
    return true;
}

// Gives nothing if the index is absent, malformed or stale, without telling which. The stamp is
// computed afresh, so a document whose size or modification time has changed no longer matches its
// index.
std::optional<std::vector<Clave>> leerIndice(const fs::path& documento) {
    std::string error;
    auto bytes = leerFichero(ficheroIndice(documento), TAMANO_MAXIMO, &error);
    std::vector<std::string_view> lineas;
    if (!bytes || !partirLineas(*bytes, &lineas, &error) || lineas.size() < 2 ||
        lineas[0] != FIRMA_INDICE || lineas[1] != sello(documento))
        return std::nullopt;
    std::vector<Clave> claves;
    for (size_t i = 2; i < lineas.size(); ++i) {
        std::string_view linea = lineas[i];
        if (linea.empty())
            continue;
        size_t tab = linea.find('\t');
        // A line must have a text before its tab, and the entry limit is checked before another is
        // added.
        if (tab == 0 || tab == std::string_view::npos || claves.size() == CLAVES_MAXIMAS)
            return std::nullopt;
        Clave clave{std::string(linea.substr(0, tab)), {}};
        std::string_view lista = linea.substr(tab + 1);
        // Stricter than the keyword list of a document: an empty piece, as in "3,,9" or nothing
        // after the tab, fails in numero() and refuses the whole index.
        for (size_t inicio = 0; inicio <= lista.size();) {
            size_t fin = std::min(lista.find(',', inicio), lista.size());
            auto n = numero(lista.substr(inicio, fin - inicio));
            if (!n)
                return std::nullopt;
            clave.temas.push_back(*n);
            inicio = fin + 1;
        }
        claves.push_back(std::move(clave));
    }
    return claves;
}

// Finds the topics that hold all the words, in any order. Words match as substrings of the folded
// text, so "red" also finds "redes".
std::vector<uint32_t> buscar(const Documento& documento, std::string_view palabras) {
    std::vector<std::string> buscadas;
    std::string plegadas = enc::fold(palabras);
    for (size_t inicio = 0; inicio < plegadas.size();) {
        size_t fin = std::min(plegadas.find_first_of(" \t", inicio), plegadas.size());
        if (fin > inicio)
            buscadas.push_back(plegadas.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    std::vector<uint32_t> conFrase, sueltas;
    if (buscadas.empty())
        return conFrase;
    // Rejoining the words with single spaces makes the phrase independent of the blanks typed
    // between them.
    std::string frase = buscadas.front();
    for (size_t i = 1; i < buscadas.size(); ++i)
        frase += ' ' + buscadas[i];
    for (const Tema& tema : documento.temas) {
        // Title and blocks are joined with spaces, so the words may be spread among them, and a
        // phrase may even run from the end of one block into the next.
        std::string todo = tema.titulo;
        for (const Bloque& b : tema.bloques)
            todo += ' ' + textoPlano(b.texto);
        todo = enc::fold(todo);
        if (!std::all_of(buscadas.begin(), buscadas.end(),
                         [&](const std::string& p) { return todo.find(p) != std::string::npos; }))
            continue;
        // Topics that hold the words together come first.
        (todo.find(frase) != std::string::npos ? conFrase : sueltas).push_back(tema.numero);
    }
    // Within each of the two groups the topics keep their order in the document.
    conFrase.insert(conFrase.end(), sueltas.begin(), sueltas.end());
    return conFrase;
}

} // namespace ayuda
