// Login and IP configuration of a connected line.
#include "acceso.h"

namespace red {
namespace {

std::string quien(const std::string& identidad) {
    return identidad.empty() ? "-" : textoLegible(identidad);
}

} // namespace

SesionAcceso::SesionAcceso(Bucle& bucle, Central& red, CanalLinea& canal, std::string puerto)
    : bucle_(bucle), red_(red), canal_(canal), puerto_(std::move(puerto)) {}

SesionAcceso::~SesionAcceso() {
    bucle_.cancelar(espera_);
    if (ip_.empty())
        return;
    red_.soltarDireccion(ip_);
    auto& l = red_.linea(puerto_);
    if (l.ip == ip_) {
        l.usuario.clear();
        l.ip.clear();
    }
}

void SesionAcceso::iniciar() {
    pedir("MIRASOL\r\nIdentidad: ");
}

void SesionAcceso::pedir(const char* texto) {
    canal_.enviarDatos(texto);
    bucle_.cancelar(espera_);
    espera_ = bucle_.programar(red_.configuracion().esperaLogin, [this] {
        espera_ = 0;
        agotado();
    });
}

void SesionAcceso::agotado() {
    red_.registrar("login " + quien(identidad_) + " tiempo-agotado");
    fase_ = Fase::TERMINADA;
    canal_.cortarPortadora();
}

void SesionAcceso::recibir(std::string_view datos) {
    for (char c : datos) {
        if (fase_ != Fase::IDENTIDAD && fase_ != Fase::CLAVE)
            return;
        bool retorno = trasRetorno_;
        trasRetorno_ = c == '\r';
        if (c == '\n' && retorno)
            continue;
        if (c == '\r' || c == '\n') {
            lineaCompleta();
            continue;
        }
        if (linea_.size() >= MAX_LINEA_LOGIN) {
            denegar("linea-larga");
            return;
        }
        linea_ += c;
    }
}

void SesionAcceso::lineaCompleta() {
    std::string linea = std::move(linea_);
    linea_.clear();
    if (fase_ == Fase::IDENTIDAD) {
        identidad_ = linea;
        fase_ = Fase::CLAVE;
        pedir("\r\nClave: ");
        return;
    }
    if (!red_.comprobarUsuario(identidad_, linea)) {
        denegar("rechazado");
        return;
    }
    auto ip = red_.tomarDireccion();
    if (!ip) {
        denegar("sin-direccion");
        return;
    }
    ip_ = *ip;
    red_.registrar("login " + quien(identidad_) + " ok");
    auto& l = red_.linea(puerto_);
    l.usuario = textoLegible(identidad_);
    l.ip = ip_;
    canal_.enviarDatos("\r\nACEPTADO\r\n");
    fase_ = Fase::IP;
    bucle_.cancelar(espera_);
    if (red_.configuracion().esperaIp <= 0) {
        enviarIp();
        return;
    }
    espera_ = bucle_.programar(red_.configuracion().esperaIp, [this] {
        espera_ = 0;
        enviarIp();
    });
}

void SesionAcceso::enviarIp() {
    fase_ = Fase::ARRIBA;
    canal_.enviarDatos("\r\nIP " + ip_ + " " + red_.configuracion().remoto + " " +
                       red_.dnsAsignado() + "\r\n");
}

void SesionAcceso::denegar(const std::string& motivo) {
    red_.registrar("login " + quien(identidad_) + " " + motivo);
    fase_ = Fase::TERMINADA;
    bucle_.cancelar(espera_);
    canal_.enviarDatos("\r\nACCESO DENEGADO\r\n");
    canal_.cortarPortadora();
}

} // namespace red
