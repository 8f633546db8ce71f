// The machine's clock, optionally running faster than the host's.
#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform::clock {

double scale() {
    static const double factor = [] {
        const char* text = std::getenv("MIRASOL_ESCALA");
        double value = text ? std::strtod(text, nullptr) : 1.0;
        // Text that is no number parses as 0 and NaN fails the comparison, so both end as 1.0,
        // like a value below 1.
        return value >= 1.0 ? value : 1.0;
    }();
    return factor;
}

uint32_t tickCount() {
    using namespace std::chrono;
    auto real = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    // Going through 64 bits makes the count wrap modulo 2^32; at scale 2, 1500000 microseconds
    // give 3000.
    return static_cast<uint32_t>(
        static_cast<uint64_t>(static_cast<double>(real) * scale() / 1000.0));
}

void sleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    // Microseconds keep short sleeps: 1 ms at scale 4 is 250.
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<int64_t>(static_cast<double>(ms) * 1000.0 / scale())));
}

} // namespace platform::clock
