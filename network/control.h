// The control socket through which tests drive the network: a Unix stream
// socket (<machine>/run/red.sock unless the configuration names another),
// one request line at a time, each answered by lines ending with an empty
// line. The first answer line is "OK" or "ERROR <reason>".
//
// A client is read only once its last answer has gone out, so a peer that
// asks and does not read holds one answer and no more; and one that has not
// sent a whole request, nor taken any of its answer, within the idle bound is
// dropped, so that silent peers cannot keep the few places from others
// (those wait in the listening queue meanwhile).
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

class Control {
public:
    // Answer lines for one request (without the final empty line).
    using Interprete = std::function<std::vector<std::string>(const std::string& orden)>;

    // `esperaMs`: the idle bound in real milliseconds (0: none).
    Control(Bucle& bucle, Interprete interprete, int64_t esperaMs)
        : bucle_(bucle), interprete_(std::move(interprete)), esperaMs_(esperaMs) {}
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
        Bucle::Temporizador limite = 0;
    };

    Bucle& bucle_;
    Interprete interprete_;
    int64_t esperaMs_;
    int escucha_ = -1;
    bool aceptando_ = false; // the listening socket is watched (not while every place is taken)
    std::filesystem::path ruta_;
    std::map<int, std::unique_ptr<Cliente>> clientes_;

    void aceptar();
    void alEvento(Cliente& c, short eventos);
    // These give false when they closed the client.
    bool atender(Cliente& c);
    bool enviar(Cliente& c);
    void rearmar(Cliente& c);
    void cerrar(Cliente& c);
};

} // namespace red
