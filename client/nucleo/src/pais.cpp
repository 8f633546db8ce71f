// The country decision, the reconfiguration with the per-country copies, the
// country's files and the country lookups.
#include "nucleo/pais.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/arranque.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/migracion.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace cliente {
namespace {

namespace pf = platform::files;

const char* const CLAVE_GENERAL = "Software\\Castamar\\Mirasol\\general";
const char* const CLAVE_PAISES = "Software\\Castamar\\Mirasol\\Paises";
// Registry key names ignore case on Windows, so this is the same tree under HKEY_CURRENT_USER that
// CLAVE_GENERAL points into. It ends in a backslash, so the name of a part can be appended as it
// is.
const std::string BASE_USUARIO = "Software\\castamar\\mirasol\\";

// The six parts of the user's settings kept per country, in the order they
// are switched: the name of the part under copia\<country>, and its live key.
// Call waiting lives under LineaMultiservicio (where its dialog keeps it),
// so that is the key that travels.
struct Parte {
    const char* nombre;
    const char* viva;
};
const Parte PARTES[] = {
    {"conexiones", "conexiones"},
    {"iconos", "iconos"},
    {"LlamadaEspera", "LineaMultiservicio\\LlamadaEspera"},
    {"navegadores", "navegadores"},
    {"preferencias", "preferencias"},
    {"Tiempo conexion", "Tiempo conexion"},
};

// Filled by refrescarClavesPais and empty until the first update gets that far.
std::string telefonoMirasol;
// Set through FijarPaisElegido. DecidirPais looks at it only while elegidoDesdeMenu is on.
std::string paisElegido;
bool elegidoDesdeMenu = false;
// Guards against a second ActualizarPais starting while the first is still in one of its dialogs
// or waits. Each way out of ActualizarPais after it is set has to clear it, or no later update
// would run.
bool actualizando = false;
// Zero or less means that nothing is fixed and the windows are asked for the real depth.
int profundidadFijada = 0;
// Stays true once TerminarPrograma has run with a handler in place, so that callers can unwind by
// themselves.
bool terminado = false;
void (*terminacion)(int) = nullptr;

std::string clavePais(const std::string& pais) {
    return std::string(CLAVE_PAISES) + "\\" + pais;
}

// The result can still be empty when no current country has been stored, so EsPredefinida and
// AccesoInternacional test it again.
std::string paisOActual(const std::string& pais) {
    return pais.empty() ? LeerPaises(QuePais::Actual) : pais;
}

// A value that is missing or is not text comes back as an empty string, because LeerRegistro
// leaves its output alone when it fails.
std::string leerTexto(uint32_t raiz, const std::string& clave, const char* valor) {
    std::string texto;
    LeerRegistro(raiz, clave, valor, &texto);
    return texto;
}

std::string nombrePais(const std::string& pais) {
    return leerTexto(HKEY_LOCAL_MACHINE, clavePais(pais) + "\\general", "Pais");
}

void traerVentanaAlFrente() {
    const auto& b = biblioteca();
    platform::window::Hwnd ventana = ventanas().propietario();
    if (b.ActivarVentana && ventana)
        b.ActivarVentana(ventana);
}

DireccionRegistro usuario(const std::string& clave) {
    return {HKEY_CURRENT_USER, BASE_USUARIO + clave, {}};
}

DireccionRegistro delPais(const std::string& pais, const char* clave) {
    return {HKEY_LOCAL_MACHINE, clavePais(pais) + "\\" + clave, {}};
}

// Leaves `viejo` and takes up `nuevo`: each live part goes to copia\<viejo>
// and copia\<nuevo> comes back. The browsers stay as they are when the new
// country has no copy of its own; every other part starts empty there.
void cambiarCopias(const std::string& viejo, const std::string& nuevo) {
    for (const Parte& parte : PARTES) {
        std::string copiaVieja = "copia\\" + viejo + "\\" + parte.nombre;
        std::string copiaNueva = "copia\\" + nuevo + "\\" + parte.nombre;
        // The old copy goes first because CopiarClave only adds and overwrites: a value the user
        // has since deleted would otherwise survive in the copy and return with the next switch.
        BorrarClave(HKEY_CURRENT_USER, BASE_USUARIO + copiaVieja);
        CopiarClave(usuario(parte.viva), usuario(copiaVieja));
        // This looks at the new country's copy before the live key is touched. With no
        // copia\<nuevo>\navegadores the live browsers stay, although they have already been saved
        // for the old country.
        bool conservar =
            std::strcmp(parte.nombre, "navegadores") == 0 && !ExisteClave(usuario(copiaNueva));
        if (conservar)
            continue;
        // This must come after the live part has been saved above, since from here on
        // copia\<viejo> is the only place that holds it. If the new country has no copy, the
        // CopiarClave that follows finds nothing to bring and the part stays empty.
        BorrarClave(HKEY_CURRENT_USER, BASE_USUARIO + parte.viva);
        CopiarClave(usuario(copiaNueva), usuario(parte.viva));
    }
    // Services and ip come from the machine's data for the country and are not saved per user, so
    // they are simply replaced.
    BorrarClave(HKEY_CURRENT_USER, BASE_USUARIO + "servicios");
    CopiarClave(delPais(nuevo, "servicios"), usuario("servicios"));
    BorrarClave(HKEY_CURRENT_USER, BASE_USUARIO + "ip");
    CopiarClave(delPais(nuevo, "ip"), usuario("ip"));
}

// Creates the predefined connections that are missing and gives each its
// icon; false at the first failure.
bool crearPredefinidas(const std::string& pais) {
    const auto& b = biblioteca();
    for (const std::string& nombre : ListarPredefinidas(pais)) {
        Predefinida p;
        LeerPredefinida(pais, nombre, &p);
        if (!b.conexionExistente || b.conexionExistente(nombre.c_str()) != 1) {
            if (!b.definirConexion ||
                b.definirConexion(nombre.c_str(), p.telefono.c_str(), p.identidad.c_str(),
                                  p.clave.c_str(), p.dns) != 1)
                return false;
        }
        if (!AnadirIcono(nombre, p.icono))
            return false;
    }
    return true;
}

// Runs at the end of each successful update, also when the country has not changed. The ip and
// services copies are merged over the user's keys without deleting them first, so values the
// country does not have stay, and values that differ take the country's data.
void refrescarClavesPais(const std::string& pais) {
    telefonoMirasol =
        leerTexto(HKEY_LOCAL_MACHINE, clavePais(pais) + "\\general", "TelefonoMirasol");
    CopiarClave(delPais(pais, "ip"), usuario("ip"));
    CopiarClave(delPais(pais, "servicios"), usuario("servicios"));
    // The user's copy of the international access data is made again only
    // when it is not the country's.
    bool internacional = AccesoInternacional(pais);
    DireccionRegistro ultramar = usuario("Ultramar");
    // Nothing to do in two cases: the country has international access and the user's copy matches
    // it in both directions, or it has none and there is no copy. Otherwise the copy is deleted,
    // and made again only if the country has that access.
    if (internacional ? MismoContenido(delPais(pais, "Ultramar"), ultramar)
                      : !ExisteClave(ultramar))
        return;
    BorrarClave(HKEY_CURRENT_USER, BASE_USUARIO + "Ultramar");
    if (internacional)
        CopiarClave(delPais(pais, "Ultramar"), ultramar);
}

// What "bmp.res" says: 1 or 0, -1 when it cannot be read. The file is one
// short line; more than a few bytes is not one of ours.
int leerBmpRes(const std::string& ruta) {
    pf::File f = pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting);
    if (!f.isOpen())
        return -1;
    char datos[16] = {};
    // Reads at most 15 bytes, and an empty file counts as unreadable. For example "1\r\n" is cut
    // at the line end to "1" and gives 1, while "10" matches neither mark and gives -1.
    int64_t leidos = f.readAt(datos, sizeof datos - 1, 0);
    if (leidos <= 0)
        return -1;
    std::string texto(datos, static_cast<size_t>(leidos));
    size_t fin = texto.find_first_of("\r\n");
    texto = std::string(platform::encoding::trimBlanks(texto.substr(0, fin)));
    if (texto == "1")
        return 1;
    if (texto == "0")
        return 0;
    return -1;
}

bool escribirBmpRes(const std::string& ruta, int marca) {
    pf::File f = pf::open(ruta, pf::WRITE, pf::SHARE_NONE, pf::Disposition::CreateAlways);
    if (!f.isOpen())
        return false;
    std::string linea = std::to_string(marca) + "\r\n";
    // A short write counts as a failure, and so does an error that only shows up when the file is
    // closed.
    bool bien = f.writeAt(linea.data(), linea.size(), 0) == static_cast<int64_t>(linea.size());
    return f.close() && bien;
}

} // namespace

std::string LeerPaises(QuePais cual) {
    if (cual == QuePais::Regional) {
        const auto& b = biblioteca();
        // Without the library function the result is empty, which DecidirPais takes as a regional
        // country that could not be determined.
        if (!b.vbObtenerCodigoPais)
            return {};
        // The library writes at most 10 bytes; the rest is room to spare.
        char buffer[32] = {};
        b.vbObtenerCodigoPais(buffer);
        // The last byte is forced to zero so that the text has an end inside the buffer whatever
        // the library left there.
        buffer[sizeof buffer - 1] = '\0';
        return CortarEnCero(std::string_view(buffer, sizeof buffer));
    }
    const char* valor = cual == QuePais::Actual ? "paisActualMirasol" : "paisAnteriorW95";
    return leerTexto(HKEY_CURRENT_USER, CLAVE_GENERAL, valor);
}

bool PaisSoportado(const std::string& pais) {
    // An empty country would make the path of the Paises key itself, so it is refused before the
    // lookup.
    if (pais.empty())
        return false;
    return ExisteClave({HKEY_LOCAL_MACHINE, clavePais(pais), {}});
}

// Picks the country to work with and stores it as the current one when it is not empty and differs
// from `actual`. An empty result means that no country was chosen or that the program is ending.
// The caller must read the old country beforehand, because this overwrites it.
std::string DecidirPais(const std::string& actual) {
    // A choice from the menu skips the regional settings altogether: no question is asked and
    // paisAnteriorW95 is left as it was.
    if (elegidoDesdeMenu) {
        std::string r = paisElegido;
        if (!r.empty() && r != actual)
            EscribirRegistro(HKEY_CURRENT_USER, CLAVE_GENERAL, "paisActualMirasol", r);
        return r;
    }
    std::string r = actual;
    std::string regional = LeerPaises(QuePais::Regional);
    std::string anterior = LeerPaises(QuePais::AnteriorRegional);
    if (regional.empty()) {
        MensajeError(lineas({"Mirasol no ha podido determinar el país que"_cp1252,
                             "usted ha seleccionado en la configuración"_cp1252,
                             "regional de Windows 95. Pruebe a reiniciar",
                             "su PC. Si el problema persiste, tendrá que"_cp1252,
                             "consultar con el proveedor de la aplicación."_cp1252}));
        TerminarPrograma(SALIDA_FALLO);
        // Reached only when a termination handler is installed, as std::exit does not return. The
        // caller finds out through ProgramaTerminado.
        return {};
    }
    bool cambiado = regional != anterior;
    // The new regional country is remembered before any question, so each change is raised once.
    // If the regional country goes from A to B and the user answers no, the next run finds B in
    // both places and keeps the current country without asking.
    if (cambiado)
        EscribirRegistro(HKEY_CURRENT_USER, CLAVE_GENERAL, "paisAnteriorW95", regional);
    bool actualSoportado = PaisSoportado(actual);
    if (PaisSoportado(regional)) {
        // With no usable current country the regional one is taken without a question, as on a
        // first start. The question is for a change that would replace a country that still works.
        if (!actualSoportado) {
            r = regional;
        } else if (cambiado && regional != actual) {
            int boton =
                MensajePregunta(lineas({"Se ha modificado, en la configuración regional"_cp1252,
                                        "de Windows 95, el país. ¿Desea que Mirasol se"_cp1252,
                                        "configure para trabajar con este nuevo país?"_cp1252}));
            r = boton == BOTON_SI ? regional : actual;
        }
    } else if (cambiado || !actualSoportado) {
        MensajeAviso(lineas({"El país que usted ha seleccionado en la"_cp1252,
                             "configuración regional de Windows 95 no"_cp1252,
                             "está soportado por la versión actual de"_cp1252,
                             "Mirasol. A continuación, se abrirá un"_cp1252,
                             "diálogo donde podrá configurar otro país."_cp1252}));
        r = ventanas().elegirPais();
        if (ProgramaTerminado())
            return {};
        // Insists only when there is no current country to fall back on. If there is one and the
        // dialog gives nothing, `r` stays empty, the stored country is not overwritten and
        // ActualizarPais ends with false.
        while (actual.empty() && r.empty()) {
            int boton =
                MensajeConfirmacion(lineas({"Para que Mirasol pueda funcionar, es necesario",
                                            "configurar algún país válido."_cp1252}));
            if (boton != BOTON_ACEPTAR) {
                MensajeError(lineas({"No ha seleccionado ningún país válido para"_cp1252,
                                     "el funcionamiento de Mirasol, por lo que la",
                                     "aplicación terminará. Puede volver a iniciar"_cp1252,
                                     "Mirasol y seguir las instrucciones, o bien",
                                     "efectuar la configuración en el panel de"_cp1252,
                                     "control de Windows 95 antes de volver a",
                                     "ejecutar la aplicación."_cp1252}));
                TerminarPrograma(SALIDA_FALLO);
                return {};
            }
            r = ventanas().elegirPais();
            if (ProgramaTerminado())
                return {};
        }
    }
    if (!r.empty() && r != actual)
        EscribirRegistro(HKEY_CURRENT_USER, CLAVE_GENERAL, "paisActualMirasol", r);
    return r;
}

// Decides the country and, if that gives one, brings copies, files, icons, connections and keys
// into line with it. A periodic call returns false when the country is unchanged; a normal one
// goes through all the steps even then, which restores files and connections that have gone
// missing.
bool ActualizarPais(bool periodico) {
    if (actualizando)
        return false;
    actualizando = true;
    bool resultado = false;
    bool cambio = false;
    std::string nombre;
    // Read before DecidirPais, which may write the new country over this same value.
    std::string viejo = LeerPaises(QuePais::Actual);
    std::string nuevo = DecidirPais(viejo);
    if (ProgramaTerminado()) {
        actualizando = false;
        return false;
    }
    if (periodico) {
        if (nuevo == viejo) {
            actualizando = false;
            return false;
        }
        traerVentanaAlFrente();
    }
    // The steps sit in a lambda so that an early return still reaches the closing of the wait
    // window and the reset of `actualizando`.
    [&] {
        if (nuevo.empty())
            return;
        // On a first configuration `viejo` is empty: there is nothing to save under a country, so
        // the copies are not switched and no closing message is shown, but the files are still
        // installed as for a change.
        if (!viejo.empty() && viejo != nuevo) {
            cambio = true;
            nombre = nombrePais(nuevo);
            ventanas().abrirEspera(nombre.empty()
                                       ? "Recuperando la configuración."_cp1252
                                       : "Recuperando la configuración para trabajar en "_cp1252 +
                                             nombre + ".");
            ventanas().esperar(1500);
            cambiarCopias(viejo, nuevo);
        }
        // InstalarFicherosPais reads the country back from the registry, so it depends on
        // DecidirPais having stored it. Its result is not used: a missing bitmap or help file does
        // not stop the update.
        InstalarFicherosPais(nuevo != viejo);
        if (!CargarIconos())
            return;
        if (!crearPredefinidas(nuevo))
            return;
        refrescarClavesPais(nuevo);
        resultado = true;
    }();
    ventanas().cerrarEspera();
    // The message appears only if the country changed and all the steps that can stop the update
    // went through. The answer to it does not alter the result.
    if (cambio && resultado) {
        std::string quien = nombre.empty() ? std::string("un pais diferente") : nombre;
        std::string texto = "Mirasol se ha reconfigurado para\rtrabajar en " + quien + ".\r" +
                            lineas({"Para que la marcación se efectue"_cp1252,
                                    "correctamente desde su nueva ubicación,"_cp1252,
                                    "es posible que necesite modificar sus",
                                    "propiedades de marcado o definir una nueva",
                                    "ubicación en el panel de control de Windows."_cp1252,
                                    "¿Desea hacerlo ahora?"_cp1252});
        if (MensajePregunta(texto) == BOTON_SI && biblioteca().configurarUbicaciones)
            biblioteca().configurarUbicaciones();
    }
    actualizando = false;
    return resultado;
}

bool ActualizarConfiguracion() {
    if (!ActualizarPais(false))
        return false;
    // Connections are migrated only after the country is in place, and a failure here leaves the
    // menus without their refresh.
    if (!MigrarConexiones())
        return false;
    // The menu items that follow the count of connections.
    ventanas().iconosCambiados();
    return true;
}

// FijarPaisElegido has to be called first, since DecidirPais takes the choice from there. The flag
// is lowered afterwards so that later updates follow the regional settings again.
void ConfigurarPaisElegido() {
    elegidoDesdeMenu = true;
    ActualizarConfiguracion();
    elegidoDesdeMenu = false;
}

std::vector<std::string> ListarPredefinidas(const std::string& pais) {
    return ListarSubclaves(HKEY_LOCAL_MACHINE,
                           clavePais(paisOActual(pais)) + "\\ConexionesPredefinidas");
}

bool EsPredefinida(const std::string& nombre, const std::string& pais) {
    std::string p = paisOActual(pais);
    // An empty name would leave the path at the ConexionesPredefinidas key itself, which may well
    // exist, so it has to be refused here.
    if (p.empty() || nombre.empty())
        return false;
    return ExisteClave(
        {HKEY_LOCAL_MACHINE, clavePais(p) + "\\ConexionesPredefinidas\\" + nombre, {}});
}

bool LeerPredefinida(const std::string& pais, const std::string& nombre, Predefinida* p) {
    std::string clave = clavePais(pais) + "\\ConexionesPredefinidas\\" + nombre;
    if (!ExisteClave({HKEY_LOCAL_MACHINE, clave, {}}))
        return false;
    // The single reads are not checked: a value that is missing or has another type leaves its
    // field in `p` as the caller passed it. Only a missing key makes the whole call fail.
    LeerRegistro(HKEY_LOCAL_MACHINE, clave, "identidad", &p->identidad);
    LeerRegistro(HKEY_LOCAL_MACHINE, clave, "clave", &p->clave);
    LeerRegistro(HKEY_LOCAL_MACHINE, clave, "telefono", &p->telefono);
    LeerRegistro(HKEY_LOCAL_MACHINE, clave, "icono", &p->icono);
    LeerRegistro(HKEY_LOCAL_MACHINE, clave, "dns", &p->dns);
    return true;
}

bool AccesoInternacional(const std::string& pais) {
    std::string p = paisOActual(pais);
    if (p.empty())
        return false;
    uint32_t acceso = 0;
    // A missing value, one that is not a DWORD and any number other than 1 all mean no
    // international access.
    return LeerRegistro(HKEY_LOCAL_MACHINE, clavePais(p) + "\\general", "AccInter", &acceso) &&
           acceso == 1;
}

// Installs the bitmaps and help files of the stored current country. A failure is noted in the
// result and the work goes on with the next file. With `cambiado` false only what is missing, not
// valid or made for another colour depth is copied.
bool InstalarFicherosPais(bool cambiado) {
    bool resultado = true;
    std::string pais = LeerPaises(QuePais::Actual);
    std::string clave = clavePais(pais);
    // At 16 bits the mark is 1 and the msl200 and acerca images are used; at exactly 8 bits the
    // mark is 0 and the images are msl16 and acerca16.
    bool profunda = ProfundidadPantalla() > 8;
    int marca = profunda ? 1 : 0;
    const char* valorLogo = profunda ? "msl200" : "msl16";
    const char* valorAcerca = profunda ? "acerca" : "acerca16";

    std::vector<std::string> ayudas;
    std::string lista;
    bool hayAyuda = LeerRegistro(HKEY_LOCAL_MACHINE, clave + "\\help", "mirasol", &lista);
    if (!hayAyuda) {
        resultado = false;
    } else {
        // The list is separated by semicolons and empty entries are dropped: "a.hlp;;b.cnt" gives
        // "a.hlp" and "b.cnt". The loop also ends properly when the text finishes in a semicolon.
        size_t inicio = 0;
        while (inicio < lista.size()) {
            size_t fin = lista.find(';', inicio);
            if (fin == std::string::npos)
                fin = lista.size();
            if (fin > inicio)
                ayudas.push_back(lista.substr(inicio, fin - inicio));
            inicio = fin + 1;
        }
    }

    std::string bitmaps = DirectorioBitmaps();
    std::string bmpRes = bitmaps + "bmp.res";
    // An unreadable mark is -1, which differs from both 0 and 1, so the images are then copied
    // again. A changed mark has the same effect, because a valid file on disk may belong to the
    // other depth.
    bool todos = leerBmpRes(bmpRes) != marca;
    if (todos)
        escribirBmpRes(bmpRes, marca);
    const std::pair<const char*, const char*> imagenes[] = {{"msl.bmp", valorLogo},
                                                            {"acerca.bmp", valorAcerca}};
    for (const auto& [fichero, valor] : imagenes) {
        if (!todos && !cambiado && FicheroValido(bitmaps + fichero, ".bmp"))
            continue;
        std::string origen;
        if (!LeerRegistro(HKEY_LOCAL_MACHINE, clave + "\\bitmaps", valor, &origen) ||
            !pf::expandCopy(bitmaps + origen + ".bmp", bitmaps + fichero))
            resultado = false;
    }

    std::string programa = DirectorioPrograma();
    // The help of the previous country may have other file names, so copying the new files over it
    // would not be enough to get rid of it.
    if (cambiado) {
        pf::removeFile(programa + "mirasol.hlp");
        pf::removeFile(programa + "mirasol.cnt");
        for (const std::string& f : pf::findFiles(programa + "msl*.hlp"))
            pf::removeFile(programa + f);
    }
    for (const std::string& entrada : ayudas) {
        // An entry may carry a folder. The full entry is the source, but the file lands directly
        // in the program's folder under its bare name; an entry with no file name is passed over.
        std::string fichero = SepararRuta(entrada).fichero;
        if (fichero.empty())
            continue;
        // The check asks for a help file; a contents file ("mirasol.cnt") is
        // checked as what it is.
        size_t punto = fichero.rfind('.');
        std::string extension =
            punto == std::string::npos ? std::string(".hlp") : fichero.substr(punto);
        if (!cambiado && FicheroValido(programa + fichero, extension))
            continue;
        if (!pf::expandCopy(programa + entrada, programa + fichero))
            resultado = false;
    }
    return resultado;
}

const std::string& TelefonoMirasol() {
    return telefonoMirasol;
}

const std::string& PaisElegido() {
    return paisElegido;
}

void FijarPaisElegido(const std::string& pais) {
    paisElegido = pais;
}

// A fixed depth wins over the screen's, and this also decides which images InstalarFicherosPais
// takes.
int ProfundidadPantalla() {
    if (profundidadFijada > 0)
        return profundidadFijada;
    return ventanas().profundidad();
}

void FijarProfundidadPantalla(int bits) {
    profundidadFijada = bits;
}

// With a handler installed this returns to its caller, so code that calls it must leave at once,
// as DecidirPais does. The flag is set before the handler runs, so the handler already sees
// ProgramaTerminado as true.
void TerminarPrograma(int codigo) {
    terminado = true;
    if (terminacion) {
        terminacion(codigo);
        return;
    }
    std::exit(codigo);
}

bool ProgramaTerminado() {
    return terminado;
}

// Installs the handler and returns the previous one, so that the caller can put it back. Passing
// null brings back the plain std::exit.
void (*FijarTerminacion(void (*terminar)(int)))(int) {
    return std::exchange(terminacion, terminar);
}

// Clears only the mark; the installed handler stays in place.
void OlvidarTerminacion() {
    terminado = false;
}

} // namespace cliente
