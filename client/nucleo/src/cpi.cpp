#include "nucleo/cpi.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/migracion.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <filesystem>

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

// The file's bytes up to the bound plus one (so that a longer file shows);
// none when it cannot be opened.
std::optional<std::string> leerAcotado(const std::string& ruta, size_t maximo) {
    pf::File f = pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting);
    if (!f.isOpen())
        return std::nullopt;
    std::string datos(maximo + 1, '\0');
    int64_t leidos = f.readAt(datos.data(), datos.size(), 0);
    if (leidos < 0)
        return std::nullopt;
    datos.resize(static_cast<size_t>(leidos));
    return datos;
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

// A regular file that opens for reading.
bool ficheroLegible(const std::string& ruta) {
    auto atributos = pf::attributes(ruta);
    if (!atributos || (*atributos & pf::ATTR_DIRECTORY))
        return false;
    return pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting).isOpen();
}

bool mismoFichero(const std::string& a, const std::string& b) {
    auto ha = pf::toHost(a), hb = pf::toHost(b);
    if (!ha || !hb)
        return false;
    std::error_code e;
    return fs::equivalent(*ha, *hb, e);
}

// The files that a list names (its lines joined to its directory), leaving
// out the lines that name no readable file and those that name a file
// being installed (the list itself, or a list above it).
std::vector<std::string> ficherosDeLista(const std::string& texto, const std::string& directorio,
                                         const std::vector<std::string>& enCurso) {
    std::vector<std::string> r;
    for (const std::string& l : lineasDe(texto)) {
        std::string linea = recortar(l);
        if (linea.empty() || linea.size() > MAXIMO_LINEA_CPI ||
            linea.find('\0') != std::string::npos)
            continue;
        std::string ruta = directorio + linea;
        if (!ficheroLegible(ruta))
            continue;
        if (std::any_of(enCurso.begin(), enCurso.end(),
                        [&](const std::string& f) { return mismoFichero(f, ruta); }))
            continue;
        r.push_back(ruta);
    }
    return r;
}

// Copies over a file of that name, clearing its attributes first.
bool copiarIcono(const std::string& origen, const std::string& destino) {
    if (mismoFichero(origen, destino))
        return ficheroLegible(origen);
    auto ho = pf::toHost(origen), hd = pf::toHost(destino);
    if (!ho || !hd || !ficheroLegible(origen))
        return false;
    if (pf::attributes(destino))
        pf::setAttributes(destino, pf::ATTR_NORMAL);
    std::error_code e;
    fs::copy_file(*ho, *hd, fs::copy_options::overwrite_existing, e);
    return !e;
}

std::string telefono() {
    return TelefonoMirasol();
}

// The record of an existing connection, to put it back when a reinstall
// fails halfway (a failure must not cost the user a connection they had).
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

void errorFichero(const std::string& ruta) {
    MensajeError("Se han detectado errores en el fichero\r" + ruta +
                 ".\rConsulte con su Proveedor.");
}

bool instalarUno(const std::string& ruta, std::vector<std::string>& enCurso) {
    Ruta partes = SepararRuta(ruta);
    auto texto = leerAcotado(ruta, MAXIMO_BYTES_CPI);
    if (texto && texto->size() <= MAXIMO_BYTES_CPI &&
        static_cast<int>(enCurso.size()) < MAXIMA_PROFUNDIDAD_LISTA) {
        enCurso.push_back(ruta);
        std::vector<std::string> lista = ficherosDeLista(*texto, partes.directorio, enCurso);
        bool todos = true;
        for (const std::string& f : lista)
            todos = instalarUno(f, enCurso) && todos;
        enCurso.pop_back();
        if (!lista.empty())
            return todos;
    }
    std::optional<FicheroCPI> f;
    if (texto)
        f = LeerFicheroCPI(*texto);
    if (!f) {
        errorFichero(ruta);
        return false;
    }
    const auto& b = biblioteca();
    std::string identidad = f->nombreUsuario.empty() ? f->cpi : f->nombreUsuario + "@" + f->cpi;
    std::optional<Anterior> anterior = leerAnterior(f->nombreConexion);
    if (!b.definirConexion || b.definirConexion(f->nombreConexion.c_str(), telefono().c_str(),
                                                identidad.c_str(), f->clave.c_str(), 0) != 1) {
        MensajeError("Error creando la conexión "_cp1252 + f->nombreConexion + " con el CPI\r" +
                     f->cpi);
        return false;
    }
    std::string icono = CompletarIcono(f->icono);
    std::string destino = DirectorioIconos() + icono;
    if (!copiarIcono(partes.directorio + icono, destino)) {
        MensajeError("No se ha podido copiar el icono\r" + partes.directorio + icono +
                     ".\rConsulte con su proveedor.");
        deshacer(f->nombreConexion, anterior);
        return false;
    }
    // The store reports the change: the panel, the count of connections and
    // the icon menus follow.
    if (!AnadirIcono(f->nombreConexion, destino)) {
        deshacer(f->nombreConexion, anterior);
        return false;
    }
    return true;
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

bool InstalarFicheroCPI(const std::string& ruta) {
    std::vector<std::string> enCurso;
    return instalarUno(ruta, enCurso);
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
    LectorCampos lector(ruta);
    if (!lector.abierto()) {
        MensajeError("No existe el fichero " + ruta + ".");
        return;
    }
    std::array<std::string, 4> campos;
    for (std::string& c : campos) {
        if (!lector.campo(&c)) {
            MensajeError("El fichero " + ruta + " contiene datos inválidos."_cp1252);
            return;
        }
    }
    // The same rule as the keyed form: a bare file name.
    std::string icono = CompletarIcono(campos[3], true);
    if (campos[3].empty() || icono.find_first_of("\\/:") != std::string::npos) {
        MensajeError("El fichero " + ruta + " contiene datos inválidos."_cp1252);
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
