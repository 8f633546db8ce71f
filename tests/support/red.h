// Test fixture: the access network simulator (build/bin/mirasol-red) run for
// a machine, and a test's own end of a simulated serial line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace prueba {

// A loopback address for one test (127.77.x.y, never the demo's 127.77.0.1),
// so that tests running at once never share a provider server.
std::string direccionAleatoria();

// The text of the simulator's demo configuration (network/demo.conf); with
// `servidor`, the provider server at that address instead of the machine's.
std::string configuracionDemo(const std::string& servidor = "");

// Starts the simulator for `maquina` with `configuracion` (written to
// <maquina>/red.conf), sped up by `escala` (0: the factor of this process's
// own clock, $MIRASOL_ESCALA, so that both agree), with further command-line
// arguments (e.g. {"--puerto", "COM2"}); returns once it answers on its
// control socket, with the serial links in place. Throws when it does not
// start (its error output is in the message). The destructor stops it
// (SIGTERM, then SIGKILL) and waits for it.
class RedSimulada {
public:
    RedSimulada(const std::filesystem::path& maquina, const std::string& configuracion,
                double escala = 0, std::vector<std::string> argumentos = {});
    ~RedSimulada();
    RedSimulada(const RedSimulada&) = delete;
    RedSimulada& operator=(const RedSimulada&) = delete;

    // One control request; the answer's lines ("OK" or "ERROR ..." first),
    // without the final empty line. Empty when the simulator did not answer.
    std::vector<std::string> orden(const std::string& linea);

    // Polls the log (bounded) until a line equal to `linea` appears.
    bool esperarRegistro(const std::string& linea, int msReales = 10000);

    // The machine's serial link of that port (<maquina>/unidades/com1).
    std::filesystem::path puerto(const std::string& nombre = "COM1") const;
    pid_t pid() const { return pid_; }
    double escala() const { return escala_; }

private:
    std::filesystem::path maquina_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    double escala_;

    void parar();
};

// A caller's end of a serial line: opens the link (raw mode) and speaks to
// the modem with bounded waits.
class LineaSerie {
public:
    explicit LineaSerie(const std::filesystem::path& enlace);
    ~LineaSerie();
    LineaSerie(const LineaSerie&) = delete;
    LineaSerie& operator=(const LineaSerie&) = delete;

    void escribir(std::string_view datos);
    // Reads until `texto` has arrived; returns what was read up to and
    // including it. After `msReales` without it: everything read, which then
    // lacks `texto` (so that the caller's comparison shows what came).
    std::string esperar(std::string_view texto, int msReales = 10000);
    // Everything that arrives within `msReales`.
    std::string leerDurante(int msReales);
    // Writes `orden` + CR and waits for the final "OK" or "ERROR" line.
    std::string orden(std::string_view orden, int msReales = 10000);
    void cerrar(); // drops DTR
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    std::string pendiente_;

    bool leer(int msReales);
};

} // namespace prueba
