// A modem played by a test on a pseudo-terminal. The program under test
// opens the slave side (the machine's COM port is linked to it); the test
// answers every line it sends with a responder, writes unsolicited text, and
// watches what was sent and whether the port is open.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace prueba {

class ModemFalso {
public:
    // Given each line the program sends (without its CR), the bytes to answer
    // (nothing for none).
    using Respondedor = std::function<std::string(const std::string& linea)>;

    // One step of a script: when the next line starts with `espera`, answer
    // `respuesta`. Lines that do not match the next step get no answer.
    struct Paso {
        std::string espera;
        std::string respuesta;
    };

    ModemFalso();
    ~ModemFalso();
    ModemFalso(const ModemFalso&) = delete;
    ModemFalso& operator=(const ModemFalso&) = delete;

    const std::string& esclavo() const { return esclavo_; }

    // Links <machine>/unidades/<puerto> to the slave side.
    void enlazar(const std::filesystem::path& maquina, const std::string& puerto = "com1");

    void responder(Respondedor r);
    // A script followed by silence; a script may be replaced at any time.
    void guion(std::vector<Paso> pasos);
    // The usual answers up to CONNECT and the login, then ACEPTADO and `ip`
    // ("IP a b c", or nothing to leave the configuration out).
    static std::vector<Paso> llamadaAceptada(const std::string& numero, const std::string& usuario,
                                             const std::string& clave, const std::string& ip);

    // How a modem words its answers up to the dial's result.
    struct Dialecto {
        bool numerico = false;                   // V0: results as digits ended by CR
        std::string fin = "\r\n";                // what ends (and, verbose, starts) a result line
        std::vector<std::string> antes = {};     // lines before the dial's result ("" a blank line)
        std::string resultado = "CONNECT 33600"; // the dial's result ("12" when numeric)
    };
    // A call in that dialect: ATZ, the initialisation and the dial answered,
    // and when the dial's result is a connect the login as in
    // llamadaAceptada ("IP a b c" or nothing after ACEPTADO).
    static std::vector<Paso> llamada(const Dialecto& d, const std::string& usuario,
                                     const std::string& clave, const std::string& ip,
                                     bool conecta = true);

    void escribir(const std::string& texto);
    // E1: every command line (one starting with AT) comes back, with its CR,
    // before its answer.
    void eco(bool si) { eco_ = si; }

    std::vector<std::string> recibidas();
    // Waits (bounded, real ms) until a received line starts with `prefijo`.
    bool esperarLinea(const std::string& prefijo, int ms = 5000);
    // Times the program opened and closed the port so far.
    int aperturas() const { return aperturas_; }
    int cierres() const { return cierres_; }
    // Waits until the port has been closed `n` times in all.
    bool esperarCierres(int n, int ms = 5000);

private:
    void leer();

    int maestro_ = -1;
    int parada_ = -1;
    std::string esclavo_;
    std::thread hilo_;
    std::mutex cerrojo_;
    std::condition_variable cambio_;
    Respondedor respondedor_;
    std::vector<std::string> recibidas_;
    std::atomic<int> aperturas_{0};
    std::atomic<int> cierres_{0};
    std::atomic<bool> eco_{false};
};

} // namespace prueba
