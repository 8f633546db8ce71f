// Fuzz target of the initialisation files: any bytes as a browser's .ini
// file, read for some keys and then written. A write that succeeds reads
// back, changes no other key, and keeps every byte of the file that it did
// not replace; the section and key come from the input's first line as well,
// so that odd names are tried too. A failure aborts.
#include "exigir.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "unidades.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace files = platform::files;
namespace enc = platform::encoding;

namespace {

using prueba::exigir;

const char* const INI = "C:\\WINDOWS\\navega.ini";
const std::string VALOR = "http://nuevo/";

// One machine (drive C:) for the whole run, removed when the program ends.
const std::filesystem::path& fichero() {
    static prueba::MaquinaTemporal maquina;
    static const std::filesystem::path f = [] {
        prueba::crearUnidades(maquina.raiz());
        return maquina.raiz() / "c" / "WINDOWS" / "navega.ini";
    }();
    return f;
}

struct Par {
    std::string seccion, clave;
    // Names compare without case and without their surrounding blanks.
    bool operator==(const Par& o) const {
        return enc::equalNoCase(enc::trimBlanks(seccion), enc::trimBlanks(o.seccion)) &&
               enc::equalNoCase(enc::trimBlanks(clave), enc::trimBlanks(o.clave));
    }
};

// "section\tkey" on the input's first line, when it has one.
std::optional<Par> parDeLaEntrada(const std::string& texto) {
    std::string linea = texto.substr(0, texto.find_first_of("\r\n"));
    size_t tab = linea.find('\t');
    if (tab == std::string::npos)
        return std::nullopt;
    return Par{linea.substr(0, tab), linea.substr(tab + 1)};
}

// The file's lines without their ends (LF or CR LF; a last line without
// one keeps a CR it ends with).
std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i < texto.size()) {
        size_t fin = texto.find('\n', i);
        if (fin == std::string::npos) {
            r.push_back(texto.substr(i));
            break;
        }
        std::string l = texto.substr(i, fin - i);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        r.push_back(l);
        i = fin + 1;
    }
    return r;
}

// A write replaces one line, or adds the key's line (with the section's
// header and a blank line before it when the section is new) in one place:
// what comes before and after that place is as it was.
bool soloUnaLineaCambia(const std::string& antes, const std::string& despues) {
    std::vector<std::string> a = lineas(antes), d = lineas(despues);
    size_t inicio = 0;
    while (inicio < a.size() && inicio < d.size() && a[inicio] == d[inicio])
        ++inicio;
    size_t fin = 0;
    while (fin < a.size() - inicio && fin < d.size() - inicio &&
           a[a.size() - 1 - fin] == d[d.size() - 1 - fin])
        ++fin;
    return a.size() - inicio - fin <= 1 && d.size() - inicio - fin <= 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    std::string texto(reinterpret_cast<const char*>(datos), largo);
    std::vector<Par> pares = {{"Main", "Home Page"}, {"main", "start page"}, {"Otra", "Clave"}};
    if (auto p = parDeLaEntrada(texto))
        pares.push_back(*p);
    prueba::escribirFichero(fichero(), texto);

    const std::string NADA = "\x01(nada)";
    std::vector<std::string> antes;
    for (const Par& p : pares)
        antes.push_back(files::readProfileString(INI, p.seccion, p.clave, NADA));

    const Par& escrito = pares[texto.size() % pares.size()];
    if (!files::writeProfileString(INI, escrito.seccion, escrito.clave, VALOR)) {
        exigir(prueba::leerFichero(fichero()) == texto, "a refused write changed the file");
        return 0;
    }
    exigir(files::readProfileString(INI, escrito.seccion, escrito.clave, NADA) == VALOR,
           "what was written does not read back");
    for (size_t i = 0; i < pares.size(); ++i) {
        if (pares[i] == escrito)
            continue;
        exigir(files::readProfileString(INI, pares[i].seccion, pares[i].clave, NADA) == antes[i],
               "a write changed another key");
    }
    exigir(soloUnaLineaCambia(texto, prueba::leerFichero(fichero())),
           "a write changed more than its line");
    return 0;
}
