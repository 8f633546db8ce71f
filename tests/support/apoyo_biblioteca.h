// What the tests of the library and of the client share: Windows-1252 texts
// written in UTF-8, a main window registered as the toolkit adapter would
// register it, the registry as the tests prepare and read it, and the
// programs of the machine that the tests replace by scripts.
#pragma once

#include "platform/window.h"
#include "ventana_falsa.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

std::string cp1252(std::string_view utf8);

// iniciar installs the library's fault handler, which ends a faulting
// process with exit code 0; a test process must crash loudly instead.
void senalesPorDefecto();

// A main window of this process: the shared window fake, registered on the
// calling thread with a default procedure that records what it receives.
class VentanaRegistrada : public VentanaFalsa {
public:
    VentanaRegistrada();
    ~VentanaRegistrada() override;

    platform::window::Hwnd hwnd() const { return hwnd_; }

    std::vector<bool> habilitaciones; // setEnabled() calls, in order
    struct Recibido {
        uint32_t mensaje;
        platform::window::WParam wParam;
        platform::window::LParam lParam;
    };
    // Messages that reached the default procedure.
    std::vector<Recibido> recibidos;

    void setEnabled(bool si) override {
        habilitaciones.push_back(si);
        VentanaFalsa::setEnabled(si);
    }

private:
    platform::window::Hwnd hwnd_;
};

// ---- the registry, through the platform (Windows-1252 texts)

// The keys the tests look at: the library's phonebook entry as the dial-up
// stand-in keeps it, the machine's TCP/IP settings, the saved name servers.
inline const char* const CLAVE_ENTRADA = "Plataforma\\AccesoRemoto\\Agenda\\---mirasol---";
inline const char* const CLAVE_TCP = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
inline const char* const CLAVE_IP = "Software\\Castamar\\Mirasol\\ip";
// The entry editor as the dial-up stand-in runs it for the library's entry.
inline const char* const EDITOR_ENTRADA = "C:\\WINDOWS\\editent.exe \"---mirasol---\"";

void escribirTexto(uint32_t raiz, const std::string& ruta, const std::string& nombre,
                   const std::string& texto);
std::optional<std::string> leerTexto(uint32_t raiz, const std::string& ruta,
                                     const std::string& nombre);
std::optional<std::vector<uint8_t>> leerBytes(uint32_t raiz, const std::string& ruta,
                                              const std::string& nombre, uint32_t* tipo = nullptr);
void borrarValor(uint32_t raiz, const std::string& ruta, const std::string& nombre);
void borrarClave(uint32_t raiz, const std::string& ruta);
bool existeClave(uint32_t raiz, const std::string& ruta);

// A shell script put in place of a program of the machine (a Windows path
// such as "C:\WINDOWS\rundll32.exe").
void ponerPrograma(const std::string& rutaWindows, const std::string& cuerpo);
// The host path of a Windows path of the current machine.
std::string rutaAnfitrion(const std::string& rutaWindows);

} // namespace prueba
