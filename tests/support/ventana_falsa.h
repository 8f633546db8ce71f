// A toolkit window for tests without a toolkit: it keeps its state and notes
// what was done to it, so that tests of the window layer and of its users
// (hooks, modal runs) can register a window and look at it afterwards.
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

namespace prueba {

class VentanaFalsa : public platform::window::Native {
public:
    std::string titulo = "Principal";
    std::string clase = "FormPrincipal";
    bool visible = true, minimizada = false, habilitada = true, aceptaFicheros = false;
    // "show <command>", "lower", "raise", "foreground", in order.
    std::vector<std::string> hechos;

    std::string title() override { return titulo; }
    bool isVisible() override { return visible; }
    bool isMinimized() override { return minimizada; }
    void show(int command) override {
        hechos.push_back("show " + std::to_string(command));
        visible = command != platform::window::SW_HIDE;
        minimizada = command == platform::window::SW_MINIMIZE ||
                     command == platform::window::SW_SHOWMINIMIZED;
    }
    void lower() override { hechos.push_back("lower"); }
    void raise() override { hechos.push_back("raise"); }
    void setForeground() override { hechos.push_back("foreground"); }
    void setEnabled(bool enabled) override { habilitada = enabled; }
    bool isEnabled() override { return habilitada; }
    void acceptDrops(bool accept) override { aceptaFicheros = accept; }
    std::string className() override { return clase; }
};

} // namespace prueba
