// The migration from the earlier version.
#include "nucleo/migracion.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <algorithm>
#include <vector>

namespace cliente {
namespace {

namespace pf = platform::files;

bool esBlanco(char c) {
    return c == ' ' || c == '\t';
}

bool esFinLinea(char c) {
    return c == '\r' || c == '\n';
}

std::string recortado(const char* buffer, size_t tamano) {
    return recortarBlancos(buffer, tamano);
}

void borrarFicherosViejos(const std::string& directorio) {
    pf::removeFile(directorio + "cnx.glb");
    pf::removeFile(directorio + "iconos.icx");
    for (const std::string& f : pf::findFiles(directorio + "*.cnx"))
        pf::removeFile(directorio + f);
}

std::string preguntaConversion(const std::string& directorio) {
    return lineas({"Mirasol ha detectado la existencia de conexiones",
                   "definidas en alguna versión anterior. Debe elegir"_cp1252,
                   "si desea convertir estas conexiones al formato",
                   "de la version actual:", "  - Si responde si, todas las conexiones antiguas",
                   "    estarán disponibles para la nueva versión. Los"_cp1252,
                   "    ficheros que contenían los datos antiguos se"_cp1252,
                   "    borrarán, automáticamente, después de efectuar"_cp1252,
                   "    la conversión."_cp1252,
                   "  - Si responde no, Mirasol mantendrá dichos ficheros"_cp1252,
                   "    pero las conexiones definidas en ellos no estarán"_cp1252,
                   "    disponibles para la nueva versión. Además, Mirasol"_cp1252,
                   "    mostrará este mensaje mientras estos ficheros"_cp1252,
                   "    (*.cnx, cbx.glb e iconos.icx) permanezcan en el"}) +
           "\r    directorio " + directorio + ".";
}

// Converts one old connection.
void convertir(const std::string& directorio, const std::string& nombre, const std::string& base) {
    const auto& b = biblioteca();
    if (b.conexionExistente(nombre.c_str()) == 1) {
        int boton =
            MensajePregunta("La conexión "_cp1252 + nombre + "\r" +
                            lineas({"ya existe. ¿Desea utilizar los datos definidos"_cp1252,
                                    "para la misma conexión en la versión anterior?"_cp1252}));
        if (boton != BOTON_SI)
            return;
    }
    std::string fichero = directorio + base + ".cnx";
    std::vector<char> telefono(MIRASOL_BUFFER_TELEFONO, ' ');
    std::vector<char> identidad(MIRASOL_BUFFER_BLANCOS, ' ');
    std::vector<char> clave(MIRASOL_BUFFER_BLANCOS, ' ');
    uint32_t dns = 0;
    if (b.obtenerConexionVieja(fichero.c_str(), telefono.data(), identidad.data(), clave.data(),
                               &dns) != 1) {
        MensajeError("No se han podido leer los datos correspondientes\r"
                     "a la conexión "_cp1252 +
                     nombre + ".\r" + "el fichero " + fichero + "\r" +
                     lineas({"puede no existir o tener un formato incorrecto.",
                             "Esta conexión no podrá ser convertida a la nueva versión."_cp1252}));
        return;
    }
    std::string t = recortado(telefono.data(), telefono.size());
    std::string i = recortado(identidad.data(), identidad.size());
    std::string c = recortado(clave.data(), clave.size());
    if (b.definirConexion(nombre.c_str(), t.c_str(), i.c_str(), c.c_str(), dns) != 1) {
        MensajeError("La conexión "_cp1252 + nombre +
                     "\rno puede convertirse a la nueva versión."_cp1252);
        return;
    }
    std::string icono;
    if (BuscarIconoAntiguo(directorio + "iconos.icx", nombre, &icono))
        AnadirIcono(nombre, icono);
}

} // namespace

LectorCampos::LectorCampos(const std::string& ruta) {
    pf::File f = pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting);
    if (!f.isOpen())
        return;
    abierto_ = true;
    std::optional<uint64_t> tamano = f.size();
    if (!tamano) {
        error_ = true;
        return;
    }
    // A longer file is read up to the bound; the field that crosses it then
    // ends in an error.
    size_t leer = static_cast<size_t>(std::min<uint64_t>(*tamano, MAXIMO_FICHERO + 1));
    datos_.resize(leer);
    int64_t leidos = f.readAt(datos_.data(), leer, 0);
    if (leidos < 0) {
        error_ = true;
        datos_.clear();
        return;
    }
    datos_.resize(static_cast<size_t>(leidos));
    if (datos_.size() > MAXIMO_FICHERO) {
        datos_.resize(MAXIMO_FICHERO);
        demasiado_ = true;
    }
}

LectorCampos LectorCampos::deTexto(std::string texto) {
    LectorCampos l;
    l.abierto_ = true;
    if (texto.size() > MAXIMO_FICHERO) {
        texto.resize(MAXIMO_FICHERO);
        l.demasiado_ = true;
    }
    l.datos_ = std::move(texto);
    return l;
}

bool LectorCampos::fin() {
    while (pos_ < datos_.size() && (esBlanco(datos_[pos_]) || esFinLinea(datos_[pos_])))
        ++pos_;
    return pos_ >= datos_.size() && !demasiado_;
}

bool LectorCampos::campo(std::string* valor) {
    if (error_ || !abierto_)
        return false;
    if (fin())
        return false;
    if (pos_ >= datos_.size()) { // the file went on past the bound
        error_ = true;
        return false;
    }
    std::string v;
    if (datos_[pos_] == '"') {
        size_t cierre = datos_.find('"', pos_ + 1);
        if (cierre == std::string::npos || cierre - pos_ - 1 > MAXIMO_CAMPO) {
            error_ = true;
            return false;
        }
        v = datos_.substr(pos_ + 1, cierre - pos_ - 1);
        pos_ = cierre + 1;
        // What follows the closing quote up to the separator is not part of
        // the field.
        while (pos_ < datos_.size() && datos_[pos_] != ',' && !esFinLinea(datos_[pos_]))
            ++pos_;
    } else {
        size_t fin = pos_;
        while (fin < datos_.size() && datos_[fin] != ',' && !esFinLinea(datos_[fin]))
            ++fin;
        if (fin - pos_ > MAXIMO_CAMPO || (fin >= datos_.size() && demasiado_)) {
            error_ = true;
            return false;
        }
        v = std::string(
            platform::encoding::trimBlanks(std::string_view(datos_).substr(pos_, fin - pos_)));
        pos_ = fin;
    }
    // One separator: a comma, or one line end (CR LF counts as one).
    if (pos_ < datos_.size()) {
        if (datos_[pos_] == ',') {
            ++pos_;
        } else if (datos_[pos_] == '\r') {
            ++pos_;
            if (pos_ < datos_.size() && datos_[pos_] == '\n')
                ++pos_;
        } else if (datos_[pos_] == '\n') {
            ++pos_;
        }
    }
    *valor = std::move(v);
    return true;
}

bool BuscarIconoAntiguo(const std::string& ruta, const std::string& nombre, std::string* icono) {
    LectorCampos lector(ruta);
    std::string cuenta;
    if (!lector.abierto() || !lector.campo(&cuenta))
        return false;
    std::string sinUso, nombreIcono, fichero;
    while (lector.campo(&sinUso)) {
        if (!lector.campo(&nombreIcono) || !lector.campo(&fichero))
            return false;
        if (nombreIcono == nombre) {
            *icono = fichero;
            return true;
        }
    }
    return false;
}

bool MigrarConexiones() {
    std::string directorio = DirectorioPrograma();
    LectorCampos lista(directorio + "cnx.glb");
    if (lista.abierto()) {
        if (MensajePregunta(preguntaConversion(directorio)) != BOTON_SI)
            return true;
        const auto& b = biblioteca();
        if (b.conexionExistente && b.obtenerConexionVieja && b.definirConexion) {
            std::string nombre, base;
            while (lista.campo(&nombre) && lista.campo(&base))
                convertir(directorio, nombre, base);
        }
    }
    borrarFicherosViejos(directorio);
    return true;
}

} // namespace cliente
