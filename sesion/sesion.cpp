/*
 * Drives one connection from the choice of its record to the free line, and holds the
 * configuration, log line and message helpers it needs. elegir reads the record and iniciarLlamada
 * dials; from then on the caller's timer calls sondear, which turns the library's codes into state
 * changes, and, once a disconnection has begun, pasoDesconexion until it returns true. The flags
 * establecida_ and desconectando_ decide how a poll is read, and estado_ is what the observer is
 * shown. Preferences are read afresh from the registry at set points, with the caller's fixed
 * values laid over them.
 */
#include "sesion.h"

#include "cuentas.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace sesion {

namespace {

namespace reg = platform::registry;
using namespace platform::encoding::literals;

const char* const CLAVE_MIRASOL = "Software\\Castamar\\Mirasol";

// A value that cannot be read gives the default, so a missing key is no error to the caller.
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

// Looks the identity up in a list kept per country: the country comes from the user's settings,
// the list from the machine's. Without a country no identity is in any list.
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
        // Whole words are compared, case included, and empty ones between two blanks are skipped.
        // In "ana  luis" the words start at 0, 4 (empty) and 5; "an" matches none, and neither
        // does an empty identity.
        if (fin > i && palabras.compare(i, fin - i, identidad) == 0)
            return true;
        i = fin + 1;
    }
    return false;
}

// The installation directory as the library reports it, ending in "\".
std::string directorioPrograma(const Biblioteca& b) {
    std::string d = bufferBlancos();
    // Falls back to the current directory, so callers can append a file name to the result in
    // every case.
    if (b.vbObtenerDirectorioMirasol(d.data()) != 1)
        return ".\\";
    d = recortar(d);
    if (d.empty())
        return ".\\";
    if (d.back() != '\\')
        d += '\\';
    return d;
}

} // namespace

// ---- texts and buffers

std::string bufferBlancos(size_t tamano) {
    // The string is one character longer than tamano, the last being the terminator.
    return std::string(tamano, ' ') + '\0';
}

// Going through c_str() stops at the first zero byte, so whatever the buffer holds after a
// terminator is dropped.
std::string recortar(const std::string& buffer) {
    return std::string(platform::encoding::trimWhiteSpace(buffer.c_str()));
}

// ---- configuration

Preferencias Preferencias::leer() {
    Preferencias p;
    p.arranqueCpi = leerEntero("preferencias\\navegador", "OpcionArranqueCpi", 1);
    p.cierre = leerEntero("preferencias\\navegador", "OpcionCierre", 1);
    p.desconexion = leerEntero("preferencias\\navegador", "OpcionDesconexion", 1);
    p.aplicacion = leerTexto(
        reg::CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\preferencias\\navegador", "Aplicacion");
    p.segundos = leerEntero("Tiempo conexion", "segundos", 90);
    // An out-of-range time is replaced by the default, not moved to the nearest limit: 20 and 200
    // both give 90.
    if (p.segundos < 30 || p.segundos > 150)
        p.segundos = 90;
    std::string diario = std::string(CLAVE_MIRASOL) + "\\preferencias\\diario";
    p.diarioActivo = leerEntero("preferencias\\diario", "OpcionActivar", 0) != 0;
    uint32_t limitar = leerEntero("preferencias\\diario", "OpcionTamaño"_cp1252, 1);
    std::string tamano = leerTexto(reg::CURRENT_USER, diario, "Tamaño"_cp1252, "32");
    // The size is kept as text and rounded to whole kilobytes, so "10.5" gives 11. With the limit
    // switched off the text is ignored and 0 stands for no limit.
    p.limiteDiario = limitar ? static_cast<uint32_t>(std::lround(std::atof(tamano.c_str()))) : 0;
    return p;
}

bool esUsuarioDirectorio(const std::string& identidad) {
    return enLista("UsuarioDirectorio", identidad);
}

bool esUsuarioTelecarga(const std::string& identidad) {
    return enLista("UsuarioTelecarga", identidad);
}

// ---- records

std::optional<DatosConexion> leerConexion(const Biblioteca& b, const std::string& nombre) {
    // The telephone has its own buffer size; the other two take the default one. All three must be
    // trimmed before use, because the library pads with blanks.
    std::string telefono = bufferBlancos(MIRASOL_BUFFER_TELEFONO), identidad = bufferBlancos(),
                clave = bufferBlancos();
    if (b.obtenerConexion(nombre.c_str(), telefono.data(), identidad.data(), clave.data()) != 1)
        return std::nullopt;
    return DatosConexion{recortar(telefono), recortar(identidad), recortar(clave)};
}

// Only the first "@" divides: "ana@red@sur" gives "red@sur", and "ana@" gives an empty provider.
std::string proveedorDe(const std::string& identidad) {
    size_t arroba = identidad.find('@');
    return arroba == std::string::npos ? identidad : identidad.substr(arroba + 1);
}

// ---- the session log

const char* const ACCION_INICIO = "Inicio de conexión"_cp1252;
const char* const ACCION_DESCONEXION = "Desconexión"_cp1252;
const char* const ACCION_RECONEXION = "Reconexión / Cambio de DNS"_cp1252;

std::string lineaDiario(const std::string& accion, const std::string& informacion) {
    std::time_t ahora = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&ahora, &t);
    char fecha[32], hora[16];
    std::snprintf(fecha, sizeof fecha, "%02d-%s-%04d", t.tm_mday,
                  platform::locale::abbreviatedMonth(t.tm_mon + 1).c_str(), t.tm_year + 1900);
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::string linea = fecha;
    // Appended as a character: the string literal "\0" would add nothing. The line has zero bytes
    // inside, so its length must come from size(), not from a search for the terminator. No zero
    // byte follows the information.
    linea += '\0';
    linea += hora;
    linea += '\0';
    linea += accion;
    linea += '\0';
    linea += informacion;
    return linea;
}

// ---- messages

Mensaje mensaje(Clave clave, const std::string& dato, const std::string& dato2) {
    // Literals with accented letters or an opening question mark carry _cp1252; plain ASCII ones
    // need no conversion, as their bytes are the same in Windows-1252. dato and dato2 are inserted
    // as they come and must already be in that encoding.
    switch (clave) {
    case Clave::ERROR_CONEXION:
        return {clave, {"Error estableciendo la conexión "_cp1252 + dato + "."}};
    case Clave::TIEMPO_AGOTADO:
        return {clave,
                {"Ha transcurrido el tiempo establecido",
                 "sin conseguir la conexión. La llamada"_cp1252,
                 "a Mirasol se desconectará."_cp1252}};
    case Clave::PREGUNTA_TCPIP:
        return {clave,
                {"Se ha producido un error mientras se intentaba",
                 "conectar con Mirasol. Puede deberse a que el",
                 "protocolo TCP/IP no esté correctamente instalado"_cp1252,
                 "o configurado para el funcionamiento de Mirasol.",
                 "¿Desea recibir instrucciones ahora acerca de cómo"_cp1252,
                 "ha de instalarse y configurarse este protocolo?"}};
    case Clave::PREGUNTA_ATR:
        return {clave,
                {"El acceso telefónico a redes no está instalado"_cp1252,
                 "e Mirasol lo requiere para su funcionamiento.",
                 "¿Desea instalarlo ahora?"_cp1252}};
    case Clave::CONEXION_PERDIDA:
        return {clave, {"Se ha perdido la conexión."_cp1252}};
    case Clave::ERROR_TELECARGA:
        return {clave, {"Error accediendo a la telecarga de Mirasol."}};
    case Clave::ERROR_APLICACION:
        return {clave, {"Error ejecutando la aplicación "_cp1252 + dato + "."}};
    case Clave::ERROR_DIRECTORIO:
        return {clave, {"Error accediendo al directorio de Mirasol."}};
    case Clave::ERROR_PROVEEDOR:
        return {clave, {"Error ejecutando la aplicación del proveedor "_cp1252 + dato + "."}};
    case Clave::PRESUPUESTO_SUPERADO:
        return {clave,
                {"Este mes lleva " + dato + ", más de"_cp1252,
                 "los " + dato2 + " de su presupuesto mensual.",
                 "¿Desea establecer la conexión de todas formas?"_cp1252}};
    }
    return {clave, {}};
}

// ---- one connection

Conexion::Conexion(const Biblioteca& b, Observador& o, MirasolVentana ventana)
    : b_(b), o_(o), ventana_(ventana), prefs_(Preferencias::leer()) {}

// An empty order is kept as well: then arranqueCpi is 0 and the application is empty, so
// conexionEstablecida starts nothing unless the identity is a download user's.
void Conexion::fijarAplicacion(const std::string& orden) {
    aplicacionFijada_ = true;
    fijo_ = orden;
    leerPreferencias();
}

void Conexion::fijarSegundos(uint32_t segundos) {
    segundosFijados_ = segundos;
    leerPreferencias();
}

// Every fresh read replaces the whole of prefs_, so the fixed values have to be laid over it again
// here. The fixed time is set after the check in Preferencias::leer and is therefore not held to
// 30 to 150.
void Conexion::leerPreferencias() {
    prefs_ = Preferencias::leer();
    if (aplicacionFijada_) {
        // Anything but 1 selects the user's own application, which is how the fixed order gets
        // started.
        prefs_.arranqueCpi = 0;
        prefs_.aplicacion = fijo_;
    }
    if (segundosFijados_)
        prefs_.segundos = *segundosFijados_;
}

void Conexion::anotar(const char* accion) {
    // An empty action also writes nothing, so a caller of desconectar can pass "" to leave the
    // disconnection out of the log.
    if (!diario_ || !accion || !*accion)
        return;
    std::string linea = lineaDiario(accion, nombre_);
    b_.vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size()));
    o_.anotado();
}

void Conexion::cambiarEstado(Estado e) {
    // Stored before the call, so an observer that asks estado() already gets the new value. The
    // observer is also told when the state stays the same, as on a redial while CONECTANDO.
    estado_ = e;
    o_.estadoCambiado(e);
}

void Conexion::alFrente() {
    if (ventana_)
        b_.ActivarVentana(ventana_);
}

void Conexion::iniciarTiempo() {
    cambiarEstado(Estado::CONECTANDO);
    cuentaAtras_ = true;
    // A copy, because conexionEstablecida reads the preferences again while the count-down may
    // still be running; a changed preference must not move its end.
    limite_ = prefs_.segundos;
    inicioTiempo_ = platform::clock::tickCount();
    o_.tiempoIniciado(true, limite_);
}

// Whole seconds, rounded down: with a limit of 90, 89.9 seconds elapsed leave 1, and 0 comes at
// 90. The test before the subtraction keeps the unsigned result from wrapping once the limit has
// passed.
uint32_t Conexion::segundos() const {
    uint32_t transcurridos = (platform::clock::tickCount() - inicioTiempo_) / 1000;
    if (!cuentaAtras_)
        return transcurridos;
    return transcurridos >= limite_ ? 0 : limite_ - transcurridos;
}

std::optional<DatosConexion> Conexion::elegir(const std::string& nombre) {
    leerPreferencias();
    // Set before the record is read, so that falloAlIniciar can name the connection even when the
    // reading fails.
    nombre_ = nombre;
    // Clears a RENUNCIA from an earlier attempt, which would otherwise make falloAlIniciar keep
    // silent about a real failure.
    motivo_ = Motivo::NINGUNO;
    auto d = leerConexion(b_, nombre);
    if (!d)
        return std::nullopt;
    if (auto aviso = avisoPresupuesto(rutaDiario(b_)); aviso && !o_.pregunta(*aviso)) {
        motivo_ = Motivo::RENUNCIA;
        return std::nullopt;
    }
    // Reached only when the call may go ahead; after a refusal or a failed read the identity and
    // provider of the previous choice remain.
    identidad_ = d->identidad;
    proveedor_ = proveedorDe(identidad_);
    return d;
}

bool Conexion::iniciarLlamada(const std::string& numero) {
    int16_t r = numero.empty() ? b_.conectar(nombre_.c_str())
                               : b_.conectarEspecial(nombre_.c_str(), numero.c_str());
    if (r != 1)
        return false;
    // The flags change only once the library has accepted the call. From here sondear reads the
    // codes as those of a call being dialled.
    establecida_ = false;
    desconectando_ = false;
    iniciarTiempo();
    anotar(ACCION_INICIO);
    return true;
}

void Conexion::falloAlIniciar() {
    if (motivo_ == Motivo::RENUNCIA)
        return;
    anotar(ACCION_DESCONEXION);
    motivo_ = Motivo::FALLO_CONEXION;
    o_.error(mensaje(Clave::ERROR_CONEXION, nombre_));
    o_.lineaLiberada();
}

bool Conexion::conectar(const std::string& nombre) {
    if (elegir(nombre) && iniciarLlamada())
        return true;
    falloAlIniciar();
    return false;
}

// Ends the connection for a reason other than a request.
void Conexion::terminarPor(Motivo m) {
    motivo_ = m;
    desconectar(nullptr);
    // desconectar has set the reason to PEDIDA, so the real one must be written after it.
    motivo_ = m;
}

// The question; on Yes the help file of the program directory opens.
void Conexion::ofrecerAyuda(Clave pregunta, const char* fichero) {
    if (!o_.pregunta(mensaje(pregunta)))
        return;
    std::string orden = "winhelp " + directorioPrograma(b_) + fichero;
    // The task handle is released at once: the help program runs on its own, and neither polling
    // nor disconnecting touches it.
    b_.LiberarDescriptorTarea(b_.CrearTarea(orden.c_str()));
}

// Reads the same library code in two ways. Until the connection is established, CONEXION_EN_CURSO
// means keep waiting; afterwards it means that the line is being dialled again.
void Conexion::sondear() {
    // While disconnecting, the steps belong to pasoDesconexion; a poll here could take the falling
    // line for a lost connection and begin a second disconnection.
    if (desconectando_ || estado_ == Estado::NO_CONECTADO)
        return;
    int16_t codigo = b_.conexionEstablecida();
    if (!establecida_) {
        switch (codigo) {
        case CONEXION_ESTABLECIDA:
            conexionEstablecida();
            return;
        case CONEXION_EN_CURSO:
            // ObtenerErrorEjecucion 2 leaves the window counting down with the
            // connection up: the count-down then stops at zero.
            if (segundos() == 0) {
                // The disconnection begins before the message, so an observer that waits for the
                // user to answer does not hold it up.
                terminarPor(Motivo::TIEMPO_AGOTADO);
                o_.error(mensaje(Clave::TIEMPO_AGOTADO));
            }
            return;
        case CONEXION_ERROR_PROTOCOLO:
            ofrecerAyuda(Clave::PREGUNTA_TCPIP, "tcpip.hlp");
            terminarPor(Motivo::FALLO_CONEXION);
            return;
        case CONEXION_ERROR_ATR:
            ofrecerAyuda(Clave::PREGUNTA_ATR, "atr.hlp");
            terminarPor(Motivo::FALLO_CONEXION);
            return;
        // The call goes on with a new full count-down and stays in CONECTANDO.
        case CONEXION_ERROR_RECONEXION:
            anotar(ACCION_RECONEXION);
            alFrente();
            iniciarTiempo();
            return;
        // Any other code ends the attempt without a message from here; the caller finds the reason
        // in motivo().
        default:
            terminarPor(Motivo::FALLO_CONEXION);
            return;
        }
    }
    switch (codigo) {
    case CONEXION_EN_CURSO:
    case CONEXION_ERROR_RECONEXION:
        // 1: the redial after a change of name server; 6: the system
        // re-establishes a dropped line.
        anotar(ACCION_RECONEXION);
        // Takes the next polls back to the dialling branch, so that a new CONEXION_ESTABLECIDA
        // runs conexionEstablecida again. tarea_ is kept, and a program still running is then
        // brought forward instead of started twice.
        establecida_ = false;
        alFrente();
        iniciarTiempo();
        return;
    case CONEXION_ESTABLECIDA:
        if (tarea_ && !b_.EsTareaExistente(tarea_)) {
            // Cleared first, so that desconectar does not try to end a program that has already
            // finished. With cierre other than 1 the connection stays up, except for a download
            // user.
            tarea_ = 0;
            if (prefs_.cierre == 1 || esUsuarioTelecarga(identidad_)) {
                o_.informe("La aplicación arrancada ha terminado."_cp1252);
                terminarPor(Motivo::APLICACION_TERMINADA);
            }
        }
        return;
    default:
        terminarPor(Motivo::CONEXION_PERDIDA);
        o_.error(mensaje(Clave::CONEXION_PERDIDA));
        return;
    }
}

// A directory or download user opens the network's own page, started from
// the page's directory so that its relative links resolve.
bool Conexion::arrancarPagina(bool directorio) {
    std::string comando = bufferBlancos();
    bool obtenido;
    // A directory user who has turned off the provider's start gets their own application in place
    // of the page's command, though still from the page's directory.
    if (directorio && prefs_.arranqueCpi != 1) {
        comando = prefs_.aplicacion;
        obtenido = true;
    } else {
        obtenido = (directorio ? b_.vbObtenerComandoDirectorio(comando.data())
                               : b_.vbObtenerComandoTelecarga(comando.data())) == 1;
        comando = recortar(comando);
    }
    if (!obtenido)
        return false;
    std::string instalacion = directorioPrograma(b_);
    char anterior[4096];
    bool volver = ::getcwd(anterior, sizeof anterior) != nullptr;
    // The change of directory stands first in the condition because it must be tried even when
    // getcwd failed. volver stays true only if there is a known directory to return to and the
    // change took place.
    if (auto host = platform::files::toHost(instalacion + (directorio ? "html" : "")))
        volver = ::chdir(host->c_str()) == 0 && volver;
    // The new program takes the working directory in force at this moment, so the change must come
    // before it and the return after it.
    tarea_ = b_.CrearTarea(comando.c_str());
    if (volver && ::chdir(anterior) != 0)
        o_.informe(std::string("No se puede volver al directorio ") + anterior);
    return tarea_ != 0;
}

void Conexion::conexionEstablecida() {
    // Set before anything is started, since the early return below relies on it: the next poll
    // that finds the line being dialled then counts as a reconnection.
    establecida_ = true;
    // After a redial the earlier program may have ended meanwhile; its handle must not pass for a
    // running one below.
    if (tarea_ && !b_.EsTareaExistente(tarea_))
        tarea_ = 0;
    char ip[MIRASOL_BUFFER_IP] = "";
    b_.vbObtenerMiDireccionIP(ip);
    o_.informe(std::string("Conexión establecida, dirección IP "_cp1252) + ip);

    leerPreferencias();
    bool directorio = esUsuarioDirectorio(identidad_);
    bool telecarga = esUsuarioTelecarga(identidad_);
    // False only when the provider's start is off, no application is set and the identity is not a
    // download user's; the connection then counts as complete with no program.
    bool arrancar = prefs_.arranqueCpi == 1 || !prefs_.aplicacion.empty() || telecarga;
    if (arrancar && tarea_) {
        b_.ActivarTarea(tarea_);
    } else if (arrancar) {
        if (directorio || telecarga) {
            o_.informe(std::string("Abriendo ") + (directorio ? "el directorio" : "la telecarga") +
                       " de Mirasol");
            arrancarPagina(directorio);
        } else if (prefs_.arranqueCpi == 1) {
            o_.informe("Arrancando el proveedor " + proveedor_);
            // The own application below needs EjecutarDns to succeed first. If it does not, tarea_
            // stays 0 and the application's error is shown.
            tarea_ = b_.EjecutarAplicacion(proveedor_.c_str());
        } else if (b_.EjecutarDns(proveedor_.c_str()) == 1) {
            o_.informe("Arrancando " + prefs_.aplicacion);
            tarea_ = b_.CrearTarea(prefs_.aplicacion.c_str());
        }
        // The order of the tests settles which message is shown: download user, own application,
        // directory, provider. Only the last case can leave m empty, when the library reports
        // execution error 2.
        if (tarea_ == 0) {
            std::optional<Mensaje> m;
            if (telecarga)
                m = mensaje(Clave::ERROR_TELECARGA);
            else if (prefs_.arranqueCpi != 1)
                m = mensaje(Clave::ERROR_APLICACION, prefs_.aplicacion);
            else if (directorio)
                m = mensaje(Clave::ERROR_DIRECTORIO);
            else if (b_.ObtenerErrorEjecucion() != 2)
                m = mensaje(Clave::ERROR_PROVEEDOR, proveedor_);
            if (!m) {
                // The provider's name server was new: the library dials again,
                // and the window keeps counting down meanwhile.
                o_.informe("El proveedor necesita otro servidor de nombres: se vuelve a marcar");
                return;
            }
            o_.error(*m);
            terminarPor(Motivo::FALLO_ARRANQUE);
            return;
        }
    }
    // Reached with a program running or with none to start. From here segundos() counts up from
    // zero.
    cuentaAtras_ = false;
    inicioTiempo_ = platform::clock::tickCount();
    o_.tiempoIniciado(false, 0);
    cambiarEstado(Estado::CONECTADO);
}

void Conexion::desconectar(const char* accion) {
    motivo_ = Motivo::PEDIDA;
    o_.tiempoDetenido();
    // The program is dealt with before the state is looked at, so one left over is ended or let go
    // even when there is no connection. Letting go only releases the handle and the program keeps
    // running; a download user's is ended whatever the preference.
    if (tarea_) {
        if (prefs_.desconexion == 1 || esUsuarioTelecarga(identidad_))
            b_.TerminarTarea(tarea_);
        else
            b_.LiberarDescriptorTarea(tarea_);
        tarea_ = 0;
    }
    // Without a connection nothing is logged and no step is run, but the reason is already PEDIDA.
    if (estado_ == Estado::NO_CONECTADO)
        return;
    anotar(accion ? accion : ACCION_DESCONEXION);
    // Must be set before the first step, because pasoDesconexion does nothing without it.
    desconectando_ = true;
    cambiarEstado(Estado::DESCONECTANDO);
    pasoDesconexion();
    alFrente();
}

// Called again after it is over, it keeps returning true and does not repeat the release of the
// line.
bool Conexion::pasoDesconexion() {
    if (!desconectando_)
        return estado_ == Estado::NO_CONECTADO;
    // The line is not free yet: desconectando_ stays set and the caller's next tick tries again.
    if (b_.desconectar() != 1)
        return false;
    cambiarEstado(Estado::NO_CONECTADO);
    // The order matters: the line services come back before the modem's initialisation is
    // restored.
    o_.lineaLiberada();
    b_.vbRestaurarIniciacionModem();
    desconectando_ = false;
    establecida_ = false;
    return true;
}

} // namespace sesion
