// Fuzz target of the provider exchange's reply: any bytes, sent by a server
// in the target as the network's server would send them. The exchange
// succeeds exactly when the bytes hold two whole blocks of a valid length,
// and then the work files hold the blocks as they came; the start document
// is then read. A failure aborts.
#include "exigir.h"
#include "maquina.h"
#include "platform/registry.h"
#include "proveedores.h"
#include "red.h"
#include "servidor_proveedor.h"
#include "unidades.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

using prueba::exigir;

const std::string ARRANQUE = "C:\\castamar\\arranque.tmp";
const std::string DNS = "C:\\castamar\\dns.tmp";
// The exchange's own bound on a block (proveedores.cpp).
constexpr uint32_t MAXIMO_BLOQUE = 4u << 20;

// One machine and one server for the whole run, removed when the program
// ends: the installation directory C:\castamar and the server's address.
struct Entorno {
    prueba::MaquinaTemporal maquina;
    std::unique_ptr<prueba::ServidorProveedor> servidor;
    Entorno() {
        prueba::crearUnidades(maquina.raiz());
        fs::create_directories(maquina.raiz() / "c" / "castamar");
        std::string direccion = prueba::direccionAleatoria();
        exigir(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                                "mirasol", "C:\\castamar") == reg::OK &&
                   reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                                    direccion) == reg::OK,
               "the machine's settings");
        servidor = std::make_unique<prueba::ServidorProveedor>(direccion, "");
    }
};

Entorno& entorno() {
    static Entorno e;
    return e;
}

// The block at `*pos`, as the protocol defines it: a 32-bit big-endian
// length, positive as a signed number and within the bound, and its bytes.
std::optional<std::string> bloque(const std::string& r, size_t* pos) {
    if (r.size() - *pos < 4)
        return std::nullopt;
    uint32_t largo = 0;
    for (int i = 0; i < 4; ++i)
        largo = largo << 8 | static_cast<uint8_t>(r[*pos + i]);
    *pos += 4;
    if (static_cast<int32_t>(largo) <= 0 || largo > MAXIMO_BLOQUE || r.size() - *pos < largo)
        return std::nullopt;
    std::string b = r.substr(*pos, largo);
    *pos += largo;
    return b;
}

std::optional<std::string> leer(const std::string& ruta) {
    std::string texto;
    if (!mirasol::leerFicheroTrabajo(ruta, 0, &texto))
        return std::nullopt;
    return texto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    Entorno& e = entorno();
    std::string respuesta(reinterpret_cast<const char*>(datos), largo);
    e.servidor->responder(respuesta);
    fs::remove(e.maquina.raiz() / "c" / "castamar" / "dns.tmp");
    fs::remove(e.maquina.raiz() / "c" / "castamar" / "arranque.tmp");

    size_t pos = 0;
    std::optional<std::string> dns = bloque(respuesta, &pos);
    std::optional<std::string> documento = dns ? bloque(respuesta, &pos) : std::nullopt;
    bool bien = mirasol::consultarProveedor("cpi", ARRANQUE, DNS);
    exigir(bien == (dns && documento), "the exchange's answer disagrees with the reply's blocks");
    exigir(leer(DNS) == dns, "the name server's file is not the first block");
    exigir(leer(ARRANQUE) == documento, "the start document's file is not the second block");
    if (documento)
        mirasol::analizarDocumento(*documento);
    return 0;
}
