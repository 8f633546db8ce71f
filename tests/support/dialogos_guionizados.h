// Scripted user interaction for tests: every message box, open-file dialog
// and modal program is recorded, checked against what the test said would
// come, and answered from that script. Anything unexpected fails the test.
#pragma once

#include "platform/interaction.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace prueba {

// A box as the program asked for it. Texts are Windows-1252, as given.
struct Caja {
    platform::window::Hwnd propietario = 0;
    std::string titulo;
    std::string texto;
    uint32_t estilo = 0;
};

struct ProgramaModal {
    platform::window::Hwnd propietario = 0;
    std::string lineaOrden;
};

// Installs itself as the provider for its lifetime and puts the previous one
// back when destroyed. An expectation that never came fails the test then.
class ProveedorGuionizado : public platform::interaction::Provider {
public:
    ProveedorGuionizado();
    ~ProveedorGuionizado() override;
    ProveedorGuionizado(const ProveedorGuionizado&) = delete;
    ProveedorGuionizado& operator=(const ProveedorGuionizado&) = delete;

    // The next box has this caption and text (and this style, when given)
    // and is answered `respuesta` (IDOK, IDCANCEL, IDYES, IDNO).
    void esperar(std::string titulo, std::string texto, int respuesta);
    void esperar(std::string titulo, std::string texto, uint32_t estilo, int respuesta);
    // The next open-file dialog gives `ruta` (none: the user cancelled).
    void esperarFichero(std::optional<std::string> ruta);
    // The next modal program is `lineaOrden` and ends with `codigo` (none:
    // it could not be started).
    void esperarPrograma(std::string lineaOrden, std::optional<uint32_t> codigo);

    // Transcripts, in the order the program asked.
    std::vector<Caja> cajas() const;
    std::vector<platform::interaction::OpenFileRequest> ficheros() const;
    std::vector<ProgramaModal> programas() const;
    // Expectations not met yet.
    size_t pendientes() const;

    int messageBox(platform::window::Hwnd owner, std::string_view text, std::string_view caption,
                   uint32_t style) override;
    std::optional<std::string>
    openFile(const platform::interaction::OpenFileRequest& request) override;
    std::optional<uint32_t> runModal(std::string_view commandLine,
                                     platform::window::Hwnd owner) override;

private:
    struct CajaEsperada {
        std::string titulo, texto;
        std::optional<uint32_t> estilo;
        int respuesta;
    };
    struct ProgramaEsperado {
        std::string lineaOrden;
        std::optional<uint32_t> codigo;
    };

    mutable std::mutex cerrojo_;
    platform::interaction::Provider* anterior_;
    std::deque<CajaEsperada> cajasEsperadas_;
    std::deque<std::optional<std::string>> ficherosEsperados_;
    std::deque<ProgramaEsperado> programasEsperados_;
    std::vector<Caja> cajas_;
    std::vector<platform::interaction::OpenFileRequest> ficheros_;
    std::vector<ProgramaModal> programas_;
};

} // namespace prueba
