// The machine's help files: the help document (numbered topics, Windows-1252
// text), its contents file (".cnt") and the index that "-g" writes beside the
// document (".gid"). platform/README.md describes the three formats.
//
// Everything read here comes from outside and is bounded: a file that breaks
// a bound or the format gives an error text, never a partial document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ayuda {

inline constexpr std::string_view FIRMA_DOCUMENTO = "MIRASOL-AYUDA 1";
inline constexpr std::string_view FIRMA_INDICE = "MIRASOL-INDICE 1";

inline constexpr size_t TAMANO_MAXIMO = 1 << 20;            // bytes of a document
inline constexpr size_t TAMANO_MAXIMO_CONTENIDO = 64 << 10; // bytes of a .cnt
inline constexpr size_t LINEA_MAXIMA = 1024;                // bytes of a line, ending excluded
inline constexpr size_t TITULO_MAXIMO = 128;                // bytes of a title or a keyword
inline constexpr size_t TEMAS_MAXIMOS = 1000;
inline constexpr size_t CLAVES_MAXIMAS = 4000;  // index keywords of a whole document
inline constexpr size_t ENTRADAS_MAXIMAS = 500; // lines of a contents file
inline constexpr int NIVEL_MAXIMO = 9;
inline constexpr uint32_t NUMERO_MAXIMO = 2147483647u; // topic numbers are 1..this

// A paragraph, or an item of a list ("- " in the file). The text keeps its
// links as written, "{text|number}"; trozos() splits them out.
struct Bloque {
    bool elemento = false;
    std::string texto;
};

struct Tema {
    uint32_t numero = 0;
    std::string titulo;
    std::vector<std::string> claves; // index keywords
    std::vector<Bloque> bloques;
};

struct Documento {
    std::string titulo;      // ":Titulo", or empty
    std::vector<Tema> temas; // in file order
    const Tema* tema(uint32_t numero) const;
};

// One run of a block's text: plain (tema 0) or a link to topic `tema`.
struct Trozo {
    std::string texto;
    uint32_t tema = 0;
};
std::vector<Trozo> trozos(std::string_view texto);

// A line of the contents file: a heading (tema 0) or a topic at `nivel`.
struct Entrada {
    int nivel = 1;
    std::string texto;
    uint32_t tema = 0;
};

struct Contenido {
    std::string base;   // ":Base", the document it belongs to
    std::string titulo; // ":Title"
    std::vector<Entrada> entradas;
};

// A keyword of the index and the topics it names, in the order found.
struct Clave {
    std::string texto;
    std::vector<uint32_t> temas;
};

// Parsers of the bytes of a file. On failure none, and `error` (may be null)
// says what is wrong and on which line, in Spanish (UTF-8, like the host's
// file names it may hold), ready to be shown.
std::optional<Documento> leerDocumento(std::string_view bytes, std::string* error = nullptr);
std::optional<Contenido> leerContenido(std::string_view bytes, std::string* error = nullptr);

// The files themselves (host paths), refused when larger than their bound.
std::optional<Documento> abrirDocumento(const std::filesystem::path& fichero,
                                        std::string* error = nullptr);
std::optional<Contenido> abrirContenido(const std::filesystem::path& fichero,
                                        std::string* error = nullptr);

// The index of a document: its keywords sorted without regard to case, each
// with its topics; a topic without keywords is listed under its title.
std::vector<Clave> indice(const Documento& documento);

// The index file that "-g" writes: the document's size and modification time
// (so that a changed document is not served a stale index) and its keywords.
std::filesystem::path ficheroIndice(const std::filesystem::path& documento);
bool escribirIndice(const std::filesystem::path& documento, const std::vector<Clave>& claves,
                    std::string* error = nullptr);
// The stored index when it belongs to the document as it is now.
std::optional<std::vector<Clave>> leerIndice(const std::filesystem::path& documento);

// Topics whose title or text holds every word of `palabras` (without regard
// to letter case): first those that hold them as one phrase, then the
// others, each group in file order.
std::vector<uint32_t> buscar(const Documento& documento, std::string_view palabras);

// The plain text of a block, links reduced to their text.
std::string textoPlano(std::string_view texto);

} // namespace ayuda
