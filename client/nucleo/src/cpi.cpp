#include "nucleo/cpi.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/migracion.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace cliente {

std::function<void(const ValoresAsistente&)> mostrarAsistenteCPI;

namespace {

namespace fs = std::filesystem;
namespace pf = platform::files;

ValoresAsistente valores;

std::string recortar(std::string_view t) {
    size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos)
        return {};
    size_t b = t.find_last_not_of(" \t\r\n");
    return std::string(t.substr(a, b - a + 1));
}

std::vector<std::string> lineasDe(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i <= texto.size()) {
        size_t fin = texto.find('\n', i);
        if (fin == std::string::npos)
            fin = texto.size();
        r.push_back(texto.substr(i, fin - i));
        i = fin + 1;
    }
    return r;
}

bool tieneControl(std::string_view texto) {
    return std::any_of(texto.begin(), texto.end(), platform::encoding::isControl);
}

// Which file an open file is (its device and inode), so that a file named
// twice, through other paths or links, is known as the same.
using IdFichero = std::pair<uint64_t, uint64_t>;

std::optional<IdFichero> idDe(const pf::File& f) {
    struct stat info {};
    if (!f.isOpen() || ::fstat(f.fd(), &info) != 0)
        return std::nullopt;
    return IdFichero{info.st_dev, info.st_ino};
}

// A regular file that opens for reading (refused at once when it is
// anything else), and which one it is.
std::optional<IdFichero> ficheroLegible(const std::string& ruta) {
    return idDe(pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting));
}

// A CPI file's bytes; none when it is no regular file of at most
// MAXIMO_BYTES_CPI bytes, or cannot be read.
struct Leido {
    std::string texto;
    IdFichero id;
};
std::optional<Leido> leerCPI(const std::string& ruta) {
    pf::File f = pf::openToRead(ruta, {.maxBytes = MAXIMO_BYTES_CPI}, pf::SHARE_READ);
    std::optional<IdFichero> id = idDe(f);
    std::optional<uint64_t> tamano = f.size();
    if (!id || !tamano)
        return std::nullopt;
    std::string texto(static_cast<size_t>(*tamano), '\0');
    size_t hecho = 0;
    while (hecho < texto.size()) {
        int64_t n = f.readAt(texto.data() + hecho, texto.size() - hecho, hecho);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hecho += static_cast<size_t>(n);
    }
    texto.resize(hecho);
    return Leido{std::move(texto), *id};
}

// The files that a list names: its lines joined to its directory, leaving
// out the lines that name no readable file and those that name the list
// itself.
struct Nombrado {
    std::string ruta;
    IdFichero id;
};
std::vector<Nombrado> ficherosDeLista(const std::string& texto, const std::string& directorio,
                                      const IdFichero& propio) {
    std::vector<Nombrado> r;
    for (const std::string& l : lineasDe(texto)) {
        std::string linea = recortar(l);
        if (linea.empty() || linea.size() > MAXIMO_LINEA_CPI ||
            linea.find('\0') != std::string::npos)
            continue;
        std::string ruta = directorio + linea;
        std::optional<IdFichero> id = ficheroLegible(ruta);
        if (id && *id != propio)
            r.push_back({ruta, *id});
    }
    return r;
}

// Copies a provider's icon into iconos\. The source must be a regular file
// of an icon's size, and a link is followed only to a file of the machine
// (the folder of the CPI file may be any host folder, but what its links
// reach is not handed over). The copy is written beside the destination and
// moved over it: a file there loses its attributes first, and a link there
// is replaced, never written through.
bool copiarIcono(const std::string& origen, const std::string& destino) {
    auto ho = pf::toHost(origen), hd = pf::toHost(destino);
    if (!ho || !hd)
        return false;
    std::error_code e;
    if (fs::is_symlink(*ho, e) && !platform::machine::contains(*ho))
        return false;
    pf::File f = pf::openToRead(origen, {.maxBytes = MAXIMO_BYTES_ICONO}, pf::SHARE_READ);
    std::optional<IdFichero> id = idDe(f);
    std::optional<uint64_t> tamano = f.size();
    if (!id || !tamano)
        return false;
    struct stat alli {};
    bool hayDestino = ::lstat(hd->c_str(), &alli) == 0;
    bool enlace = hayDestino && S_ISLNK(alli.st_mode);
    // The icon is already in its place (a CPI file inside iconos\).
    if (hayDestino && !enlace && IdFichero{alli.st_dev, alli.st_ino} == *id)
        return true;
    std::string datos(static_cast<size_t>(*tamano), '\0');
    if (f.readAt(datos.data(), datos.size(), 0) != static_cast<int64_t>(datos.size()))
        return false;
    std::optional<std::string> temporal =
        pf::uniqueTempFile(SepararRuta(destino).directorio, "ico");
    if (!temporal)
        return false;
    pf::File nuevo = pf::open(*temporal, pf::WRITE, pf::SHARE_NONE, pf::Disposition::CreateAlways);
    bool escrito =
        nuevo.isOpen() &&
        nuevo.writeAt(datos.data(), datos.size(), 0) == static_cast<int64_t>(datos.size()) &&
        nuevo.close();
    if (escrito && enlace)
        fs::remove(*hd, e);
    else if (escrito && hayDestino)
        pf::setAttributes(destino, pf::ATTR_NORMAL);
    if (escrito && pf::moveFile(*temporal, destino))
        return true;
    pf::removeFile(*temporal);
    return false;
}

std::string telefono() {
    return TelefonoMirasol();
}

// The record of an existing connection: what a file would change, and what
// is put back when a reinstall fails halfway (a failure must not cost the
// user a connection they had).
struct Anterior {
    std::string telefono, identidad, clave;
};
std::optional<Anterior> leerAnterior(const std::string& nombre) {
    const auto& b = biblioteca();
    if (!b.conexionExistente || !b.obtenerConexion || b.conexionExistente(nombre.c_str()) != 1)
        return std::nullopt;
    std::string t(MIRASOL_BUFFER_TELEFONO, ' '), i(MIRASOL_BUFFER_BLANCOS, ' '),
        c(MIRASOL_BUFFER_BLANCOS, ' ');
    if (b.obtenerConexion(nombre.c_str(), t.data(), i.data(), c.data()) != 1)
        return std::nullopt;
    return Anterior{recortarBlancos(t.data(), t.size()), recortarBlancos(i.data(), i.size()),
                    recortarBlancos(c.data(), c.size())};
}

void deshacer(const std::string& nombre, const std::optional<Anterior>& anterior) {
    const auto& b = biblioteca();
    if (anterior) {
        if (b.definirConexion)
            b.definirConexion(nombre.c_str(), anterior->telefono.c_str(),
                              anterior->identidad.c_str(), anterior->clave.c_str(), 0);
        return;
    }
    if (b.borrarConexion)
        b.borrarConexion(nombre.c_str());
}

std::string errorPredefinida(const std::string& nombre) {
    return "No se puede modificar la conexión "_cp1252 + nombre + ".";
}

// One installation: a file with every list it names. It reads each file
// once, and ends at its first excess (too many files, list levels or
// errors) with one box.
struct Instalacion {
    std::string fichero; // the file given, which the box of an excess names
    Usuario usuario;
    std::set<IdFichero> leidos;
    int errores = 0;
    bool interrumpida = false;
};

void interrumpir(Instalacion& in) {
    if (in.interrumpida)
        return;
    in.interrumpida = true;
    MensajeError("Se ha interrumpido la instalación del fichero\r"_cp1252 + in.fichero + ".\r" +
                 lineas({"Nombra demasiados ficheros o contiene", "demasiados errores.",
                         "Consulte con su Proveedor."}));
}

// An error of the installation: its box, up to MAXIMO_ERRORES_CPI of them.
void error(Instalacion& in, const std::string& texto) {
    if (in.interrumpida)
        return;
    if (in.errores == MAXIMO_ERRORES_CPI) {
        interrumpir(in);
        return;
    }
    ++in.errores;
    MensajeError(texto);
}

void errorFichero(Instalacion& in, const std::string& ruta) {
    error(in, "Se han detectado errores en el fichero\r" + ruta + ".\rConsulte con su Proveedor.");
}

// Whether the keyed form's connection may take the place of the one of that
// name: a predefined connection never; a user's connection whose identity or
// password would change only when the user agrees.
bool puedeSustituir(Instalacion& in, const std::string& ruta, const FicheroCPI& f,
                    const std::string& identidad, const std::optional<Anterior>& anterior) {
    if (EsPredefinida(f.nombreConexion)) {
        error(in, errorPredefinida(f.nombreConexion));
        return false;
    }
    if (!anterior || (anterior->identidad == identidad && anterior->clave == f.clave))
        return true;
    std::string cambia = "El fichero " + ruta +
                         "\rcambia el usuario o la clave de la conexión "_cp1252 +
                         f.nombreConexion + ".\r";
    if (in.usuario == Usuario::Ausente) {
        error(in, cambia + "La conexión no se ha modificado.\rConsulte con su Proveedor."_cp1252);
        return false;
    }
    return MensajePregunta(cambia + "¿Está seguro de modificar la conexión "_cp1252 +
                           f.nombreConexion + "?") == BOTON_SI;
}

bool instalarClaves(Instalacion& in, const std::string& ruta, const FicheroCPI& f) {
    const auto& b = biblioteca();
    std::string identidad = f.nombreUsuario.empty() ? f.cpi : f.nombreUsuario + "@" + f.cpi;
    std::optional<Anterior> anterior = leerAnterior(f.nombreConexion);
    if (!puedeSustituir(in, ruta, f, identidad, anterior))
        return false;
    if (!b.definirConexion || b.definirConexion(f.nombreConexion.c_str(), telefono().c_str(),
                                                identidad.c_str(), f.clave.c_str(), 0) != 1) {
        error(in, "Error creando la conexión "_cp1252 + f.nombreConexion + " con el CPI\r" + f.cpi);
        return false;
    }
    // The session's end (after a box) leaves nothing half made.
    if (FinSesionPedido()) {
        deshacer(f.nombreConexion, anterior);
        return false;
    }
    std::string directorio = SepararRuta(ruta).directorio;
    std::string icono = CompletarIcono(f.icono);
    std::string destino = DirectorioIconos() + icono;
    if (!copiarIcono(directorio + icono, destino)) {
        error(in, "No se ha podido copiar el icono\r" + directorio + icono +
                      ".\rConsulte con su proveedor.");
        deshacer(f.nombreConexion, anterior);
        return false;
    }
    // The store reports the change: the panel, the count of connections and
    // the icon menus follow.
    if (!AnadirIcono(f.nombreConexion, destino)) {
        deshacer(f.nombreConexion, anterior);
        return false;
    }
    return true;
}

// One file at `profundidad` lists below the file given: a list's files in
// turn, or the keyed form's connection.
bool instalarUno(Instalacion& in, const std::string& ruta, int profundidad) {
    if (in.interrumpida || FinSesionPedido())
        return false;
    if (static_cast<int>(in.leidos.size()) == MAXIMO_FICHEROS_CPI) {
        interrumpir(in);
        return false;
    }
    std::optional<Leido> leido = leerCPI(ruta);
    if (!leido) {
        errorFichero(in, ruta);
        return false;
    }
    in.leidos.insert(leido->id);
    std::vector<Nombrado> lista =
        ficherosDeLista(leido->texto, SepararRuta(ruta).directorio, leido->id);
    if (!lista.empty()) {
        if (profundidad == MAXIMA_PROFUNDIDAD_LISTA) {
            interrumpir(in);
            return false;
        }
        bool todos = true;
        for (const Nombrado& n : lista)
            if (!in.leidos.count(n.id))
                todos = instalarUno(in, n.ruta, profundidad + 1) && todos;
        return todos && !in.interrumpida;
    }
    std::optional<FicheroCPI> f = LeerFicheroCPI(leido->texto);
    if (!f) {
        errorFichero(in, ruta);
        return false;
    }
    return instalarClaves(in, ruta, *f);
}

} // namespace

std::optional<FicheroCPI> LeerFicheroCPI(const std::string& texto) {
    if (texto.size() > MAXIMO_BYTES_CPI || texto.find('\0') != std::string::npos)
        return std::nullopt;
    static const std::array<const char*, 5> CLAVES = {"NombreConexion", "Cpi", "NombreUsuario",
                                                      "Clave", "Icono"};
    std::array<std::optional<std::string>, 5> leidos;
    for (const std::string& l : lineasDe(texto)) {
        if (l.size() > MAXIMO_LINEA_CPI)
            return std::nullopt;
        std::string linea = recortar(l);
        if (linea.empty())
            continue;
        size_t igual = linea.find('=');
        if (igual == std::string::npos)
            return std::nullopt;
        std::string clave = recortar(std::string_view(linea).substr(0, igual));
        size_t k = 0;
        while (k < CLAVES.size() && !platform::encoding::equalNoCase(clave, CLAVES[k]))
            ++k;
        if (k == CLAVES.size() || leidos[k])
            return std::nullopt;
        leidos[k] = recortar(std::string_view(linea).substr(igual + 1));
        if (tieneControl(*leidos[k]))
            return std::nullopt;
    }
    for (size_t k = 0; k < leidos.size(); ++k)
        if (!leidos[k] || (leidos[k]->empty() && k != 2))
            return std::nullopt;
    FicheroCPI f{*leidos[0], *leidos[1], *leidos[2], *leidos[3], *leidos[4]};
    // The icon is looked for beside the file and copied into iconos\: a
    // folder part would reach other folders.
    if (f.icono.find_first_of("\\/:") != std::string::npos || f.icono == "." || f.icono == "..")
        return std::nullopt;
    return f;
}

std::string CompletarIcono(const std::string& icono, bool exacto) {
    const std::string ico = ".ico";
    bool termina = icono.size() >= ico.size() &&
                   (exacto ? icono.compare(icono.size() - 4, 4, ico) == 0
                           : platform::encoding::equalNoCase(icono.substr(icono.size() - 4), ico));
    return termina ? icono : icono + ico;
}

bool InstalarFicheroCPI(const std::string& ruta, Usuario usuario) {
    Instalacion in{ruta, usuario, {}, 0, false};
    return instalarUno(in, ruta, 0);
}

std::string ClaveAnonima() {
    std::string clave;
    if (LeerRegistro(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\general", "ClaveAnonima",
                     &clave) &&
        !CortarEnCero(clave).empty())
        return CortarEnCero(clave);
    return "tamarin";
}

void MenuInstalarCPI() {
    std::string ruta = ElegirFichero("Seleccione un archivo de instalación de CPI"_cp1252,
                                     "Instalación de CPI|*.cpi"_cp1252);
    if (ruta.empty())
        return;
    // A CPI file, bounded as every CPI file is.
    uint32_t fallo = 0;
    std::optional<std::string> texto =
        pf::readWhole(ruta, {.maxBytes = MAXIMO_BYTES_CPI}, pf::SHARE_READ, &fallo);
    std::string invalido = "El fichero " + ruta + " contiene datos inválidos."_cp1252;
    if (!texto) {
        MensajeError(fallo == pf::ERR_FILE_TOO_LARGE ? invalido
                                                     : "No existe el fichero " + ruta + ".");
        return;
    }
    LectorCampos lector = LectorCampos::deTexto(std::move(*texto));
    std::array<std::string, 4> campos;
    for (std::string& c : campos) {
        if (!lector.campo(&c) || tieneControl(c)) {
            MensajeError(invalido);
            return;
        }
    }
    // The same rule as the keyed form: a bare file name.
    std::string icono = CompletarIcono(campos[3], true);
    if (campos[3].empty() || icono.find_first_of("\\/:") != std::string::npos) {
        MensajeError(invalido);
        return;
    }
    if (EsPredefinida(campos[0])) {
        MensajeError(errorPredefinida(campos[0]));
        return;
    }
    std::string destino = DirectorioIconos() + icono;
    copiarIcono(SepararRuta(ruta).directorio + icono, destino);
    bool anonimo = campos[2] == "anonimo";
    valores.nombre = campos[0];
    valores.identidad = anonimo ? campos[1] : "nombre@" + campos[1];
    valores.clave = anonimo ? ClaveAnonima() : std::string();
    valores.icono = destino;
    if (mostrarAsistenteCPI)
        mostrarAsistenteCPI(valores);
}

} // namespace cliente
