// The fixture of the tests that dial the access network simulator through
// the library's exports alone: a fresh installed machine with its own
// simulator, the scripted boxes and programs, a main window, and the library
// started on it (the first start's entry editor confirmed).
#pragma once

#include "apoyo_biblioteca.h"
#include "dialogos_guionizados.h"
#include "espera.h"
#include "maquina.h"
#include "mirasol.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "red.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace prueba {

inline const char* const CLAVE_GENERAL = "Software\\Castamar\\Mirasol\\general";
inline const char* const CLAVE_MODEM = "System\\CurrentControlSet\\Services\\Class\\Modem\\0000";
inline const char* const CLAVE_UBICACION = "Plataforma\\Telefonia\\Ubicaciones\\1";
inline const char* const PROPIEDADES_MARCADO = "C:\\WINDOWS\\propmarc.exe";

// The machine's own name servers, and a connection's (10.1.2.3 in the
// records' form).
inline const char* const LISTA_MAQUINA = "192.0.2.1,192.0.2.2";
inline constexpr uint32_t DNS_PRUEBA = 10 | 1 << 8 | 2 << 16 | 3u << 24;
inline const char* const ACCESO = "900555010";

// A text of the library's catalogue: lines in UTF-8, joined by line feeds,
// in Windows-1252.
std::string mensaje(std::initializer_list<const char*> lineas);
std::string mensajeErrorMarcado();
std::string mensajeDialogoUbicaciones();
std::string mensajeSinUbicacion();

std::optional<std::string> valorMaquina(const std::string& ruta, const std::string& nombre);

// The threads of this process.
size_t hilosDelProceso();

class ConexionSimulada : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The simulator's configuration: the demo world's, with a provider
    // server of the test's own.
    virtual std::string configuracionRed();

    // Starts the library as mirasol.exe does; the start-up code.
    int16_t arrancar();
    // Polls conexionEstablecida every 5 ms until it reports `estado`.
    bool esperarEstado(int16_t estado, int msReales = 20000);
    // Calls desconectar until it answers 1 (bounded).
    bool desconectarDelTodo();

    // The simulator's log, and the dial strings of its calls in order.
    std::vector<std::string> registro();
    std::vector<std::string> llamadas();
    void vaciarRegistro();
    // The next box is the library's error box with this text.
    void esperarError(const std::string& texto);
    void esperarPregunta(const std::string& texto, int respuesta);
    // Changes a field of the stored phonebook entry (the record's bytes).
    void cambiarEntrada(const std::function<void(platform::ras::Entry&)>& cambio);

    MaquinaTemporal maquina;
    ProveedorGuionizado cajas;
    VentanaRegistrada ventana;
    std::optional<RedSimulada> red;
};

} // namespace prueba
