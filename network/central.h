// The telephone exchange and the access network behind the modems: where a
// dialled number leads and how long each step takes, the login's users and
// the pool of addresses, the operator's service codes and the per-line state
// they switch, the international access service with its card checks, the
// faults that tests inject, and the log of everything that happened.
#pragma once

#include "configuracion.h"
#include "marcacion.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace red {

enum class Resultado { OK, CONNECT, RING, NO_CARRIER, ERROR, NO_DIALTONE, BUSY, NO_ANSWER };

// The modem settings that shape a call (S-registers and result-code level).
struct AjustesMarcado {
    int s6 = 2;   // seconds to wait for dial tone (or before blind dialling)
    int s7 = 50;  // seconds to wait for carrier after dialling (and for "W")
    int s8 = 2;   // seconds per ","
    int s11 = 95; // tone duration and spacing, ms
    int nivelX = 4;
};

// What a dial command will come to. Computed when dialling starts, since the
// whole timeline follows from the dial string and the modem settings.
struct PlanLlamada {
    int64_t ms = 0; // from the dial command to the result
    Resultado resultado = Resultado::NO_CARRIER;
    std::string servicio;              // service code the exchange applies at the result
    int64_t liberarMs = -1;            // voice call: the network releases it this long after OK
    std::vector<std::string> registro; // log lines written at the result
};

enum class Fallo { OCUPADO, SIN_RESPUESTA, SIN_TONO, LOGIN_RECHAZADO, SERVICIO_MUDO };

enum class Hostil { NINGUNO, CERO, NEGATIVO, ENORME, CORTE, GOTEO, MUDO };

struct EstadoLinea {
    bool llamadaEspera = true;
    bool contestador = true;
    std::string usuario; // logged-in identity (UTF-8), empty when none
    std::string ip;      // address handed out, empty when none
};

// The log keeps its last lines within both bounds (the oldest are dropped);
// a longer line is kept shortened, ending in "…".
inline constexpr size_t MAX_REGISTRO = 10000;         // lines
inline constexpr size_t MAX_BYTES_REGISTRO = 1 << 20; // bytes, a line end each
inline constexpr size_t MAX_LINEA_REGISTRO = 1024;    // bytes of one line

class Central {
public:
    explicit Central(const Configuracion& conf);

    const Configuracion& configuracion() const { return conf_; }

    // The provider server's address (config, else the machine's) and the
    // name server handed out at login (config, else the server's address).
    void fijarServidor(const std::string& direccion) { servidor_ = direccion; }
    const std::string& servidor() const { return servidor_; }
    std::string dnsAsignado() const;

    PlanLlamada planificar(const Marcacion& m, const AjustesMarcado& a);
    void aplicarServicio(const std::string& puerto, const std::string& codigo);

    // Login: true when the identity and password are a configured user (and
    // no refusal is injected). Both texts are Windows-1252 bytes.
    bool comprobarUsuario(const std::string& identidad, const std::string& clave);
    std::optional<std::string> tomarDireccion();
    void soltarDireccion(const std::string& ip);

    EstadoLinea& linea(const std::string& puerto) { return lineas_[puerto]; }
    const std::map<std::string, EstadoLinea>& lineas() const { return lineas_; }

    // Faults. `veces` < 0: until cleared.
    void fijarFallo(Fallo f, int veces) { fallos_[f] = veces; }
    void limpiarFallos();
    bool consumirFallo(Fallo f);
    void fijarCaida(bool caida) { caida_ = caida; }
    bool caida() const { return caida_; }
    std::vector<std::string> describirFallos() const;

    // Providers: the configured one with the name server in force.
    const ProveedorConf* proveedor(const std::string& nombre) const;
    bool cambiarDns(const std::string& nombre, const std::string& dns);
    void fijarHostil(const std::string& nombre, Hostil h); // "*": every provider
    Hostil hostil(const std::string& nombre) const;

    void registrar(std::string linea);
    const std::deque<std::string>& registro() const { return registro_; }
    void vaciarRegistro() {
        registro_.clear();
        bytesRegistro_ = 0;
    }

private:
    Configuracion conf_;
    std::string servidor_;
    std::map<std::string, EstadoLinea> lineas_;
    std::map<Fallo, int> fallos_;
    bool caida_ = false;
    std::map<std::string, Hostil> hostiles_;
    Hostil hostilGeneral_ = Hostil::NINGUNO;
    std::vector<bool> ocupadas_; // pool, by offset from poolDesde
    std::deque<std::string> registro_;
    size_t bytesRegistro_ = 0; // of registro_, a line end each
};

const char* textoResultado(Resultado r);
const char* nombreFallo(Fallo f);
const char* nombreHostil(Hostil h);
bool leerFallo(const std::string& texto, Fallo* f);
bool leerHostil(const std::string& texto, Hostil* h);

// A text from the line made fit for the log: control bytes become "?", then
// Windows-1252 to UTF-8.
std::string textoLegible(const std::string& cp1252);

} // namespace red
