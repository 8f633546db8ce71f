// A command's man page and bash completion, made from its --help in the
// house format (ordenes.h), so that the help, the manual and the completion
// come from the one definition of the command's options.
#pragma once

#include <string>
#include <vector>

namespace ordenes {

struct Elemento {
    std::string termino;     // "definir NOMBRE", "--maquina DIR", "-h, --help", "0"
    std::string descripcion; // its lines joined by blanks
    std::vector<Elemento> hijos;
};

struct Seccion {
    std::string titulo; // without the colon: "Órdenes", "Opciones", "Códigos de salida"
    std::vector<std::string> parrafos;
    std::vector<Elemento> elementos;
};

struct Ayuda {
    std::vector<std::string> sinopsis;    // each form, the command's name first
    std::vector<std::string> descripcion; // paragraphs
    std::vector<Seccion> secciones;
};

// The help's parts; a text that is not in the house format gives what could
// be read of it (a help without "Uso: " has no synopsis).
Ayuda leerAyuda(const std::string& texto);

// The man page (section 1, roff with the man macros, plain ASCII: other
// characters as \[uXXXX]). `version` names the release in its footer.
std::string manual(const Ayuda& ayuda, const std::string& nombre, const std::string& version);

// A bash completion script for `nombre`: its subcommands (section
// "Órdenes"), each with its own options, the general options ("Opciones"),
// folders for a value or operand named DIR, files for FICHERO or RUTA.
std::string completadoBash(const Ayuda& ayuda, const std::string& nombre);

} // namespace ordenes
