/*
 * Polls a condition against a steady-clock deadline, with or without running the message pump
 * between checks. The FIFO check builds on the same wait: it runs a step on another thread, gives
 * it five seconds, and then keeps opening the FIFO until the step gets free.
 */
#include "espera.h"

#include "platform/window.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace prueba {
namespace {

// The condition is checked before the clock, so it runs at least once even with msReales = 0.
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

bool vuelveSinEsperarFifo(const std::filesystem::path& fifo, const std::function<void()>& paso) {
    ::signal(SIGPIPE, SIG_IGN);
    // The future's destructor waits for the thread, so a step still blocked on the FIFO would hang
    // the return; hence the release loop below.
    auto hecho = std::async(std::launch::async, paso);
    bool vuelve = esperarCondicion(
        [&] { return hecho.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
    // Each open of the other end releases one wait.
    if (!vuelve)
        esperarCondicion(
            [&] {
                ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
                // On Linux, opening a FIFO with O_RDWR does not block and counts as both reader
                // and writer, so it wakes a waiter at either end.
                return hecho.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            60000);
    return vuelve;
}

} // namespace prueba
