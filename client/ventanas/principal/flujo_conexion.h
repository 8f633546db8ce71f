// The main window's side of a connection: from the user's choice of a
// connection to the free line, over the session core (sesion::Conexion),
// which keeps the connection's bookkeeping while the library dials. The
// window's two timers drive it: the poll (Temporizador) and the
// disconnection step (TemporizadorDesconexion).
#pragma once

#include "sesion.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace cliente {

class FormArranque;

// A number in the special format of international access, decoded.
struct NumeroEspecial {
    int tipo = 0;          // 1: through the international access service
    std::string marcacion; // the dial string for conectarEspecial (kind 1)
};

class FlujoConexion : public QObject, public sesion::Observador {
    Q_OBJECT
public:
    explicit FlujoConexion(FormArranque& ventana);

    void Conectar(const std::string& nombre);
    // `accion`: the log text, "Desconexión" when null.
    void Desconectar(const char* accion = nullptr);
    // The exit commands.
    void Salir();
    // The session's end: the program ends as when its user leaves it, but
    // without asking (a line up is hung up first), and the log gets its
    // closing line in every state.
    void FinSesion();

    sesion::Conexion& conexion() { return conexion_; }

    // ---- what other parts of the program provide (each may be left empty)
    // The line services before a call ("with the user's agreement") and after.
    std::function<void()> desactivarServicios, activarServicios;
    // A number field in the special format: its kind and dial string;
    // nullopt for a number that is not special.
    std::function<std::optional<NumeroEspecial>(const std::string& telefono)> decodificarNumero;
    // The extra modem wait of international access is set (ModemUltramar).
    std::function<bool()> esperaModemUltramar;
    // The browser dialog, modal.
    std::function<void()> configurarNavegadores;
    // Ends the process with this exit code (the program's exit).
    std::function<void(int)> terminar;

private:
    FormArranque& f_;
    sesion::Conexion conexion_;
    bool salir_ = false;

    bool comprobarNavegador();
    bool llamar(const std::string& telefono); // the chosen connection's number field
    void pasoDesconexion();
    void terminarPrograma();

    // sesion::Observador
    void estadoCambiado(sesion::Estado estado) override;
    void tiempoIniciado(bool cuentaAtras, uint32_t segundos) override;
    void tiempoDetenido() override;
    void error(const sesion::Mensaje& m) override;
    bool pregunta(const sesion::Mensaje& m) override;
    void anotado() override;
    void lineaLiberada() override;
};

} // namespace cliente
