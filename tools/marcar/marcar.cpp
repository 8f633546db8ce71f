// mirasol-marcar: the commands and the connection as the user interface
// follows it. Texts of the machine (registry, library) are Windows-1252 and
// are converted at this program's edge; its own texts are UTF-8.
#include "marcar.h"

#include "biblioteca.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/locale.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "resumen.h"
#include "sesion.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace marcar {

using sesion::Biblioteca;
using sesion::cargarBiblioteca;
using sesion::leerConexion;
using sesion::Preferencias;
using sesion::proveedorDe;

namespace {

namespace reg = platform::registry;
namespace ui = platform::interaction;
using platform::encoding::fromUtf8;
using platform::encoding::toUtf8;

const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
const char* const TITULO = "Mirasol";
// The single-instance object of a running connection, and the file that
// names its process for "desconectar".
const char* const INSTANCIA = "mirasol-marcar";
const char* const FICHERO_PID = "mirasol-marcar.pid";

// desconectar is asked until the line is free; after this long (machine
// milliseconds) the dialler gives up.
constexpr uint32_t LIMITE_DESCONEXION_MS = 120000;
// How long "desconectar" waits for the connected dialler to end (real s).
constexpr int ESPERA_FIN_SEGUNDOS = 180;

std::atomic<int> senalRecibida{0};

void alRecibirSenal(int senal) {
    senalRecibida = senal;
}

// ---- texts

std::string conLineas(const std::string& texto) {
    std::string t = toUtf8(texto);
    for (char& c : t)
        if (c == '\r')
            c = '\n';
    return t;
}

// A message of the connection on one console line.
std::string enUnaLinea(const sesion::Mensaje& m) {
    std::string t;
    for (const auto& l : m.lineas)
        t += (t.empty() ? "" : " ") + l;
    return toUtf8(t);
}

// ---- the library's boxes on the console

class CajasConsola : public ui::Provider {
public:
    CajasConsola(std::ostream& salida, bool si) : salida_(salida), si_(si) {}

    int messageBox(platform::window::Hwnd, std::string_view texto, std::string_view titulo,
                   uint32_t estilo) override {
        salida_ << "[" << toUtf8(titulo) << "] " << conLineas(std::string(texto)) << '\n';
        int respuesta = ui::IDOK;
        switch (estilo & 0x0F) {
        case ui::MB_YESNO:
        case ui::MB_YESNOCANCEL:
            respuesta = si_ ? ui::IDYES : ui::IDNO;
            salida_ << "  (respuesta: " << (si_ ? "sí" : "no") << ")\n";
            break;
        case ui::MB_OKCANCEL:
            respuesta = si_ ? ui::IDOK : ui::IDCANCEL;
            break;
        }
        salida_.flush();
        return respuesta;
    }
    std::optional<std::string> openFile(const ui::OpenFileRequest&) override {
        return std::nullopt;
    }
    // Without a display a system dialog cannot be shown: it counts as
    // accepted as it stands, as when its OK button is pressed at once.
    std::optional<uint32_t> runModal(std::string_view orden,
                                     platform::window::Hwnd propietario) override {
        if (platform::window::windowSystem())
            return ui::Provider::runModal(orden, propietario);
        salida_ << "[" << toUtf8(orden) << "] sin pantalla: se acepta tal como está\n";
        salida_.flush();
        return 0;
    }

private:
    std::ostream& salida_;
    bool si_;
};

// ---- the command line

struct Orden {
    std::string nombre;                    // the command
    std::vector<std::string> posicionales; // its operands (UTF-8)
    std::map<std::string, std::string> opciones;
    bool si = false;
};

bool tieneValor(const std::string& opcion) {
    return opcion != "--si" && opcion != "--no" && opcion != "--help" && opcion != "--sin-diario" &&
           opcion != "--csv" && opcion != "--quitar";
}

std::optional<Orden> analizar(int argc, char** argv, std::string* error) {
    Orden o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            if (o.nombre.empty())
                o.nombre = a;
            else
                o.posicionales.push_back(a);
            continue;
        }
        if (!tieneValor(a)) {
            o.opciones[a] = "";
            continue;
        }
        if (i + 1 >= argc) {
            *error = "falta el valor de " + a;
            return std::nullopt;
        }
        o.opciones[a] = argv[++i];
    }
    o.si = o.opciones.count("--si") != 0;
    return o;
}

const char* const AYUDA = R"(Uso: mirasol-marcar [opciones] ORDEN [argumentos]

Marca conexiones de la red Mirasol con la librería mirasol.dll de la máquina
($MIRASOL_MAQUINA), como lo haría la aplicación Mirasol.

Órdenes:
  listar                       las conexiones definidas
  mostrar NOMBRE               los datos de una conexión (la clave no se muestra)
  definir NOMBRE --telefono T --identidad I --clave C [--dns A]
                               crea una conexión o cambia su teléfono,
                               identidad o clave (--clave - lee la clave de la
                               entrada estándar); --dns solo vale para una
                               conexión nueva: el servidor de nombres de una
                               conexión existente lo fija el proveedor
  borrar NOMBRE                borra una conexión
  conectar NOMBRE [--esperar-segundos N] [--mantener S] [--aplicacion ORDEN]
                               marca, sigue la conexión, arranca la página o la
                               aplicación del proveedor y desconecta cuando
                               pasan S segundos conectado, cuando termina el
                               programa arrancado (si así lo dicen las
                               preferencias), al pulsar Intro, con una señal
                               (SIGINT, SIGTERM) o con "desconectar"
  desconectar                  termina la conexión en curso de mirasol-marcar
  diario                       las líneas del diario de sesiones
  resumen [--csv] [--desde AAAA-MM-DD] [--hasta AAAA-MM-DD] [--por dia|mes|año]
                               las llamadas del diario sumadas por conexión y
                               periodo (meses si no se dice otro): llamadas,
                               sin fin, tiempo de línea, la más larga y coste;
                               --csv las da como CSV (UTF-8)
  tarifa NOMBRE [--establecimiento I] [--minuto I] [--reducido I]
         [--franja HH:MM-HH:MM|no] [--fin-de-semana sí|no] [--moneda M]
                               muestra la tarifa de una conexión o cambia los
                               valores dados: coste por llamada, por minuto y
                               por minuto reducido (en la franja del día y, si
                               se pide, en fin de semana); importes con hasta
                               cuatro decimales
  tarifa NOMBRE --quitar       quita la tarifa de una conexión
  presupuesto [--minutos N | --coste I | --quitar]
                               muestra, fija o quita el presupuesto mensual;
                               al conectar pasado el presupuesto se pregunta
                               si se marca de todas formas

Opciones:
  --esperar-segundos N  tiempo para establecer la llamada (por omisión el de
                        las preferencias, 90 segundos)
  --mantener S          segundos que se mantiene la conexión establecida
  --aplicacion ORDEN    arranca esta aplicación en lugar de la del proveedor
  --si, --no            respuesta a las preguntas de la librería (por omisión no)
  --sin-diario          no anota la conexión en el diario de sesiones
  --biblioteca RUTA     otra mirasol.dll (por omisión C:\castamar\mirasol.dll)
  --help                esta ayuda

Códigos de salida:
  0  orden o sesión completada      4  se perdió la conexión
  1  uso incorrecto                 5  no se puede usar mirasol.dll
  2  no se pudo establecer la       6  no se pudo liberar la línea, o no
     conexión                          hay conexión que terminar
  3  no se pudo arrancar la página  7  no se pudo definir, leer o borrar
     o aplicación del proveedor        la conexión, su tarifa o el
                                       presupuesto, o leer el diario
)";

// ---- connection records

// The number as the user sees it: a block for international access (up to
// the last code 1) is not shown.
std::string numeroVisible(const std::string& telefono) {
    if (telefono.empty() || telefono[0] != '\x01')
        return telefono;
    return telefono.substr(telefono.rfind('\x01') + 1);
}

std::vector<std::string> nombresConexiones() {
    return reg::subkeyNames(reg::CURRENT_USER, CLAVE_CONEXIONES);
}

int listar(const Biblioteca& b, std::ostream& salida) {
    auto nombres = nombresConexiones();
    if (nombres.empty()) {
        salida << "No hay conexiones definidas.\n";
        return HECHO;
    }
    for (const auto& nombre : nombres) {
        auto d = leerConexion(b, nombre);
        salida << toUtf8(nombre);
        if (d)
            salida << "\tCPI " << toUtf8(proveedorDe(d->identidad)) << "\tusuario "
                   << toUtf8(d->identidad.substr(0, d->identidad.find('@'))) << "\tteléfono "
                   << toUtf8(numeroVisible(d->telefono));
        else
            salida << "\t(no se puede leer)";
        salida << '\n';
    }
    return HECHO;
}

int mostrar(const Biblioteca& b, const std::string& nombre, std::ostream& salida) {
    auto d = leerConexion(b, nombre);
    if (!d) {
        salida << "No se puede leer la conexión " << toUtf8(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << "Conexión:  " << toUtf8(nombre)
           << "\nTeléfono:  " << toUtf8(numeroVisible(d->telefono))
           << "\nIdentidad: " << toUtf8(d->identidad)
           << "\nCPI:       " << toUtf8(proveedorDe(d->identidad))
           << "\nClave:     " << (d->clave.empty() ? "(ninguna)" : "(guardada)") << '\n';
    uint32_t dns = 0;
    if (reg::readDword(reg::CURRENT_USER, std::string(CLAVE_CONEXIONES) + "\\" + nombre, "dns",
                       &dns))
        salida << "DNS:       " << platform::encoding::ipv4Text(dns) << '\n';
    return HECHO;
}

int definir(const Biblioteca& b, const Orden& o, const std::string& nombre, std::ostream& salida) {
    auto opcion = [&](const char* n) -> std::optional<std::string> {
        auto it = o.opciones.find(n);
        if (it == o.opciones.end())
            return std::nullopt;
        return fromUtf8(it->second);
    };
    auto telefono = opcion("--telefono"), identidad = opcion("--identidad"),
         clave = opcion("--clave"), dns = opcion("--dns");
    if (clave && *clave == "-") {
        // From standard input, so that the password is not on a command line
        // that others can see.
        std::string linea;
        std::getline(std::cin, linea);
        clave = fromUtf8(sesion::recortar(linea));
    }
    bool existe = b.conexionExistente(nombre.c_str()) == 1;
    if (!existe && (!telefono || !identidad || !clave)) {
        salida << "Una conexión nueva necesita --telefono, --identidad y --clave.\n";
        return USO;
    }
    // The library never changes the name server of an existing record (the
    // network's server sets it when the provider needs another): say so
    // instead of reporting a change that does not happen.
    if (existe && dns) {
        salida << "El servidor de nombres de una conexión existente no se puede cambiar (lo "
                  "fija el proveedor al conectar); bórrela y defínala de nuevo con --dns.\n";
        return USO;
    }
    uint32_t direccion = 0;
    if (dns && !platform::encoding::parseIpv4(*dns, &direccion)) {
        salida << "Dirección de DNS no válida: " << toUtf8(*dns) << '\n';
        return USO;
    }
    auto texto = [](const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; };
    if (b.definirConexion(nombre.c_str(), texto(telefono), texto(identidad), texto(clave),
                          direccion) != 1) {
        salida << "No se ha podido definir la conexión " << toUtf8(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << (existe ? "Conexión cambiada: " : "Conexión definida: ") << toUtf8(nombre) << '\n';
    return HECHO;
}

int borrar(const Biblioteca& b, const std::string& nombre, std::ostream& salida) {
    if (b.borrarConexion(nombre.c_str()) != 1) {
        salida << "No se ha podido borrar la conexión " << toUtf8(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << "Conexión borrada: " << toUtf8(nombre) << '\n';
    return HECHO;
}

// ---- the session log

void abrirDiario(const Biblioteca& b, uint32_t limite, std::ostream& salida) {
    int32_t r = b.vbAbrirDiarioSesiones(limite);
    if (r != 0)
        salida << "No se ha podido abrir el diario de sesiones (" << r
               << "); la conexión no se anotará.\n";
}

// ---- a connection, followed as the user interface follows it

// How often the console asks the library while a connection lasts (real
// milliseconds): the count-down and the connection time are measured on the
// machine's clock, so a short poll only makes the console answer sooner.
constexpr int SONDEO_REAL_MS = 20;

class Sesion : public sesion::Observador {
public:
    Sesion(const Biblioteca& b, const Orden& o, std::string nombre, std::ostream& salida)
        : b_(b), salida_(salida), nombre_(std::move(nombre)), si_(o.si), conexion_(b, *this) {
        if (auto s = o.opciones.find("--esperar-segundos"); s != o.opciones.end())
            conexion_.fijarSegundos(static_cast<uint32_t>(std::stoul(s->second)));
        if (auto s = o.opciones.find("--mantener"); s != o.opciones.end())
            mantener_ = std::stoul(s->second);
        if (auto a = o.opciones.find("--aplicacion"); a != o.opciones.end())
            conexion_.fijarAplicacion(fromUtf8(a->second));
        conexion_.anotarEnDiario(!o.opciones.count("--sin-diario"));
    }

    int ejecutar();

private:
    const Biblioteca& b_;
    std::ostream& salida_;
    std::string nombre_;
    bool si_;
    sesion::Conexion conexion_;
    std::optional<unsigned long> mantener_;
    bool mensajeMostrado_ = false;
    // Enter on the input ends the connection, until the input ends.
    bool vigilarEntrada_ = true;

    void estadoCambiado(sesion::Estado e) override {
        static const char* const NOMBRES[] = {"No conectado", "Conectando", "Conectado",
                                              "Desconectando"};
        salida_ << "Estado: " << NOMBRES[static_cast<int>(e) - 1];
        if (e == sesion::Estado::CONECTANDO)
            salida_ << " (tiempo pendiente " << conexion_.preferencias().segundos << " s)";
        if (e == sesion::Estado::CONECTADO)
            salida_ << (conexion_.tarea() ? " (página o aplicación del proveedor arrancada)"
                                          : " (sin aplicación)");
        salida_ << std::endl;
    }
    void error(const sesion::Mensaje& m) override {
        mensajeMostrado_ = true;
        salida_ << enUnaLinea(m) << std::endl;
    }
    bool pregunta(const sesion::Mensaje& m) override {
        mensajeMostrado_ = true;
        salida_ << enUnaLinea(m) << " (respuesta: " << (si_ ? "sí" : "no") << ")" << std::endl;
        return si_;
    }
    void informe(const std::string& texto) override { salida_ << toUtf8(texto) << std::endl; }

    bool esperar(int ms);
    int resultado(bool conectadoAlPedir) const;
};

// Waits `ms` real milliseconds; false when the user asked to end (a
// signal, or Enter on the input).
bool Sesion::esperar(int ms) {
    if (senalRecibida)
        return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = ::poll(&p, vigilarEntrada_ ? 1 : 0, ms);
    if (senalRecibida)
        return false;
    if (n > 0) {
        char c;
        ssize_t leido = ::read(STDIN_FILENO, &c, 1);
        if (leido == 1 && c == '\n')
            return false;
        if (leido <= 0)
            vigilarEntrada_ = false; // the input ended: nobody will press Enter
    } else if (n < 0 && errno != EINTR) {
        vigilarEntrada_ = false;
    }
    return true;
}

int Sesion::resultado(bool conectadoAlPedir) const {
    switch (conexion_.motivo()) {
    case sesion::Motivo::PEDIDA:
        return conectadoAlPedir ? HECHO : SIN_CONEXION;
    case sesion::Motivo::APLICACION_TERMINADA:
        return HECHO;
    case sesion::Motivo::FALLO_ARRANQUE:
        return SIN_PROVEEDOR;
    case sesion::Motivo::CONEXION_PERDIDA:
        return CONEXION_PERDIDA;
    default:
        return SIN_CONEXION;
    }
}

int Sesion::ejecutar() {
    auto d = sesion::leerConexion(b_, nombre_);
    if (d)
        salida_ << "Marcando " << toUtf8(nombre_) << " (" << toUtf8(numeroVisible(d->telefono))
                << ", usuario " << toUtf8(d->identidad) << ")" << std::endl;
    if (!conexion_.conectar(nombre_)) {
        if (conexion_.motivo() == sesion::Motivo::RENUNCIA)
            salida_ << "No se marca." << std::endl;
        return SIN_CONEXION;
    }

    bool conectadoAlPedir = false;
    while (!conexion_.desconectando() && conexion_.estado() != sesion::Estado::NO_CONECTADO) {
        if (!esperar(SONDEO_REAL_MS)) {
            salida_ << "Desconexión pedida por el usuario." << std::endl;
            conectadoAlPedir = conexion_.estado() == sesion::Estado::CONECTADO;
            conexion_.desconectar();
            break;
        }
        conexion_.sondear();
        if (mantener_ && conexion_.estado() == sesion::Estado::CONECTADO &&
            conexion_.segundos() >= *mantener_) {
            conectadoAlPedir = true;
            conexion_.desconectar();
        }
    }
    if (conexion_.motivo() == sesion::Motivo::FALLO_CONEXION && !mensajeMostrado_)
        error(sesion::mensaje(sesion::Clave::ERROR_CONEXION, nombre_));
    // desconectar is asked again until the line is free; the library's
    // hang-up completes in the background.
    uint32_t limite = platform::clock::tickCount() + LIMITE_DESCONEXION_MS;
    while (!conexion_.pasoDesconexion()) {
        if (static_cast<int32_t>(platform::clock::tickCount() - limite) >= 0) {
            salida_ << "No se ha podido liberar la línea." << std::endl;
            return SIN_DESCONEXION;
        }
        ::usleep(SONDEO_REAL_MS * 1000);
    }
    return resultado(conectadoAlPedir);
}

// ---- one connection per machine, and its end on request

std::filesystem::path ficheroPid() {
    return platform::machine::runDir() / FICHERO_PID;
}

int conectar(const Biblioteca& b, const Orden& o, const std::string& nombre, std::ostream& salida) {
    bool ocupada = false;
    auto instancia = platform::process::SingleInstance::acquire(INSTANCIA, &ocupada);
    if (!instancia) {
        salida << (ocupada ? "Ya hay una conexión de mirasol-marcar en curso."
                           : "No se puede comprobar si hay otra conexión en curso.")
               << '\n';
        return SIN_CONEXION;
    }
    std::ofstream(ficheroPid()) << ::getpid() << '\n';

    int16_t inicio = b.iniciar(TITULO, 0);
    const char* motivo = nullptr;
    switch (inicio) {
    case 1:
        motivo = "El acceso telefónico a redes no está instalado.";
        break;
    case 2:
        motivo = "No se ha podido configurar el Acceso Telefónico a Redes para acceder a Mirasol.";
        break;
    case 4:
        motivo = "El protocolo TCP/IP no está correctamente instalado para el funcionamiento "
                 "de Mirasol.";
        break;
    }
    int resultado = SIN_BIBLIOTECA;
    if (motivo) {
        salida << motivo << " (código de inicio " << inicio << ")\n";
    } else {
        if (!o.opciones.count("--sin-diario"))
            abrirDiario(b, Preferencias::leer().limiteDiario, salida);
        Sesion s(b, o, fromUtf8(nombre), salida);
        resultado = s.ejecutar();
        b.vbCerrarDiarioSesiones();
    }
    std::error_code e;
    std::filesystem::remove(ficheroPid(), e);
    return resultado;
}

int desconectarOtro(std::ostream& salida) {
    bool ocupada = false;
    if (platform::process::SingleInstance::acquire(INSTANCIA, &ocupada) || !ocupada) {
        salida << "No hay ninguna conexión de mirasol-marcar en curso.\n";
        return SIN_DESCONEXION;
    }
    uint32_t pid = 0;
    std::ifstream(ficheroPid()) >> pid;
    if (pid == 0 || !platform::process::requestQuit(pid)) {
        salida << "No se puede avisar a la conexión en curso.\n";
        return SIN_DESCONEXION;
    }
    salida << "Desconectando la conexión en curso (proceso " << pid << ")\n";
    for (int i = 0; i < ESPERA_FIN_SEGUNDOS * 100; ++i) {
        bool sigue = false;
        auto libre = platform::process::SingleInstance::acquire(INSTANCIA, &sigue);
        if (libre)
            return HECHO;
        ::usleep(10000);
    }
    salida << "La conexión en curso no termina.\n";
    return SIN_DESCONEXION;
}

// resumen, tarifa and presupuesto (resumen.h).
int cuentas(const Biblioteca& b, const Orden& o, std::ostream& salida) {
    auto opcion = [&](const char* n) -> std::optional<std::string> {
        auto it = o.opciones.find(n);
        return it == o.opciones.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    if (o.nombre == "resumen")
        return resumen(
            b,
            {o.opciones.count("--csv") != 0, opcion("--desde"), opcion("--hasta"), opcion("--por")},
            salida, std::cerr);
    if (o.nombre == "tarifa")
        return tarifa(b,
                      {o.posicionales[0], o.opciones.count("--quitar") != 0,
                       opcion("--establecimiento"), opcion("--minuto"), opcion("--reducido"),
                       opcion("--franja"), opcion("--fin-de-semana"), opcion("--moneda")},
                      salida);
    return presupuesto(
        b, {o.opciones.count("--quitar") != 0, opcion("--minutos"), opcion("--coste")}, salida);
}

void instalarSenales() {
    struct sigaction accion {};
    accion.sa_handler = alRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = 0; // no restart: the wait for the next poll ends at once
    ::sigaction(SIGINT, &accion, nullptr);
    ::sigaction(SIGTERM, &accion, nullptr);
}

} // namespace

int ejecutar(int argc, char** argv, std::ostream& salida) {
    std::string error;
    auto o = analizar(argc, argv, &error);
    if (!o) {
        salida << "mirasol-marcar: " << error << " (--help muestra el uso)\n";
        return USO;
    }
    if (o->opciones.count("--help")) {
        salida << AYUDA;
        return HECHO;
    }
    static const std::map<std::string, size_t> OPERANDOS = {
        {"listar", 0},      {"mostrar", 1}, {"definir", 1}, {"borrar", 1}, {"conectar", 1},
        {"desconectar", 0}, {"diario", 0},  {"resumen", 0}, {"tarifa", 1}, {"presupuesto", 0}};
    auto orden = OPERANDOS.find(o->nombre);
    if (orden == OPERANDOS.end() || o->posicionales.size() != orden->second) {
        salida << "mirasol-marcar: "
               << (o->nombre.empty() ? "falta la orden"
                                     : "orden o argumentos no válidos: " + o->nombre)
               << " (--help muestra el uso)\n";
        return USO;
    }
    for (const char* numerica : {"--esperar-segundos", "--mantener"}) {
        auto it = o->opciones.find(numerica);
        if (it != o->opciones.end() &&
            (it->second.empty() || it->second.size() > 9 ||
             it->second.find_first_not_of("0123456789") != std::string::npos)) {
            salida << "mirasol-marcar: " << numerica << " necesita un número de segundos\n";
            return USO;
        }
    }
    if (o->nombre == "desconectar")
        return desconectarOtro(salida);

    Biblioteca b;
    auto bib = o->opciones.find("--biblioteca");
    if (!cargarBiblioteca(bib == o->opciones.end() ? "" : bib->second, &b, &error)) {
        salida << error << '\n';
        return SIN_BIBLIOTECA;
    }
    CajasConsola cajas(salida, o->si);
    ui::Provider* anterior = ui::setProvider(&cajas);
    std::string nombre = o->posicionales.empty() ? "" : fromUtf8(o->posicionales[0]);
    int resultado = HECHO;
    if (o->nombre == "listar")
        resultado = listar(b, salida);
    else if (o->nombre == "mostrar")
        resultado = mostrar(b, nombre, salida);
    else if (o->nombre == "definir")
        resultado = definir(b, *o, nombre, salida);
    else if (o->nombre == "borrar")
        resultado = borrar(b, nombre, salida);
    else if (o->nombre == "diario")
        resultado = diario(b, salida);
    else if (o->nombre == "resumen" || o->nombre == "tarifa" || o->nombre == "presupuesto")
        resultado = cuentas(b, *o, salida);
    else {
        instalarSenales();
        resultado = conectar(b, *o, o->posicionales[0], salida);
    }
    ui::setProvider(anterior);
    salida.flush();
    return resultado;
}

} // namespace marcar
