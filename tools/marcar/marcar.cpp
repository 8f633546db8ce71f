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

namespace {

namespace reg = platform::registry;
namespace ui = platform::interaction;
using platform::encoding::fromUtf8;
using platform::encoding::toUtf8;

const char* const CLAVE_MIRASOL = "Software\\Castamar\\Mirasol";
const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
const char* const TITULO = "Mirasol";
// The single-instance object of a running connection, and the file that
// names its process for "desconectar".
const char* const INSTANCIA = "mirasol-marcar";
const char* const FICHERO_PID = "mirasol-marcar.pid";

// The user interface's timers (machine milliseconds).
constexpr uint32_t SONDEO_MS = 1000;
// desconectar is called once a second until the line is free; after this
// many calls the dialler gives up.
constexpr int INTENTOS_DESCONEXION = 120;
// How long "desconectar" waits for the connected dialler to end (real s).
constexpr int ESPERA_FIN_SEGUNDOS = 180;

// Session-log actions.
const char* const INICIO = "Inicio de conexi\xF3n";
const char* const DESCONEXION = "Desconexi\xF3n";
const char* const RECONEXION = "Reconexi\xF3n / Cambio de DNS";

std::atomic<int> senalRecibida{0};

void alRecibirSenal(int senal) {
    senalRecibida = senal;
}

// ---- texts

// A text without the blanks around it (up to its terminator, for the
// buffers that the library fills).
std::string recortar(const std::string& buffer) {
    return std::string(platform::encoding::trimWhiteSpace(buffer.c_str()));
}

// A buffer of blanks that the library fills without terminator.
std::string bufferBlancos(size_t tamano = MIRASOL_BUFFER_BLANCOS) {
    return std::string(tamano, ' ') + '\0';
}

std::string conLineas(const std::string& texto) {
    std::string t = toUtf8(texto);
    for (char& c : t)
        if (c == '\r')
            c = '\n';
    return t;
}

// ---- the user's configuration (HKCU Software\Castamar\Mirasol\...)

uint32_t leerEntero(const std::string& subclave, const std::string& valor, uint32_t defecto) {
    uint32_t n = 0;
    if (!reg::readDword(reg::CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\" + subclave, valor, &n))
        return defecto;
    return n;
}

std::string leerTexto(reg::Key raiz, const std::string& ruta, const std::string& valor,
                      const std::string& defecto = {}) {
    std::string t;
    if (!reg::readString(raiz, ruta, valor, &t))
        return defecto;
    return t;
}

struct Preferencias {
    uint32_t arranqueCpi = 1; // start the provider's own application or page
    uint32_t cierre = 1;      // disconnect when the started program ends
    uint32_t desconexion = 1; // end the started program when disconnecting
    std::string aplicacion;   // the user's own application (Windows-1252)
    uint32_t segundos = 90;   // time allowed for a call to connect
    uint32_t limiteDiario = 32;

    static Preferencias leer() {
        Preferencias p;
        p.arranqueCpi = leerEntero("preferencias\\navegador", "OpcionArranqueCpi", 1);
        p.cierre = leerEntero("preferencias\\navegador", "OpcionCierre", 1);
        p.desconexion = leerEntero("preferencias\\navegador", "OpcionDesconexion", 1);
        p.aplicacion =
            leerTexto(reg::CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\preferencias\\navegador",
                      "Aplicacion");
        p.segundos = leerEntero("Tiempo conexion", "segundos", 90);
        if (p.segundos < 30 || p.segundos > 150)
            p.segundos = 90;
        std::string diario = std::string(CLAVE_MIRASOL) + "\\preferencias\\diario";
        uint32_t limitar = leerEntero("preferencias\\diario", "OpcionTama\xF1o", 1);
        std::string tamano = leerTexto(reg::CURRENT_USER, diario, "Tama\xF1o", "32");
        p.limiteDiario =
            limitar ? static_cast<uint32_t>(std::lround(std::atof(tamano.c_str()))) : 0;
        return p;
    }
};

// The per-country user lists of the current country (directory and
// download users), words separated by blanks.
bool enLista(const char* lista, const std::string& identidad) {
    std::string pais =
        leerTexto(reg::CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\general", "paisActualMirasol");
    if (pais.empty())
        return false;
    std::string palabras = leerTexto(
        reg::LOCAL_MACHINE, std::string(CLAVE_MIRASOL) + "\\Paises\\" + pais + "\\general", lista);
    size_t i = 0;
    while (i < palabras.size()) {
        size_t fin = palabras.find(' ', i);
        if (fin == std::string::npos)
            fin = palabras.size();
        if (palabras.compare(i, fin - i, identidad) == 0)
            return true;
        i = fin + 1;
    }
    return false;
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
    return opcion != "--si" && opcion != "--no" && opcion != "--help" && opcion != "--sin-diario";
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
                               crea una conexión o cambia sus datos (--clave -
                               lee la clave de la entrada estándar)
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
     o aplicación del proveedor        la conexión
)";

// ---- connection records

struct DatosConexion {
    std::string telefono, identidad, clave; // Windows-1252
};

std::optional<DatosConexion> leerConexion(const Biblioteca& b, const std::string& nombre) {
    std::string telefono = bufferBlancos(MIRASOL_BUFFER_TELEFONO), identidad = bufferBlancos(),
                clave = bufferBlancos();
    if (b.obtenerConexion(nombre.c_str(), telefono.data(), identidad.data(), clave.data()) != 1)
        return std::nullopt;
    return DatosConexion{recortar(telefono), recortar(identidad), recortar(clave)};
}

// The provider: the part of the identity after its first "@", or all of it.
std::string proveedorDe(const std::string& identidad) {
    size_t arroba = identidad.find('@');
    return arroba == std::string::npos ? identidad : identidad.substr(arroba + 1);
}

// The number as the user sees it: a block for international access (up to
// the last code 1) is not shown.
std::string numeroVisible(const std::string& telefono) {
    if (telefono.empty() || telefono[0] != '\x01')
        return telefono;
    return telefono.substr(telefono.rfind('\x01') + 1);
}

std::vector<std::string> nombresConexiones() {
    std::vector<std::string> nombres;
    reg::Key k = 0;
    if (reg::openKey(reg::CURRENT_USER, CLAVE_CONEXIONES, &k) != reg::OK)
        return nombres;
    std::string nombre;
    for (uint32_t i = 0; reg::enumKey(k, i, &nombre) == reg::OK; ++i)
        nombres.push_back(nombre);
    reg::closeKey(k);
    return nombres;
}

std::string direccionTexto(uint32_t d) {
    return std::to_string(d & 0xFF) + "." + std::to_string(d >> 8 & 0xFF) + "." +
           std::to_string(d >> 16 & 0xFF) + "." + std::to_string(d >> 24);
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
        salida << "DNS:       " << direccionTexto(dns) << '\n';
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
        clave = fromUtf8(recortar(linea));
    }
    bool existe = b.conexionExistente(nombre.c_str()) == 1;
    if (!existe && (!telefono || !identidad || !clave)) {
        salida << "Una conexión nueva necesita --telefono, --identidad y --clave.\n";
        return USO;
    }
    uint32_t direccion = 0;
    if (dns) {
        unsigned o1, o2, o3, o4;
        char resto;
        if (std::sscanf(dns->c_str(), "%u.%u.%u.%u%c", &o1, &o2, &o3, &o4, &resto) != 4 ||
            o1 > 255 || o2 > 255 || o3 > 255 || o4 > 255) {
            salida << "Dirección de DNS no válida: " << toUtf8(*dns) << '\n';
            return USO;
        }
        direccion = o1 | o2 << 8 | o3 << 16 | o4 << 24;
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

// The line as the user interface composes it: date "dd-mmm-yyyy", time
// "hh:mm:ss", action, information, separated by zero bytes.
std::string lineaDiario(const std::string& accion, const std::string& informacion) {
    std::time_t ahora = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&ahora, &t);
    char fecha[32], hora[16];
    std::snprintf(fecha, sizeof fecha, "%02d-%s-%04d", t.tm_mday,
                  platform::locale::abbreviatedMonth(t.tm_mon + 1).c_str(), t.tm_year + 1900);
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::string linea = fecha;
    linea += '\0';
    linea += hora;
    linea += '\0';
    linea += accion;
    linea += '\0';
    linea += informacion;
    return linea;
}

int diario(const Biblioteca& b, std::ostream& salida) {
    uint32_t lineas = 0;
    if (b.vbLineasDiarioSesiones(&lineas) != 0) {
        salida << "No se puede leer el diario de sesiones.\n";
        return FALLO_REGISTRO;
    }
    if (lineas == 0) {
        salida << "El diario de sesiones está vacío.\n";
        return HECHO;
    }
    int32_t r = b.vbAbrirDiarioSesiones(Preferencias::leer().limiteDiario);
    if (r != 0) {
        salida << "No se puede abrir el diario de sesiones (" << r << ").\n";
        return FALLO_REGISTRO;
    }
    b.vbLineasDiarioSesiones(&lineas);
    char registro[128];
    for (uint32_t i = 1; i <= lineas; ++i) {
        if (b.vbLeerDiarioSesiones(i, registro) != 0)
            continue;
        std::string campos[4];
        size_t campo = 0;
        for (size_t j = 0; j < sizeof registro && campo < 4; ++j) {
            if (registro[j] == '\0')
                ++campo;
            else
                campos[campo] += registro[j];
        }
        salida << toUtf8(campos[0]) << "  " << toUtf8(campos[1]) << "  " << toUtf8(campos[2])
               << "  " << toUtf8(campos[3]) << '\n';
    }
    b.vbCerrarDiarioSesiones();
    return HECHO;
}

// ---- a connection, followed as the user interface follows it

class Sesion {
public:
    Sesion(const Biblioteca& b, const Orden& o, std::string nombre, std::ostream& salida)
        : b_(b), salida_(salida), nombre_(std::move(nombre)), prefs_(Preferencias::leer()) {
        if (auto s = o.opciones.find("--esperar-segundos"); s != o.opciones.end())
            prefs_.segundos = static_cast<uint32_t>(std::stoul(s->second));
        if (auto s = o.opciones.find("--mantener"); s != o.opciones.end())
            mantener_ = std::stoul(s->second);
        if (auto a = o.opciones.find("--aplicacion"); a != o.opciones.end()) {
            prefs_.aplicacion = fromUtf8(a->second);
            prefs_.arranqueCpi = 0;
        }
        anotar_ = !o.opciones.count("--sin-diario");
    }

    int ejecutar();

private:
    enum class Estado { NO_CONECTADO, CONECTANDO, CONECTADO, DESCONECTANDO };

    const Biblioteca& b_;
    std::ostream& salida_;
    std::string nombre_;
    Preferencias prefs_;
    std::optional<unsigned long> mantener_;
    bool anotar_ = true;
    // Enter on the input ends the connection, until the input ends.
    bool vigilarEntrada_ = true;

    Estado estado_ = Estado::NO_CONECTADO;
    bool establecida_ = false;
    std::string identidad_, proveedor_;
    MirasolTarea tarea_ = 0;
    uint32_t pendiente_ = 0;      // seconds left to establish the call
    unsigned long conectado_ = 0; // seconds connected

    void anotar(const char* accion) {
        if (!anotar_)
            return;
        std::string linea = lineaDiario(accion, nombre_);
        b_.vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size()));
    }
    void mostrarEstado(Estado e, const std::string& detalle = {}) {
        estado_ = e;
        static const char* const NOMBRES[] = {"No conectado", "Conectando", "Conectado",
                                              "Desconectando"};
        salida_ << "Estado: " << NOMBRES[static_cast<int>(e)];
        if (!detalle.empty())
            salida_ << " (" << detalle << ")";
        salida_ << std::endl;
    }
    void iniciarTiempo() {
        pendiente_ = prefs_.segundos;
        mostrarEstado(Estado::CONECTANDO, "tiempo pendiente " + std::to_string(pendiente_) + " s");
    }
    bool esperar(uint32_t ms);
    bool conexionEstablecida();
    int desconectar(int resultado);
    bool arrancarPagina(bool directorio);
};

// Waits `ms` machine milliseconds; false when the user asked to end (a
// signal, or Enter on the input).
bool Sesion::esperar(uint32_t ms) {
    uint32_t limite = platform::clock::tickCount() + ms;
    for (;;) {
        if (senalRecibida)
            return false;
        int32_t restante = static_cast<int32_t>(limite - platform::clock::tickCount());
        if (restante <= 0)
            return true;
        int real = static_cast<int>(std::ceil(restante / platform::clock::scale()));
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int n = ::poll(&p, vigilarEntrada_ ? 1 : 0, real);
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
    }
}

// A directory or download user opens the network's own page.
bool Sesion::arrancarPagina(bool directorio) {
    std::string comando = bufferBlancos();
    bool obtenido;
    if (directorio && prefs_.arranqueCpi != 1) {
        comando = prefs_.aplicacion;
        obtenido = true;
    } else {
        obtenido = (directorio ? b_.vbObtenerComandoDirectorio(comando.data())
                               : b_.vbObtenerComandoTelecarga(comando.data())) == 1;
        comando = recortar(comando.c_str());
    }
    if (!obtenido)
        return false;
    std::string instalacion = bufferBlancos();
    b_.vbObtenerDirectorioMirasol(instalacion.data());
    instalacion = recortar(instalacion);
    if (instalacion.empty())
        instalacion = ".";
    if (instalacion.back() != '\\')
        instalacion += '\\';
    // The page's relative links are taken from the current directory.
    char anterior[4096];
    bool volver = ::getcwd(anterior, sizeof anterior) != nullptr;
    if (auto host = platform::files::toHost(instalacion + (directorio ? "html" : "")))
        volver = ::chdir(host->c_str()) == 0 && volver;
    tarea_ = b_.CrearTarea(comando.c_str());
    if (volver && ::chdir(anterior) != 0)
        salida_ << "No se puede volver al directorio " << anterior << '\n';
    return tarea_ != 0;
}

// The first report of state 2: the provider's start. False when the
// connection is to end.
bool Sesion::conexionEstablecida() {
    establecida_ = true;
    if (tarea_ && !b_.EsTareaExistente(tarea_))
        tarea_ = 0;
    char ip[16] = "";
    b_.vbObtenerMiDireccionIP(ip);
    salida_ << "Conexión establecida, dirección IP " << ip << std::endl;

    bool directorio = enLista("UsuarioDirectorio", identidad_);
    bool telecarga = enLista("UsuarioTelecarga", identidad_);
    bool arrancar = prefs_.arranqueCpi == 1 || !prefs_.aplicacion.empty() || telecarga;
    if (arrancar && tarea_ == 0) {
        if (directorio || telecarga) {
            salida_ << "Abriendo " << (directorio ? "el directorio" : "la telecarga")
                    << " de Mirasol" << std::endl;
            arrancarPagina(directorio);
        } else if (prefs_.arranqueCpi == 1) {
            salida_ << "Arrancando el proveedor " << toUtf8(proveedor_) << std::endl;
            tarea_ = b_.EjecutarAplicacion(proveedor_.c_str());
        } else if (b_.EjecutarDns(proveedor_.c_str()) == 1) {
            salida_ << "Arrancando " << toUtf8(prefs_.aplicacion) << std::endl;
            tarea_ = b_.CrearTarea(prefs_.aplicacion.c_str());
        }
        if (tarea_ == 0) {
            std::string error;
            if (telecarga)
                error = "Error accediendo a la telecarga de Mirasol.";
            else if (prefs_.arranqueCpi != 1)
                error = "Error ejecutando la aplicación " + toUtf8(prefs_.aplicacion) + ".";
            else if (directorio)
                error = "Error accediendo al directorio de Mirasol.";
            else if (b_.ObtenerErrorEjecucion() != 2)
                error = "Error ejecutando la aplicación del proveedor " + toUtf8(proveedor_) + ".";
            if (error.empty()) {
                // The provider's name server was new: the library dials again.
                salida_ << "El proveedor necesita otro servidor de nombres: se vuelve a marcar"
                        << std::endl;
                return true;
            }
            salida_ << error << std::endl;
            return false;
        }
    }
    conectado_ = 0;
    mostrarEstado(Estado::CONECTADO,
                  tarea_ ? "página o aplicación del proveedor arrancada" : "sin aplicación");
    return true;
}

int Sesion::desconectar(int resultado) {
    if (tarea_) {
        if (prefs_.desconexion == 1 || enLista("UsuarioTelecarga", identidad_))
            b_.TerminarTarea(tarea_);
        else
            b_.LiberarDescriptorTarea(tarea_);
        tarea_ = 0;
    }
    if (estado_ != Estado::NO_CONECTADO) {
        anotar(DESCONEXION);
        mostrarEstado(Estado::DESCONECTANDO);
        int intentos = 0;
        while (b_.desconectar() != 1) {
            if (++intentos >= INTENTOS_DESCONEXION) {
                salida_ << "No se ha podido liberar la línea." << std::endl;
                return SIN_DESCONEXION;
            }
            platform::clock::sleepMs(SONDEO_MS);
        }
        b_.vbRestaurarIniciacionModem();
        mostrarEstado(Estado::NO_CONECTADO);
    }
    return resultado;
}

int Sesion::ejecutar() {
    auto d = leerConexion(b_, nombre_);
    if (!d) {
        anotar(DESCONEXION);
        salida_ << "Error estableciendo la conexión " << toUtf8(nombre_) << "." << std::endl;
        return SIN_CONEXION;
    }
    identidad_ = d->identidad;
    proveedor_ = proveedorDe(identidad_);
    salida_ << "Marcando " << toUtf8(nombre_) << " (" << toUtf8(numeroVisible(d->telefono))
            << ", usuario " << toUtf8(identidad_) << ")" << std::endl;
    if (b_.conectar(nombre_.c_str()) != 1) {
        anotar(DESCONEXION);
        salida_ << "Error estableciendo la conexión " << toUtf8(nombre_) << "." << std::endl;
        return SIN_CONEXION;
    }
    anotar(INICIO);
    iniciarTiempo();

    for (;;) {
        if (!esperar(SONDEO_MS)) {
            salida_ << "Desconexión pedida por el usuario." << std::endl;
            return desconectar(estado_ == Estado::CONECTADO ? HECHO : SIN_CONEXION);
        }
        int16_t codigo = b_.conexionEstablecida();
        if (!establecida_) {
            switch (codigo) {
            case CONEXION_ESTABLECIDA:
                if (!conexionEstablecida())
                    return desconectar(SIN_PROVEEDOR);
                break;
            case CONEXION_EN_CURSO:
                if (pendiente_ > 0)
                    --pendiente_;
                if (pendiente_ == 0) {
                    int r = desconectar(SIN_CONEXION);
                    salida_ << "Ha transcurrido el tiempo establecido sin conseguir la conexión. "
                               "La llamada a Mirasol se desconectará."
                            << std::endl;
                    return r;
                }
                break;
            case CONEXION_ERROR_PROTOCOLO:
                salida_ << "Se ha producido un error mientras se intentaba conectar con Mirasol. "
                           "Puede deberse a que el protocolo TCP/IP no esté correctamente "
                           "instalado o configurado para el funcionamiento de Mirasol."
                        << std::endl;
                return desconectar(SIN_CONEXION);
            case CONEXION_ERROR_ATR:
                salida_ << "El acceso telefónico a redes no está instalado e Mirasol lo requiere "
                           "para su funcionamiento."
                        << std::endl;
                return desconectar(SIN_CONEXION);
            case CONEXION_ERROR_RECONEXION:
                anotar(RECONEXION);
                iniciarTiempo();
                break;
            default:
                salida_ << "Error estableciendo la conexión " << toUtf8(nombre_) << "."
                        << std::endl;
                return desconectar(SIN_CONEXION);
            }
            continue;
        }
        switch (codigo) {
        case CONEXION_EN_CURSO:
        case CONEXION_ERROR_RECONEXION:
            // 1: the redial after a change of name server; 6: the system
            // re-establishes a dropped line.
            anotar(RECONEXION);
            establecida_ = false;
            iniciarTiempo();
            break;
        case CONEXION_ESTABLECIDA:
            if (estado_ != Estado::CONECTADO)
                break;
            ++conectado_;
            if (tarea_ && !b_.EsTareaExistente(tarea_)) {
                tarea_ = 0;
                if (prefs_.cierre == 1 || enLista("UsuarioTelecarga", identidad_)) {
                    salida_ << "La aplicación arrancada ha terminado." << std::endl;
                    return desconectar(HECHO);
                }
            }
            if (mantener_ && conectado_ >= *mantener_)
                return desconectar(HECHO);
            break;
        default: {
            int r = desconectar(CONEXION_PERDIDA);
            salida_ << "Se ha perdido la conexión." << std::endl;
            return r;
        }
        }
    }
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
        Preferencias p = Preferencias::leer();
        if (!o.opciones.count("--sin-diario"))
            abrirDiario(b, p.limiteDiario, salida);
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
    for (int i = 0; i < ESPERA_FIN_SEGUNDOS * 10; ++i) {
        bool sigue = false;
        auto libre = platform::process::SingleInstance::acquire(INSTANCIA, &sigue);
        if (libre)
            return HECHO;
        ::usleep(100000);
    }
    salida << "La conexión en curso no termina.\n";
    return SIN_DESCONEXION;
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
        {"listar", 0},   {"mostrar", 1},     {"definir", 1}, {"borrar", 1},
        {"conectar", 1}, {"desconectar", 0}, {"diario", 0}};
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
    else {
        instalarSenales();
        resultado = conectar(b, *o, o->posicionales[0], salida);
    }
    ui::setProvider(anterior);
    salida.flush();
    return resultado;
}

} // namespace marcar
