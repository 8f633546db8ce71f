// A provider of the machine's boxes and system programs that lets everything
// go on, as a user who accepts would: OK, Yes (and OK or Cancel as the test
// says for OK/Cancel boxes); system programs count as accepted. It keeps the
// boxes' texts (UTF-8) for the test to look at.
#pragma once

#include "platform/encoding.h"
#include "platform/interaction.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prueba {

class Aceptador : public platform::interaction::Provider {
public:
    int respuestaAceptarCancelar = platform::interaction::IDOK;
    std::vector<std::string> textos;

    int messageBox(platform::window::Hwnd, std::string_view texto, std::string_view,
                   uint32_t estilo) override {
        namespace pi = platform::interaction;
        textos.push_back(platform::encoding::toUtf8(texto));
        if ((estilo & 0x0F) == pi::MB_YESNO)
            return pi::IDYES;
        return (estilo & 0x0F) == pi::MB_OKCANCEL ? respuestaAceptarCancelar : pi::IDOK;
    }
    std::optional<std::string> openFile(const platform::interaction::OpenFileRequest&) override {
        return {};
    }
    std::optional<uint32_t> runModal(std::string_view, platform::window::Hwnd) override {
        return 0;
    }
    // Whether a box whose text begins so was shown.
    bool vio(const std::string& inicio) const {
        for (const auto& t : textos)
            if (t.rfind(inicio, 0) == 0)
                return true;
        return false;
    }
};

} // namespace prueba
