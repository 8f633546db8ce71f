#include "espera.h"

#include "platform/window.h"

#include <chrono>
#include <thread>

namespace prueba {
namespace {

bool hasta(const std::function<bool()>& condicion, int msReales, bool bombear) {
    using namespace std::chrono;
    auto fin = steady_clock::now() + milliseconds(msReales);
    while (!condicion()) {
        if (steady_clock::now() > fin)
            return false;
        if (bombear)
            platform::window::pumpOnce();
        std::this_thread::sleep_for(milliseconds(bombear ? 2 : 5));
    }
    return true;
}

} // namespace

bool esperarCondicion(const std::function<bool()>& condicion, int msReales) {
    return hasta(condicion, msReales, false);
}

bool bombearHasta(const std::function<bool()>& condicion, int msReales) {
    return hasta(condicion, msReales, true);
}

} // namespace prueba
