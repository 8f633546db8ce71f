// The installer's steps: folders, links, registry, program files, data files.
#include "instalar.h"

#include "escritorio.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace instalar {
namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

// ---- the layout of a machine

// Folders under the machine, in creation order ("c" is drive C:).
const char* const CARPETAS[] = {
    "unidades",
    "run",
    "c/WINDOWS/SYSTEM",
    "c/WINDOWS/TEMP",
    "c/castamar",
    "c/castamar/iconos",
    "c/castamar/bitmaps",
    "c/castamar/html",
    "c/Archivos de programa",
    "d",
};

// Drive letters: the link's name under unidades/ and its target. z: reaches
// every host file; d: is an (empty) CD-ROM so that drive types differ.
struct Enlace {
    const char* nombre;
    const char* destino;
};
const Enlace UNIDADES[] = {{"c:", "../c"}, {"d:", "../d"}, {"z:", "/"}};

// The serial port of the modem. Only made when missing: the modem simulator
// points it at its pseudo-terminal and a real modem may sit elsewhere.
const Enlace PUERTO_SERIE = {"com1", "/dev/ttyS0"};

// Program files: the build's file name and the folder (under the machine)
// that is its Windows directory. Files not built yet are left out. A shared
// object (.dll, .so) is a hard link to the built or installed one where the
// file system allows it; a program (.exe) is a file of the machine's own
// (see instalarPrograma).
struct Programa {
    const char* fichero;
    const char* carpeta;
};
const Programa PROGRAMAS[] = {
    {"libmirasol-plataforma.so", "c/WINDOWS/SYSTEM"},
    {"rasapi32.dll", "c/WINDOWS/SYSTEM"},
    {"rnaph.dll", "c/WINDOWS/SYSTEM"},
    {"mirasol.dll", "c/castamar"},
    {"mslguard.exe", "c/castamar"}, // the library's guardian, beside it
    {"mslcaja.exe", "c/castamar"},  // the guardian's box on the display
    {"mirasol.exe", "c/castamar"},
    {"mslvent.dll", "c/castamar"}, // mirasol.exe's windows, beside it
    {"_mirasol.exe", "c/castamar"},
    {"rundll32.exe", "c/WINDOWS"},
    {"control.exe", "c/WINDOWS"},
    {"winhlp32.exe", "c/WINDOWS"},
    {"winhelp.exe", "c/WINDOWS"},
    {"editent.exe", "c/WINDOWS"},
    {"propmarc.exe", "c/WINDOWS"},
    {"estadora.exe", "c/WINDOWS"},
    {"navdemo.exe", "c/WINDOWS"}, // the demo browser
    {"navsis.exe", "c/WINDOWS"},  // the host's own browser
};

// Data folders of the installation, copied under the installation directory
// C:\castamar (HKLM Software\Castamar\Mirasol\general "mirasol"): from the
// data, and the pictures from the rendered artwork.
const char* const DATOS[] = {"html", "ayuda"};
const char* const DIBUJOS[] = {"iconos", "bitmaps", "interfaz"};
const char* const DIRECTORIO_INSTALACION = "c/castamar";

// The demo user's settings, imported like the installation's own user
// defaults (only where the user has no value).
const char* const DATOS_DEMO = "demo";

const char* const CLAVE_PAISES = "Software\\Castamar\\Mirasol\\Paises";
const char* const CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";
const char* const CLAVE_USUARIO = "Software\\Castamar\\Mirasol";
// Keys of a country tree that the client copies to the user at its first
// start; the demo user has them already.
const char* const CLAVES_PAIS_USUARIO[] = {"ip", "servicios"};

// The registry editor gets this long to load the data.
constexpr auto ESPERA_EDITOR = std::chrono::seconds(120);

// ---- registry trees in memory

struct Valor {
    std::string nombre;
    uint32_t tipo = 0;
    std::vector<uint8_t> datos;
    bool operator==(const Valor&) const = default;
};

struct Clave {
    std::string nombre;
    std::vector<Valor> valores;
    std::vector<Clave> subclaves;
    bool operator==(const Clave&) const = default;
};

std::string textoEstado(reg::Status s) {
    return "error de registro " + std::to_string(s);
}

reg::Status leerValores(reg::Key clave, Clave* nodo) {
    for (uint32_t i = 0;; ++i) {
        Valor v;
        auto s = reg::enumValue(clave, i, &v.nombre, &v.tipo, &v.datos);
        if (s == reg::NO_MORE_ITEMS)
            return reg::OK;
        if (s != reg::OK)
            return s;
        nodo->valores.push_back(std::move(v));
    }
}

// Reads the key with everything under it, in enumeration order. The walk
// keeps its own stack of open keys, so that no depth of the tree can exhaust
// the program's. A node is only added to while it is the deepest one, so the
// pointers to the nodes above it stay valid.
reg::Status leerClave(reg::Key clave, Clave* nodo) {
    struct Nivel {
        reg::Key clave;
        Clave* nodo;
        uint32_t siguiente = 0;
    };
    auto s = leerValores(clave, nodo);
    std::vector<Nivel> niveles;
    niveles.push_back({clave, nodo});
    while (s == reg::OK && !niveles.empty()) {
        Nivel& nivel = niveles.back();
        std::string nombre;
        s = reg::enumKey(nivel.clave, nivel.siguiente++, &nombre);
        if (s == reg::NO_MORE_ITEMS) {
            s = reg::OK;
            if (niveles.size() > 1)
                reg::closeKey(nivel.clave);
            niveles.pop_back();
            continue;
        }
        if (s != reg::OK)
            break;
        reg::Key hija = 0;
        if ((s = reg::openKey(nivel.clave, nombre, &hija)) != reg::OK)
            break;
        Clave& sub = nivel.nodo->subclaves.emplace_back();
        sub.nombre = std::move(nombre);
        s = leerValores(hija, &sub);
        niveles.push_back({hija, &sub});
    }
    for (size_t i = 1; i < niveles.size(); ++i)
        reg::closeKey(niveles[i].clave);
    return s;
}

// The subtree at `ruta` ("a\b\c", names without regard to case), or null.
const Clave* buscar(const Clave& raiz, std::string_view ruta) {
    const Clave* nodo = &raiz;
    while (!ruta.empty()) {
        auto corte = ruta.find('\\');
        auto nombre = ruta.substr(0, corte);
        ruta = corte == std::string_view::npos ? std::string_view{} : ruta.substr(corte + 1);
        auto it = std::find_if(nodo->subclaves.begin(), nodo->subclaves.end(), [&](const Clave& c) {
            return platform::encoding::equalNoCase(c.nombre, nombre);
        });
        if (it == nodo->subclaves.end())
            return nullptr;
        nodo = &*it;
    }
    return nodo;
}

// Writes the tree's values and subkeys into `clave`. With `sobrescribir` a
// value that differs is replaced (keeping its place); without, only missing
// values are written. Values equal to the data are never rewritten, so that
// a run with nothing to change writes nothing.
reg::Status escribirClave(reg::Key clave, const Clave& nodo, bool sobrescribir) {
    for (const auto& v : nodo.valores) {
        uint32_t tipo = 0, tam = 0;
        auto s = reg::queryValue(clave, v.nombre, &tipo, nullptr, &tam);
        if (s == reg::OK && !sobrescribir)
            continue;
        if (s == reg::OK && tipo == v.tipo && tam == v.datos.size()) {
            std::vector<uint8_t> actual(tam);
            if (reg::queryValue(clave, v.nombre, nullptr, actual.data(), &tam) == reg::OK &&
                actual == v.datos)
                continue;
        }
        s = reg::setValue(clave, v.nombre, v.tipo, v.datos.data(),
                          static_cast<uint32_t>(v.datos.size()));
        if (s != reg::OK)
            return s;
    }
    for (const auto& sub : nodo.subclaves) {
        reg::Key hija = 0;
        auto s = reg::createKey(clave, sub.nombre, &hija);
        if (s != reg::OK)
            return s;
        s = escribirClave(hija, sub, sobrescribir);
        reg::closeKey(hija);
        if (s != reg::OK)
            return s;
    }
    return reg::OK;
}

reg::Status escribirEn(reg::Key raiz, std::string_view ruta, const Clave& nodo, bool sobrescribir) {
    reg::Key clave = 0;
    auto s = reg::createKey(raiz, ruta, &clave);
    if (s != reg::OK)
        return s;
    s = escribirClave(clave, nodo, sobrescribir);
    reg::closeKey(clave);
    return s;
}

// ---- processes and files

// Runs a program and waits for it (bounded). True when it exited with 0.
bool ejecutar(const std::vector<std::string>& argumentos, std::ostream& errores) {
    std::vector<char*> argv;
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int e = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (e != 0) {
        errores << argumentos[0] << ": " << std::strerror(e) << '\n';
        return false;
    }
    auto limite = std::chrono::steady_clock::now() + ESPERA_EDITOR;
    int estado = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &estado, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR) {
            errores << argumentos[0] << ": " << std::strerror(errno) << '\n';
            return false;
        }
        if (std::chrono::steady_clock::now() > limite) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            errores << argumentos[0] << ": no terminó a tiempo\n";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
        return true;
    errores << argumentos[0] << ": terminó con error\n";
    return false;
}

// The mode and modification time that every copy is given of its source:
// how a run sees that a copy is of this source.
bool mismoSello(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           (a.st_mode & 07777) == (b.st_mode & 07777);
}

bool mismoFichero(const fs::path& origen, const fs::path& destino) {
    struct stat a {
    }, b{};
    if (::stat(origen.c_str(), &a) != 0 || ::stat(destino.c_str(), &b) != 0)
        return false;
    return a.st_size == b.st_size && mismoSello(a, b);
}

// Copies a file under a temporary name beside the destination and renames it
// over the destination: a program running from the destination keeps its old
// file (writing into a running executable fails with ETXTBSY), and nobody
// sees half a file. The copy keeps the source's mode and modification time,
// which is how the next run sees that nothing changed.
bool copiarFichero(const fs::path& origen, const fs::path& destino, std::ostream& errores) {
    if (mismoFichero(origen, destino))
        return true;
    auto fallo = [&](const fs::path& p) {
        errores << p.string() << ": " << std::strerror(errno) << '\n';
        return false;
    };
    int in = ::open(origen.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fallo(origen);
    struct stat st {};
    ::fstat(in, &st);
    std::string temporal =
        (destino.parent_path() / ("." + destino.filename().string() + ".XXXXXX"));
    int out = ::mkostemp(temporal.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return fallo(destino);
    }
    char bloque[1 << 16];
    bool bien = true;
    for (;;) {
        ssize_t n = ::read(in, bloque, sizeof bloque);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || ::write(out, bloque, n) != n) {
            bien = false;
            break;
        }
    }
    const struct timespec tiempos[2] = {st.st_atim, st.st_mtim};
    bien = bien && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, tiempos) == 0;
    int cierre = ::close(out);
    ::close(in);
    if (!bien || cierre != 0 || ::rename(temporal.c_str(), destino.c_str()) != 0) {
        int e = errno;
        ::unlink(temporal.c_str());
        errno = e;
        return fallo(destino);
    }
    return true;
}

// A symbolic link with exactly this target; an existing link is replaced
// (through a temporary name, so the name never goes missing). With
// `conservar` an existing entry is left as it is.
bool enlazar(const fs::path& enlace, const fs::path& destino, bool conservar,
             std::ostream& errores) {
    std::error_code e;
    auto estado = fs::symlink_status(enlace, e);
    if (fs::exists(estado) || fs::is_symlink(estado)) {
        if (conservar)
            return true;
        if (!fs::is_symlink(estado)) {
            errores << enlace.string() << ": existe y no es un enlace\n";
            return false;
        }
        if (fs::read_symlink(enlace, e) == destino)
            return true;
    }
    auto temporal = enlace;
    temporal += ".nuevo";
    fs::remove(temporal, e);
    fs::create_symlink(destino, temporal, e);
    if (!e)
        fs::rename(temporal, enlace, e);
    if (e) {
        errores << enlace.string() << ": " << e.message() << '\n';
        return false;
    }
    return true;
}

// The .reg files of a folder, in name order.
std::vector<fs::path> ficherosReg(const fs::path& carpeta) {
    std::vector<fs::path> lista;
    std::error_code e;
    for (const auto& entrada : fs::directory_iterator(carpeta, e))
        if (entrada.is_regular_file() && entrada.path().extension() == ".reg")
            lista.push_back(entrada.path());
    std::sort(lista.begin(), lista.end());
    return lista;
}

// ---- the steps

bool crearCarpetas(const Opciones& o, std::ostream& errores) {
    for (const char* carpeta : CARPETAS) {
        std::error_code e;
        fs::create_directories(o.maquina / carpeta, e);
        if (e) {
            errores << (o.maquina / carpeta).string() << ": " << e.message() << '\n';
            return false;
        }
    }
    return true;
}

bool crearEnlaces(const Opciones& o, std::ostream& errores) {
    auto unidades = o.maquina / "unidades";
    for (const auto& u : UNIDADES)
        if (!enlazar(unidades / u.nombre, u.destino, false, errores))
            return false;
    return enlazar(unidades / PUERTO_SERIE.nombre, PUERTO_SERIE.destino, true, errores);
}

// The data's registry, as the editor loads it into an empty machine of its
// own: the installation's part (HKLM) and the user's defaults (HKCU).
struct Datos {
    Clave maquina;
    Clave usuario;
};

std::optional<Datos> leerDatos(const Opciones& o, std::ostream& errores) {
    auto ficheros = ficherosReg(o.datos);
    if (ficheros.empty()) {
        errores << o.datos.string() << ": no hay ficheros .reg\n";
        return std::nullopt;
    }
    if (o.demo)
        for (auto& f : ficherosReg(o.datos / DATOS_DEMO))
            ficheros.push_back(f);

    std::string plantilla = (fs::temp_directory_path() / "mirasol-instalar-XXXXXX");
    if (!::mkdtemp(plantilla.data())) {
        errores << plantilla << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    fs::path vacia = plantilla;
    std::vector<std::string> argumentos = {o.editor.string(), "--maquina", vacia.string(),
                                           "importar"};
    for (const auto& f : ficheros)
        argumentos.push_back(f.string());

    std::optional<Datos> datos;
    if (ejecutar(argumentos, errores)) {
        platform::machine::setRoot(vacia);
        // A root the data does not fill may be absent from the store.
        auto leerRaiz = [](reg::Key raiz, Clave* nodo) {
            auto s = leerClave(raiz, nodo);
            return s == reg::NOT_FOUND ? reg::OK : s;
        };
        Datos d;
        auto s = leerRaiz(reg::LOCAL_MACHINE, &d.maquina);
        if (s == reg::OK)
            s = leerRaiz(reg::CURRENT_USER, &d.usuario);
        if (s == reg::OK)
            datos = std::move(d);
        else
            errores << vacia.string() << ": " << textoEstado(s) << '\n';
    }
    platform::machine::setRoot(o.maquina);
    std::error_code e;
    fs::remove_all(vacia, e);
    return datos;
}

// Whether a modem class subkey of the machine describes a modem.
bool hayModems() {
    reg::Key clase = 0;
    if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_MODEMS, &clase) != reg::OK)
        return false;
    bool hay = false;
    std::string sub, nombre;
    for (uint32_t i = 0; !hay && reg::enumKey(clase, i, &sub) == reg::OK; ++i)
        hay = reg::readString(reg::LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\" + sub,
                              "DriverDesc", &nombre);
    reg::closeKey(clase);
    return hay;
}

bool cargarRegistro(const Opciones& o, std::ostream& errores) {
    auto datos = leerDatos(o, errores);
    if (!datos)
        return false;
    auto fallo = [&](reg::Status s, std::string_view donde) {
        errores << o.maquina.string() << ": " << textoEstado(s) << " en " << donde << '\n';
        return false;
    };

    // The country trees are the installation's alone: they are replaced
    // whole when they differ, so that a country taken out of the data goes.
    if (const Clave* paises = buscar(datos->maquina, CLAVE_PAISES)) {
        reg::Key clave = 0;
        Clave actual;
        bool igual = false;
        if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_PAISES, &clave) == reg::OK) {
            actual.nombre = paises->nombre;
            igual = leerClave(clave, &actual) == reg::OK && actual == *paises;
            reg::closeKey(clave);
        }
        if (!igual) {
            auto s = reg::deleteKey(reg::LOCAL_MACHINE, CLAVE_PAISES);
            if (s != reg::OK && s != reg::NOT_FOUND)
                return fallo(s, CLAVE_PAISES);
        }
    }
    // The modems are the modem panel's once the machine has one: the data's
    // modem is installed only into a machine without any.
    if (hayModems())
        if (auto* modems = const_cast<Clave*>(buscar(datos->maquina, CLAVE_MODEMS)))
            modems->subclaves.clear();
    if (auto s = escribirClave(reg::LOCAL_MACHINE, datos->maquina, true); s != reg::OK)
        return fallo(s, "HKEY_LOCAL_MACHINE");
    if (auto s = escribirClave(reg::CURRENT_USER, datos->usuario, false); s != reg::OK)
        return fallo(s, "HKEY_CURRENT_USER");

    if (!o.demo)
        return true;
    std::string pais = std::string(CLAVE_PAISES) + "\\" + PAIS_DEMO;
    for (const char* nombre : CLAVES_PAIS_USUARIO) {
        const Clave* origen = buscar(datos->maquina, pais + "\\" + nombre);
        if (!origen)
            continue;
        std::string destino = std::string(CLAVE_USUARIO) + "\\" + nombre;
        if (auto s = escribirEn(reg::CURRENT_USER, destino, *origen, false); s != reg::OK)
            return fallo(s, destino);
    }
    return true;
}

// ---- program files

// Whether an ELF file carries debugging sections (.debug_*, .zdebug_*), which
// a stripped copy leaves out. False for anything but a 64-bit ELF file of
// this machine's byte order: such a file is copied as it is.
bool tieneDepuracion(const fs::path& fichero) {
    int fd = ::open(fichero.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    auto leer = [fd](void* destino, size_t n, uint64_t desde) {
        return ::pread(fd, destino, n, static_cast<off_t>(desde)) == static_cast<ssize_t>(n);
    };
    const unsigned char orden =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    Elf64_Ehdr cabecera{};
    bool hay = false;
    if (leer(&cabecera, sizeof cabecera, 0) &&
        std::memcmp(cabecera.e_ident, ELFMAG, SELFMAG) == 0 &&
        cabecera.e_ident[EI_CLASS] == ELFCLASS64 && cabecera.e_ident[EI_DATA] == orden &&
        cabecera.e_shentsize == sizeof(Elf64_Shdr) && cabecera.e_shstrndx < cabecera.e_shnum) {
        std::vector<Elf64_Shdr> secciones(cabecera.e_shnum);
        const Elf64_Shdr& nombres = secciones[cabecera.e_shstrndx];
        std::string texto;
        if (leer(secciones.data(), secciones.size() * sizeof(Elf64_Shdr), cabecera.e_shoff) &&
            nombres.sh_size < (1u << 24)) {
            texto.resize(nombres.sh_size);
            if (!leer(texto.data(), texto.size(), nombres.sh_offset))
                texto.clear();
        }
        for (const auto& s : secciones) {
            if (s.sh_name >= texto.size())
                continue;
            std::string_view nombre(texto.c_str() + s.sh_name);
            hay = hay || nombre.starts_with(".debug") || nombre.starts_with(".zdebug");
        }
    }
    ::close(fd);
    return hay;
}

// The program that makes a stripped copy: binutils' objcopy on the PATH, or
// none (then programs are copied whole). A build for the sanitizers keeps
// the debugging sections, so that its reports name source lines.
const std::string& despojador() {
    static const std::string ruta = [] {
        if (!MIRASOL_DESPOJAR)
            return std::string();
        const char* camino = std::getenv("PATH");
        std::string_view resto = camino ? camino : "/usr/bin:/bin";
        while (!resto.empty()) {
            auto corte = resto.find(':');
            fs::path candidata = fs::path(resto.substr(0, corte)) / "objcopy";
            if (::access(candidata.c_str(), X_OK) == 0)
                return candidata.string();
            resto = corte == std::string_view::npos ? std::string_view{} : resto.substr(corte + 1);
        }
        return std::string();
    }();
    return ruta;
}

// Whether the machine's copy of a program is up to date: it has the source's
// stamp (mismoSello), and is either the whole file, where no stripped copy
// can be made or none is needed, or a stripped one (smaller, without
// debugging sections).
bool copiaAlDia(const fs::path& origen, const fs::path& destino) {
    struct stat a {
    }, b{};
    if (::stat(origen.c_str(), &a) != 0 || ::stat(destino.c_str(), &b) != 0 || !mismoSello(a, b))
        return false;
    if (a.st_size == b.st_size)
        return despojador().empty() || !tieneDepuracion(destino);
    return a.st_size > b.st_size && !tieneDepuracion(destino);
}

// A stripped copy under a temporary name beside the destination, renamed
// over it, with the source's mode and modification time. False when objcopy
// could not make it (nothing is left behind).
bool copiarDespojado(const fs::path& origen, const fs::path& destino) {
    struct stat st {};
    if (::stat(origen.c_str(), &st) != 0)
        return false;
    std::string temporal =
        (destino.parent_path() / ("." + destino.filename().string() + ".XXXXXX"));
    int fd = ::mkostemp(temporal.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    std::ostringstream ignorados; // on failure the whole file is copied instead
    const struct timespec tiempos[2] = {st.st_atim, st.st_mtim};
    bool bien = ejecutar({despojador(), "--strip-debug", origen.string(), temporal}, ignorados) &&
                ::chmod(temporal.c_str(), st.st_mode & 07777) == 0 &&
                ::utimensat(AT_FDCWD, temporal.c_str(), tiempos, 0) == 0 &&
                ::rename(temporal.c_str(), destino.c_str()) == 0;
    if (!bien)
        ::unlink(temporal.c_str());
    return bien;
}

// A hard link to the source, made under a temporary name and renamed over
// the destination. False where the file systems or their rules do not allow
// it (another file system; a file of another user, which the kernel's
// protected_hardlinks keeps from being linked).
bool enlazarFichero(const fs::path& origen, const fs::path& destino) {
    std::string temporal = (destino.parent_path() / ("." + destino.filename().string() + "." +
                                                     std::to_string(::getpid()) + ".enlace"));
    ::unlink(temporal.c_str());
    if (::link(origen.c_str(), temporal.c_str()) != 0)
        return false;
    if (::rename(temporal.c_str(), destino.c_str()) == 0)
        return true;
    ::unlink(temporal.c_str());
    return false;
}

bool mismoInodo(const fs::path& a, const fs::path& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

bool esModulo(std::string_view fichero) {
    return fichero.ends_with(".dll") || fichero.ends_with(".so");
}

// One program file into the machine, without the built program's debugging
// sections (mslvent.dll is 18 MB with them, 0.7 MB without):
// - a shared object is a hard link to its source: a loaded shared object can
//   still be replaced and refuses nobody, and every machine then shares one
//   file with the build or the installation (the link keeps the file the
//   machine was installed with: the build and the package tools replace a
//   file, they do not write into it);
// - a program is a file of its own: the platform finds a program's Windows
//   path from its running executable (/proc/self/exe, which a symbolic link
//   would lead out of the machine), and a running executable refuses to be
//   opened for writing (ETXTBSY), which the platform takes as a sharing
//   violation and which a link would extend to the build and to every other
//   machine. It is a stripped copy where the source has debugging sections.
// Where no link can be made, a shared object is a stripped copy too.
bool instalarPrograma(const fs::path& origen, const fs::path& destino, std::ostream& errores) {
    if (esModulo(destino.filename().string()) &&
        (mismoInodo(origen, destino) || enlazarFichero(origen, destino)))
        return true;
    if (copiaAlDia(origen, destino))
        return true;
    if (!despojador().empty() && tieneDepuracion(origen) && copiarDespojado(origen, destino))
        return true;
    return copiarFichero(origen, destino, errores);
}

bool copiarProgramas(const Opciones& o, std::ostream& errores) {
    for (const auto& p : PROGRAMAS) {
        auto origen = o.bin / p.fichero;
        std::error_code e;
        if (!fs::is_regular_file(origen, e))
            continue;
        if (!instalarPrograma(origen, o.maquina / p.carpeta / p.fichero, errores))
            return false;
    }
    return true;
}

bool copiarCarpeta(const fs::path& origen, const fs::path& destino, std::ostream& errores) {
    std::error_code e;
    if (!fs::is_directory(origen, e)) {
        errores << origen.string() << ": falta en los datos de la instalación\n";
        return false;
    }
    fs::create_directories(destino, e);
    for (auto it = fs::recursive_directory_iterator(origen, e);
         !e && it != fs::recursive_directory_iterator(); it.increment(e)) {
        auto relativa = fs::relative(it->path(), origen);
        if (it->is_directory())
            fs::create_directories(destino / relativa, e);
        else if (!copiarFichero(it->path(), destino / relativa, errores))
            return false;
    }
    if (e) {
        errores << origen.string() << ": " << e.message() << '\n';
        return false;
    }
    return true;
}

bool copiarDatos(const Opciones& o, std::ostream& errores) {
    for (const char* carpeta : DIBUJOS)
        if (!copiarCarpeta(o.dibujos / carpeta, o.maquina / DIRECTORIO_INSTALACION / carpeta,
                           errores))
            return false;
    for (const char* carpeta : DATOS) {
        // The help sets come compressed from the build when it has made them.
        fs::path origen = o.datos / carpeta;
        if (std::string_view(carpeta) == "ayuda" && !o.ayuda.empty())
            origen = o.ayuda;
        if (!copiarCarpeta(origen, o.maquina / DIRECTORIO_INSTALACION / carpeta, errores))
            return false;
    }
    return true;
}

} // namespace

Origenes origenesPorDefecto(const fs::path& carpetaPropia) {
    Origenes r;
    r.editor = carpetaPropia / "mirasol-reg";
    r.orden = carpetaPropia / "mirasol";
    fs::path datos = (carpetaPropia / MIRASOL_INSTALADO_DATOS).lexically_normal();
    std::error_code e;
    if (fs::is_directory(datos / "instalacion", e)) {
        fs::path compartido = (carpetaPropia / MIRASOL_INSTALADO_COMPARTIDO).lexically_normal();
        r.bin = (carpetaPropia / MIRASOL_INSTALADO_PROGRAMAS).lexically_normal();
        r.datos = datos / "instalacion";
        r.dibujos = datos / "dibujos";
        r.ayuda = datos / "ayuda";
        r.entrada = compartido / "applications" / NOMBRE_ENTRADA;
        r.iconos = compartido / "icons";
        return r;
    }
    r.bin = carpetaPropia;
    r.datos = MIRASOL_DATOS_INSTALACION;
    r.dibujos = MIRASOL_DIBUJOS;
    r.ayuda = MIRASOL_AYUDA_COMPRIMIDA;
    r.entrada = fs::path(MIRASOL_DATOS_INSTALACION) / "escritorio" / NOMBRE_ENTRADA;
    r.iconos = fs::path(MIRASOL_DIBUJOS) / "escritorio";
    return r;
}

bool instalarMaquina(const Opciones& opciones, std::ostream& salida, std::ostream& errores) {
    Opciones o = opciones;
    std::error_code e;
    o.maquina = fs::absolute(o.maquina, e);
    bool nueva = !fs::exists(o.maquina / "registro.db", e);
    platform::machine::setRoot(o.maquina);
    if (!(crearCarpetas(o, errores) && crearEnlaces(o, errores) && cargarRegistro(o, errores) &&
          copiarProgramas(o, errores) && copiarDatos(o, errores)))
        return false;
    salida << (o.demo ? "Máquina de demostración " : "Máquina ")
           << (nueva ? "instalada en " : "puesta al día en ") << o.maquina.string() << '\n';
    return true;
}

} // namespace instalar
