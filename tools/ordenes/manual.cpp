// The help's house format read back (see ordenes.h), and the man page and
// the bash completion written from it.
#include "manual.h"

#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <sstream>
#include <wctype.h>

namespace ordenes {

namespace {

size_t sangria(const std::string& linea) {
    size_t n = linea.find_first_not_of(' ');
    return n == std::string::npos ? linea.size() : n;
}

bool vacia(const std::string& linea) {
    return linea.find_first_not_of(' ') == std::string::npos;
}

void anadir(std::string& texto, const std::string& mas) {
    texto += (texto.empty() || mas.empty() ? "" : " ") + mas;
}

// An item's line: the term, then (after two blanks or more) its description.
Elemento elemento(const std::string& linea) {
    std::string resto = linea.substr(sangria(linea));
    size_t hueco = resto.find("  ");
    Elemento e;
    e.termino = resto.substr(0, hueco);
    if (hueco != std::string::npos)
        e.descripcion = resto.substr(resto.find_first_not_of(' ', hueco));
    return e;
}

} // namespace

Ayuda leerAyuda(const std::string& texto) {
    Ayuda a;
    std::istringstream lineas(texto);
    std::string linea;
    std::string parrafo;
    Seccion* seccion = nullptr;
    Elemento* ultimo = nullptr;
    bool tras_blanco = true;
    auto cerrarParrafo = [&] {
        if (parrafo.empty())
            return;
        (seccion ? seccion->parrafos : a.descripcion).push_back(parrafo);
        parrafo.clear();
    };
    while (std::getline(lineas, linea)) {
        if (vacia(linea)) {
            cerrarParrafo();
            tras_blanco = true;
            continue;
        }
        size_t s = sangria(linea);
        if (linea.rfind("Uso: ", 0) == 0 || (!a.sinopsis.empty() && linea.rfind("  o: ", 0) == 0 &&
                                             a.descripcion.empty() && !seccion)) {
            a.sinopsis.push_back(linea.substr(5));
        } else if (s == 0 && tras_blanco && linea.back() == ':') {
            cerrarParrafo();
            a.secciones.push_back({linea.substr(0, linea.size() - 1), {}, {}});
            seccion = &a.secciones.back();
            ultimo = nullptr;
        } else if (s == 0) {
            ultimo = nullptr;
            anadir(parrafo, linea);
        } else if (seccion && s == 2) {
            seccion->elementos.push_back(elemento(linea));
            ultimo = &seccion->elementos.back();
        } else if (seccion && s == 4 && !seccion->elementos.empty()) {
            seccion->elementos.back().hijos.push_back(elemento(linea));
            ultimo = &seccion->elementos.back().hijos.back();
        } else if (ultimo) {
            anadir(ultimo->descripcion, linea.substr(s));
        } else {
            anadir(parrafo, linea.substr(s));
        }
        tras_blanco = false;
    }
    cerrarParrafo();
    return a;
}

namespace {

// The code points of a UTF-8 text (the help's, which is well formed).
std::wstring puntos(const std::string& texto) {
    std::wstring out(texto.size(), L'\0');
    iconv_t c = ::iconv_open("WCHAR_T", "UTF-8");
    if (c == reinterpret_cast<iconv_t>(-1))
        return std::wstring(texto.begin(), texto.end());
    char* entrada = const_cast<char*>(texto.data());
    size_t quedan = texto.size();
    char* salida = reinterpret_cast<char*>(out.data());
    size_t libre = out.size() * sizeof(wchar_t);
    while (quedan > 0 &&
           ::iconv(c, &entrada, &quedan, &salida, &libre) == static_cast<size_t>(-1)) {
        // A byte that is not UTF-8 stands for itself.
        *reinterpret_cast<wchar_t*>(salida) = static_cast<unsigned char>(*entrada++);
        salida += sizeof(wchar_t);
        libre -= sizeof(wchar_t);
        --quedan;
    }
    ::iconv_close(c);
    out.resize(out.size() - libre / sizeof(wchar_t));
    return out;
}

// Text for roff: backslashes and hyphens escaped, every character beyond
// ASCII as \[uXXXX], a line never starting with a control character.
std::string roff(const std::wstring& texto) {
    std::string out;
    for (wchar_t c : texto) {
        if (c == L'\\') {
            out += "\\e";
        } else if (c == L'-') {
            out += "\\-";
        } else if (c >= 0x80) {
            char u[16];
            std::snprintf(u, sizeof u, "\\[u%04X]", static_cast<unsigned>(c));
            out += u;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string roff(const std::string& texto) {
    return roff(puntos(texto));
}

// Upper case, accented letters too (the man page's headings).
std::wstring mayusculas(const std::string& texto) {
    static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::wstring out = puntos(texto);
    for (wchar_t& c : out)
        c = utf8 ? static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), utf8))
                 : static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

std::vector<std::string> palabras(const std::string& texto) {
    std::istringstream in(texto);
    std::vector<std::string> v;
    for (std::string p; in >> p;)
        v.push_back(p);
    return v;
}

// A value's or operand's name: "DIR", "FICHERO.png", "[CLAVE]", "FICHERO...",
// "COMn"; not a command word, an option or a number.
bool esMarcador(const std::string& palabra) {
    size_t i = palabra.find_first_not_of('[');
    if (i == std::string::npos || palabra[i] < 'A' || palabra[i] > 'Z')
        return false;
    return i + 1 >= palabra.size() || palabra[i + 1] < 'a' || palabra[i + 1] > 'z';
}

// A term in bold (options, command words) and italics (the names of values).
std::string terminoRoff(const std::string& termino) {
    std::string out;
    for (const std::string& p : palabras(termino)) {
        std::string coma = !p.empty() && p.back() == ',' ? "," : "";
        std::string palabra = p.substr(0, p.size() - coma.size());
        std::string fuente = esMarcador(palabra) ? "\\fI" : "\\fB";
        out += (out.empty() ? "" : " ") + fuente + roff(palabra) + "\\fR" + coma;
    }
    return out;
}

void elementoRoff(std::string& out, const Elemento& e) {
    out += ".TP\n" + terminoRoff(e.termino) + "\n";
    if (!e.descripcion.empty())
        out += roff(e.descripcion) + "\n";
    if (e.hijos.empty())
        return;
    out += ".RS\n";
    for (const Elemento& h : e.hijos)
        elementoRoff(out, h);
    out += ".RE\n";
}

// The summary of the man page's NAME: the description's first sentence,
// starting in lower case, without its full stop.
std::string resumen(const Ayuda& a) {
    if (a.descripcion.empty())
        return {};
    std::string s = a.descripcion.front();
    size_t punto = s.find(". ");
    s = s.substr(0, punto);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z'))
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

} // namespace

std::string manual(const Ayuda& a, const std::string& nombre, const std::string& version) {
    std::string out = ".\\\" The man page of " + nombre + ", made by mirasol-manual from \"" +
                      nombre + " --help\".\n";
    out += ".TH \"" + roff(mayusculas(nombre)) + "\" 1 \"\" \"Mirasol " + roff(version) + "\" \"" +
           roff("Órdenes de Mirasol") + "\"\n";
    out += ".nh\n";
    out += ".SH " + roff("NOMBRE") + "\n" + roff(nombre) + " \\- " + roff(resumen(a)) + "\n";
    if (!a.sinopsis.empty()) {
        out += ".SH " + roff("SINOPSIS") + "\n";
        for (size_t i = 0; i < a.sinopsis.size(); ++i) {
            if (i > 0)
                out += ".br\n";
            out += terminoRoff(a.sinopsis[i]) + "\n";
        }
    }
    if (!a.descripcion.empty()) {
        out += ".SH " + roff(mayusculas("Descripción")) + "\n";
        for (size_t i = 0; i < a.descripcion.size(); ++i)
            out += (i == 0 ? "" : ".PP\n") + roff(a.descripcion[i]) + "\n";
    }
    for (const Seccion& s : a.secciones) {
        out += ".SH \"" + roff(mayusculas(s.titulo)) + "\"\n";
        for (const std::string& p : s.parrafos)
            out += ".PP\n" + roff(p) + "\n";
        for (const Elemento& e : s.elementos)
            elementoRoff(out, e);
    }
    return out;
}

// ---- the completion

namespace {

struct Opcion {
    std::vector<std::string> nombres;
    char valor = 0; // 0: a flag; 'd': a folder; 'f': a file; 't': some other text
};

char clase(const std::string& marcador) {
    std::string m = marcador;
    m.erase(std::remove_if(m.begin(), m.end(), [](char c) { return c == '[' || c == ']'; }),
            m.end());
    if (m.rfind("DIR", 0) == 0)
        return 'd';
    if (m.rfind("FICHERO", 0) == 0 || m.rfind("RUTA", 0) == 0)
        return 'f';
    return 't';
}

Opcion opcion(const Elemento& e) {
    Opcion o;
    for (const std::string& p : palabras(e.termino)) {
        std::string palabra = !p.empty() && p.back() == ',' ? p.substr(0, p.size() - 1) : p;
        if (palabra.rfind('-', 0) == 0)
            o.nombres.push_back(palabra);
        else if (!o.valor)
            o.valor = clase(palabra);
    }
    return o;
}

struct Orden {
    std::string nombre;
    std::vector<Opcion> opciones;
    char operandos = 0; // what its first operand is, as Opcion::valor
};

const Seccion* seccion(const Ayuda& a, const std::string& titulo) {
    for (const Seccion& s : a.secciones)
        if (s.titulo == titulo)
            return &s;
    return nullptr;
}

std::string unidos(const std::vector<Opcion>& opciones) {
    std::string t;
    for (const Opcion& o : opciones)
        for (const std::string& n : o.nombres)
            anadir(t, n);
    return t;
}

const char* compgen(char valor) {
    return valor == 'd'   ? "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d "
                            "-- \"$actual\")"
           : valor == 'f' ? "compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f "
                            "-- \"$actual\")"
                          : "COMPREPLY=()";
}

} // namespace

std::string completadoBash(const Ayuda& a, const std::string& nombre) {
    std::vector<Opcion> generales;
    if (const Seccion* s = seccion(a, "Opciones"))
        for (const Elemento& e : s->elementos)
            generales.push_back(opcion(e));
    std::vector<Orden> ordenes;
    if (const Seccion* s = seccion(a, "Órdenes")) {
        for (const Elemento& e : s->elementos) {
            auto p = palabras(e.termino);
            if (p.empty())
                continue;
            Orden o{p[0], {}, 0};
            for (size_t i = 1; i < p.size() && !o.operandos; ++i)
                if (esMarcador(p[i]))
                    o.operandos = clase(p[i]);
            for (const Elemento& h : e.hijos)
                o.opciones.push_back(opcion(h));
            ordenes.push_back(o);
        }
    }
    char operandos = 0;
    if (const Seccion* s = seccion(a, "Argumentos"); s && !s->elementos.empty())
        operandos = clase(s->elementos.front().termino);

    // Every option that takes a value, by the kind of value: "--a|-b".
    std::map<char, std::string> conValor;
    std::vector<std::string> vistas;
    auto anotar = [&](const std::vector<Opcion>& lista) {
        for (const Opcion& o : lista)
            for (const std::string& n : o.nombres)
                if (o.valor && std::find(vistas.begin(), vistas.end(), n) == vistas.end()) {
                    vistas.push_back(n);
                    conValor[o.valor] += (conValor[o.valor].empty() ? "" : "|") + n;
                }
    };
    anotar(generales);
    for (const Orden& o : ordenes)
        anotar(o.opciones);

    std::string funcion = "_";
    for (char c : nombre)
        funcion += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    std::string out = "# bash completion of " + nombre + ", made by mirasol-manual from \"" +
                      nombre + " --help\".\n" + funcion + "() {\n" +
                      "    local actual=${COMP_WORDS[COMP_CWORD]} "
                      "anterior=${COMP_WORDS[COMP_CWORD - 1]}\n";
    // The value of an option.
    if (!conValor.empty()) {
        out += "    case $anterior in\n";
        for (const auto& [valor, nombres] : conValor)
            out += "    " + nombres + ")\n        " + compgen(valor) + "\n        return ;;\n";
        out += "    esac\n";
    }
    std::string todas;
    for (const auto& [valor, nombres] : conValor)
        todas += (todas.empty() ? "" : "|") + nombres;
    out += "    local opciones=\"" + unidos(generales) +
           "\" operandos=" + (operandos ? std::string(1, operandos) : "") + "\n";
    if (!ordenes.empty()) {
        // The command: the first word that is neither an option nor the
        // value of one.
        out += "    local orden= i\n"
               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "        case ${COMP_WORDS[i]} in\n";
        if (!todas.empty())
            out += "        " + todas + ") ((i++)) ;;\n";
        out += "        -*) ;;\n"
               "        *) orden=${COMP_WORDS[i]}; break ;;\n"
               "        esac\n"
               "    done\n"
               "    case $orden in\n"
               "    \"\")\n"
               "        if [[ $actual != -* ]]; then\n"
               "            mapfile -t COMPREPLY < <(compgen -W \"";
        std::string nombres;
        for (const Orden& o : ordenes)
            anadir(nombres, o.nombre);
        out += nombres + "\" -- \"$actual\")\n"
                         "            return\n"
                         "        fi ;;\n";
        for (const Orden& o : ordenes) {
            std::string propias = unidos(o.opciones);
            out += "    " + o.nombre + ")";
            if (!propias.empty())
                out += " opciones+=\" " + propias + "\";";
            out += std::string(" operandos=") + (o.operandos ? std::string(1, o.operandos) : "") +
                   " ;;\n";
        }
        out += "    esac\n";
    }
    out += "    if [[ $actual == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$opciones\" -- \"$actual\")\n"
           "        return\n"
           "    fi\n"
           "    case $operandos in\n"
           "    d) " +
           std::string(compgen('d')) +
           " ;;\n"
           "    f) " +
           compgen('f') +
           " ;;\n"
           "    *) COMPREPLY=() ;;\n"
           "    esac\n"
           "}\n"
           "complete -F " +
           funcion + " " + nombre + "\n";
    return out;
}

} // namespace ordenes
