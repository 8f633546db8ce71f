// The access network's side of a connected line: the login prompts, the
// check of identity and password, and the IP configuration line.
//
//   network: "MIRASOL" CR LF "Identidad: "   caller: identity CR
//   network: CR LF "Clave: "                 caller: password CR
//   network: CR LF "ACEPTADO" CR LF, after the IP delay
//            CR LF "IP <own> <server> <name server>" CR LF
//   or:      CR LF "ACCESO DENEGADO" CR LF, and the carrier drops
//
// Each answer is a line of at most MAX_LINEA_LOGIN bytes ended by CR or LF,
// given within the login wait; otherwise the login is refused (an over-long
// line) or the carrier drops (no answer). After the IP line the network
// ignores what the caller sends.
#pragma once

#include "bucle.h"
#include "central.h"

#include <string>
#include <string_view>

namespace red {

inline constexpr size_t MAX_LINEA_LOGIN = 256;

// What the session needs from the modem that carries it.
class CanalLinea {
public:
    virtual ~CanalLinea() = default;
    virtual void enviarDatos(std::string_view datos) = 0;
    // The network drops the carrier; the modem ends the session afterwards
    // (never from inside this call).
    virtual void cortarPortadora() = 0;
};

class SesionAcceso {
public:
    SesionAcceso(Bucle& bucle, Central& red, CanalLinea& canal, std::string puerto);
    ~SesionAcceso();
    SesionAcceso(const SesionAcceso&) = delete;
    SesionAcceso& operator=(const SesionAcceso&) = delete;

    void iniciar();
    void recibir(std::string_view datos);

private:
    enum class Fase { IDENTIDAD, CLAVE, IP, ARRIBA, TERMINADA };

    Bucle& bucle_;
    Central& red_;
    CanalLinea& canal_;
    std::string puerto_;
    Fase fase_ = Fase::IDENTIDAD;
    std::string linea_;
    bool trasRetorno_ = false; // the last byte ended a line with CR (a following LF is skipped)
    std::string identidad_;
    std::string ip_;
    Bucle::Temporizador espera_ = 0;

    void pedir(const char* texto);
    void lineaCompleta();
    void denegar(const std::string& motivo);
    void enviarIp();
    void agotado();
};

} // namespace red
