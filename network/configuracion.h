// The network's configuration: access numbers, users, providers with their
// name servers and start documents, the operator's service codes, the
// international access service, the modems to simulate and faults to inject
// from the start. Read from a small INI-like text file (see README.md):
//
//   ; comment                      (a line starting with ';')
//   [section]  or  [section name]
//   key = value                    (blanks around key and value are dropped)
//   key <<END                      (a value of several lines, up to a line "END")
//
// The file is UTF-8; texts that travel on the serial line or the provider
// exchange (identities, passwords, start documents written inline) are kept
// as Windows-1252 bytes. Durations are milliseconds of machine time, written
// as "2000", "2000ms", "2s" or "1min". Every input is bounded: the file, each
// line, each value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace red {

inline constexpr size_t MAX_FICHERO = 1 << 20;    // configuration file and documents
inline constexpr size_t MAX_LINEA_CONF = 4096;    // one line of the file
inline constexpr size_t MAX_VALOR = 64 * 1024;    // one value of several lines
inline constexpr int64_t MAX_DURACION = 86400000; // one day

enum class ServicioLinea { LLAMADA_ESPERA, CONTESTADOR };

struct CodigoServicio {
    std::string codigo; // "*470#"
    ServicioLinea servicio;
    bool activar;
};

struct NumeroUltramar {
    std::string pais;     // "Francia" (UTF-8, for the log)
    std::string compania; // empty: the service's own number in that country
    std::string numero;
};

struct Tarjeta {
    int tipo;           // 2 personal card, 3 prepaid
    std::string numero; // card or account number
    std::string pin;    // empty for a prepaid card
};

struct ModemConf {
    std::string puerto; // "COM1"
    std::string nombre; // UTF-8, for "linea"
    int velocidad = 0;  // 0: the network's
};

struct ProveedorConf {
    std::string dns;      // dotted IPv4
    std::string arranque; // start document, Windows-1252 bytes
    bool conArranque = false;
};

struct Configuracion {
    // [red]
    std::string servidor; // provider server address; empty: the machine's
    uint16_t puertoProveedores = 4001;
    std::string remoto = "203.0.113.1"; // the network's end of the line
    std::string dns;                    // name server handed out at login; empty: servidor
    uint32_t poolDesde = 0xCB00710A;    // 203.0.113.10
    uint32_t poolHasta = 0xCB0071C8;    // 203.0.113.200
    int velocidad = 33600;
    std::string identificacion = "MODEM SIMULADO 33600";
    int64_t esperaRespuesta = 2000; // from the end of dialling to the answer
    int64_t negociacion = 3000;     // carrier training after the answer
    int64_t sinRespuesta = 30000;   // the exchange stops ringing an unanswered call
    int64_t esperaLogin = 30000;    // per login prompt
    int64_t esperaIp = 0;           // from ACEPTADO to the IP line
    int64_t esperaPeticion = 30000; // provider server: the whole request
    int64_t esperaMudo = 600000;    // provider server: a silent answer is closed after this
    int64_t esperaControl = 30000;  // control socket: idle bound, in real time (0: none)
    std::string control;            // control socket; empty: <machine>/run/red.sock

    // [acceso]: country calling code -> national access number
    std::vector<std::pair<std::string, std::string>> acceso;
    // [usuarios]: identity -> password (Windows-1252)
    std::map<std::string, std::string> usuarios;
    // [proveedor <name>]
    std::map<std::string, ProveedorConf> proveedores;
    // [servicios]
    int64_t anuncio = 2000; // the operator's announcement before it releases the call
    std::vector<CodigoServicio> servicios;
    // [linea]: state of every line at start
    bool llamadaEspera = true;
    bool contestador = true;
    // [ultramar]
    int64_t esperaUltramar = 8000; // the service answers this long after being called
    std::string seleccion = "5";   // the first tone group it expects
    std::vector<NumeroUltramar> ultramar;
    std::vector<Tarjeta> tarjetas;
    // [modem] (one section per modem)
    std::vector<ModemConf> modems;
    // [fallos]: control commands applied at start ("fallo ocupado 2")
    std::vector<std::string> fallos;
};

// Parses `texto`; relative document paths are taken from `base`. On failure
// `error` holds "line N: reason".
bool analizarConfiguracion(std::string_view texto, const std::filesystem::path& base,
                           Configuracion* conf, std::string* error);

// Reads and parses a file (at most MAX_FICHERO bytes).
bool leerConfiguracion(const std::filesystem::path& fichero, Configuracion* conf,
                       std::string* error);

// Helpers shared with the control socket.
bool leerDuracion(std::string_view texto, int64_t* ms);
bool esDireccion(std::string_view texto);
bool esNumeroMarcable(std::string_view texto); // digits, '*' and '#'
bool leerFichero(const std::filesystem::path& fichero, size_t limite, std::string* contenido);
std::string_view recortar(std::string_view texto);

} // namespace red
