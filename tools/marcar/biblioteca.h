// The exports of mirasol.dll that the command-line dialler calls, looked up
// by name in the library loaded at run time, as the user interface does.
#pragma once

#include "mirasol.h"

#include <string>

namespace marcar {

struct Biblioteca {
    decltype(&::iniciar) iniciar = nullptr;
    decltype(&::definirConexion) definirConexion = nullptr;
    decltype(&::obtenerConexion) obtenerConexion = nullptr;
    decltype(&::borrarConexion) borrarConexion = nullptr;
    decltype(&::conexionExistente) conexionExistente = nullptr;
    decltype(&::conectar) conectar = nullptr;
    decltype(&::conexionEstablecida) conexionEstablecida = nullptr;
    decltype(&::desconectar) desconectar = nullptr;
    decltype(&::vbObtenerMiDireccionIP) vbObtenerMiDireccionIP = nullptr;
    decltype(&::vbRestaurarIniciacionModem) vbRestaurarIniciacionModem = nullptr;
    decltype(&::vbObtenerComandoDirectorio) vbObtenerComandoDirectorio = nullptr;
    decltype(&::vbObtenerComandoTelecarga) vbObtenerComandoTelecarga = nullptr;
    decltype(&::vbObtenerDirectorioMirasol) vbObtenerDirectorioMirasol = nullptr;
    decltype(&::EjecutarDns) EjecutarDns = nullptr;
    decltype(&::EjecutarAplicacion) EjecutarAplicacion = nullptr;
    decltype(&::ObtenerErrorEjecucion) ObtenerErrorEjecucion = nullptr;
    decltype(&::CrearTarea) CrearTarea = nullptr;
    decltype(&::EsTareaExistente) EsTareaExistente = nullptr;
    decltype(&::TerminarTarea) TerminarTarea = nullptr;
    decltype(&::LiberarDescriptorTarea) LiberarDescriptorTarea = nullptr;
    decltype(&::vbAbrirDiarioSesiones) vbAbrirDiarioSesiones = nullptr;
    decltype(&::vbCerrarDiarioSesiones) vbCerrarDiarioSesiones = nullptr;
    decltype(&::vbEscribirDiarioSesiones) vbEscribirDiarioSesiones = nullptr;
    decltype(&::vbLeerDiarioSesiones) vbLeerDiarioSesiones = nullptr;
    decltype(&::vbLineasDiarioSesiones) vbLineasDiarioSesiones = nullptr;
};

// Loads the library (`ruta`, a Windows or host path; empty: the machine's
// installed C:\castamar\mirasol.dll, else the mirasol.dll found beside this
// program) and looks up every export. False, with the reason in `error`,
// (UTF-8) when the library or one of the exports is missing.
bool cargarBiblioteca(const std::string& ruta, Biblioteca* b, std::string* error);

} // namespace marcar
