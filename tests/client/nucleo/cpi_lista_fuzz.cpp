// Fuzz target of CPI lists, as a provider's installer hands them to
// mirasol.exe's CPI mode (no user present): the input is two files of a
// folder, lista.cpi (the one installed) and otra.cpi, split at the first
// line "--"; beside them lie a keyed file, a broken one, a folder with a
// list that names both back, and the icon. Whatever they name, the
// installation ends, and shows at most its bound of error boxes and the
// box of the excess. A failure aborts.
#include "exigir.h"
#include "maquina.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/cpi.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "platform/interaction.h"
#include "platform/registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;
namespace ui = platform::interaction;
namespace reg = platform::registry;

namespace {

using prueba::exigir;

const char* const CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";

// Counts the boxes and answers each with the button that changes nothing.
class Cajas : public ui::Provider {
public:
    int cuantas = 0;
    int messageBox(platform::window::Hwnd, std::string_view, std::string_view,
                   uint32_t estilo) override {
        ++cuantas;
        return (estilo & 0x0F) == ui::MB_YESNO ? ui::IDNO : ui::IDOK;
    }
    std::optional<std::string> openFile(const ui::OpenFileRequest&) override {
        return std::nullopt;
    }
    std::optional<uint32_t> runModal(std::string_view, platform::window::Hwnd) override {
        return std::nullopt;
    }
};

void escribir(const fs::path& f, const std::string& texto) {
    std::ofstream(f, std::ios::binary) << texto;
}

// An installed machine with its library loaded, its country configured and
// the folder C:\cpi, made once for the whole run.
struct Entorno {
    prueba::MaquinaTemporal maquina;
    fs::path carpeta;
    std::set<std::string> conexiones; // those of the installation
    Cajas cajas;

    Entorno() {
        // The build's programs, for the installer (a value that is set wins).
        ::setenv("MIRASOL_BIN", BIN_CONSTRUCCION, 0);
        maquina.instalar();
        exigir(cliente::cargarBiblioteca(), "the machine's library");
        ui::setProvider(&cajas);
        exigir(cliente::ActualizarConfiguracion() && cliente::CargarIconos(),
               "the country's configuration");
        carpeta = maquina.raiz() / "c" / "cpi";
        fs::create_directories(carpeta / "sub");
        const std::string clave = "\r\nCpi=prov\r\nNombreUsuario=u\r\nClave=c\r\nIcono=prov\r\n";
        escribir(carpeta / "a.cpi", "NombreConexion=Lista A" + clave);
        escribir(carpeta / "b.cpi", "NombreConexion=Lista B\r\n");
        escribir(carpeta / "sub" / "c.cpi", "NombreConexion=Lista C" + clave);
        escribir(carpeta / "sub" / "lista.cpi", "c.cpi\r\n..\\lista.cpi\r\n..\\otra.cpi\r\n");
        for (const fs::path& icono : {carpeta / "prov.ico", carpeta / "sub" / "prov.ico"})
            fs::copy_file(maquina.raiz() / "c" / "castamar" / "iconos" / "cpi.ico", icono,
                          fs::copy_options::overwrite_existing);
        for (const std::string& n : reg::subkeyNames(reg::CURRENT_USER, CONEXIONES))
            conexiones.insert(n);
    }

    // What an input installed goes, so that every input meets the same machine.
    void deshacer() {
        for (const std::string& n : reg::subkeyNames(reg::CURRENT_USER, CONEXIONES)) {
            if (conexiones.count(n))
                continue;
            cliente::QuitarIcono(n);
            cliente::biblioteca().borrarConexion(n.c_str());
        }
    }
};

Entorno& entorno() {
    static Entorno e;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    Entorno& e = entorno();
    std::string texto(reinterpret_cast<const char*>(datos), largo);
    size_t corte = texto.find("\n--\n");
    escribir(e.carpeta / "lista.cpi", texto.substr(0, corte));
    escribir(e.carpeta / "otra.cpi", corte == std::string::npos ? "" : texto.substr(corte + 4));

    e.cajas.cuantas = 0;
    cliente::InstalarFicheroCPI("C:\\cpi\\lista.cpi", cliente::Usuario::Ausente);
    exigir(e.cajas.cuantas <= cliente::MAXIMO_ERRORES_CPI + 1,
           "more boxes than the errors' bound and the excess");
    e.deshacer();
    return 0;
}
