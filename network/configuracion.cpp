// Parser of the network's configuration file.
#include "configuracion.h"

#include "platform/encoding.h"
#include "platform/files.h"

#include <arpa/inet.h>
#include <charconv>
#include <fstream>

namespace red {
namespace {

using platform::encoding::fromUtf8;

// Parses the configuration text line by line into `conf`, stopping at the first failure.
// `analizar` walks the text, `abrirSeccion` sets the current section, and `entrada` hands each key
// and value to that section's handler, which checks and converts before storing. Lines go through
// `siguienteLinea`, so `linea` follows the position and `fallar` can name it in `error`. Rules
// that need the whole text wait for `terminar`. `conf` is written as parsing goes, so after a
// failure it keeps the entries read before it, and keys that are absent leave its previous values.
struct Analizador {
    const std::filesystem::path& base;
    Configuracion& conf;
    std::string& error;
    int linea = 0;
    std::string seccion;
    std::string nombreSeccion;

    // Returns false so that callers can write `return fallar(...)`. With `linea` at 7 and the
    // reason "falta «]»", `error` becomes "línea 7: falta «]»".
    bool fallar(const std::string& motivo) {
        error = "línea " + std::to_string(linea) + ": " + motivo;
        return false;
    }

    // The limits are inclusive and the whole text must be the number: "12x", "+5", an empty text
    // and a value too big for 64 bits fail with the same message. `*out` is written only on
    // success.
    bool entero(std::string_view v, int64_t minimo, int64_t maximo, int64_t* out) {
        int64_t n = 0;
        auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || fin != v.data() + v.size() || n < minimo || n > maximo)
            return fallar("número fuera de rango «" + std::string(v) + "»");
        *out = n;
        return true;
    }

    bool duracion(std::string_view v, int64_t* out) {
        if (!leerDuracion(v, out))
            return fallar("duración no válida «" + std::string(v) + "»");
        return true;
    }

    bool direccion(std::string_view v, std::string* out) {
        if (!esDireccion(v))
            return fallar("dirección IPv4 no válida «" + std::string(v) + "»");
        *out = v;
        return true;
    }

    bool numero(std::string_view v, std::string* out) {
        if (!esNumeroMarcable(v))
            return fallar("número no marcable «" + std::string(v) + "»");
        *out = v;
        return true;
    }

    bool seccionRed(std::string_view k, std::string_view v) {
        int64_t n = 0;
        // An empty value is not an address, so "servidor =" is an error; the default is kept by
        // leaving the key out.
        if (k == "servidor")
            return direccion(v, &conf.servidor);
        if (k == "puerto") {
            if (!entero(v, 1, 65535, &n))
                return false;
            conf.puertoProveedores = static_cast<uint16_t>(n);
            return true;
        }
        if (k == "remoto")
            return direccion(v, &conf.remoto);
        if (k == "dns")
            return direccion(v, &conf.dns);
        if (k == "direcciones")
            return rangoDirecciones(v);
        if (k == "velocidad") {
            if (!entero(v, 300, 1000000, &n))
                return false;
            conf.velocidad = static_cast<int>(n);
            return true;
        }
        if (k == "identificacion") {
            // Counts UTF-8 bytes before conversion, so an accented letter takes two of the 200.
            if (v.size() > 200)
                return fallar("identificación demasiado larga");
            conf.identificacion = fromUtf8(v);
            return true;
        }
        if (k == "control") {
            conf.control = v;
            return true;
        }
        // Keys that differ only in the field they fill: each name is paired with a pointer to a
        // member of `Configuracion`. A new duration in [red] needs just one more row here.
        static const std::pair<const char*, int64_t Configuracion::*> esperas[] = {
            {"espera_respuesta", &Configuracion::esperaRespuesta},
            {"negociacion", &Configuracion::negociacion},
            {"sin_respuesta", &Configuracion::sinRespuesta},
            {"espera_login", &Configuracion::esperaLogin},
            {"espera_ip", &Configuracion::esperaIp},
            {"espera_peticion", &Configuracion::esperaPeticion},
            {"espera_mudo", &Configuracion::esperaMudo},
            {"espera_control", &Configuracion::esperaControl},
        };
        for (auto& [nombre, campo] : esperas)
            if (k == nombre)
                return duracion(v, &(conf.*campo));
        return desconocida(k);
    }

    bool rangoDirecciones(std::string_view v) {
        auto guion = v.find('-');
        if (guion == std::string_view::npos)
            return fallar("se esperaba «desde - hasta»");
        // Copied into strings because `inet_pton` wants a terminated text and the views point into
        // the middle of the line.
        std::string desde(recortar(v.substr(0, guion))), hasta(recortar(v.substr(guion + 1)));
        in_addr a{}, b{};
        if (inet_pton(AF_INET, desde.c_str(), &a) != 1 ||
            inet_pton(AF_INET, hasta.c_str(), &b) != 1)
            return fallar("dirección IPv4 no válida en «" + std::string(v) + "»");
        // In host order the addresses compare as plain numbers and can be counted through.
        conf.poolDesde = ntohl(a.s_addr);
        conf.poolHasta = ntohl(b.s_addr);
        if (conf.poolHasta < conf.poolDesde || conf.poolHasta - conf.poolDesde >= 65536)
            return fallar("rango de direcciones no válido");
        return true;
    }

    bool seccionAcceso(std::string_view k, std::string_view v) {
        if (k.empty() || k.find_first_not_of("0123456789") != std::string_view::npos)
            return fallar("código de país no válido «" + std::string(k) + "»");
        std::string n;
        if (!numero(v, &n))
            return false;
        // Appended without looking for duplicates: a country code given twice yields two entries,
        // in file order.
        conf.acceso.emplace_back(std::string(k), n);
        return true;
    }

    bool seccionUsuarios(std::string_view k, std::string_view v) {
        // Sizes are UTF-8 bytes before conversion. An empty password is accepted, an empty
        // identity is not.
        if (k.empty() || k.size() > 256 || v.size() > 256)
            return fallar("identidad o clave de más de 256 caracteres");
        // A repeated identity replaces the earlier password.
        conf.usuarios[fromUtf8(k)] = fromUtf8(v);
        return true;
    }

    bool seccionProveedor(std::string_view k, std::string_view v) {
        auto& p = conf.proveedores[nombreSeccion];
        if (k == "dns")
            return direccion(v, &p.dns);
        if (k == "arranque") {
            p.arranque = fromUtf8(v);
            // An inline document that isn't empty ends in a line end. Values written with "<<"
            // already have one; those after "=" get it here.
            if (!p.arranque.empty() && p.arranque.back() != '\n')
                p.arranque += '\n';
            // Set even for an empty text, which tells an empty start document from none at all.
            p.conArranque = true;
            return true;
        }
        if (k == "documento") {
            auto ruta = std::filesystem::path(std::string(v));
            if (ruta.is_relative())
                ruta = base / ruta;
            // The file's bytes are taken as they are, without the UTF-8 conversion that "arranque"
            // gets, so the document must already be in Windows-1252. It goes into the same field
            // as "arranque": the later of the two keys wins.
            if (!leerFichero(ruta, MAX_FICHERO, &p.arranque))
                return fallar("no se puede leer el documento «" + ruta.string() + "»");
            p.conArranque = true;
            return true;
        }
        return desconocida(k);
    }

    bool seccionServicios(std::string_view k, std::string_view v) {
        // Tested before the key is taken as a service code; as it has letters, it can't clash with
        // a dialable one.
        if (k == "anuncio")
            return duracion(v, &conf.anuncio);
        std::string codigo;
        if (!numero(k, &codigo))
            return false;
        // Splits at the first space: "contestador   desactivar" gives "contestador" and, once
        // trimmed, "desactivar". Without a space the action is empty and is refused below.
        auto espacio = v.find(' ');
        std::string_view servicio = v.substr(0, espacio);
        std::string_view accion =
            espacio == std::string_view::npos ? "" : recortar(v.substr(espacio));
        // Starts as "llamada-espera activar"; the branches below change only what differs and
        // refuse unknown words.
        CodigoServicio c{codigo, ServicioLinea::LLAMADA_ESPERA, true};
        if (servicio == "contestador")
            c.servicio = ServicioLinea::CONTESTADOR;
        else if (servicio != "llamada-espera")
            return fallar("servicio desconocido «" + std::string(servicio) + "»");
        if (accion == "desactivar")
            c.activar = false;
        else if (accion != "activar")
            return fallar("se esperaba «activar» o «desactivar»");
        conf.servicios.push_back(c);
        return true;
    }

    // Words are matched exactly, in lower case; `*out` keeps its value when none matches.
    bool estado(std::string_view v, bool* out) {
        if (v == "activada" || v == "activado" || v == "si") {
            *out = true;
            return true;
        }
        if (v == "desactivada" || v == "desactivado" || v == "no") {
            *out = false;
            return true;
        }
        return fallar("se esperaba «activado» o «desactivado»");
    }

    bool seccionLinea(std::string_view k, std::string_view v) {
        if (k == "llamada-espera")
            return estado(v, &conf.llamadaEspera);
        if (k == "contestador")
            return estado(v, &conf.contestador);
        return desconocida(k);
    }

    // Three keys are settings and any other is taken as a country, so a misspelt setting such as
    // "esperas" isn't reported as an unknown key but read as a country with its number.
    bool seccionUltramar(std::string_view k, std::string_view v) {
        if (k == "espera")
            return duracion(v, &conf.esperaUltramar);
        if (k == "seleccion") {
            if (!esNumeroMarcable(v) || v.size() > 16)
                return fallar("selección no válida");
            conf.seleccion = v;
            return true;
        }
        if (k == "tarjeta")
            return tarjeta(v);
        NumeroUltramar u;
        // "Francia/Norte" gives country "Francia" and company "Norte"; "Francia" and "Francia/"
        // both leave the company empty.
        auto barra = k.find('/');
        u.pais = recortar(k.substr(0, barra));
        if (barra != std::string_view::npos)
            u.compania = recortar(k.substr(barra + 1));
        if (u.pais.empty())
            return fallar("falta el país");
        if (!numero(v, &u.numero))
            return false;
        conf.ultramar.push_back(u);
        return true;
    }

    bool tarjeta(std::string_view v) {
        std::vector<std::string> partes;
        size_t i = 0;
        // Runs of spaces add no empty parts. The last part ends at `v.size()`, so `i` then passes
        // the end and the loop stops.
        while (i < v.size()) {
            auto j = v.find(' ', i);
            if (j == std::string_view::npos)
                j = v.size();
            if (j > i)
                partes.emplace_back(v.substr(i, j - i));
            i = j + 1;
        }
        if (partes.size() < 2 || partes.size() > 3)
            return fallar("se esperaba «tipo número [pin]»");
        Tarjeta t;
        int64_t tipo = 0;
        if (!entero(partes[0], 0, 9, &tipo))
            return false;
        t.tipo = static_cast<int>(tipo);
        if (!numero(partes[1], &t.numero))
            return false;
        // The third part is optional: "3 12345" leaves the pin empty, whatever the type.
        if (partes.size() == 3 && !numero(partes[2], &t.pin))
            return false;
        conf.tarjetas.push_back(t);
        return true;
    }

    bool seccionModem(std::string_view k, std::string_view v) {
        // There is a last modem here because `abrirSeccion` adds one for each [modem] header
        // before any of its keys arrive.
        auto& m = conf.modems.back();
        if (k == "puerto") {
            int puerto = platform::files::serialPortNumber(v);
            if (puerto == 0)
                return fallar("puerto no válido «" + std::string(v) + "» (COM1 ... COM99)");
            // Stored in the form `serialPortName` gives to the number, not as typed in the file.
            m.puerto = platform::files::serialPortName(puerto);
            return true;
        }
        if (k == "nombre") {
            m.nombre = v;
            return true;
        }
        if (k == "velocidad") {
            int64_t n = 0;
            // 0 can't be written, though it is the default meaning the network's speed; leave the
            // key out for that.
            if (!entero(v, 300, 1000000, &n))
                return false;
            m.velocidad = static_cast<int>(n);
            return true;
        }
        return desconocida(k);
    }

    // Turns entries back into control commands: "ocupado = 2" becomes "fallo ocupado 2", and an
    // empty value adds no trailing blank. Names and counts aren't checked here.
    bool seccionFallos(std::string_view k, std::string_view v) {
        if (k == "hostil") {
            conf.fallos.push_back("hostil " + std::string(v));
            return true;
        }
        conf.fallos.push_back("fallo " + std::string(k) + (v.empty() ? "" : " " + std::string(v)));
        return true;
    }

    bool desconocida(std::string_view k) {
        return fallar("clave desconocida «" + std::string(k) + "» en [" + seccion + "]");
    }

    bool entrada(std::string_view k, std::string_view v) {
        if (seccion.empty())
            return fallar("clave fuera de sección");
        if (seccion == "red")
            return seccionRed(k, v);
        if (seccion == "acceso")
            return seccionAcceso(k, v);
        if (seccion == "usuarios")
            return seccionUsuarios(k, v);
        if (seccion == "proveedor")
            return seccionProveedor(k, v);
        if (seccion == "servicios")
            return seccionServicios(k, v);
        if (seccion == "linea")
            return seccionLinea(k, v);
        if (seccion == "ultramar")
            return seccionUltramar(k, v);
        if (seccion == "modem")
            return seccionModem(k, v);
        if (seccion == "fallos")
            return seccionFallos(k, v);
        // `abrirSeccion` has already refused unknown names, so this is reached only if a section
        // is added to its list without a branch here. A new section needs both.
        return fallar("sección desconocida [" + seccion + "]");
    }

    bool abrirSeccion(std::string_view cabecera) {
        // The caller has seen "[" first and "]" last, so there are at least two characters and the
        // size can't go below zero.
        auto interior = recortar(cabecera.substr(1, cabecera.size() - 2));
        auto espacio = interior.find(' ');
        seccion = interior.substr(0, espacio);
        nombreSeccion = espacio == std::string_view::npos
                            ? ""
                            : std::string(recortar(interior.substr(espacio)));
        static const char* conocidas[] = {"red",   "acceso",   "usuarios", "proveedor", "servicios",
                                          "linea", "ultramar", "modem",    "fallos"};
        bool conocida = false;
        for (auto* c : conocidas)
            conocida = conocida || seccion == c;
        if (!conocida)
            return fallar("sección desconocida [" + seccion + "]");
        // The two sides must agree: [proveedor] without a name fails, and so does [red x], a name
        // on any other section.
        if ((seccion == "proveedor") != !nombreSeccion.empty())
            return fallar(seccion == "proveedor" ? "falta el nombre del proveedor"
                                                 : "la sección no lleva nombre");
        if (seccion == "proveedor") {
            if (nombreSeccion.size() > 256)
                return fallar("nombre de proveedor demasiado largo");
            nombreSeccion = fromUtf8(nombreSeccion);
            // Creates the entry even if no key follows, so that `terminar` notices the missing
            // dns. Opening the same provider again continues the existing entry.
            conf.proveedores[nombreSeccion];
        }
        if (seccion == "modem")
            conf.modems.emplace_back();
        return true;
    }

    // Checks what only the end of the text can settle, as a required key may come anywhere in its
    // section or in a later one of the same provider. Errors therefore carry the number of the
    // last line, not that of the section.
    bool terminar() {
        for (auto& m : conf.modems)
            if (m.puerto.empty())
                return fallar("una sección [modem] no tiene puerto");
        for (auto& [nombre, p] : conf.proveedores)
            if (p.dns.empty())
                return fallar("el proveedor «" + platform::encoding::toUtf8(nombre) +
                              "» no tiene dns");
        return true;
    }

    bool analizar(std::string_view texto) {
        if (texto.size() > MAX_FICHERO)
            return fallar("el fichero pasa de " + std::to_string(MAX_FICHERO) + " bytes");
        size_t pos = 0;
        while (pos < texto.size()) {
            std::string_view l = siguienteLinea(texto, pos);
            // Measured before trimming, so surrounding blanks count towards the limit.
            if (l.size() > MAX_LINEA_CONF)
                return fallar("línea de más de " + std::to_string(MAX_LINEA_CONF) + " bytes");
            l = recortar(l);
            // Only a ";" at the start makes a comment; in "clave = a;b" the value is "a;b".
            if (l.empty() || l[0] == ';')
                continue;
            if (l.front() == '[') {
                if (l.back() != ']')
                    return fallar("falta «]»");
                if (!abrirSeccion(l))
                    return false;
                continue;
            }
            auto igual = l.find('=');
            auto doc = l.find("<<");
            // Whichever comes first decides: "k <<FIN" opens a long value, even if the marker
            // contains "=", while "k = <<FIN" is an ordinary value "<<FIN".
            if (doc != std::string_view::npos && (igual == std::string_view::npos || doc < igual)) {
                std::string valor;
                int inicio = linea;
                if (!valorLargo(texto, pos, recortar(l.substr(doc + 2)), &valor)) {
                    // `valorLargo` leaves a bare reason in `error`; the line goes back to the
                    // opening one before `fallar` adds its number. Passing `error` to itself works
                    // because the new text is complete before it is assigned.
                    linea = inicio;
                    return fallar(error);
                }
                int fin = linea;
                linea = inicio;
                if (!entrada(recortar(l.substr(0, doc)), valor))
                    return false;
                linea = fin;
                continue;
            }
            if (igual == std::string_view::npos)
                return fallar("se esperaba «clave = valor»");
            if (!entrada(recortar(l.substr(0, igual)), recortar(l.substr(igual + 1))))
                return false;
        }
        return terminar();
    }

    // Needs `pos` within the text. After a last line without a line end, `pos` is one past the
    // size, which is why callers loop on `pos < texto.size()`. A final line end doesn't produce an
    // extra empty line, and CRLF files read like LF ones.
    std::string_view siguienteLinea(std::string_view texto, size_t& pos) {
        ++linea;
        auto fin = texto.find('\n', pos);
        if (fin == std::string_view::npos)
            fin = texto.size();
        std::string_view l = texto.substr(pos, fin - pos);
        pos = fin + 1;
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        return l;
    }

    // Collects raw lines up to the marker: blanks are kept, and ";" or "[" mean nothing inside. On
    // success `pos` is just after the marker line.
    bool valorLargo(std::string_view texto, size_t& pos, std::string_view marca,
                    std::string* valor) {
        if (marca.empty()) {
            error = "falta la marca de fin tras «<<»";
            return false;
        }
        while (pos < texto.size()) {
            std::string_view l = siguienteLinea(texto, pos);
            // The marker may be indented, but must be alone on its line.
            if (recortar(l) == marca)
                return true;
            // Counts the line end about to be added, so the finished value never exceeds
            // `MAX_VALOR`.
            if (valor->size() + l.size() + 1 > MAX_VALOR) {
                error = "valor de más de " + std::to_string(MAX_VALOR) + " bytes";
                return false;
            }
            valor->append(l);
            valor->push_back('\n');
        }
        error = "falta la línea «" + std::string(marca) + "»";
        return false;
    }
};

} // namespace

std::string_view recortar(std::string_view texto) {
    return platform::encoding::trimWhiteSpace(texto);
}

bool leerDuracion(std::string_view texto, int64_t* ms) {
    int64_t n = 0;
    auto [fin, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (ec != std::errc() || n < 0)
        return false;
    // What follows the digits must be exactly the unit: "2s" is accepted, "2 s" is not.
    std::string_view unidad(fin, texto.data() + texto.size() - fin);
    int64_t factor = 0;
    if (unidad.empty() || unidad == "ms")
        factor = 1;
    else if (unidad == "s")
        factor = 1000;
    else if (unidad == "min")
        factor = 60000;
    // The zero test comes first, since it also guards the division. Comparing before multiplying
    // avoids overflow: for minutes the limit is 86400000 / 60000 = 1440, so "1440min" passes and
    // "1441min" fails.
    if (factor == 0 || n > MAX_DURACION / factor)
        return false;
    *ms = n * factor;
    return true;
}

bool esDireccion(std::string_view texto) {
    in_addr a{};
    return texto.size() < 16 && inet_pton(AF_INET, std::string(texto).c_str(), &a) == 1;
}

bool esNumeroMarcable(std::string_view texto) {
    return !texto.empty() && texto.size() <= 64 &&
           texto.find_first_not_of("0123456789*#") == std::string_view::npos;
}

bool leerFichero(const std::filesystem::path& fichero, size_t limite, std::string* contenido) {
    // Only regular files: a device or a pipe could block the start for ever.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fichero, ec))
        return false;
    std::ifstream f(fichero, std::ios::binary);
    if (!f)
        return false;
    // One byte more than allowed is requested: reading it proves the file too long, while a file
    // of exactly `limite` bytes passes.
    contenido->assign(limite + 1, '\0');
    f.read(contenido->data(), static_cast<std::streamsize>(limite + 1));
    auto leidos = static_cast<size_t>(f.gcount());
    // A file shorter than the buffer sets the end and fail bits, which is normal here; only `bad`
    // signals a read error. On failure `*contenido` has already been overwritten.
    if (f.bad() || leidos > limite)
        return false;
    contenido->resize(leidos);
    return true;
}

bool analizarConfiguracion(std::string_view texto, const std::filesystem::path& base,
                           Configuracion* conf, std::string* error) {
    // The parser holds references, so it fills the caller's `conf` and `error` directly.
    Analizador a{base, *conf, *error, 0, {}, {}};
    return a.analizar(texto);
}

bool leerConfiguracion(const std::filesystem::path& fichero, Configuracion* conf,
                       std::string* error) {
    std::string texto;
    if (!leerFichero(fichero, MAX_FICHERO, &texto)) {
        *error = "no se puede leer (o pasa de " + std::to_string(MAX_FICHERO) + " bytes)";
        return false;
    }
    // Relative document paths start from the configuration file's own directory, not from the
    // working directory.
    return analizarConfiguracion(texto, fichero.parent_path(), conf, error);
}

} // namespace red
