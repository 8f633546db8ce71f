// Letting a Qt program run while a test waits: its events for a while, or
// until a condition holds (bounded), with the machine's own message queue
// pumped too.
#pragma once

#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace prueba {

inline void bombear(int ms = 20) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// False when `condicion` did not hold within `ms`.
template <typename F> bool esperarQue(F condicion, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condicion()) {
        if (t.elapsed() > ms)
            return false;
        platform::window::pumpOnce();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace prueba
