// The dial-up networking stand-in as the library sees it: rasapi32.dll and
// rnaph.dll of the build loaded by path, their functions looked up by name;
// and the registry entries a test machine needs to dial (a modem, an entry).
#pragma once

#include "platform/ras.h"

#include <cstdint>
#include <string>

namespace prueba {

struct AccesoRemoto {
    platform::ras::RasDialA dial;
    platform::ras::RasGetConnectStatusA estado;
    platform::ras::RasGetErrorStringA textoError;
    platform::ras::RasHangUpA colgar;
    platform::ras::RasEditPhonebookEntryA editarEntrada;
    platform::ras::RasGetProjectionInfoA proyeccion;
    platform::ras::RasGetEntryPropertiesA leerEntrada;
    platform::ras::RasSetEntryPropertiesA escribirEntrada;
    platform::ras::RasValidateEntryNameA validarNombre;
    platform::ras::RasEnumDevicesA dispositivos;
    platform::ras::RasDeleteEntryA borrarEntrada;
};

// Loaded once per process and never unloaded; a missing function fails the
// test that asked.
const AccesoRemoto& accesoRemoto();

// Adds a modem key (the next of the modem class) with these values; the
// name is Windows-1252.
void instalarModem(const std::string& nombre, const std::string& userInit = "E0V1",
                   const std::string& puerto = "COM1", bool registro = false);

// Stores an entry of the default phonebook for a device.
void escribirEntrada(const std::string& nombre, const std::string& tipo,
                     const std::string& dispositivo, uint32_t opciones = 0);

// The dial parameters of the demo entry "---mirasol---" with this number and
// login (each cut to its field).
platform::ras::DialParams parametrosDemo(const std::string& numero = "900555010",
                                         const std::string& usuario = "demo@cpi",
                                         const std::string& clave = "demo");

// The status of a connection (error 6 and phase 0 once it is unknown).
platform::ras::ConnectionStatus estadoDe(platform::ras::Connection conexion);

} // namespace prueba
