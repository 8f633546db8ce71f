// What the library's tests share: Windows-1252 texts written in UTF-8, a
// window of this process as the toolkit adapter would register it, the
// registry as the tests prepare and read it, and the programs of the machine
// that the tests replace by scripts.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

std::string cp1252(std::string_view utf8);

// Polls the condition every 10 ms for at most `ms` milliseconds.
bool esperarQue(const std::function<bool()>& condicion, int ms = 20000);

// iniciar installs the library's fault handler, which ends a faulting
// process with exit code 0; a test process must crash loudly instead.
void senalesPorDefecto();

// A top-level window of this process: what the library does to it is
// recorded; its default procedure records the messages it receives.
class VentanaFalsa : public platform::window::Native {
public:
    VentanaFalsa();
    ~VentanaFalsa() override;

    platform::window::Hwnd hwnd() const { return hwnd_; }

    bool visible = true;
    bool minimizada = false;
    bool habilitada = true;
    std::vector<int> mostrada;        // show() commands
    std::vector<bool> habilitaciones; // setEnabled() calls
    int primerPlano = 0;              // setForeground() calls
    bool aceptaFicheros = false;

    struct Recibido {
        uint32_t mensaje;
        platform::window::WParam wParam;
        platform::window::LParam lParam;
    };
    // Messages that reached the default procedure.
    std::vector<Recibido> recibidos;

    std::string title() override { return "Falsa"; }
    bool isVisible() override { return visible; }
    bool isMinimized() override { return minimizada; }
    void show(int orden) override;
    void lower() override {}
    void setForeground() override { ++primerPlano; }
    void setEnabled(bool si) override;
    bool isEnabled() override { return habilitada; }
    void acceptDrops(bool si) override { aceptaFicheros = si; }

private:
    platform::window::Hwnd hwnd_;
};

// ---- the registry, through the platform (Windows-1252 texts)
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
