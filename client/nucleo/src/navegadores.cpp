// The browser records and the installation of a browser.
#include "nucleo/navegadores.h"

#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "platform/interaction.h"

namespace cliente {

namespace {

const char* const TITULO_EJECUTABLE = "Busque el archivo ejecutable de su navegador";
const char* const ERROR_GUARDANDO = "Error guardando la configuración del navegador."_cp1252;
const char* const APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char* const VERSION_ACTUAL = "Software\\Microsoft\\Windows\\CurrentVersion";

// The predefined handle values of the four root keys.
constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000;
constexpr uint32_t HKEY_USERS = 0x80000003;

std::vector<NavegadorConocido> conocidos;
std::vector<ClaveRaiz> raices;
VistaNavegadores* dialogo = nullptr;

bool leerTexto(uint32_t raiz, const std::string& clave, const char* valor, std::string* texto) {
    if (!LeerRegistro(raiz, clave, valor, texto))
        return false;
    *texto = CortarEnCero(*texto);
    return true;
}

void errorGuardando() {
    MensajeError(ERROR_GUARDANDO);
}

void errorNoAlmacenado() {
    MensajeError(lineas({"Mirasol ha detectado que el navegador seleccionado no está"_cp1252,
                         "instalado correctamente. Puede deberse a la corrupción de los"_cp1252,
                         "datos del registro, en cuyo caso deberá instalar el navegador"_cp1252,
                         "nuevamente. Otra posible causa es que Mirasol no reconozca",
                         "correctamente la versión de su navegador. En tal caso,"_cp1252,
                         "instálelo manualmente en la página Configuración Manual."_cp1252}));
}

// The Yes/No/Cancel question (style 35) with the "atención" title.
int preguntaSiNoCancelar(const std::string& texto) {
    namespace pi = platform::interaction;
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    int boton = pi::messageBox(0, texto, tituloCaja("atención"_cp1252),
                               pi::MB_ICONQUESTION | pi::MB_YESNOCANCEL);
    FijarPunteroPantalla(anterior);
    return boton;
}

// ---- finding a known browser's files

std::string buscarEjecutable(size_t fila) {
    const NavegadorConocido& n = conocidos[fila];
    if (fila <= 2) {
        std::string ruta;
        if (leerTexto(HKEY_LOCAL_MACHINE, APP_PATHS + n.ejecutable, "", &ruta) &&
            FicheroValido(ruta, ".exe"))
            return ruta;
    }
    if (fila <= 1) {
        std::string carpeta;
        if (leerTexto(HKEY_LOCAL_MACHINE, VERSION_ACTUAL, "ProgramFilesDir", &carpeta)) {
            std::string ruta = TerminarEnBarra(carpeta) + n.carpeta + n.ejecutable;
            if (FicheroValido(ruta, ".exe"))
                return ruta;
        }
    }
    return ElegirFichero(TITULO_EJECUTABLE, n.nombre + "|" + n.ejecutable);
}

std::string buscarIni(const std::string& ejecutable, bool preguntar) {
    if (ejecutable.size() > 4) {
        std::string sinExtension = ejecutable.substr(0, ejecutable.size() - 4);
        std::string enWindows = DirectorioWindows() + SepararRuta(sinExtension).fichero + ".ini";
        if (FicheroValido(enWindows, ".ini"))
            return enWindows;
        if (FicheroValido(sinExtension + ".ini", ".ini"))
            return sinExtension + ".ini";
    }
    if (!preguntar)
        return {};
    if (MensajePregunta(lineas({"Mirasol no ha podido encontra el fichero .ini",
                                "correspondiente a su navegador.",
                                "¿Desea buscarlo usted?"_cp1252})) != BOTON_SI)
        return {};
    return ElegirFichero("Busque el archivo de iniciación de su navegador"_cp1252,
                         "Ficheros de iniciación|*.ini"_cp1252);
}

struct LugarRegistro {
    bool hay = false;
    uint32_t raiz = 0;
    std::string subclave, valor;
};
LugarRegistro lugarRegistro(int fila) {
    LugarRegistro l;
    const auto& b = biblioteca();
    if (!b.vbObtenerDatosRegNavegador)
        return l;
    char subclave[MIRASOL_BUFFER_BLANCOS] = {}, valor[MIRASOL_BUFFER_BLANCOS] = {};
    l.hay = b.vbObtenerDatosRegNavegador(fila, &l.raiz, subclave, valor) != 0;
    l.subclave = CortarEnCero(std::string_view(subclave, sizeof subclave));
    l.valor = CortarEnCero(std::string_view(valor, sizeof valor));
    return l;
}
struct LugarIni {
    bool hay = false;
    std::string seccion, clave;
};
LugarIni lugarIni(int fila) {
    LugarIni l;
    const auto& b = biblioteca();
    if (!b.vbObtenerDatosIniNavegador)
        return l;
    char seccion[MIRASOL_BUFFER_BLANCOS] = {}, clave[MIRASOL_BUFFER_BLANCOS] = {};
    l.hay = b.vbObtenerDatosIniNavegador(fila, seccion, clave) != 0;
    l.seccion = CortarEnCero(std::string_view(seccion, sizeof seccion));
    l.clave = CortarEnCero(std::string_view(clave, sizeof clave));
    return l;
}

// Where Netscape keeps its start page: 1 registry, 0 INI file, -1 stop
// (after the not-stored error when it was not decided by a question).
int decidirNetscape(const std::string& nombre, const std::string& ejecutable,
                    const LugarRegistro& lugar) {
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_ESPERA);
    const auto& b = biblioteca();
    bool bits32 = b.vbFichero32Bits && b.vbFichero32Bits(ejecutable.c_str()) != 0;
    std::string pagina;
    bool datos = lugar.hay && leerTexto(lugar.raiz, lugar.subclave, lugar.valor.c_str(), &pagina);
    int r = -1;
    if (bits32) {
        if (datos)
            r = 1;
        else
            errorNoAlmacenado();
    } else {
        bool ini = !buscarIni(ejecutable, false).empty();
        if (ini && datos) {
            int boton = preguntaSiNoCancelar(
                lineas({"Mirasol no ha podido determinar el Sistema",
                        "Operativo para el que ha sido diseñado el"_cp1252}) +
                "\rnavegador " + nombre + " seleccionado.\r" +
                "Su navegador, ¿es de 32 bits (Windows 95 o Windows NT)?"_cp1252);
            r = boton == BOTON_SI ? 1 : boton == BOTON_NO ? 0 : -1;
        } else if (ini) {
            if (MensajePregunta(
                    lineas({"El ejecutable seleccionado esta diseñado para Windows 3.1x"_cp1252,
                            "Desea instalarlo de todas formas?"})) == BOTON_SI)
                r = 0;
        } else if (datos) {
            r = 1;
        } else {
            errorNoAlmacenado();
        }
    }
    FijarPunteroPantalla(anterior);
    return r;
}

// Writes the record's values in their order; the first failure deletes the
// subkey again.
bool escribirRegistro(const std::string& nombre, bool registro, const std::string& ejecutable,
                      const std::string& ini, uint32_t raiz, const std::string& seccion,
                      const std::string& clave) {
    std::string k = ClaveNavegador(nombre);
    bool bien =
        EscribirRegistro(HKEY_CURRENT_USER, k, "tipo", uint32_t(registro ? 1 : 0)) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "pathExe", std::string_view(ejecutable)) &&
        (registro || EscribirRegistro(HKEY_CURRENT_USER, k, "pathIni", std::string_view(ini))) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "claveRaiz", registro ? raiz : 0u) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "seccion", std::string_view(seccion)) &&
        EscribirRegistro(HKEY_CURRENT_USER, k, "clave", std::string_view(clave));
    if (!bien) {
        errorGuardando();
        BorrarClave(HKEY_CURRENT_USER, k);
    }
    return bien;
}

} // namespace

// ---- tables

void IniciarTablasNavegadores() {
    if (!conocidos.empty())
        return;
    conocidos = {
        {"Microsoft Internet Explorer", "iexplore.exe", "Plus!\\Microsoft Internet\\"},
        {"Netscape", "netscape.exe", "Netscape\\Program\\"},
        {"NCSA Mosaic", "mosaic.exe", ""},
        {"Spy Glass Mosaic", "smosaic.exe", ""},
        {"Spy Glass Enhanced Mosaic", "emosaic.exe", ""},
    };
    raices = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
    };
}

const std::vector<NavegadorConocido>& NavegadoresConocidos() {
    IniciarTablasNavegadores();
    return conocidos;
}
const std::vector<ClaveRaiz>& ClavesRaiz() {
    IniciarTablasNavegadores();
    return raices;
}

// ---- browser functions

std::string ClaveNavegador(const std::string& nombre) {
    return std::string(CLAVE_NAVEGADORES) + "\\" + nombre;
}

std::string EjecutableNavegador(const std::string& nombre) {
    std::string ruta;
    leerTexto(HKEY_CURRENT_USER, ClaveNavegador(nombre), "pathExe", &ruta);
    return ruta;
}

void FijarVistaNavegadores(VistaNavegadores* vista) {
    dialogo = vista;
}

VistaNavegadores::~VistaNavegadores() = default;

std::string ObtenerNavegadorActivo() {
    std::string activo;
    if (!leerTexto(HKEY_CURRENT_USER, CLAVE_NAVEGADORES, "activo", &activo))
        return {};
    return activo;
}

void FijarNavegadorActivo(const std::string& nombre) {
    if (!CrearClave(HKEY_CURRENT_USER, CLAVE_NAVEGADORES) ||
        !EscribirRegistro(HKEY_CURRENT_USER, CLAVE_NAVEGADORES, "activo",
                          std::string_view(nombre))) {
        errorGuardando();
        return;
    }
    if (dialogo)
        dialogo->MostrarActivo(nombre);
}

bool NavegadorInstalado(const std::string& nombre) {
    if (nombre.empty())
        return false;
    std::string ruta;
    if (!leerTexto(HKEY_CURRENT_USER, ClaveNavegador(nombre), "pathExe", &ruta))
        return false;
    return FicheroValido(ruta, ".exe");
}

void BorrarNavegador(const std::string& nombre) {
    BorrarClave(HKEY_CURRENT_USER, ClaveNavegador(nombre));
    if (!dialogo) {
        if (ObtenerNavegadorActivo() == nombre)
            FijarNavegadorActivo({});
        return;
    }
    if (!dialogo->QuitarElemento(nombre))
        return;
    if (nombre == dialogo->ActivoMostrado())
        FijarNavegadorActivo({});
    dialogo->RefrescarListas();
}

void InstalarNavegador(const std::string& nombre, const std::string& ejecutable, uint32_t raiz,
                       const std::string& seccion, const std::string& clave, bool registro) {
    std::string ini;
    if (!registro) {
        for (;;) {
            ini = buscarIni(ejecutable, true);
            if (!ini.empty())
                break;
            if (MensajePregunta(lineas({"No ha definido el fichero de iniciación del"_cp1252,
                                        "navegador. ¿Desea cancelar su instalación?"_cp1252})) ==
                BOTON_SI)
                return;
        }
    }
    bool existia = ExisteClave({HKEY_CURRENT_USER, ClaveNavegador(nombre), ""});
    bool almacenado = false;
    if (existia && MensajePregunta("El navegador " + nombre +
                                   " ya existe.\r¿Desea modificar su "
                                   "configuración?"_cp1252) != BOTON_SI) {
        almacenado = false;
    } else if (!CrearClave(HKEY_CURRENT_USER, ClaveNavegador(nombre))) {
        errorGuardando();
        return;
    } else {
        almacenado = escribirRegistro(nombre, registro, ejecutable, ini, raiz, seccion, clave);
        if (!almacenado)
            return;
    }
    if (!almacenado) {
        errorNoAlmacenado();
        return;
    }
    if (dialogo) {
        if (dialogo->TieneElemento(nombre)) {
            dialogo->QuitarElemento(nombre);
            dialogo->RefrescarListas();
        } else {
            dialogo->AnadirElemento(nombre);
        }
        dialogo->QuitarConocido(nombre);
    }
    std::string activo = ObtenerNavegadorActivo();
    if (!activo.empty() && activo != nombre) {
        if (MensajePregunta("El navegador " + nombre +
                            " se ha configurado correctamente.\r¿Desea que Mirasol lo "
                            "utilice cuando se conecte a un servidor WWW?"_cp1252) == BOTON_SI)
            FijarNavegadorActivo(nombre);
        return;
    }
    if (activo.empty())
        FijarNavegadorActivo(nombre);
    MensajeAviso("El navegador " + nombre + "\rse ha configurado correctamente.");
    if (dialogo)
        dialogo->RedibujarActivo();
}

bool InstalarConocido(const std::string& nombre) {
    size_t fila = 0;
    while (fila < conocidos.size() && conocidos[fila].nombre != nombre)
        ++fila;
    if (fila == conocidos.size())
        return false;
    std::string ejecutable = buscarEjecutable(fila);
    if (ejecutable.empty())
        return false;
    int f = int(fila);
    if (fila == 0) {
        LugarRegistro l = lugarRegistro(f);
        InstalarNavegador(nombre, ejecutable, l.raiz, l.subclave, l.valor, true);
    } else if (fila == 1) {
        LugarRegistro l = lugarRegistro(f);
        int decision = decidirNetscape(nombre, ejecutable, l);
        if (decision == 1) {
            InstalarNavegador(nombre, ejecutable, l.raiz, l.subclave, l.valor, true);
        } else if (decision == 0) {
            LugarIni i = lugarIni(f);
            InstalarNavegador(nombre, ejecutable, 0, i.seccion, i.clave, false);
        }
    } else {
        LugarIni i = lugarIni(f);
        InstalarNavegador(nombre, ejecutable, 0, i.seccion, i.clave, false);
    }
    return true;
}

} // namespace cliente
