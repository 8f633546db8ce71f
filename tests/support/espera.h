// Bounded waits for tests: a condition checked every few milliseconds until
// it holds or the time is up, never a fixed sleep in its place.
#pragma once

#include <functional>

namespace prueba {

// False when `condicion` still does not hold after `msReales`.
bool esperarCondicion(const std::function<bool()>& condicion, int msReales = 10000);

// The same, running the calling thread's message pump between the checks
// (for what arrives through the message queue).
bool bombearHasta(const std::function<bool()>& condicion, int msReales = 5000);

} // namespace prueba
