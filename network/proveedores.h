// The network server's provider exchange on TCP (port 4001 by default):
//
//   request: length (4 bytes, big-endian, at most MAX_PETICION) + provider name
//   answer:  length + block 1 (the provider's name server, "198.51.100.7" CR LF)
//            length + block 2 (the provider's start document)
//
// One exchange per connection; many connections at once. An unknown
// provider, an over-long request or one that does not arrive within the
// request wait closes the connection without an answer. On request (see
// Hostil) a provider answers in a hostile way instead.
#pragma once

#include "bucle.h"
#include "central.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace red {

inline constexpr uint32_t MAX_PETICION = 4096;
inline constexpr size_t MAX_CONEXIONES = 64;

class ServidorProveedores {
public:
    ServidorProveedores(Bucle& bucle, Central& red) : bucle_(bucle), red_(red) {}
    ~ServidorProveedores();
    ServidorProveedores(const ServidorProveedores&) = delete;
    ServidorProveedores& operator=(const ServidorProveedores&) = delete;

    bool abrir(const std::string& direccion, uint16_t puerto, std::string* error);

private:
    struct Conexion {
        int fd = -1;
        std::string entrada;
        std::string salida;
        bool respondida = false; // the request has been answered (or will never be)
        Bucle::Temporizador limite = 0;
        Bucle::Temporizador goteoT = 0;
    };

    Bucle& bucle_;
    Central& red_;
    int escucha_ = -1;
    std::map<int, std::unique_ptr<Conexion>> conexiones_;

    void aceptar();
    void alEvento(Conexion& c, short eventos);
    void leer(Conexion& c);
    void responder(Conexion& c, const std::string& nombre);
    void enviar(Conexion& c);
    void enviarGota(Conexion& c);
    void terminarEnvio(Conexion& c);
    void cerrar(Conexion& c);
};

} // namespace red
