// A Hayes modem on one serial line: the command interpreter (AT commands,
// S-registers, result codes), dialling through the exchange, the data mode
// with its "+++" escape, and hang-up when the port closes.
//
// Blanks inside a command line are ignored, as modems do; of the V.250
// extended commands the identification (+GMI, +GMM, +GMR) and the data
// service class (+FCLASS=0) are known, for configuration tools.
//
// Default settings: E1 V1 Q0 X4, tone dialling, S2=43 S3=13 S4=10 S5=8
// S6=2 S7=50 S8=2 S11=95 S12=50. A closed port (DTR dropped) hangs up and
// brings these defaults back, as does Z and &F.
#pragma once

#include "acceso.h"
#include "bucle.h"
#include "central.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace red {

inline constexpr size_t MAX_LINEA_ORDENES = 256; // "AT" included
inline constexpr int NUM_REGISTROS = 100;
inline constexpr const char* REVISION = "1.00"; // the firmware revision, for +GMR

class Modem : public CanalLinea {
public:
    using Escritor = std::function<void(std::string_view)>;

    Modem(Bucle& bucle, Central& red, std::string puerto, int velocidad, Escritor escribir);
    ~Modem() override;

    const std::string& puerto() const { return puerto_; }

    void recibir(std::string_view datos); // bytes from the caller
    void puertoCerrado();                 // the caller closed the port: DTR dropped
    // The network drops the call now (NO CARRIER). False when there was none.
    bool cortar();
    std::string describir() const; // state for the control socket

    void enviarDatos(std::string_view datos) override;
    void cortarPortadora() override;

private:
    enum class Estado { ORDENES, MARCANDO, EN_LINEA, ORDENES_EN_LLAMADA, VOZ };

    Bucle& bucle_;
    Central& red_;
    std::string puerto_;
    int velocidad_;
    Escritor escribir_;

    Estado estado_ = Estado::ORDENES;
    std::array<int, NUM_REGISTROS> s_{};
    bool eco_ = true, verbal_ = true, silencio_ = false, pulsos_ = false;
    int nivelX_ = 4;

    std::string linea_; // command line being typed ("AT" included)
    bool desbordada_ = false;
    std::string ultima_; // last command line, for "A/"
    std::string numero_; // what is being or was dialled

    PlanLlamada plan_;
    Bucle::Temporizador marcado_ = 0;
    Bucle::Temporizador liberacion_ = 0;
    std::unique_ptr<SesionAcceso> sesion_;
    std::unique_ptr<SesionAcceso> retirada_; // ended by the network from inside its own call
    Bucle::Temporizador retirar_ = 0;

    // "+++" escape: time of the last data byte, escape characters seen, when.
    int64_t ultimoDato_ = 0;
    int cuentaEscape_ = 0;
    int64_t ultimoEscape_ = 0;
    Bucle::Temporizador escape_ = 0;

    void valoresIniciales();
    void recibirOrdenes(std::string_view datos);
    void recibirEnLinea(std::string_view datos);
    void ejecutarLinea(const std::string& linea);
    bool ejecutarOrden(const std::string& ordenes, size_t& i, bool* fin);
    bool leerNumero(const std::string& ordenes, size_t& i, int maximo, int* valor);
    bool ordenExtendida(const std::string& ordenes, size_t& i);
    void marcar(const std::string& numero);
    void completarMarcado();
    void abortarMarcado();
    void liberarVoz();
    void escapar();
    void colgar(const char* motivo);
    void resultado(Resultado r);
    void informacion(const std::string& texto);
    std::string finDeLinea() const;
    int64_t guardaMs() const { return int64_t(s_[12]) * 20; } // S12 counts fiftieths of a second
};

} // namespace red
