// Test fixture: a provider server on a loopback address, TCP port 4001, that
// records every request it receives and answers each with the given bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace prueba {

// Reply pieces: a 32-bit big-endian length, and a block with its length.
std::string longitudRed(uint32_t n);
std::string bloqueRed(const std::string& contenido);

class ServidorProveedor {
public:
    enum class Modo {
        RESPONDER, // the reply after the request, then the connection is closed
        MUDO,      // nothing; the connection stays until the client closes it
    };

    // Listens at `direccion`:4001 until destroyed.
    ServidorProveedor(const std::string& direccion, std::string respuesta,
                      Modo modo = Modo::RESPONDER);
    ~ServidorProveedor();
    ServidorProveedor(const ServidorProveedor&) = delete;
    ServidorProveedor& operator=(const ServidorProveedor&) = delete;

    void responder(std::string respuesta);
    // Each connection's bytes as received (the request: length and text).
    std::vector<std::string> peticiones() const;

private:
    int escucha_ = -1;
    int parada_[2] = {-1, -1};
    Modo modo_;
    mutable std::mutex cerrojo_;
    std::string respuesta_;
    std::vector<std::string> peticiones_;
    std::thread hilo_;

    void servir();
    void atender(int fd);
    bool esperar(int fd, short eventos);
};

} // namespace prueba
