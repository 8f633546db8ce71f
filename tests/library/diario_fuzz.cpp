// Fuzz target of the session log: any bytes as diario.msl (the first byte
// picks the limits it is opened with). A log that opens has every line it
// counts, a line written is the newest one (the oldest goes when the ring is
// full), and a change of limit keeps the lines or, when it fails, leaves them
// where they were. A failure aborts.
#include "exigir.h"
#include "maquina.h"
#include "mirasol.h"
#include "platform/registry.h"
#include "unidades.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

using prueba::exigir;

using Linea = std::string; // one record of MIRASOL_LINEA_DIARIO bytes

// One installed machine for the whole run (C:\castamar), removed when the
// program ends.
const fs::path& fichero() {
    static prueba::MaquinaTemporal maquina;
    static const fs::path f = [] {
        prueba::crearUnidades(maquina.raiz());
        fs::create_directories(maquina.raiz() / "c" / "castamar");
        exigir(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                                "mirasol", "C:\\castamar") == reg::OK,
               "the installation directory");
        return maquina.raiz() / "c" / "castamar" / "diario.msl";
    }();
    return f;
}

// Every line of the open log, oldest first.
std::vector<Linea> lineas() {
    uint32_t n = 0;
    exigir(vbLineasDiarioSesiones(&n) == 0, "an open log does not count its lines");
    std::vector<Linea> r;
    for (uint32_t i = 1; i <= n; ++i) {
        Linea l(MIRASOL_LINEA_DIARIO, '\0');
        exigir(vbLeerDiarioSesiones(i, l.data()) == 0, "a counted line does not read");
        r.push_back(l);
    }
    Linea sobra(MIRASOL_LINEA_DIARIO, '\0');
    exigir(vbLeerDiarioSesiones(n + 1, sobra.data()) == 4, "a line after the newest");
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0)
        return 0;
    // Limits in kilobytes of eight lines: none, rings of 8 and 16 lines, a large one.
    static const uint32_t LIMITES[] = {0, 1, 2, 64};
    uint32_t limite = LIMITES[datos[0] & 3], otro = LIMITES[(datos[0] >> 2) & 3];
    vbCerrarDiarioSesiones();
    prueba::escribirFichero(fichero(),
                            std::string(reinterpret_cast<const char*>(datos) + 1, largo - 1));

    uint32_t contadas = 0;
    int32_t cerrado = vbLineasDiarioSesiones(&contadas);
    if (vbAbrirDiarioSesiones(limite) != 0)
        return 0;
    std::vector<Linea> antes = lineas();
    if (cerrado == 0)
        exigir(antes.size() == contadas, "the count of a closed log differs from the open one");

    Linea nueva(MIRASOL_LINEA_DIARIO, '\0');
    nueva.replace(0, 9, "nueva\0\0\0x", 9);
    exigir(vbEscribirDiarioSesiones(nueva.data(), MIRASOL_LINEA_DIARIO) == 0, "a line not written");
    std::vector<Linea> despues = lineas();
    exigir(despues.size() == antes.size() + 1 || (!antes.empty() && despues.size() == antes.size()),
           "a written line changed the count otherwise than by one or none");
    std::vector<Linea> esperadas = antes;
    if (despues.size() == antes.size()) // a full ring: the oldest goes
        esperadas.erase(esperadas.begin());
    esperadas.push_back(nueva);
    exigir(despues == esperadas, "the written line is not the newest");

    int32_t r = vbAbrirDiarioSesiones(otro);
    if (r != 0) {
        // A refused limit closes the log with its lines where they were.
        exigir(r == 5, "a change of limit failed with another code");
        exigir(vbAbrirDiarioSesiones(0) == 0, "the log does not open after a refused limit");
    }
    exigir(lineas() == despues, "a change of limit lost lines");
    exigir(vbCerrarDiarioSesiones() == 0, "the log does not close");
    return 0;
}
