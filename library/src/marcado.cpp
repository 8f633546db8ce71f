// The connection state machine: conectar and conectarEspecial start one dial
// thread, which dials the library's entry "---mirasol---" synchronously and
// then watches the line once a second until desconectar ends it;
// conexionEstablecida reports the state, with the dial-up error box.
//
// The two threads share only atomic words and the own IP address (a short
// text behind a mutex). desconectar ends the thread by asking it to stop:
// every wait of the thread is cut short by that request, a dial in progress
// by hanging its connection up; the thread is then joined and touches
// nothing afterwards.
#include "marcado.h"

#include "acceso_remoto.h"
#include "conexiones.h"
#include "dns.h"
#include "marco.h"
#include "platform/clock.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "traduccion.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace mirasol {

namespace ras_ = platform::ras;
namespace win = platform::window;

namespace {

// Machine milliseconds.
constexpr uint32_t PAUSA_VIGILANCIA_MS = 1000;
constexpr uint32_t ESPERA_VENTANA_MS = 3000;
// The status window is looked for every 50 ms; when it has not appeared after
// 10 s the line counts as ready. Without a window system neither it nor the
// settling wait after it (ESPERA_VENTANA_MS) is waited for.
constexpr uint32_t PAUSA_BUSQUEDA_MS = 50;
constexpr uint32_t LIMITE_BUSQUEDA_MS = 10000;
// desconectar checks every 10 ms whether the stopped thread has ended; the
// dial-up service ends an abandoned dial well within the limit.
constexpr uint32_t PAUSA_FIN_HILO_MS = 10;
constexpr uint32_t LIMITE_FIN_HILO_MS = 10000;

constexpr size_t BUFFER_TELEFONO = 648;
constexpr size_t BUFFER_TEXTO = 260;
constexpr size_t BUFFER_TEXTO_ERROR = 512;
constexpr size_t BUFFER_TITULO_VENTANA = 1023;
constexpr uint32_t PRIMER_ERROR_CAJA = 600;
constexpr uint32_t ULTIMO_ERROR_CAJA = 750;
constexpr const char* SIN_DIRECCION = "0.0.0.0";

enum class Proyeccion { LISTA, NO_LISTA, FALLIDA };

// One dial: what the dial thread owns, and what desconectar reaches of it to
// stop it. Shared between the two threads through a shared_ptr, so that a
// thread that would not end in time could be left behind without touching
// the next dial's words.
struct Marcacion {
    ras_::DialParams parametros{};
    FuncionesRas funciones;
    bool instalado = false;
    bool conTcp = false;
    // Stored by RasDialA through std::atomic_ref as soon as the dial begins.
    alignas(std::atomic_ref<ras_::Connection>::required_alignment) ras_::Connection conexion = 0;

    std::mutex cerrojo;
    std::condition_variable aviso;
    bool parar = false;
    bool terminado = false;

    ras_::Connection leerConexion() { return std::atomic_ref<ras_::Connection>(conexion).load(); }
    bool parada() {
        std::lock_guard g(cerrojo);
        return parar;
    }
    void pedirParada() {
        std::lock_guard g(cerrojo);
        parar = true;
        aviso.notify_all();
    }
    void terminar() {
        std::lock_guard g(cerrojo);
        terminado = true;
        aviso.notify_all();
    }
    // Waits `ms` machine milliseconds; false when the stop was asked for.
    bool esperar(uint32_t ms) {
        std::unique_lock g(cerrojo);
        return !aviso.wait_for(g, duracionReal(ms), [this] { return parar; });
    }
    // Waits at most `ms` for the thread's end; true when it has ended.
    bool esperarFin(uint32_t ms) {
        std::unique_lock g(cerrojo);
        return aviso.wait_for(g, duracionReal(ms), [this] { return terminado; });
    }

    static std::chrono::duration<double, std::milli> duracionReal(uint32_t ms) {
        return std::chrono::duration<double, std::milli>(ms / platform::clock::scale());
    }
};

struct EstadoMarcado {
    // The words the two threads share. The dial thread writes the state, the
    // line status, the status window and the address; the user interface's
    // thread writes the state only while no dial thread runs (the first 1,
    // and 0). reconexionInformada is set by conexionEstablecida and cleared
    // by the dial thread.
    std::atomic<int32_t> estado{CONEXION_NO_ESTABLECIDA};
    std::atomic<bool> reconexionInformada{false};
    std::atomic<bool> colgadoPendiente{false};
    std::atomic<win::Hwnd> ventanaEstado{0};
    std::atomic<uint32_t> errorLinea{0};
    std::atomic<uint32_t> faseLinea{0};
    std::atomic<ras_::Connection> conexion{0}; // kept from the dial until the hang-up ends

    std::mutex cerrojoIp;
    char ip[16] = "";

    // The user interface's thread only.
    std::string nombre;   // kept after the connection ends, for a redial
    std::string especial; // special number, "" for none; kept like the name
    std::shared_ptr<Marcacion> marcacion;
    std::thread hilo;
    bool hiloAbandonado = false; // left running by terminarHilo; it refers to this state
};

// Made at first use, not a static object: at the end of the process the
// unload sequence calls desconectar after the destructors of static objects.
EstadoMarcado* estadoMarcado = nullptr;

EstadoMarcado& marcado() {
    if (!estadoMarcado)
        estadoMarcado = new EstadoMarcado;
    return *estadoMarcado;
}

template <size_t N> void copiarTexto(char (&destino)[N], const char* origen) {
    size_t n = strnlen(origen, N - 1);
    std::memcpy(destino, origen, n);
    destino[n] = '\0';
}

// ---- the dial thread

uint32_t leerEstadoLinea(Marcacion& m, ras_::Connection conexion) {
    ras_::ConnectionStatus estado{};
    estado.size = sizeof estado;
    EstadoMarcado& e = marcado();
    if (m.funciones.estado(conexion, &estado) != ras_::RAS_OK) {
        e.faseLinea = 0;
        e.errorLinea = ras_::ERR_PORT_DISCONNECTED;
        return ras_::ERR_PORT_DISCONNECTED;
    }
    e.faseLinea = estado.phase;
    e.errorLinea = estado.error;
    return estado.error;
}

Proyeccion leerProyeccionIp(Marcacion& m, ras_::Connection conexion) {
    ras_::PppIpProjection ip{};
    ip.size = sizeof ip;
    uint32_t tamano = sizeof ip;
    uint32_t r = m.funciones.proyeccion(conexion, ras_::PROJECTION_PPP_IP, &ip, &tamano);
    if (r == ras_::ERR_PROJECTION_NOT_COMPLETE || r == ras_::ERR_PROTOCOL_NOT_CONFIGURED)
        return Proyeccion::NO_LISTA;
    if (r != ras_::RAS_OK || ip.error != ras_::RAS_OK)
        return Proyeccion::FALLIDA;
    EstadoMarcado& e = marcado();
    std::lock_guard g(e.cerrojoIp);
    copiarTexto(e.ip, ip.ipAddress);
    return Proyeccion::LISTA;
}

std::optional<win::Hwnd> buscarVentanaEstado() {
    for (win::Hwnd v : win::topLevelWindows()) {
        std::string titulo = win::title(v);
        if (titulo.size() > BUFFER_TITULO_VENTANA)
            titulo.resize(BUFFER_TITULO_VENTANA);
        if (titulo.find(ENTRADA_MIRASOL) != std::string::npos)
            return v;
    }
    return std::nullopt;
}

// Until the system's status window is found (or counts as not coming);
// false when the stop was asked for.
bool esperarVentanaEstado(Marcacion& m) {
    EstadoMarcado& e = marcado();
    if (e.ventanaEstado != 0 || !win::windowSystem())
        return true;
    uint32_t inicio = platform::clock::tickCount();
    for (;;) {
        if (auto v = buscarVentanaEstado()) {
            e.ventanaEstado = *v;
            return true;
        }
        if (platform::clock::tickCount() - inicio >= LIMITE_BUSQUEDA_MS)
            return true;
        if (!m.esperar(PAUSA_BUSQUEDA_MS))
            return false;
    }
}

void ocultarVentanaEstado() {
    win::Hwnd v = marcado().ventanaEstado;
    if (v != 0)
        win::setPosition(v, win::HWND_BOTTOM, 0, 0, 0, 0,
                         win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_HIDEWINDOW);
}

// Error 0 of the watch loop: in state 1 or 6 the line may be ready for use.
// False when the stop was asked for meanwhile.
bool lineaSinError(Marcacion& m, ras_::Connection conexion) {
    EstadoMarcado& e = marcado();
    int32_t estado = e.estado;
    if (estado == CONEXION_EN_CURSO || estado == CONEXION_ERROR_RECONEXION) {
        switch (leerProyeccionIp(m, conexion)) {
        case Proyeccion::LISTA: {
            // Without a window system no status window can come: the IP
            // configuration alone says that the line is ready.
            bool ventanas = win::windowSystem();
            if (ventanas && (!esperarVentanaEstado(m) || !m.esperar(ESPERA_VENTANA_MS)))
                return false;
            ocultarVentanaEstado();
            uint32_t error = leerEstadoLinea(m, conexion);
            if (m.parada())
                return false;
            e.estado = error == ras_::RAS_OK ? CONEXION_ESTABLECIDA : CONEXION_EN_CURSO;
            break;
        }
        case Proyeccion::NO_LISTA:
            break;
        case Proyeccion::FALLIDA:
            m.funciones.colgar(conexion);
            e.estado = CONEXION_ERROR_PROTOCOLO;
            break;
        }
    }
    // A reconnection stays reported while the state is still 6 (the line is
    // back but not ready yet), so that it is reported once, not once more
    // for every second the IP configuration takes.
    if (e.estado != CONEXION_ERROR_RECONEXION)
        e.reconexionInformada = false;
    return true;
}

void vigilarLinea(Marcacion& m, ras_::Connection conexion) {
    EstadoMarcado& e = marcado();
    for (;;) {
        uint32_t error = leerEstadoLinea(m, conexion);
        if (m.parada())
            return;
        if (error == ras_::RAS_OK) {
            if (!lineaSinError(m, conexion))
                return;
        } else if (error == ras_::ERR_PENDING) {
            // The system is redialling a dropped line.
            if (e.faseLinea != ras_::PHASE_DISCONNECTED)
                e.estado = CONEXION_ERROR_RECONEXION;
        } else if (error == ras_::ERR_PPP_NO_PROTOCOLS_CONFIGURED) {
            m.funciones.colgar(conexion);
            e.estado = CONEXION_ERROR_PROTOCOLO;
            e.reconexionInformada = false;
        } else {
            e.estado = CONEXION_ERROR_CONEXION;
            e.reconexionInformada = false;
        }
        if (!m.esperar(PAUSA_VIGILANCIA_MS))
            return;
    }
}

void hiloMarcado(Marcacion& m) {
    EstadoMarcado& e = marcado();
    if (!m.instalado) {
        e.estado = CONEXION_ERROR_ATR;
        return;
    }
    if (!m.conTcp) {
        e.estado = CONEXION_ERROR_PROTOCOLO;
        return;
    }
    std::atomic_ref<ras_::Connection>(m.conexion).store(0);
    uint32_t error = m.funciones.dial(nullptr, nullptr, &m.parametros, 0, nullptr, &m.conexion);
    if (m.parada())
        return;
    ras_::Connection conexion = m.leerConexion();
    if (conexion == 0) {
        if (error == ras_::ERR_CANNOT_OPEN_PHONEBOOK) {
            e.estado = CONEXION_ERROR_ATR;
            return;
        }
        e.errorLinea = error;
        e.estado = CONEXION_ERROR_CONEXION;
        return;
    }
    vigilarLinea(m, conexion);
}

// Starts the dial thread for `m`; false when it could not be created.
bool iniciarHilo(const std::shared_ptr<Marcacion>& m) {
    EstadoMarcado& e = marcado();
    try {
        e.hilo = std::thread([m] {
            hiloMarcado(*m);
            m->terminar();
        });
    } catch (const std::system_error&) {
        return false;
    }
    e.marcacion = m;
    return true;
}

// Stops the dial thread and joins it. A dial still in progress is abandoned
// by hanging its connection up (the dial then returns at once).
void terminarHilo(EstadoMarcado& e) {
    Marcacion& m = *e.marcacion;
    m.pedirParada();
    uint32_t inicio = platform::clock::tickCount();
    ras_::Connection colgada = 0;
    while (!m.esperarFin(PAUSA_FIN_HILO_MS)) {
        ras_::Connection conexion = m.leerConexion();
        if (conexion != 0 && conexion != colgada) {
            m.funciones.colgar(conexion);
            colgada = conexion;
        }
        if (platform::clock::tickCount() - inicio >= LIMITE_FIN_HILO_MS) {
            // A dial-up service that never returns: the thread stays stopped
            // (it writes nothing once it sees the request) and is left behind.
            e.hilo.detach();
            e.hiloAbandonado = true;
            return;
        }
    }
    e.hilo.join();
}

// ---- the dial-up error box

void mostrarErrorAccesoRemoto(uint32_t codigo) {
    if (codigo < PRIMER_ERROR_CAJA || codigo > ULTIMO_ERROR_CAJA ||
        codigo == ras_::ERR_PPP_NO_PROTOCOLS_CONFIGURED)
        return;
    ActivarVentana(ventanaPrincipal());
    char texto[BUFFER_TEXTO_ERROR] = "";
    if (ras().textoError)
        ras().textoError(codigo, texto, sizeof texto);
    texto[sizeof texto - 1] = '\0';
    char mensaje[BUFFER_TEXTO_ERROR + 16];
    std::snprintf(mensaje, sizeof mensaje, "%s (%d)", texto, static_cast<int>(codigo));
    mostrarError(mensaje);
}

} // namespace

int32_t estadoConexion() {
    return marcado().estado;
}

MirasolVentana ventanaEstado() {
    return marcado().ventanaEstado;
}

std::string nombreConexionActual() {
    return marcado().nombre;
}

void liberarEstadoMarcado() {
    if (!estadoMarcado || estadoMarcado->marcacion || estadoMarcado->hiloAbandonado)
        return;
    delete estadoMarcado;
    estadoMarcado = nullptr;
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int16_t conectar(const char* nombre) {
    return conectarEspecial(nombre, nullptr);
}

MIRASOL_API int16_t conectarEspecial(const char* nombre, const char* numero) {
    EstadoMarcado& e = marcado();
    if (e.estado != CONEXION_NO_ESTABLECIDA)
        return 0;
    if (nombre) {
        e.nombre = nombre;
        e.especial = numero ? numero : "";
    }
    platform::registry::UniqueKey clave(abrirConexion(e.nombre.c_str()));
    if (!clave) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return 0;
    }
    auto m = std::make_shared<Marcacion>();
    ras_::DialParams& p = m->parametros;
    p.size = sizeof p;
    copiarTexto(p.entryName, ENTRADA_MIRASOL);
    copiarTexto(p.callbackNumber, "");
    copiarTexto(p.domain, "*");
    char telefono[BUFFER_TELEFONO];
    char identidad[BUFFER_TEXTO];
    char clara[BUFFER_TEXTO];
    uint32_t dns = 0;
    if (!leerDatosConexion(clave.get(), telefono, identidad, clara, &dns))
        return 0;
    copiarTexto(p.userName, identidad);
    copiarTexto(p.password, clara);
    std::string numeroAMarcar = e.especial.empty() ? numeroMarcable(telefono) : e.especial;
    if (!prepararDns(dns))
        return 0;
    bool iniciado = false;
    const char* traducido = traducirNumero(numeroAMarcar.c_str());
    if (!traducido || std::strlen(traducido) > MAXIMO_NUMERO) {
        mostrarError(Mensaje::ERROR_MARCADO);
    } else {
        copiarTexto(p.phoneNumber, traducido);
        m->funciones = ras();
        // Read here rather than by the thread: the registry layer's text
        // buffer belongs to this thread.
        m->instalado = accesoRemotoInstalado();
        m->conTcp = adaptadorConTcp();
        e.reconexionInformada = false;
        // Before the thread starts, so that its first change is never overwritten.
        e.estado = CONEXION_EN_CURSO;
        iniciado = iniciarHilo(m);
        if (!iniciado)
            e.estado = CONEXION_NO_ESTABLECIDA;
    }
    if (!iniciado)
        restaurarDns();
    return iniciado ? 1 : 0;
}

MIRASOL_API int16_t conexionEstablecida(void) {
    EstadoMarcado& e = marcado();
    int32_t estado = e.estado;
    if (estado == CONEXION_ERROR_CONEXION) {
        mostrarErrorAccesoRemoto(e.errorLinea);
        return CONEXION_ERROR_CONEXION;
    }
    if (estado == CONEXION_ERROR_RECONEXION)
        return e.reconexionInformada.exchange(true) ? CONEXION_EN_CURSO : CONEXION_ERROR_RECONEXION;
    return static_cast<int16_t>(estado);
}

MIRASOL_API int16_t desconectar(void) {
    EstadoMarcado& e = marcado();
    const FuncionesRas& f = ras();
    if (e.marcacion) {
        terminarHilo(e);
        ras_::Connection conexion = e.marcacion->leerConexion();
        e.marcacion.reset();
        if (conexion != 0) {
            e.conexion = conexion;
            if (f.colgar)
                f.colgar(conexion);
            e.colgadoPendiente = true;
        }
    }
    if (e.colgadoPendiente) {
        ras_::ConnectionStatus estado{};
        estado.size = sizeof estado;
        // Without the dial-up functions (released meanwhile) nothing is left to wait for.
        if (!f.estado || f.estado(e.conexion, &estado) == ras_::ERR_INVALID_HANDLE) {
            e.conexion = 0;
            e.ventanaEstado = 0;
            e.colgadoPendiente = false;
            e.estado = CONEXION_NO_ESTABLECIDA;
        }
    }
    if (e.colgadoPendiente)
        return 0;
    e.estado = CONEXION_NO_ESTABLECIDA;
    restaurarDns();
    return 1;
}

MIRASOL_API void vbObtenerMiDireccionIP(char* direccion) {
    if (!direccion)
        return;
    EstadoMarcado& e = marcado();
    if (e.estado != CONEXION_ESTABLECIDA) {
        std::memcpy(direccion, SIN_DIRECCION, std::strlen(SIN_DIRECCION) + 1);
        return;
    }
    std::lock_guard g(e.cerrojoIp);
    std::memcpy(direccion, e.ip, std::strlen(e.ip) + 1);
}

} // extern "C"
