// Number translation and dialling locations through the telephony service:
// the line device of the library's phonebook entry, the count of locations
// and the check that one exists (with the dialling-properties dialog), the
// translation of a stored number into a dialable string for the current
// location, and the country code of the user's regional settings.
#include "traduccion.h"

#include "acceso_remoto.h"
#include "codigos_servicio.h"
#include "conexiones.h"
#include "marco.h"
#include "platform/locale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace mirasol {

namespace tapi = platform::telephony;

namespace {

constexpr const char* NOMBRE_APLICACION = "Mirasol";
constexpr const char* PAIS_POR_DEFECTO = "34";
constexpr uint32_t VERSION_MAS_ALTA = 0xFFFFFFFF;
// vbObtenerCodigoPais: the caller's buffer holds 10 characters with the NUL.

// The translation output, kept from one translation to the next and grown
// when one needs more room. A plain pointer that liberarSalidaTraduccion
// frees: a static made after the library registered its exit handler would
// be destroyed before the handler's unload sequence uses it.
std::vector<uint8_t>* salida = nullptr;

// A record with a variable part, asked first with its fixed part to learn
// the size it needs, then in full.
template <typename Registro, typename Pedir>
std::optional<std::vector<uint8_t>> pedirCompleto(Pedir pedir) {
    Registro cabecera{};
    cabecera.totalSize = sizeof cabecera;
    if (pedir(&cabecera) != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(std::max<size_t>(cabecera.neededSize, sizeof(Registro)));
    auto* registro = reinterpret_cast<Registro*>(bytes.data());
    registro->totalSize = static_cast<uint32_t>(bytes.size());
    if (pedir(registro) != 0)
        return std::nullopt;
    return bytes;
}

// A text of a record's variable part; empty when it lies outside the record.
std::string textoDe(const std::vector<uint8_t>& bytes, uint32_t tamano, uint32_t desplazamiento) {
    if (tamano == 0 || desplazamiento > bytes.size() || tamano > bytes.size() - desplazamiento)
        return {};
    const char* texto = reinterpret_cast<const char*>(bytes.data() + desplazamiento);
    return std::string(texto, strnlen(texto, tamano));
}

std::optional<std::string> nombreLinea(tapi::App app, uint32_t dispositivo, uint32_t version) {
    auto bytes = pedirCompleto<tapi::LineDevCaps>(
        [&](tapi::LineDevCaps* caps) { return tapi::getDevCaps(app, dispositivo, version, caps); });
    if (!bytes)
        return std::nullopt;
    const auto* caps = reinterpret_cast<const tapi::LineDevCaps*>(bytes->data());
    return textoDe(*bytes, caps->lineNameSize, caps->lineNameOffset);
}

bool dialogoUbicaciones(const LineaTapi& linea) {
    return tapi::translateDialog(linea.app, linea.dispositivo, linea.version, ventanaPrincipal(),
                                 nullptr) == 0;
}

// Translates a canonical number into the library-wide output; the dialable
// string, or none.
const char* traducirCanonico(const LineaTapi& linea, const char* canonico) {
    tapi::TranslateOutput cabecera{};
    cabecera.totalSize = sizeof cabecera;
    auto traducir = [&](tapi::TranslateOutput* destino) {
        return tapi::translateAddress(linea.app, linea.dispositivo, linea.version, canonico, 0,
                                      tapi::TRANSLATEOPTION_CARDOVERRIDE, destino);
    };
    if (traducir(&cabecera) != 0)
        return nullptr;
    uint32_t necesario = std::max<uint32_t>(cabecera.neededSize, sizeof cabecera);
    if (!salida)
        salida = new std::vector<uint8_t>;
    salida->assign(std::max<size_t>(salida->size(), necesario), 0);
    uint32_t tamanoSalida = uint32_t(salida->size());
    auto* resultado = reinterpret_cast<tapi::TranslateOutput*>(salida->data());
    resultado->totalSize = tamanoSalida;
    if (traducir(resultado) != 0)
        return nullptr;
    uint32_t tamano = resultado->dialableStringSize;
    uint32_t desplazamiento = resultado->dialableStringOffset;
    if (tamano == 0 || desplazamiento > tamanoSalida || tamano > tamanoSalida - desplazamiento)
        return nullptr;
    // The string ends within the record whatever the service wrote.
    (*salida)[desplazamiento + tamano - 1] = '\0';
    return reinterpret_cast<const char*>(salida->data() + desplazamiento);
}

} // namespace

void liberarSalidaTraduccion() {
    delete salida;
    salida = nullptr;
}

bool abrirLineaTapi(LineaTapi* linea) {
    *linea = LineaTapi{};
    const char* nombre = obtenerEntrada().entrada->deviceName;
    std::string dispositivo(nombre, strnlen(nombre, sizeof(platform::ras::Entry::deviceName)));
    if (tapi::initialize(&linea->app, vigilarLlamada, 0, NOMBRE_APLICACION, &linea->dispositivos) !=
        0) {
        cerrarLineaTapi(*linea);
        return false;
    }
    for (uint32_t i = 0; i < linea->dispositivos; ++i) {
        uint32_t version = 0;
        if (tapi::negotiateApiVersion(linea->app, i, 0, VERSION_MAS_ALTA, &version) != 0)
            continue;
        if (nombreLinea(linea->app, i, version) == dispositivo) {
            linea->dispositivo = i;
            linea->version = version;
            return true;
        }
    }
    cerrarLineaTapi(*linea);
    return false;
}

void cerrarLineaTapi(const LineaTapi& linea) {
    if (linea.app != 0)
        tapi::shutdown(linea.app);
}

uint32_t numeroUbicaciones(const LineaTapi& linea) {
    auto bytes = pedirCompleto<tapi::TranslateCaps>([&](tapi::TranslateCaps* caps) {
        return tapi::getTranslateCaps(linea.app, linea.version, caps);
    });
    if (!bytes)
        return 0;
    return reinterpret_cast<const tapi::TranslateCaps*>(bytes->data())->numLocations;
}

bool comprobarUbicaciones(bool silenciosoSiHay, const char* pregunta) {
    LineaTapi linea;
    if (!abrirLineaTapi(&linea))
        return false;
    bool bien;
    if (numeroUbicaciones(linea) == 0) {
        if (pregunta && !preguntarSiNo(pregunta)) {
            bien = false;
        } else {
            // Without a location the dialog runs twice, and both must succeed.
            bien = dialogoUbicaciones(linea) && dialogoUbicaciones(linea);
            if (!bien)
                mostrarError(Mensaje::DIALOGO_UBICACIONES);
        }
    } else if (silenciosoSiHay || (pregunta && !preguntarSiNo(pregunta))) {
        bien = true;
    } else {
        bien = dialogoUbicaciones(linea);
        if (!bien)
            mostrarError(Mensaje::DIALOGO_UBICACIONES);
    }
    cerrarLineaTapi(linea);
    return bien;
}

const char* traducirNumero(const char* numero) {
    if (!numero || std::strlen(numero) > MAXIMO_NUMERO)
        return nullptr;
    // The country the user calls from, as the country selection chose it.
    std::string pais;
    if (!leerValorUsuario("general", "paisActualMirasol", &pais))
        pais = PAIS_POR_DEFECTO;
    std::string canonico = numero[0] == '+' ? numero : "+" + pais + " " + numero;
    LineaTapi linea;
    if (!abrirLineaTapi(&linea))
        return nullptr;
    const char* marcable = traducirCanonico(linea, canonico.c_str());
    cerrarLineaTapi(linea);
    return marcable;
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int32_t configurarUbicaciones(void) {
    return comprobarUbicaciones(false, nullptr) ? 1 : 0;
}

MIRASOL_API void vbObtenerCodigoPais(char* codigo) {
    if (!codigo)
        return;
    auto pais = platform::locale::countryCode();
    // What does not fit the caller's buffer is not had at all.
    if (!pais || pais->size() >= MIRASOL_BUFFER_CODIGO_PAIS) {
        codigo[0] = '\0';
        return;
    }
    std::memcpy(codigo, pais->c_str(), pais->size() + 1);
}

} // extern "C"
