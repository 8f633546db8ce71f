// Bounded waits for tests: a condition checked every few milliseconds until
// it holds or the time is up, never a fixed sleep in its place.
#pragma once

#include <filesystem>
#include <functional>

namespace prueba {

// False when `condicion` still does not hold after `msReales`.
bool esperarCondicion(const std::function<bool()>& condicion, int msReales = 10000);

// The same, running the calling thread's message pump between the checks
// (for what arrives through the message queue).
bool bombearHasta(const std::function<bool()>& condicion, int msReales = 5000);

// Runs `paso` on a thread of its own and tells whether it came back without
// waiting on the FIFO `fifo`. One that waits is released by opening the
// FIFO's other end, again for each wait (a writer then meets no reader:
// SIGPIPE is ignored), so that the test goes on either way.
bool vuelveSinEsperarFifo(const std::filesystem::path& fifo, const std::function<void()>& paso);

} // namespace prueba
