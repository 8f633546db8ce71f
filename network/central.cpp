// The exchange and the access network.
#include "central.h"

#include "platform/encoding.h"

#include <algorithm>
#include <arpa/inet.h>

namespace red {
namespace {

// Durations of the exchange and the modem that no register sets (machine ms).
constexpr int64_t DETECCION_TONO = 300; // the modem hears dial tone
constexpr int64_t TONO_OCUPADO = 1500;  // cadences before the modem calls it busy
constexpr int64_t GANCHO = 500;         // "!" hook flash
constexpr int64_t PULSO = 100;          // one pulse at 10 pulses a second
constexpr int64_t ENTRE_DIGITOS = 700;  // pause between pulsed digits

bool terminaEn(const std::string& texto, const std::string& final) {
    return texto.size() >= final.size() &&
           texto.compare(texto.size() - final.size(), final.size(), final) == 0;
}

std::string direccionTexto(uint32_t a) {
    in_addr d{htonl(a)};
    char texto[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &d, texto, sizeof texto);
    return texto;
}

enum class Destino { NINGUNO, SERVICIO, ULTRAMAR, ACCESO };

struct Ruta {
    Destino destino = Destino::NINGUNO;
    const CodigoServicio* servicio = nullptr;
    const NumeroUltramar* ultramar = nullptr;
};

bool hayDeteccionTono(int x) {
    return x == 2 || x == 4;
}
bool hayDeteccionOcupado(int x) {
    return x >= 3;
}

// The modem's dialling of one call, worked out step by step in machine time.
class Planificador {
public:
    Planificador(Central& red, const Configuracion& conf, const Marcacion& m,
                 const AjustesMarcado& a)
        : red_(red), conf_(conf), m_(m), a_(a) {}

    PlanLlamada calcular() {
        if (red_.consumirFallo(Fallo::SIN_TONO))
            return terminar(a_.s6 * 1000, hayDeteccionTono(a_.nivelX) ? Resultado::NO_DIALTONE
                                                                      : Resultado::NO_CARRIER);
        t_ = hayDeteccionTono(a_.nivelX) ? DETECCION_TONO : a_.s6 * 1000;
        for (auto& e : m_.elementos) {
            if (!paso(e))
                return plan_;
        }
        cerrarGrupo();
        return resolver();
    }

private:
    Central& red_;
    const Configuracion& conf_;
    const Marcacion& m_;
    const AjustesMarcado& a_;
    PlanLlamada plan_;
    int64_t t_ = 0;
    std::string digitos_;
    Ruta ruta_;
    int64_t tAtiende_ = 0; // the international service answers (-1: never)
    bool ocupado_ = false;
    bool sinRespuesta_ = false;
    bool perdidos_ = false;
    std::vector<std::string> grupos_;
    std::string grupo_;

    int64_t s7() const { return int64_t(std::max(a_.s7, 1)) * 1000; }

    PlanLlamada terminar(int64_t ms, Resultado r) {
        plan_.ms = ms;
        plan_.resultado = r;
        return plan_;
    }

    void cerrarGrupo() {
        if (!grupo_.empty())
            grupos_.push_back(grupo_);
        grupo_.clear();
    }

    int64_t duracionDigito(const ElementoMarcacion& e) const {
        if (e.pulsos && e.digito >= '0' && e.digito <= '9') {
            int pulsos = e.digito == '0' ? 10 : e.digito - '0';
            return pulsos * PULSO + ENTRE_DIGITOS;
        }
        return 2 * int64_t(std::clamp(a_.s11, 50, 255));
    }

    // Waits for the international service to answer ("W", "@"); false when
    // the wait runs out first (the plan is then final).
    bool esperarServicio(Resultado siAgota) {
        if (ruta_.destino != Destino::ULTRAMAR || (tAtiende_ >= 0 && t_ >= tAtiende_)) {
            t_ += DETECCION_TONO;
            return true;
        }
        if (ocupado_ && hayDeteccionOcupado(a_.nivelX)) {
            terminar(t_ + TONO_OCUPADO, Resultado::BUSY);
            return false;
        }
        if (tAtiende_ < 0 || tAtiende_ - t_ > s7()) {
            terminar(t_ + s7(), siAgota);
            return false;
        }
        t_ = tAtiende_ + DETECCION_TONO;
        return true;
    }

    bool paso(const ElementoMarcacion& e) {
        switch (e.tipo) {
        case ElementoMarcacion::DIGITO:
            digito(e);
            return true;
        case ElementoMarcacion::PAUSA:
            cerrarGrupo();
            t_ += int64_t(a_.s8) * 1000;
            return true;
        case ElementoMarcacion::GANCHO:
            cerrarGrupo();
            t_ += GANCHO;
            return true;
        case ElementoMarcacion::ESPERA_TONO:
            cerrarGrupo();
            return esperarServicio(hayDeteccionTono(a_.nivelX) ? Resultado::NO_DIALTONE
                                                               : Resultado::NO_CARRIER);
        case ElementoMarcacion::SILENCIO:
            cerrarGrupo();
            return esperarServicio(Resultado::NO_ANSWER);
        }
        return true;
    }

    void digito(const ElementoMarcacion& e) {
        int64_t inicio = t_;
        t_ += duracionDigito(e);
        if (ruta_.destino == Destino::NINGUNO) {
            digitos_ += e.digito;
            rutar();
            return;
        }
        if (ruta_.destino != Destino::ULTRAMAR)
            return; // tones into an answered modem or an announcement: nobody listens
        if (tAtiende_ < 0 || inicio < tAtiende_)
            perdidos_ = true;
        grupo_ += e.digito;
    }

    // The exchange routes as soon as the digits dialled so far end with a
    // number it knows: a service code, the international service, an
    // access number (so outside-line and carrier prefixes pass).
    void rutar() {
        for (auto& s : conf_.servicios)
            if (terminaEn(digitos_, s.codigo)) {
                ruta_ = {Destino::SERVICIO, &s, nullptr};
                break;
            }
        if (ruta_.destino == Destino::NINGUNO)
            for (auto& u : conf_.ultramar)
                if (terminaEn(digitos_, u.numero)) {
                    ruta_ = {Destino::ULTRAMAR, nullptr, &u};
                    break;
                }
        if (ruta_.destino == Destino::NINGUNO)
            for (auto& [pais, numero] : conf_.acceso)
                if (terminaEn(digitos_, numero)) {
                    ruta_.destino = Destino::ACCESO;
                    break;
                }
        if (ruta_.destino == Destino::NINGUNO)
            return;
        if (ruta_.destino == Destino::SERVICIO || m_.voz)
            return;
        ocupado_ = red_.consumirFallo(Fallo::OCUPADO);
        sinRespuesta_ = !ocupado_ && red_.consumirFallo(Fallo::SIN_RESPUESTA);
        if (ruta_.destino == Destino::ULTRAMAR)
            tAtiende_ = (ocupado_ || sinRespuesta_) ? -1 : t_ + conf_.esperaUltramar;
    }

    PlanLlamada sonar(int64_t desde) {
        if (s7() <= conf_.sinRespuesta)
            return terminar(desde + s7(), Resultado::NO_CARRIER);
        return terminar(desde + conf_.sinRespuesta,
                        a_.nivelX == 0 ? Resultado::NO_CARRIER : Resultado::NO_ANSWER);
    }

    PlanLlamada comunicando() {
        if (hayDeteccionOcupado(a_.nivelX))
            return terminar(t_ + TONO_OCUPADO, Resultado::BUSY);
        return terminar(t_ + s7(), Resultado::NO_CARRIER);
    }

    PlanLlamada conectar(int64_t desde) {
        int64_t portadora = conf_.esperaRespuesta + conf_.negociacion;
        if (portadora > s7())
            return terminar(desde + s7(), Resultado::NO_CARRIER);
        if (red_.caida())
            return terminar(desde + portadora, Resultado::NO_CARRIER);
        return terminar(desde + portadora, Resultado::CONNECT);
    }

    // The operator's announcement ends the call (NO CARRIER) unless the
    // modem stops waiting for a carrier first.
    PlanLlamada rechazar() {
        return terminar(t_ + std::min(conf_.anuncio, s7()), Resultado::NO_CARRIER);
    }

    PlanLlamada resolver() {
        if (m_.voz) {
            if (ruta_.destino == Destino::SERVICIO) {
                plan_.servicio = ruta_.servicio->codigo;
                plan_.liberarMs = red_.consumirFallo(Fallo::SERVICIO_MUDO) ? -1 : conf_.anuncio;
            }
            return terminar(t_, Resultado::OK);
        }
        switch (ruta_.destino) {
        case Destino::SERVICIO:
            plan_.servicio = ruta_.servicio->codigo;
            if (red_.consumirFallo(Fallo::SERVICIO_MUDO))
                return terminar(t_ + s7(), Resultado::NO_CARRIER);
            return rechazar();
        case Destino::NINGUNO:
            if (digitos_.empty())
                return terminar(t_ + s7(), Resultado::NO_CARRIER);
            return sonar(t_);
        case Destino::ACCESO:
            if (ocupado_)
                return comunicando();
            if (sinRespuesta_)
                return sonar(t_);
            return conectar(t_);
        case Destino::ULTRAMAR:
            return resolverUltramar();
        }
        return plan_;
    }

    PlanLlamada resolverUltramar() {
        if (ocupado_)
            return comunicando();
        if (sinRespuesta_)
            return sonar(t_);
        std::string quien = ruta_.ultramar->pais;
        if (!ruta_.ultramar->compania.empty())
            quien += "/" + ruta_.ultramar->compania;
        std::string tonos = "tonos";
        for (auto& g : grupos_)
            tonos += " " + g;
        plan_.registro.push_back(tonos);
        if (perdidos_) {
            plan_.registro.push_back("ultramar " + quien + " tonos-perdidos");
            return rechazar();
        }
        if (!tarjetaValida()) {
            plan_.registro.push_back("ultramar " + quien + " rechazada");
            return rechazar();
        }
        plan_.registro.push_back("ultramar " + quien + " aceptada");
        if (red_.consumirFallo(Fallo::OCUPADO))
            return terminar(t_ + TONO_OCUPADO, hayDeteccionOcupado(a_.nivelX)
                                                   ? Resultado::BUSY
                                                   : Resultado::NO_CARRIER);
        return conectar(t_);
    }

    // Tone groups: the service's selection, card type, card number followed
    // by its PIN, the network's national access number.
    bool tarjetaValida() const {
        if (grupos_.size() != 4 || grupos_[0] != conf_.seleccion)
            return false;
        bool tarjeta = std::any_of(conf_.tarjetas.begin(), conf_.tarjetas.end(), [&](auto& c) {
            return std::to_string(c.tipo) == grupos_[1] && c.numero + c.pin == grupos_[2];
        });
        bool nacional = std::any_of(conf_.acceso.begin(), conf_.acceso.end(),
                                    [&](auto& a) { return terminaEn(grupos_[3], a.second); });
        return tarjeta && nacional;
    }
};

} // namespace

Central::Central(const Configuracion& conf) : conf_(conf), servidor_(conf.servidor) {
    ocupadas_.assign(size_t(conf_.poolHasta - conf_.poolDesde) + 1, false);
}

std::string Central::dnsAsignado() const {
    if (!conf_.dns.empty())
        return conf_.dns;
    return servidor_.empty() ? "0.0.0.0" : servidor_;
}

PlanLlamada Central::planificar(const Marcacion& m, const AjustesMarcado& a) {
    registrar("llamada " + textoLegible(m.texto));
    return Planificador(*this, conf_, m, a).calcular();
}

void Central::aplicarServicio(const std::string& puerto, const std::string& codigo) {
    for (auto& s : conf_.servicios) {
        if (s.codigo != codigo)
            continue;
        auto& l = linea(puerto);
        bool llamada = s.servicio == ServicioLinea::LLAMADA_ESPERA;
        (llamada ? l.llamadaEspera : l.contestador) = s.activar;
        std::string estado = llamada ? (s.activar ? "activada" : "desactivada")
                                     : (s.activar ? "activado" : "desactivado");
        registrar("servicio " + codigo + (llamada ? " llamada-espera " : " contestador ") + estado);
        return;
    }
}

bool Central::comprobarUsuario(const std::string& identidad, const std::string& clave) {
    if (consumirFallo(Fallo::LOGIN_RECHAZADO))
        return false;
    auto it = conf_.usuarios.find(identidad);
    return it != conf_.usuarios.end() && it->second == clave;
}

std::optional<std::string> Central::tomarDireccion() {
    for (size_t i = 0; i < ocupadas_.size(); ++i) {
        if (ocupadas_[i])
            continue;
        ocupadas_[i] = true;
        return direccionTexto(conf_.poolDesde + static_cast<uint32_t>(i));
    }
    return std::nullopt;
}

void Central::soltarDireccion(const std::string& ip) {
    in_addr a{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1)
        return;
    uint32_t n = ntohl(a.s_addr);
    if (n >= conf_.poolDesde && n <= conf_.poolHasta)
        ocupadas_[n - conf_.poolDesde] = false;
}

void Central::limpiarFallos() {
    fallos_.clear();
    caida_ = false;
}

bool Central::consumirFallo(Fallo f) {
    auto it = fallos_.find(f);
    if (it == fallos_.end() || it->second == 0)
        return false;
    if (it->second > 0 && --it->second == 0)
        fallos_.erase(it);
    return true;
}

std::vector<std::string> Central::describirFallos() const {
    std::vector<std::string> lineas;
    for (auto& [f, veces] : fallos_)
        lineas.push_back(std::string("fallo ") + nombreFallo(f) +
                         (veces < 0 ? "" : " " + std::to_string(veces)));
    if (caida_)
        lineas.push_back("fallo caida");
    if (hostilGeneral_ != Hostil::NINGUNO)
        lineas.push_back(std::string("hostil * ") + nombreHostil(hostilGeneral_));
    for (auto& [p, h] : hostiles_)
        lineas.push_back("hostil " + textoLegible(p) + " " + nombreHostil(h));
    return lineas;
}

const ProveedorConf* Central::proveedor(const std::string& nombre) const {
    auto it = conf_.proveedores.find(nombre);
    return it == conf_.proveedores.end() ? nullptr : &it->second;
}

bool Central::cambiarDns(const std::string& nombre, const std::string& dns) {
    auto it = conf_.proveedores.find(nombre);
    if (it == conf_.proveedores.end())
        return false;
    it->second.dns = dns;
    return true;
}

void Central::fijarHostil(const std::string& nombre, Hostil h) {
    if (nombre == "*") {
        hostilGeneral_ = h;
        hostiles_.clear();
        return;
    }
    if (h == Hostil::NINGUNO)
        hostiles_.erase(nombre);
    else
        hostiles_[nombre] = h;
}

Hostil Central::hostil(const std::string& nombre) const {
    auto it = hostiles_.find(nombre);
    return it == hostiles_.end() ? hostilGeneral_ : it->second;
}

void Central::registrar(std::string linea) {
    static const std::string puntos = "\u2026";
    if (linea.size() > MAX_LINEA_REGISTRO) {
        size_t corte = MAX_LINEA_REGISTRO - puntos.size();
        // Not inside a UTF-8 sequence: back to the start of its character.
        while (corte > 0 && (static_cast<unsigned char>(linea[corte]) & 0xC0) == 0x80)
            --corte;
        // A new string: a shortened one would keep the whole line's buffer.
        linea = linea.substr(0, corte) + puntos;
    }
    bytesRegistro_ += linea.size() + 1;
    registro_.push_back(std::move(linea));
    while (registro_.size() > MAX_REGISTRO || bytesRegistro_ > MAX_BYTES_REGISTRO) {
        bytesRegistro_ -= registro_.front().size() + 1;
        registro_.pop_front();
    }
}

const char* textoResultado(Resultado r) {
    switch (r) {
    case Resultado::OK:
        return "OK";
    case Resultado::CONNECT:
        return "CONNECT";
    case Resultado::RING:
        return "RING";
    case Resultado::NO_CARRIER:
        return "NO CARRIER";
    case Resultado::ERROR:
        return "ERROR";
    case Resultado::NO_DIALTONE:
        return "NO DIALTONE";
    case Resultado::BUSY:
        return "BUSY";
    case Resultado::NO_ANSWER:
        return "NO ANSWER";
    }
    return "ERROR";
}

namespace {
const std::pair<Fallo, const char*> NOMBRES_FALLO[] = {
    {Fallo::OCUPADO, "ocupado"},
    {Fallo::SIN_RESPUESTA, "sin-respuesta"},
    {Fallo::SIN_TONO, "sin-tono"},
    {Fallo::LOGIN_RECHAZADO, "login-rechazado"},
    {Fallo::SERVICIO_MUDO, "servicio-mudo"},
};
const std::pair<Hostil, const char*> NOMBRES_HOSTIL[] = {
    {Hostil::NINGUNO, "ninguno"}, {Hostil::CERO, "cero"},   {Hostil::NEGATIVO, "negativo"},
    {Hostil::ENORME, "enorme"},   {Hostil::CORTE, "corte"}, {Hostil::GOTEO, "goteo"},
    {Hostil::MUDO, "mudo"},
};
} // namespace

const char* nombreFallo(Fallo f) {
    for (auto& [v, n] : NOMBRES_FALLO)
        if (v == f)
            return n;
    return "?";
}

const char* nombreHostil(Hostil h) {
    for (auto& [v, n] : NOMBRES_HOSTIL)
        if (v == h)
            return n;
    return "?";
}

bool leerFallo(const std::string& texto, Fallo* f) {
    for (auto& [v, n] : NOMBRES_FALLO)
        if (texto == n) {
            *f = v;
            return true;
        }
    return false;
}

bool leerHostil(const std::string& texto, Hostil* h) {
    for (auto& [v, n] : NOMBRES_HOSTIL)
        if (texto == n) {
            *h = v;
            return true;
        }
    return false;
}

std::string textoLegible(const std::string& cp1252) {
    std::string limpio = cp1252;
    for (char& c : limpio)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return platform::encoding::toUtf8(limpio);
}

} // namespace red
