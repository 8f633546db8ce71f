// The tick count advances with real time.
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Reloj, AvanzaConElTiempo) {
    uint32_t antes = platform::clock::tickCount();
    platform::clock::sleepMs(20);
    uint32_t transcurrido = platform::clock::tickCount() - antes;
    EXPECT_GE(transcurrido, 19u);
    EXPECT_LT(transcurrido, 2000u);
}
