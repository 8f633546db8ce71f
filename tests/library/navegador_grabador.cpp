// A stand-in browser for tests: it records how it was started and the start
// page it finds where its configuration says, then ends.
//
//   NAVEGADOR_GRABACION  host path of the record it writes (made whole under
//                        a temporary name, then renamed into place)
//   NAVEGADOR_PAGINA     where its start page is: "ini|<ini path>|<section>|<key>"
//                        or "registro|<HKCU subkey>|<value>"
//
// The record: "argumentos <n>", one "argumento <text>" line each, then
// "pagina <text>" ("pagina" alone when there is none).
#include "platform/files.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> partes(const std::string& texto) {
    std::vector<std::string> resultado;
    std::stringstream s(texto);
    std::string parte;
    while (std::getline(s, parte, '|'))
        resultado.push_back(parte);
    return resultado;
}

std::string paginaDeInicio() {
    const char* donde = std::getenv("NAVEGADOR_PAGINA");
    if (!donde)
        return {};
    auto p = partes(donde);
    if (p.size() == 4 && p[0] == "ini")
        return platform::files::readProfileString(p[1], p[2], p[3]);
    std::string pagina;
    if (p.size() == 3 && p[0] == "registro")
        platform::registry::readString(platform::registry::CURRENT_USER, p[1], p[2], &pagina);
    return pagina;
}

} // namespace

int main(int argc, char** argv) {
    const char* grabacion = std::getenv("NAVEGADOR_GRABACION");
    if (!grabacion)
        return 2;
    std::ostringstream texto;
    texto << "argumentos " << argc - 1 << '\n';
    for (int i = 1; i < argc; ++i)
        texto << "argumento " << argv[i] << '\n';
    std::string pagina = paginaDeInicio();
    texto << "pagina" << (pagina.empty() ? "" : " " + pagina) << '\n';

    std::string temporal = std::string(grabacion) + "." + std::to_string(::getpid());
    {
        std::ofstream f(temporal, std::ios::binary);
        f << texto.str();
        if (!f)
            return 1;
    }
    return std::rename(temporal.c_str(), grabacion) == 0 ? 0 : 1;
}
