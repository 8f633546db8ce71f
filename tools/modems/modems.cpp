// The machine's modems, ports and the identification inquiry (see modems.h).
#include "modems.h"

#include "platform/cp1252.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <linux/serial.h>
#include <set>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace reg = platform::registry;
namespace fs = std::filesystem;
using namespace platform::encoding::literals;

namespace modems {
namespace {

std::string ruta(const std::string& clave) {
    return std::string(CLAVE_MODEMS) + "\\" + clave;
}

// Collects every name before returning, so guardarModems can delete subkeys while it walks the
// copy without shifting the enumeration index. A class key that can't be opened gives an empty
// list, the same as no modems.
std::vector<std::string> subclaves() {
    std::vector<std::string> nombres;
    reg::Key clase = 0;
    if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_MODEMS, &clase) != reg::OK)
        return nombres;
    std::string nombre;
    for (uint32_t i = 0; reg::enumKey(clase, i, &nombre) == reg::OK; ++i)
        nombres.push_back(nombre);
    reg::closeKey(clase);
    return nombres;
}

bool esModem(const std::string& clave) {
    std::string nombre;
    return reg::readString(reg::LOCAL_MACHINE, ruta(clave), "DriverDesc", &nombre);
}

// Counts up from 0000 and takes the first gap: with 0000 and 0002 taken it returns 0001.
std::string claveLibre(const std::set<std::string>& ocupadas) {
    for (int n = 0;; ++n) {
        char clave[16];
        std::snprintf(clave, sizeof clave, "%04d", n);
        if (!ocupadas.count(clave))
            return clave;
    }
}

// /dev/ttyS2 before /dev/ttyS10.
bool ordenNatural(const fs::path& a, const fs::path& b) {
    // Splits a name into its text and its trailing number, so that pairs compare by text first and
    // then by value: ttyS2 gives (ttyS, 2) and ttyS10 gives (ttyS, 10). A name without digits gets
    // -1 and sorts before the same text with 0.
    auto partir = [](const std::string& s) {
        size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        return std::pair{s.substr(0, i), i < s.size() ? std::stol(s.substr(i)) : -1L};
    };
    return partir(a.filename().string()) < partir(b.filename().string());
}

// A /dev/ttyS* that the kernel knows to have no UART behind it is no port.
bool tieneUart(const fs::path& dispositivo) {
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
    // the process's controlling terminal.
    int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // not ours to open (permissions, in use): still offered
    serial_struct info{};
    // A device that refuses TIOCGSERIAL counts as present; only the kernel's own PORT_UNKNOWN
    // rules it out.
    bool hay = ::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type != PORT_UNKNOWN;
    ::close(fd);
    return hay;
}

} // namespace

const std::vector<uint32_t>& velocidades() {
    static const std::vector<uint32_t> LISTA = {300,   1200,  2400,  4800,   9600,
                                                19200, 38400, 57600, 115200, 230400};
    return LISTA;
}

std::vector<Modem> leerModems() {
    std::vector<Modem> lista;
    for (const auto& clave : subclaves()) {
        Modem m;
        m.clave = clave;
        std::string r = ruta(clave);
        if (!reg::readString(reg::LOCAL_MACHINE, r, "DriverDesc", &m.nombre))
            continue;
        reg::readString(reg::LOCAL_MACHINE, r, "Manufacturer", &m.fabricante);
        reg::readString(reg::LOCAL_MACHINE, r, "Model", &m.modelo);
        // Drops the COM1 that Modem starts with, so that a modem stored without AttachedTo isn't
        // taken to be on COM1.
        m.puerto.clear();
        reg::readString(reg::LOCAL_MACHINE, r, "AttachedTo", &m.puerto);
        uint32_t velocidad = 0;
        if (reg::readDword(reg::LOCAL_MACHINE, r, "VelocidadMaxima", &velocidad) && velocidad)
            m.velocidad = velocidad;
        reg::readString(reg::LOCAL_MACHINE, r, "UserInit", &m.inicializacion);
        std::string registro;
        m.registro =
            reg::readString(reg::LOCAL_MACHINE, r, "Registro", &registro) && registro == "1";
        lista.push_back(std::move(m));
    }
    return lista;
}

// Deletes first and writes afterwards, with no rollback: when it returns false, whatever was
// already deleted or written stays that way in the registry.
bool guardarModems(std::vector<Modem>& lista) {
    std::set<std::string> ocupadas;
    // Read before the deletions, so a number freed in this call isn't given out again in it: with
    // 0000 and 0001 stored, dropping 0001 and adding a modem gives the new one 0002.
    auto existentes = subclaves();
    for (const auto& clave : existentes)
        ocupadas.insert(platform::encoding::fold(clave));
    std::set<std::string> nombradas;
    for (const auto& m : lista)
        if (!m.clave.empty())
            nombradas.insert(platform::encoding::fold(m.clave));
    // The order of the tests matters: deleteKey is reached only for a subkey that the list doesn't
    // name and that has a DriverDesc. Other subkeys of the class are left alone.
    for (const auto& clave : existentes)
        if (!nombradas.count(platform::encoding::fold(clave)) && esModem(clave) &&
            reg::deleteKey(reg::LOCAL_MACHINE, ruta(clave)) != reg::OK)
            return false;

    for (auto& m : lista) {
        if (m.clave.empty()) {
            // The key goes into the caller's element and into `ocupadas` at once: a second new
            // modem gets the next number, and a save repeated after a failed write uses the same
            // key again.
            m.clave = claveLibre(ocupadas);
            ocupadas.insert(m.clave);
        }
        std::string r = ruta(m.clave);
        const std::pair<const char*, const std::string*> textos[] = {
            {"DriverDesc", &m.nombre},
            {"Manufacturer", &m.fabricante},
            {"Model", &m.modelo},
            {"AttachedTo", &m.puerto},
            {"UserInit", &m.inicializacion}};
        // DriverDesc goes first, so a key whose later values could not be written still counts as
        // a modem for esModem and leerModems.
        for (const auto& [nombre, valor] : textos)
            if (reg::writeString(reg::LOCAL_MACHINE, r, nombre, *valor) != reg::OK)
                return false;
        if (reg::writeDword(reg::LOCAL_MACHINE, r, "VelocidadMaxima", m.velocidad) != reg::OK ||
            reg::writeString(reg::LOCAL_MACHINE, r, "Registro", m.registro ? "1" : "0") != reg::OK)
            return false;
    }
    return true;
}

std::string nombreNuevo(const std::vector<Modem>& lista) {
    const std::string base = "Módem estándar"_cp1252;
    // The first candidate carries no number. With "Módem estándar" and "Módem estándar 3" in the
    // list, n = 2 is free and gives "Módem estándar 2".
    for (int n = 1;; ++n) {
        std::string nombre = n == 1 ? base : base + " " + std::to_string(n);
        bool usado = std::any_of(lista.begin(), lista.end(), [&](const Modem& m) {
            return platform::encoding::fold(m.nombre) == platform::encoding::fold(nombre);
        });
        if (!usado)
            return nombre;
    }
}

std::vector<std::string> puertos() {
    std::vector<std::string> lista;
    for (int n = 1; n <= NUMERO_PUERTOS; ++n)
        lista.push_back("COM" + std::to_string(n));
    return lista;
}

namespace {

// The link's name: "com1" for "COM1".
std::string nombreEnlace(const std::string& puerto) {
    std::string nombre;
    for (char c : puerto)
        nombre += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return nombre;
}

} // namespace

// Reads the link itself without following it, so the path comes back even if the device is
// unplugged. Any failure to read it gives nullopt.
std::optional<fs::path> destinoPuerto(const std::string& puerto) {
    std::error_code e;
    auto destino = fs::read_symlink(platform::machine::drivesDir() / nombreEnlace(puerto), e);
    if (e)
        return std::nullopt;
    return destino;
}

bool enlazarPuerto(const std::string& puerto, const fs::path& dispositivo) {
    std::string nombre = nombreEnlace(puerto);
    fs::path carpeta = platform::machine::drivesDir();
    // A new link beside the old one, renamed over it: the port is never
    // without a link.
    fs::path nuevo = carpeta / ("." + nombre + ".nuevo");
    std::error_code e;
    fs::create_directories(carpeta, e);
    // create_symlink fails on an existing name, so a temporary link left by an interrupted run has
    // to go first. Only create_symlink's own error, which replaces the earlier ones in `e`,
    // decides.
    fs::remove(nuevo, e);
    fs::create_symlink(dispositivo, nuevo, e);
    if (e)
        return false;
    fs::rename(nuevo, carpeta / nombre, e);
    if (e) {
        fs::remove(nuevo, e);
        return false;
    }
    return true;
}

std::vector<fs::path> dispositivosSerie(const fs::path& carpeta) {
    std::vector<fs::path> lista;
    std::error_code e;
    for (fs::directory_iterator it(carpeta, e), fin; !e && it != fin; it.increment(e)) {
        std::string nombre = it->path().filename().string();
        auto conPrefijo = [&](const char* prefijo) {
            std::string_view p(prefijo);
            // At least one digit must follow the prefix, and nothing but digits: ttyS0 passes,
            // ttyS and ttyS0a don't.
            return nombre.size() > p.size() && nombre.starts_with(p) &&
                   std::all_of(nombre.begin() + long(p.size()), nombre.end(),
                               [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        };
        // tieneUart opens the device, so it comes last and is asked only of ttyS names; ttyUSB and
        // ttyACM devices are listed without being opened.
        if (conPrefijo("ttyUSB") || conPrefijo("ttyACM") ||
            (conPrefijo("ttyS") && tieneUart(it->path())))
            lista.push_back(it->path());
    }
    std::sort(lista.begin(), lista.end(), ordenNatural);
    return lista;
}

const std::vector<std::string>& ordenesIdentificacion() {
    static const std::vector<std::string> LISTA = {"I0", "I1", "I2",   "I3",   "I4",  "I5",
                                                   "I6", "I7", "+GMI", "+GMM", "+GMR"};
    return LISTA;
}

platform::modem::QueryError identificar(const std::string& puerto, uint32_t velocidad,
                                        std::vector<platform::modem::Answer>* respuestas) {
    // A modem answers an identification at once; this only bounds a mute one.
    constexpr uint32_t ESPERA_MS = 3000;
    return platform::modem::query(puerto, velocidad, ordenesIdentificacion(), ESPERA_MS,
                                  respuestas);
}

} // namespace modems

namespace modems {
namespace {

// The cast is needed because tolower is undefined for negative values other than EOF, which
// Windows-1252 letters above 127 have where char is signed.
std::string minusculas(std::string_view s) {
    std::string r;
    for (char c : s)
        r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

bool esAppletModems(std::string_view applet) {
    std::string a = minusculas(applet);
    return a == "modem.cpl" || a.starts_with("modem.cpl,");
}

bool esOrdenPanel(const std::vector<std::string>& argumentos) {
    std::string linea;
    // Joining with single spaces makes the split into arguments irrelevant: the order given as one
    // argument or as two yields the same line.
    for (const auto& a : argumentos)
        linea += (linea.empty() ? "" : " ") + a;
    std::string l = minusculas(linea);
    const std::string_view ENTRADA = "shell32.dll,control_rundll ";
    if (!l.starts_with(ENTRADA))
        return false;
    // minusculas returns one byte for each byte, so the prefix matched in `l` has the same length
    // in `linea`.
    return esAppletModems(std::string_view(linea).substr(ENTRADA.size()));
}

} // namespace modems
