// Time as the programs of the machine see it: the millisecond tick count and
// sleeps. Both run faster by the factor in $MIRASOL_ESCALA (default 1), so
// that tests of behaviour measured in seconds or minutes (the library's
// 20-second call limit, the simulator's delays) run quickly; the factor is
// read once per process.
#pragma once

#include "platform/api.h"

#include <cstdint>

namespace platform::clock {

// Milliseconds since an arbitrary start, wrapping at 2^32 (the system's tick
// count). With a scale factor N the count advances N milliseconds per real one.
PLATFORM_API uint32_t tickCount();

// Sleeps `ms` milliseconds of machine time (ms / N real ones). 0 yields the
// processor once.
PLATFORM_API void sleepMs(uint32_t ms);

// The scale factor in use (>= 1).
PLATFORM_API double scale();

} // namespace platform::clock
