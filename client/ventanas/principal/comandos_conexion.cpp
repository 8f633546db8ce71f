// The connection commands of the main window.
#include "principal/comandos_conexion.h"

#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/form_sel_conexion.h"
#include "dialogos/frm_llamada_espera.h"
#include "nucleo/conexiones.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "nucleo/servicios.h"
#include "nucleo/ultramar.h"
#include "platform/encoding.h"
#include "principal/flujo_conexion.h"
#include "principal/form_arranque.h"

#include <vector>

namespace cliente {
namespace {

std::string maquinaDe(const QString& texto) {
    std::string s;
    aMaquina(texto, &s);
    return s;
}

// A chosen connection as the window's signal carries it: the names keep
// their NUL separators (which no text conversion lets through).
std::string elegidaDe(const QString& texto) {
    // Text without a NUL is a single name and goes back without a terminator.
    if (!texto.contains(QChar(0)))
        return maquinaDe(texto);
    std::string r;
    // "Casa", NUL, "Oficina" comes back as both names with a NUL after each. Skipping empty parts
    // keeps a trailing NUL in the text from adding a nameless entry.
    for (const QString& nombre : texto.split(QChar(0), Qt::SkipEmptyParts)) {
        r += maquinaDe(nombre);
        r += '\0';
    }
    return r;
}

} // namespace

// Sorts out the predefined names first, asks once, and then deletes; nothing is removed before the
// user accepts.
void BorrarConexiones(const std::string& elegida) {
    std::vector<std::string> borrables;
    for (const std::string& nombre : SepararElegidas(elegida)) {
        if (EsPredefinida(nombre)) {
            MensajeError(QStringLiteral("No se puede eliminar la conexión ") + deMaquina(nombre) +
                         ".");
            continue;
        }
        borrables.push_back(nombre);
    }
    // When every name was refused, or none was given, there is nothing to confirm.
    if (borrables.empty())
        return;
    QString confirmacion =
        borrables.size() == 1
            ? QStringLiteral("Esto eliminará la conexión ") + deMaquina(borrables.front()) + "."
            : QStringLiteral("¿Desea eliminar todas las conexiones seleccionadas?");
    if (MensajeConfirmacion(confirmacion) != BOTON_ACEPTAR)
        return;
    FormArranque* f = formArranque();
    for (const std::string& nombre : borrables) {
        std::string icono = std::string(CLAVE_MIRASOL) + "\\iconos\\" + nombre;
        // The icon's key is named after the connection and goes even when the library offers no
        // borrarConexion entry.
        if (ExisteClave({HKEY_CURRENT_USER, icono, {}}))
            BorrarClave(HKEY_CURRENT_USER, icono);
        if (biblioteca().borrarConexion)
            biblioteca().borrarConexion(nombre.c_str());
    }
    // Done once after the loop, so that icons and menus reflect all the deletions; without a main
    // window there is nothing to redraw.
    if (f) {
        f->CargarIconos();
        f->ActualizarMenus();
    }
}

void ModificarConexion(const std::string& nombre) {
    // An empty name opens no wizard.
    if (!nombre.empty())
        MostrarAsistente(PROPOSITO_MODIFICAR, nombre);
}

// The first two members are hooks that the window calls for an answer; the rest are signals. The
// window is also the context object of each connection, so they end with it.
void ConectarComandosConexion(FormArranque* v) {
    v->elegirConexion = [](const QString& titulo) { return ElegirConexion(titulo); };
    v->contarConexiones = ContarConexiones;
    QObject::connect(v, &FormArranque::definirConexionPedido, v,
                     [] { MostrarAsistente(PROPOSITO_DEFINIR); });
    QObject::connect(v, &FormArranque::modificarConexionPedido, v,
                     [](const QString& n) { ModificarConexion(maquinaDe(n)); });
    // This command can carry several names, so it converts with elegidaDe to keep the separators;
    // the icon and modify commands take one name and use maquinaDe.
    QObject::connect(v, &FormArranque::borrarConexionPedido, v,
                     [](const QString& n) { BorrarConexiones(elegidaDe(n)); });
    QObject::connect(v, &FormArranque::crearIconoPedido, v, [](const QString& n) {
        MostrarAsistente(PROPOSITO_CREAR_ICONO, maquinaDe(n));
    });
    QObject::connect(v, &FormArranque::lineaMultiservicioPedida, v,
                     [] { MostrarLineaMultiservicio(); });
    QObject::connect(v, &FormArranque::modificarIconoPedido, v, [](const QString& n) {
        MostrarAsistente(PROPOSITO_MODIFICAR_ICONO, maquinaDe(n));
    });
}

void EnlazarFlujoConexion(FlujoConexion& flujo) {
    flujo.desactivarServicios = DesactivarServicios;
    flujo.activarServicios = ActivarServicios;
    flujo.decodificarNumero = [](const std::string& telefono) -> std::optional<NumeroEspecial> {
        TelefonoDecodificado t = AnalizarTelefono(telefono);
        // No value means an ordinary number, with no special kind to handle.
        if (!t.especial)
            return std::nullopt;
        NumeroEspecial n;
        n.tipo = t.tipo;
        // Only the TIPO_ULTRAMAR kind gets a dial string here; for other kinds marcacion keeps its
        // initial value, so tipo has to be looked at first.
        if (t.tipo == TIPO_ULTRAMAR)
            n.marcacion = CadenaMarcado(t.datos, t.numero);
        return n;
    };
    // Asked anew at each call, and reduced to whether the wait differs from zero; the length
    // itself is not passed on.
    flujo.esperaModemUltramar = [] { return LeerEsperaUltramar() != 0; };
}

} // namespace cliente
