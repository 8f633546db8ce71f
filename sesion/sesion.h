// The session core: one connection as the user interface follows it, from the
// start of the call to the free line, over the exports of mirasol.dll. The
// user interface (mirasol.exe) and the command-line dialler (mirasol-marcar)
// drive the same object with their own timers and show what it reports
// through an observer: the dialling state lives in the library, the
// displayed state and the connection's own bookkeeping here, and neither
// caller keeps any of it.
//
// Texts of the machine (registry, library, messages) are Windows-1252.
#pragma once

#include "biblioteca.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sesion {

// ---- texts and buffers

// A buffer of blanks that the library fills without terminator (with one
// terminator after the blanks, so that an untrimmed buffer is still a text).
std::string bufferBlancos(size_t tamano = MIRASOL_BUFFER_BLANCOS);
// A text without the blanks around it, up to its terminator.
std::string recortar(const std::string& buffer);

// ---- the user's configuration (HKCU Software\Castamar\Mirasol\...)

struct Preferencias {
    uint32_t arranqueCpi = 1;   // start the provider's application or page when connected
    uint32_t cierre = 1;        // disconnect when the started program ends
    uint32_t desconexion = 1;   // end the started program when disconnecting
    std::string aplicacion;     // the user's own application
    uint32_t segundos = 90;     // time allowed for a call to connect (30 to 150)
    bool diarioActivo = false;  // connections are recorded in the session log
    uint32_t limiteDiario = 32; // its size limit in kilobytes, 0 = none

    static Preferencias leer();
};

// The current country's identity lists (directory and download users): an
// identity belongs to one when it equals one of its blank-separated words.
bool esUsuarioDirectorio(const std::string& identidad);
bool esUsuarioTelecarga(const std::string& identidad);

// ---- connection records

struct DatosConexion {
    std::string telefono, identidad, clave; // trimmed
};

// The record through obtenerConexion, with buffers that hold the longest
// texts the library returns.
std::optional<DatosConexion> leerConexion(const Biblioteca& b, const std::string& nombre);
// The provider part: what follows the identity's first "@", or all of it.
std::string proveedorDe(const std::string& identidad);

// ---- the session log

// Session-log actions written by a connection.
extern const char* const ACCION_INICIO;      // "Inicio de conexión"
extern const char* const ACCION_DESCONEXION; // "Desconexión"
extern const char* const ACCION_RECONEXION;  // "Reconexión / Cambio de DNS"

// A log line as the user interface composes it: date "dd-mmm-yyyy", time
// "hh:mm:ss", action and information, separated by zero bytes.
std::string lineaDiario(const std::string& accion, const std::string& informacion);

// ---- the messages a connection shows

enum class Clave {
    ERROR_CONEXION,   // the call could not be started or failed (names the connection)
    TIEMPO_AGOTADO,   // the time limit ran out while dialling
    PREGUNTA_TCPIP,   // code 4: TCP/IP probably not in place; Yes opens its help
    PREGUNTA_ATR,     // code 5: dial-up networking missing; Yes opens its help
    CONEXION_PERDIDA, // the line was lost while connected
    ERROR_TELECARGA,  // the download page could not be opened
    ERROR_APLICACION, // the user's application could not be started (names it)
    ERROR_DIRECTORIO, // the directory page could not be opened
    ERROR_PROVEEDOR,  // the provider's application could not be started (names it)
    // This month's calls passed the budget (what they came to, and the
    // budget); Yes dials all the same (cuentas.h).
    PRESUPUESTO_SUPERADO,
};

struct Mensaje {
    Clave clave;
    std::vector<std::string> lineas; // a box joins them with CR, a console with blanks
};

Mensaje mensaje(Clave clave, const std::string& dato = {}, const std::string& dato2 = {});

// ---- one connection

// The states the window shows, numbered as the user interface numbers them.
enum class Estado { NO_CONECTADO = 1, CONECTANDO = 2, CONECTADO = 3, DESCONECTANDO = 4 };

// Why the last disconnection began.
enum class Motivo {
    NINGUNO,
    PEDIDA,               // the user, or the caller, asked for it
    FALLO_CONEXION,       // the library reported an error while dialling
    TIEMPO_AGOTADO,       // the time limit ran out
    FALLO_ARRANQUE,       // the provider's page or application could not be started
    CONEXION_PERDIDA,     // the line was lost while connected
    APLICACION_TERMINADA, // the started program ended
    RENUNCIA,             // the user chose not to dial (the budget's question)
};

class Observador {
public:
    virtual ~Observador() = default;
    // The displayed state changed.
    virtual void estadoCambiado(Estado estado) {}
    // The time display starts: counting down from `segundos` (the time
    // limit) or up from zero.
    virtual void tiempoIniciado(bool cuentaAtras, uint32_t segundos) {}
    // The time display and the hourglass stop.
    virtual void tiempoDetenido() {}
    // An error box (OK).
    virtual void error(const Mensaje& m) {}
    // A yes/no question; true for Yes.
    virtual bool pregunta(const Mensaje& m) { return false; }
    // A line was written to the session log (the viewer repaints).
    virtual void anotado() {}
    // The line is free again: switch the line services on again (before the
    // modem's initialisation is restored).
    virtual void lineaLiberada() {}
    // A message the console shows and the window does not: what is being
    // started, the address obtained.
    virtual void informe(const std::string& texto) {}
};

class Conexion {
public:
    // `ventana`: the main window that the connection brings to the front
    // (ActivarVentana), 0 for none.
    Conexion(const Biblioteca& b, Observador& o, MirasolVentana ventana = 0);

    // Whether lines are written to the session log (only while it is open).
    void anotarEnDiario(bool si) { diario_ = si; }
    // The preferences in force: read again when a connection is chosen (the
    // start preferences once more when it is established).
    const Preferencias& preferencias() const { return prefs_; }
    // Starts this program instead of the provider's whenever connected.
    void fijarAplicacion(const std::string& orden);
    // This time limit (seconds) instead of the preferences'.
    void fijarSegundos(uint32_t segundos);

    // Reads the connection and makes it the current one; nullopt (the
    // attempt has failed) when it cannot be read. When this month's calls
    // have passed the budget the user is asked first: nullopt, with the
    // reason RENUNCIA, when the answer is No.
    std::optional<DatosConexion> elegir(const std::string& nombre);
    // Starts the call of the chosen connection: `numero` empty dials its
    // record (conectar), otherwise this dial string (conectarEspecial). On
    // success the count-down starts and "Inicio de conexión" is logged.
    bool iniciarLlamada(const std::string& numero = {});
    // The attempt failed before or at the start of the call: "Desconexión"
    // is logged, the error shown and the line services switched on again.
    // Nothing when the user chose not to dial.
    void falloAlIniciar();
    // elegir + iniciarLlamada + falloAlIniciar: a plain connection.
    bool conectar(const std::string& nombre);

    // One poll of the connection (the window's one-second timer; a console
    // may poll more often: times are measured on the machine's clock).
    void sondear();
    // Begins the disconnection (`accion`: the log text, "Desconexión" when
    // null) and runs its first step.
    void desconectar(const char* accion = nullptr);
    // One step of the disconnection (the window's one-second timer); true
    // when the line is free and the connection is over.
    bool pasoDesconexion();

    Estado estado() const { return estado_; }
    bool establecida() const { return establecida_; }
    bool desconectando() const { return desconectando_; }
    Motivo motivo() const { return motivo_; }
    const std::string& nombre() const { return nombre_; }
    const std::string& identidad() const { return identidad_; }
    const std::string& proveedor() const { return proveedor_; }
    MirasolTarea tarea() const { return tarea_; }
    // Seconds left to establish the call (while counting down), or seconds
    // connected (while counting up).
    uint32_t segundos() const;

private:
    const Biblioteca& b_;
    Observador& o_;
    MirasolVentana ventana_;
    Preferencias prefs_;
    bool diario_ = false;
    bool aplicacionFijada_ = false;
    std::optional<uint32_t> segundosFijados_;
    std::string fijo_; // the fixed application

    void leerPreferencias();

    Estado estado_ = Estado::NO_CONECTADO;
    bool establecida_ = false;
    bool desconectando_ = false;
    Motivo motivo_ = Motivo::NINGUNO;
    std::string nombre_, identidad_, proveedor_;
    MirasolTarea tarea_ = 0;
    bool cuentaAtras_ = false;
    uint32_t inicioTiempo_ = 0; // machine tick count when the time display started
    uint32_t limite_ = 0;       // seconds of the count-down

    void anotar(const char* accion);
    void cambiarEstado(Estado e);
    void iniciarTiempo();
    void alFrente();
    void conexionEstablecida();
    bool arrancarPagina(bool directorio);
    void terminarPor(Motivo m);
    void ofrecerAyuda(Clave pregunta, const char* fichero);
};

} // namespace sesion
