// mirasol-marcar: the commands and the connection as the user interface
// follows it. Texts of the machine (registry, library) are Windows-1252 and
// are converted at this program's edge; its own texts are UTF-8.
#include "marcar.h"

#include "biblioteca.h"
#include "ordenes.h"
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

#include <algorithm>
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

// The parser's wrong use and the dialler's own refusals of a command line
// exit alike.
static_assert(USO == ordenes::USO_INCORRECTO);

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

// A text of the machine (a name, a number, a message) for the console: no
// control character reaches the terminal.
std::string legible(std::string_view texto) {
    return platform::encoding::toPrintableUtf8(texto);
}

// Under HKEY_CURRENT_USER, with one subkey per connection: the subkey's name is the connection's
// name.
const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
const char* const TITULO = "Mirasol";
// The single-instance object of a running connection, and the file that
// names its process for "desconectar".
const char* const INSTANCIA = "mirasol-marcar";
// Lies in the machine's run folder (ficheroPid). It means something only while INSTANCIA is held:
// the connected dialler writes it after taking the instance and removes it before letting go.
const char* const FICHERO_PID = "mirasol-marcar.pid";

// desconectar is asked until the line is free; after this long (machine
// milliseconds) the dialler gives up.
constexpr uint32_t LIMITE_DESCONEXION_MS = 120000;
// How long "desconectar" waits for the connected dialler to end (real s).
constexpr int ESPERA_FIN_SEGUNDOS = 180;

// The handler does no more than store the signal's number here; Sesion::esperar looks at it around
// each wait. It is not set back to 0, so after the first signal every later call of esperar
// returns false at once.
std::atomic<int> senalRecibida{0};

void alRecibirSenal(int senal) {
    senalRecibida = senal;
}

// ---- texts

std::string conLineas(const std::string& texto) {
    return platform::encoding::toPrintableUtf8(texto, true);
}

// A message of the connection on one console line.
std::string enUnaLinea(const sesion::Mensaje& m) {
    // The lines are joined by one space: "No responde" and "Reintente" become "No responde
    // Reintente". Empty lines at the start add no space, as the separator is put in once there is
    // text before it.
    std::string t;
    for (const auto& l : m.lineas)
        t += (t.empty() ? "" : " ") + l;
    return legible(t);
}

// ---- the library's boxes on the console

class CajasConsola : public ui::Provider {
public:
    // Keeps references to both streams, which must outlive the object. `si` is the answer given to
    // every question, fixed for the whole run.
    CajasConsola(std::ostream& salida, std::ostream& errores, bool si)
        : salida_(salida), errores_(errores), si_(si) {}

    // Prints the box and answers it at once, without waiting for the user. The style carries two
    // separate choices, the icon in one group of bits and the buttons in another: a box with
    // MB_ICONHAND and MB_YESNO goes to the error stream and is answered by si_.
    int messageBox(platform::window::Hwnd, std::string_view texto, std::string_view titulo,
                   uint32_t estilo) override {
        // An error box is an error of the command.
        std::ostream& s = (estilo & 0xF0) == ui::MB_ICONHAND ? errores_ : salida_;
        s << "[" << legible(titulo) << "] " << conLineas(std::string(texto)) << '\n';
        // The answer for a box with any other set of buttons, such as a lone OK.
        int respuesta = ui::IDOK;
        switch (estilo & 0x0F) {
        // A box that also offers Cancel gets yes or no like the plain one; Cancel is not chosen
        // for it.
        case ui::MB_YESNO:
        case ui::MB_YESNOCANCEL:
            respuesta = si_ ? ui::IDYES : ui::IDNO;
            s << "  (respuesta: " << (si_ ? "sí" : "no") << ")\n";
            break;
        case ui::MB_OKCANCEL:
            respuesta = si_ ? ui::IDOK : ui::IDCANCEL;
            break;
        }
        s.flush();
        return respuesta;
    }
    // No file can be picked on a console, so the request comes back without a name.
    std::optional<std::string> openFile(const ui::OpenFileRequest&) override {
        return std::nullopt;
    }
    // Without a display a system dialog cannot be shown: it counts as
    // accepted as it stands, as when its OK button is pressed at once.
    std::optional<uint32_t> runModal(std::string_view orden,
                                     platform::window::Hwnd propietario) override {
        // With a window system the base class shows the dialog, and its result is passed on.
        // Without one, 0 is returned as the result of an accepted dialog.
        if (platform::window::windowSystem())
            return ui::Provider::runModal(orden, propietario);
        salida_ << "[" << legible(orden) << "] sin pantalla: se acepta tal como está\n";
        salida_.flush();
        return 0;
    }

private:
    std::ostream& salida_;
    std::ostream& errores_;
    bool si_;
};

// ---- the command line

// What the command line asks, once parsed: the command, its operand and
// the options given (by their long name, "--mantener"; a flag's value is
// empty).
struct Orden {
    std::string nombre;
    // Kept as typed, so that definir can check whether the machine's character set holds the name
    // exactly; ejecutar converts it for the other uses.
    std::vector<std::string> posicionales; // UTF-8
    // Options of the program and of the command share this map. Being a key means the option was
    // given, even with an empty value.
    std::map<std::string, std::string> opciones;
    bool si = false;
};

const char* const DESCRIPCION =
    "Marca conexiones de la red Mirasol. Usa la librería mirasol.dll de la máquina como lo hace "
    "la aplicación Mirasol: sigue los estados de la conexión, arranca la página o la aplicación "
    "del proveedor, vuelve a marcar cuando el proveedor cambia de servidor de nombres y anota la "
    "conexión en el diario de sesiones.";

// Every command with its options: the one definition from which the help,
// the man page and the completion come.
void definirOrdenes(ordenes::Linea& linea) {
    CLI::App& app = linea.app();
    // Exactly one command must be given; leerOrden relies on it when it takes the first one
    // without a check.
    app.require_subcommand(1);
    // Adds the connection's name as a required operand. The code that reads posicionales[0] for
    // these commands depends on it being required here.
    auto nombre = [](CLI::App* orden, const char* que) {
        orden->add_option("NOMBRE")->description(que)->required()->type_name("NOMBRE");
    };
    app.add_subcommand("listar", "las conexiones definidas");
    nombre(app.add_subcommand("mostrar", "los datos de una conexión (la clave no se muestra)"),
           "la conexión");
    // The three options for a new connection are not marked as required, because the parser cannot
    // know whether the connection exists. The function definir checks them once the library has
    // been asked.
    auto definir = app.add_subcommand(
        "definir", "crea una conexión o cambia su teléfono, identidad o clave; una conexión "
                   "nueva necesita --telefono, --identidad y --clave");
    nombre(definir, "el nombre de la conexión (sin caracteres de control)");
    definir->add_option("--telefono")->description("el número de teléfono")->type_name("T");
    definir->add_option("--identidad")
        ->description("la identidad del usuario (usuario@cpi)")
        ->type_name("I");
    definir->add_option("--clave")
        ->description("la clave; con \"-\" se lee de la entrada estándar")
        ->type_name("C");
    definir->add_option("--dns")
        ->description("el servidor de nombres; solo para una conexión nueva (el de una "
                      "existente lo fija el proveedor al conectar)")
        ->type_name("A");
    nombre(app.add_subcommand("borrar", "borra una conexión"), "la conexión");
    auto conectar = app.add_subcommand(
        "conectar", "marca, sigue la conexión, arranca la página o la aplicación del proveedor y "
                    "desconecta cuando pasan S segundos conectado, cuando termina el programa "
                    "arrancado (si así lo dicen las preferencias), al pulsar Intro, con una señal "
                    "(SIGINT, SIGTERM) o con \"desconectar\"");
    nombre(conectar, "la conexión");
    // The number check on this option and on --mantener has to stay: the constructor of Sesion
    // gives both texts to std::stoul, which throws on a text that is not a number.
    conectar->add_option("--esperar-segundos")
        ->description("tiempo para establecer la llamada (por omisión el de "
                      "las preferencias, 90 segundos)")
        ->type_name("N")
        ->check(ordenes::numero("un número de segundos"));
    conectar->add_option("--mantener")
        ->description("segundos que se mantiene la conexión establecida")
        ->type_name("S")
        ->check(ordenes::numero("un número de segundos"));
    conectar->add_option("--aplicacion")
        ->description("arranca esta aplicación en lugar de la del proveedor")
        ->type_name("ORDEN");
    conectar->add_flag("--sin-diario")
        ->description("no anota la conexión en el diario de sesiones");
    app.add_subcommand("desconectar", "termina la conexión en curso de mirasol-marcar");
    app.add_subcommand("diario", "las líneas del diario de sesiones");
    auto resumen = app.add_subcommand(
        "resumen", "las llamadas del diario sumadas por conexión y periodo (meses si no se dice "
                   "otro): llamadas, sin fin, tiempo de línea, la más larga y coste");
    resumen->add_flag("--csv")->description("las da como CSV (UTF-8)");
    // The parser takes the dates and the period as plain texts; they are handed on unchanged to
    // the function resumen.
    resumen->add_option("--desde")->description("desde ese día")->type_name("AAAA-MM-DD");
    resumen->add_option("--hasta")->description("hasta ese día")->type_name("AAAA-MM-DD");
    resumen->add_option("--por")->description("dia, mes o año")->type_name("PERIODO");
    auto tarifa = app.add_subcommand(
        "tarifa", "muestra la tarifa de una conexión o cambia los valores dados: coste por "
                  "llamada, por minuto y por minuto reducido (en la franja del día y, si se "
                  "pide, en fin de semana); importes con hasta cuatro decimales");
    nombre(tarifa, "la conexión");
    tarifa->add_option("--establecimiento")->description("el coste por llamada")->type_name("I");
    tarifa->add_option("--minuto")->description("el coste por minuto")->type_name("I");
    tarifa->add_option("--reducido")->description("el coste por minuto reducido")->type_name("I");
    tarifa->add_option("--franja")
        ->description("la franja del día con minuto reducido (HH:MM-HH:MM), o no")
        ->type_name("FRANJA");
    tarifa->add_option("--fin-de-semana")
        ->description("sí o no: minuto reducido también en fin de semana")
        ->type_name("SÍ|NO");
    tarifa->add_option("--moneda")->description("la moneda de los importes")->type_name("M");
    tarifa->add_flag("--quitar")->description("quita la tarifa de la conexión");
    auto presupuesto = app.add_subcommand(
        "presupuesto", "muestra, fija o quita el presupuesto mensual; al conectar pasado el "
                       "presupuesto se pregunta si se marca de todas formas");
    presupuesto->add_option("--minutos")->description("minutos al mes")->type_name("N");
    presupuesto->add_option("--coste")->description("coste al mes")->type_name("I");
    presupuesto->add_flag("--quitar")->description("quita el presupuesto");

    linea.opcionMaquina();
    app.add_option("--biblioteca")
        ->description("otra mirasol.dll (por omisión C:\\castamar\\mirasol.dll)")
        ->type_name("RUTA");
    auto si = app.add_flag("--si")->description("responde sí a las preguntas de la librería");
    // Its effect is to exclude --si. The answer itself depends on --si alone, so giving --no and
    // giving neither lead to the same result.
    app.add_flag("--no")
        ->description("responde no a las preguntas de la librería (lo que se hace si no se "
                      "da ninguna de las dos)")
        ->excludes(si);
    linea.pie({{},
               {{HECHO, "orden o sesión completada"},
                {SIN_CONEXION, "no se pudo establecer la conexión (o no existe)"},
                {SIN_PROVEEDOR, "no se pudo arrancar la página o aplicación del proveedor"},
                {CONEXION_PERDIDA, "se perdió la conexión"},
                {SIN_BIBLIOTECA, "no se puede usar mirasol.dll"},
                {SIN_DESCONEXION, "no se pudo liberar la línea, o no hay conexión que terminar"},
                {FALLO_REGISTRO, "no se pudo definir, leer o borrar la conexión, su tarifa o el "
                                 "presupuesto, o leer el diario"}},
               {},
               "Códigos de salida"});
}

// The command and what was given of it, from the parsed line.
Orden leerOrden(const CLI::App& app) {
    // The options were defined without variables of their own, so their values are collected here
    // from the parser. For example, "--si conectar casa --mantener 60" gives nombre "conectar",
    // posicionales {"casa"}, opciones with "--si" empty and "--mantener" holding "60", and si
    // true.
    Orden o;
    const CLI::App* orden = app.get_subcommands().front();
    o.nombre = orden->get_name();
    for (const CLI::App* a : {&app, orden})
        for (const CLI::Option* opcion : a->get_options()) {
            // Options not given are left out of the map, which is what lets the commands tell "not
            // given" from "given empty".
            if (opcion->count() == 0 || opcion == a->get_help_ptr())
                continue;
            if (opcion->get_positional())
                o.posicionales.push_back(opcion->as<std::string>());
            else
                o.opciones["--" + opcion->get_lnames().front()] =
                    ordenes::llevaValor(opcion) ? opcion->as<std::string>() : std::string();
        }
    o.si = o.opciones.count("--si") != 0;
    return o;
}

// ---- connection records

// The number as the user sees it: a block for international access (up to
// the last code 1) is not shown.
std::string numeroVisible(const std::string& telefono) {
    // Example: code 1, "00", code 1, "555" is shown as "555", since the text after the last code 1
    // is kept. A number that does not begin with code 1 is returned whole.
    if (telefono.empty() || telefono[0] != '\x01')
        return telefono;
    return telefono.substr(telefono.rfind('\x01') + 1);
}

// Read from the registry on each call and given in the machine's character set: the names serve as
// they are for the library, and pass through legible for the console.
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
        // A record that cannot be read still gets its line, with a note instead of its data, and
        // the command ends with HECHO all the same. The user shown is what comes before the "@":
        // "ana@cpi1" gives "ana", and an identity without "@" is shown whole.
        auto d = leerConexion(b, nombre);
        salida << legible(nombre);
        if (d)
            salida << "\tCPI " << legible(proveedorDe(d->identidad)) << "\tusuario "
                   << legible(d->identidad.substr(0, d->identidad.find('@'))) << "\tteléfono "
                   << legible(numeroVisible(d->telefono));
        else
            salida << "\t(no se puede leer)";
        salida << '\n';
    }
    return HECHO;
}

// Of the password it says only whether one is stored; the text itself is not written to the
// console.
int mostrar(const Biblioteca& b, const std::string& nombre, std::ostream& salida,
            std::ostream& errores) {
    auto d = leerConexion(b, nombre);
    if (!d) {
        errores << "No se puede leer la conexión " << legible(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << "Conexión:  " << legible(nombre)
           << "\nTeléfono:  " << legible(numeroVisible(d->telefono))
           << "\nIdentidad: " << legible(d->identidad)
           << "\nCPI:       " << legible(proveedorDe(d->identidad))
           << "\nClave:     " << (d->clave.empty() ? "(ninguna)" : "(guardada)") << '\n';
    // The name server is taken directly from the value "dns" of the connection's key. When the
    // value cannot be read its line is left out, and the command still succeeds.
    uint32_t dns = 0;
    if (reg::readDword(reg::CURRENT_USER, std::string(CLAVE_CONEXIONES) + "\\" + nombre, "dns",
                       &dns))
        salida << "DNS:       " << platform::encoding::ipv4Text(dns) << '\n';
    return HECHO;
}

// A name the user would not see as it is: control characters (ESC...)
// rewrite the terminal that lists it.
bool conControles(const std::string& nombre) {
    // One control character anywhere in the name is enough for definir to refuse it.
    return std::any_of(nombre.begin(), nombre.end(), platform::encoding::isControl);
}

// Creates the connection or changes the parts given. All checks come before the single call that
// writes, so a refused command line leaves the record as it was. Wrong input returns USO; a
// refusal by the library returns FALLO_REGISTRO.
int definir(const Biblioteca& b, const Orden& o, const std::string& nombre, std::ostream& salida,
            std::ostream& errores) {
    // The check needs the UTF-8 text as typed: `nombre` has already been converted, and a
    // character lost in that step could no longer be noticed.
    if (!platform::encoding::fromUtf8Exact(o.posicionales.front())) {
        errores << "El nombre de la conexión tiene caracteres que la máquina no puede guardar "
                   "(Windows-1252).\n";
        return USO;
    }
    if (conControles(nombre)) {
        errores << "El nombre de una conexión no puede tener caracteres de control: "
                << legible(nombre) << '\n';
        return USO;
    }
    // The last option found with a text that cannot be converted. It is looked at after all four
    // have been read: if --telefono and --dns are both wrong, the message names --dns.
    std::optional<std::string> mal;
    auto opcion = [&](const char* n) -> std::optional<std::string> {
        auto it = o.opciones.find(n);
        // Without the option the result has no value, which later means "leave this part as it
        // is". A text that cannot be converted gives an empty string, but with `mal` set, so the
        // function returns before using it.
        if (it == o.opciones.end())
            return std::nullopt;
        auto texto = platform::encoding::fromUtf8Exact(it->second);
        if (!texto)
            mal = n;
        return texto ? texto : std::string();
    };
    auto telefono = opcion("--telefono"), identidad = opcion("--identidad"),
         clave = opcion("--clave"), dns = opcion("--dns");
    // Standard input is not read when another option has already been refused, so the user is not
    // asked for a password in vain.
    if (clave && *clave == "-" && !mal) {
        // From standard input, so that the password is not on a command line
        // that others can see.
        std::string linea;
        std::getline(std::cin, linea);
        clave = platform::encoding::fromUtf8Exact(sesion::recortar(linea));
        if (!clave)
            mal = "--clave";
    }
    // The machine keeps Windows-1252: a text that it cannot hold would be
    // kept as another one.
    if (mal) {
        errores << "El valor de " << *mal
                << " tiene caracteres que la máquina no puede guardar (Windows-1252).\n";
        return USO;
    }
    // Asked before the change, because afterwards the connection exists in both cases and the
    // final message could not tell a new one from a changed one.
    bool existe = b.conexionExistente(nombre.c_str()) == 1;
    if (!existe && (!telefono || !identidad || !clave)) {
        errores << "Una conexión nueva necesita --telefono, --identidad y --clave.\n";
        return USO;
    }
    // The library never changes the name server of an existing record (the
    // network's server sets it when the provider needs another): say so
    // instead of reporting a change that does not happen.
    if (existe && dns) {
        errores << "El servidor de nombres de una conexión existente no se puede cambiar (lo "
                   "fija el proveedor al conectar); bórrela y defínala de nuevo con --dns.\n";
        return USO;
    }
    // Stays 0 when --dns is not given, and is passed like that to the library.
    uint32_t direccion = 0;
    if (dns && !platform::encoding::parseIpv4(*dns, &direccion)) {
        errores << "Dirección de DNS no válida: " << legible(*dns) << '\n';
        return USO;
    }
    // A null pointer tells the library that the option was not given. The parameter must stay a
    // reference: the pointer leads into the caller's string, which lives until definirConexion has
    // returned, whereas a copy would be gone before the call.
    auto texto = [](const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; };
    if (b.definirConexion(nombre.c_str(), texto(telefono), texto(identidad), texto(clave),
                          direccion) != 1) {
        errores << "No se ha podido definir la conexión " << legible(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << (existe ? "Conexión cambiada: " : "Conexión definida: ") << legible(nombre) << '\n';
    return HECHO;
}

int borrar(const Biblioteca& b, const std::string& nombre, std::ostream& salida,
           std::ostream& errores) {
    // Existence is not asked first; any result other than 1 is reported as a failure to delete.
    if (b.borrarConexion(nombre.c_str()) != 1) {
        errores << "No se ha podido borrar la conexión " << legible(nombre) << ".\n";
        return FALLO_REGISTRO;
    }
    salida << "Conexión borrada: " << legible(nombre) << '\n';
    return HECHO;
}

// ---- the session log

void abrirDiario(const Biblioteca& b, uint32_t limite, std::ostream& errores) {
    // A failure here is reported but not returned: the caller goes on and dials without the log.
    int32_t r = b.vbAbrirDiarioSesiones(limite);
    if (r != 0)
        errores << "No se ha podido abrir el diario de sesiones (" << r
                << "); la conexión no se anotará.\n";
}

// ---- a connection, followed as the user interface follows it

// How often the console asks the library while a connection lasts (real
// milliseconds): the count-down and the connection time are measured on the
// machine's clock, so a short poll only makes the console answer sooner.
constexpr int SONDEO_REAL_MS = 20;

// One connection from dialling to a free line. The object drives conexion_ by polling it and is at
// the same time its observer, so state changes, errors, questions and reports come back through
// the overrides below and are printed. ejecutar runs the whole course and returns the exit code.
class Sesion : public sesion::Observador {
public:
    Sesion(const Biblioteca& b, const Orden& o, std::string nombre, std::ostream& salida,
           std::ostream& errores)
        : b_(b), salida_(salida), errores_(errores), nombre_(std::move(nombre)), si_(o.si),
          conexion_(b, *this) {
        // The options are passed on before anything is dialled. Without --esperar-segundos or
        // --aplicacion, conexion_ keeps its own settings.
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
    std::ostream& errores_;
    std::string nombre_;
    // The fixed answer for pregunta, from --si.
    bool si_;
    // Declared after the streams and si_ because members are built in order of declaration: it
    // receives *this as observer, and the callbacks use those members.
    sesion::Conexion conexion_;
    // Empty means no time limit. That differs from 0, which hangs up at the first poll that finds
    // the connection established.
    std::optional<unsigned long> mantener_;
    // Set by error and pregunta, so that ejecutar does not add its general failure message when
    // the user has already been told something.
    bool mensajeMostrado_ = false;
    // Enter on the input ends the connection, until the input ends.
    bool vigilarEntrada_ = true;

    void estadoCambiado(sesion::Estado e) override {
        static const char* const NOMBRES[] = {"No conectado", "Conectando", "Conectado",
                                              "Desconectando"};
        // The states count from 1 in the order of these names, hence the minus 1: state 1 is "No
        // conectado", state 4 "Desconectando". A change in the order of sesion::Estado must be
        // made here too.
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
        errores_ << enUnaLinea(m) << std::endl;
    }
    // Answered at once with si_. The answer is printed next to the question, so that the output
    // shows what was decided for the user.
    bool pregunta(const sesion::Mensaje& m) override {
        mensajeMostrado_ = true;
        salida_ << enUnaLinea(m) << " (respuesta: " << (si_ ? "sí" : "no") << ")" << std::endl;
        return si_;
    }
    void informe(const std::string& texto) override { salida_ << legible(texto) << std::endl; }

    bool esperar(int ms);
    int resultado(bool conectadoAlPedir) const;
};

// Waits `ms` real milliseconds; false when the user asked to end (a
// signal, or Enter on the input).
bool Sesion::esperar(int ms) {
    // The signal is looked at before the wait and again after it, so that one arriving during the
    // poll is acted on now and not a round later.
    if (senalRecibida)
        return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // With a count of 0 descriptors poll looks at no input and is a plain sleep of `ms`. This
    // keeps the pace of the loop once the input is no longer watched.
    int n = ::poll(&p, vigilarEntrada_ ? 1 : 0, ms);
    if (senalRecibida)
        return false;
    if (n > 0) {
        char c;
        // One byte per call. Other characters before the Enter are dropped one at a time, each
        // ending its wait early: "ab" and Enter take three calls, and the third returns false.
        ssize_t leido = ::read(STDIN_FILENO, &c, 1);
        if (leido == 1 && c == '\n')
            return false;
        // An ended input counts as readable for ever. If it were still watched, poll would return
        // at once each time and the loop would run without pause.
        if (leido <= 0)
            vigilarEntrada_ = false; // the input ended: nobody will press Enter
    } else if (n < 0 && errno != EINTR) {
        vigilarEntrada_ = false;
    }
    return true;
}

// Turns the reason why the connection ended into the exit code. `conectadoAlPedir` matters for an
// end on request alone: Enter during the dialling gives SIN_CONEXION, the same key once connected
// gives HECHO.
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

// Three stages: dial, poll until the connection ends or its end is asked for, then repeat the
// hang-up step until the line is free. The exit code is worked out last, from the reason kept in
// conexion_.
int Sesion::ejecutar() {
    // Read for the line on the console; if the record cannot be read, that line is left out and
    // the dialling is tried anyway.
    auto d = sesion::leerConexion(b_, nombre_);
    if (d)
        salida_ << "Marcando " << legible(nombre_) << " (" << legible(numeroVisible(d->telefono))
                << ", usuario " << legible(d->identidad) << ")" << std::endl;
    // A refusal, as when a question was answered no, gets its own line. Both cases return
    // SIN_CONEXION without going through the hang-up below.
    if (!conexion_.conectar(nombre_)) {
        if (conexion_.motivo() == sesion::Motivo::RENUNCIA)
            salida_ << "No se marca." << std::endl;
        return SIN_CONEXION;
    }

    bool conectadoAlPedir = false;
    // Ends when a hang-up has begun, whether asked for here or started within conexion_, or when
    // the state is back to not connected.
    while (!conexion_.desconectando() && conexion_.estado() != sesion::Estado::NO_CONECTADO) {
        if (!esperar(SONDEO_REAL_MS)) {
            salida_ << "Desconexión pedida por el usuario." << std::endl;
            // Must be noted before desconectar is called, as that call may change the state;
            // resultado needs the one at the moment of the request.
            conectadoAlPedir = conexion_.estado() == sesion::Estado::CONECTADO;
            conexion_.desconectar();
            break;
        }
        // The state and the elapsed seconds used just below are those left by this poll.
        conexion_.sondear();
        // With --mantener 60 the hang-up begins at the first poll that finds 60 or more seconds
        // connected. The time spent dialling does not count, since the state must be CONECTADO.
        if (mantener_ && conexion_.estado() == sesion::Estado::CONECTADO &&
            conexion_.segundos() >= *mantener_) {
            conectadoAlPedir = true;
            conexion_.desconectar();
        }
    }
    // A failed connection about which neither an error nor a question has appeared gets the
    // general message, so that it does not end in silence.
    if (conexion_.motivo() == sesion::Motivo::FALLO_CONEXION && !mensajeMostrado_)
        error(sesion::mensaje(sesion::Clave::ERROR_CONEXION, nombre_));
    // desconectar is asked again until the line is free; the library's
    // hang-up completes in the background.
    uint32_t limite = platform::clock::tickCount() + LIMITE_DESCONEXION_MS;
    while (!conexion_.pasoDesconexion()) {
        // The signed difference stays right when the 32-bit counter wraps. Starting at 4294900000,
        // the limit becomes 52704; at 4294950000 the difference is -70000, so 70 seconds remain. A
        // plain comparison of the two numbers would give up at once.
        if (static_cast<int32_t>(platform::clock::tickCount() - limite) >= 0) {
            errores_ << "No se ha podido liberar la línea." << std::endl;
            return SIN_DESCONEXION;
        }
        ::usleep(SONDEO_REAL_MS * 1000);
    }
    return resultado(conectadoAlPedir);
}

// ---- one connection per machine, and its end on request

std::filesystem::path ficheroPid() {
    // Worked out on each call from the machine's run folder, so the dialler and "desconectar" meet
    // at the same file only when they use the same machine.
    return platform::machine::runDir() / FICHERO_PID;
}

int conectar(const Biblioteca& b, const Orden& o, const std::string& nombre, std::ostream& salida,
             std::ostream& errores) {
    // Nothing is dialled, and nothing logged, for a connection that is not
    // there.
    if (b.conexionExistente(nombre.c_str()) != 1) {
        errores << "No existe la conexión " << legible(nombre) << ".\n";
        return SIN_CONEXION;
    }
    bool ocupada = false;
    // Held in this variable until the function returns, which covers the whole connection and the
    // hang-up. `ocupada` tells an instance held by another process from a failure to take it.
    auto instancia = platform::process::SingleInstance::acquire(INSTANCIA, &ocupada);
    if (!instancia) {
        errores << (ocupada ? "Ya hay una conexión de mirasol-marcar en curso."
                            : "No se puede comprobar si hay otra conexión en curso.")
                << '\n';
        return SIN_CONEXION;
    }
    // Written once the instance is ours, replacing whatever an earlier run left, so two diallers
    // do not write it at the same time.
    std::ofstream(ficheroPid()) << ::getpid() << '\n';

    // Codes 1, 2 and 4 stop the command with a message and SIN_BIBLIOTECA; with any other value
    // the connection is tried.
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
        errores << motivo << " (código de inicio " << inicio << ")\n";
    } else {
        // The log has to be open before the session runs, and is closed after ejecutar has
        // returned, when the hang-up has finished or been given up.
        if (!o.opciones.count("--sin-diario"))
            abrirDiario(b, Preferencias::leer().limiteDiario, errores);
        Sesion s(b, o, nombre, salida, errores);
        resultado = s.ejecutar();
        b.vbCerrarDiarioSesiones();
    }
    // The file goes while the instance is still held; the other way round, it could be the file of
    // a dialler started in between. The error code keeps a failed removal from throwing and
    // changing the result.
    std::error_code e;
    std::filesystem::remove(ficheroPid(), e);
    return resultado;
}

int desconectarOtro(std::ostream& salida, std::ostream& errores) {
    bool ocupada = false;
    // Being able to take the instance proves that nobody is connected; the temporary object gives
    // it back at once. When it cannot be taken and is not in use either, the answer is the same
    // message.
    if (platform::process::SingleInstance::acquire(INSTANCIA, &ocupada) || !ocupada) {
        errores << "No hay ninguna conexión de mirasol-marcar en curso.\n";
        return SIN_DESCONEXION;
    }
    uint32_t pid = 0;
    std::ifstream(ficheroPid()) >> pid;
    // `pid` stays 0 when the file is missing or does not begin with a number, and then no process
    // is notified.
    if (pid == 0 || !platform::process::requestQuit(pid)) {
        errores << "No se puede avisar a la conexión en curso.\n";
        return SIN_DESCONEXION;
    }
    salida << "Desconectando la conexión en curso (proceso " << pid << ")\n";
    // 180 × 100 turns of 10 ms make the 180 seconds, plus the time of the attempts themselves. The
    // other dialler has ended when its instance can be taken; `libre` releases it again on return.
    for (int i = 0; i < ESPERA_FIN_SEGUNDOS * 100; ++i) {
        bool sigue = false;
        auto libre = platform::process::SingleInstance::acquire(INSTANCIA, &sigue);
        if (libre)
            return HECHO;
        ::usleep(10000);
    }
    errores << "La conexión en curso no termina.\n";
    return SIN_DESCONEXION;
}

// resumen, tarifa and presupuesto (resumen.h).
int cuentas(const Biblioteca& b, const Orden& o, std::ostream& salida, std::ostream& errores) {
    // Hands the texts on in UTF-8, as typed; unlike definir, it makes no conversion or check of
    // its own.
    auto opcion = [&](const char* n) -> std::optional<std::string> {
        auto it = o.opciones.find(n);
        return it == o.opciones.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    if (o.nombre == "resumen")
        return resumen(
            b,
            {o.opciones.count("--csv") != 0, opcion("--desde"), opcion("--hasta"), opcion("--por")},
            salida, errores);
    if (o.nombre == "tarifa")
        return tarifa(b,
                      {o.posicionales[0], o.opciones.count("--quitar") != 0,
                       opcion("--establecimiento"), opcion("--minuto"), opcion("--reducido"),
                       opcion("--franja"), opcion("--fin-de-semana"), opcion("--moneda")},
                      salida, errores);
    // What is left is presupuesto: ejecutar calls this function for these three commands and no
    // other.
    return presupuesto(b,
                       {o.opciones.count("--quitar") != 0, opcion("--minutos"), opcion("--coste")},
                       salida, errores);
}

// Called for conectar alone. The other commands keep the system's default action, so Ctrl+C ends
// them at once instead of setting a flag that they do not look at.
void instalarSenales() {
    struct sigaction accion {};
    accion.sa_handler = alRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = 0; // no restart: the wait for the next poll ends at once
    ::sigaction(SIGINT, &accion, nullptr);
    ::sigaction(SIGTERM, &accion, nullptr);
}

} // namespace

// The order matters: the machine's root is set before anything reads its registry, run folder or
// library, and "desconectar" is dealt with before the library is loaded, so it works even when
// mirasol.dll cannot be used.
int ejecutar(int argc, char** argv, std::ostream& salida, std::ostream& errores) {
    ordenes::Linea linea("mirasol-marcar", DESCRIPCION);
    definirOrdenes(linea);
    if (auto fin = linea.analizar(argc, argv, salida, errores))
        return *fin;
    if (linea.maquina())
        platform::machine::setRoot(*linea.maquina());
    Orden o = leerOrden(linea.app());
    if (o.nombre == "desconectar")
        return desconectarOtro(salida, errores);

    Biblioteca b;
    std::string error;
    auto bib = o.opciones.find("--biblioteca");
    if (!cargarBiblioteca(bib == o.opciones.end() ? "" : bib->second, &b, &error)) {
        errores << error << '\n';
        return SIN_BIBLIOTECA;
    }
    CajasConsola cajas(salida, errores, o.si);
    // From here on the library's boxes come to `cajas`, a local object. The earlier provider must
    // be put back before the function returns, or a pointer to a destroyed object would remain;
    // for that reason the commands store their result instead of returning it.
    ui::Provider* anterior = ui::setProvider(&cajas);
    std::string nombre = o.posicionales.empty() ? "" : fromUtf8(o.posicionales[0]);
    int resultado = HECHO;
    if (o.nombre == "listar")
        resultado = listar(b, salida);
    else if (o.nombre == "mostrar")
        resultado = mostrar(b, nombre, salida, errores);
    else if (o.nombre == "definir")
        resultado = definir(b, o, nombre, salida, errores);
    else if (o.nombre == "borrar")
        resultado = borrar(b, nombre, salida, errores);
    else if (o.nombre == "diario")
        resultado = diario(b, salida, errores);
    else if (o.nombre == "resumen" || o.nombre == "tarifa" || o.nombre == "presupuesto")
        resultado = cuentas(b, o, salida, errores);
    else {
        // The last branch dials, and it takes whatever the ones above did not. A command added to
        // definirOrdenes therefore needs a branch of its own before this one.
        instalarSenales();
        resultado = conectar(b, o, nombre, salida, errores);
    }
    ui::setProvider(anterior);
    salida.flush();
    return resultado;
}

} // namespace marcar
