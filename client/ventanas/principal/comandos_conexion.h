// The main window's connection commands around the wizard: define, modify,
// create and modify icons, and delete one or several connections.
#pragma once

#include <string>

namespace cliente {

class FormArranque;
class FlujoConexion;

// Deletes the connections of a chosen connection (one name, or names each
// followed by a NUL character): predefined ones refused one box each, one
// confirmation for the rest, their icons removed, the menus brought up to
// date.
void BorrarConexiones(const std::string& elegida);

// The wizard for "Modificar conexión" with a chosen name.
void ModificarConexion(const std::string& nombre);

// Connects the main window's connection and icon commands to the wizard,
// the chooser and the deletion, its line-services item to frmLlamadaEspera,
// and its count to ContarConexiones (nucleo/conexiones.h).
void ConectarComandosConexion(FormArranque* ventana);

// Gives the connect workflow its hooks: the line services switched off
// before a dial and on after it (DesactivarServicios, ActivarServicios),
// the decoding of a special number into its kind and dial string, and
// whether the extra modem wait of international access is set.
void EnlazarFlujoConexion(FlujoConexion& flujo);

} // namespace cliente
