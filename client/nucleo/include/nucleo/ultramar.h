// International access through the Ultramar service: the special telephone
// text that carries the scrambled card data, the card-data codec, the
// per-country service numbers, the extra modem wait and the dial string.
// Texts are Windows-1252 bytes and never pass through QString: scrambled
// bytes need not be characters.
#pragma once

#include "nucleo/textos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cliente {

// The kind of a special telephone text (its second character).
inline constexpr int TIPO_ULTRAMAR = 1;
// Card types as stored.
inline constexpr int TARJETA_PERSONAL = 2;
inline constexpr int TARJETA_PREPAGO = 3;

// HKCU keys and values of the service.
inline constexpr const char* CLAVE_ULTRAMAR = "Software\\Castamar\\Mirasol\\Ultramar";
inline constexpr const char* CLAVE_GENERAL = "Software\\Castamar\\Mirasol\\general";
inline constexpr const char* SUBCLAVE_COMPANIAS = "Compañías"_cp1252;

// The five fields of the card data, in their stored order.
struct DatosTarjeta {
    std::string pais;
    std::string compania; // empty when none
    std::string numero;   // card or account number
    std::string pin;      // empty for a prepaid card
    int tipo = TARJETA_PERSONAL;
};

// A telephone text taken apart. For an ordinary number `especial` is false
// and `numero` is the whole text.
struct TelefonoDecodificado {
    bool especial = false;
    int tipo = 0;
    std::string datos;  // card data, stored (scrambled) form
    std::string numero; // the national access number
};

// 0x01, the kind, the card data, 0x01, the national number.
std::string ConstruirTelefonoEspecial(std::string_view numero, int tipo, std::string_view datos);
TelefonoDecodificado AnalizarTelefono(std::string_view telefono);

// The card data scrambled by vbFX1 and back by vbFX2, byte-exact: a blank
// at either end of any field (or produced by the scramble) is kept.
std::string CodificarTarjeta(const DatosTarjeta& datos);
DatosTarjeta DecodificarTarjeta(std::string_view datos);

// The company's number when a company is given, else the country's
// NumeroTelefono; empty when missing.
std::string NumeroServicio(const std::string& pais, const std::string& compania);
// The country's icon file, "mirasol.ico" when it has none.
std::string IconoPais(const std::string& pais);

struct PaisUltramar {
    std::string nombre;
    std::string icono;
};
std::vector<PaisUltramar> ListarPaisesUltramar();
// The company names of a country, in enumeration order (none when the
// country has no companies key).
std::vector<std::string> ListarCompanias(const std::string& pais);

// The extra wait in pauses of about two seconds (0: wait for the service's
// tone); ModemUltramar of HKCU ...\general.
uint32_t LeerEsperaUltramar();
bool EscribirEsperaUltramar(uint32_t espera);

// The dial string of an international connection: service number, pause,
// "T5,,,", card type, ",,,", number, PIN, ",,,", national number.
std::string CadenaMarcado(std::string_view datos, std::string_view numero);
// The modem initialisation for the international dial, by the extra wait.
std::string IniciacionModemUltramar();

// The international dial of a connection whose telephone text is special
// of kind TIPO_ULTRAMAR, once the line services are off: the modem
// initialisation (vbModificarIniciacionModem), then the dial string through
// conectarEspecial; the initialisation is undone when the call did not
// start. 1 when the call is under way, 0 when the attempt failed (the
// caller logs it and reports "Error estableciendo la conexión ...").
int ConectarUltramar(const std::string& nombre, const TelefonoDecodificado& telefono);

} // namespace cliente
