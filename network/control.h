// The control socket through which tests drive the network: a Unix stream
// socket (<machine>/run/red.sock unless the configuration names another),
// one request line at a time, each answered by lines ending with an empty
// line. The first answer line is "OK" or "ERROR <reason>".
#pragma once

#include "bucle.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace red {

inline constexpr size_t MAX_ORDEN = 1024; // one request line
inline constexpr size_t MAX_CLIENTES_CONTROL = 16;
inline constexpr size_t MAX_RESPUESTA_PENDIENTE = 8 << 20;

class Control {
public:
    // Answer lines for one request (without the final empty line).
    using Interprete = std::function<std::vector<std::string>(const std::string& orden)>;

    Control(Bucle& bucle, Interprete interprete)
        : bucle_(bucle), interprete_(std::move(interprete)) {}
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Fails when another simulator already answers on that path.
    bool abrir(const std::filesystem::path& ruta, std::string* error);

    // Whether a simulator answers on that path.
    static bool hayOtro(const std::filesystem::path& ruta);

private:
    struct Cliente {
        int fd = -1;
        std::string entrada;
        std::string salida;
    };

    Bucle& bucle_;
    Interprete interprete_;
    int escucha_ = -1;
    std::filesystem::path ruta_;
    std::map<int, std::unique_ptr<Cliente>> clientes_;

    void aceptar();
    void alEvento(Cliente& c, short eventos);
    void enviar(Cliente& c);
    void cerrar(Cliente& c);
};

} // namespace red
