// The dialler: connections over a modem's serial port.
//
// A dial resolves the entry and its device, publishes the connection's
// handle, opens the port, resets and initialises the modem, dials, and after
// CONNECT logs in (identity and password prompts) until the network accepts;
// the IP configuration may come with or after the acceptance. A watcher
// thread per connection then waits on the idle line (no CPU) for the IP line
// and for a drop; when the entry asks for it, it redials a dropped line.
// Hang-up abandons whatever the connection is doing and releases it in the
// background; afterwards its handle is unknown.
#pragma once

#include "platform/ras.h"

#include <cstdint>

namespace platform::ras::dialer {

// Redialling after a drop: this many attempts, this long apart (machine ms).
inline constexpr int REDIAL_ATTEMPTS = 3;
inline constexpr uint32_t REDIAL_PAUSE_MS = 5000;

// How long the network may take to prompt for the login and to answer it,
// and to send the IP configuration after accepting (machine ms). The network
// answers each prompt within 30 s; its IP delay is configurable.
inline constexpr uint32_t LOGIN_STEP_MS = 60000;
inline constexpr uint32_t IP_WAIT_MS = 120000;
// How long after the acceptance a line is still taken as having come with
// it (real ms).
inline constexpr int IP_GRACE_MS = 20;

uint32_t dial(const DialParams* params, Connection* connection);
uint32_t status(Connection connection, ConnectionStatus* status);
uint32_t hangUp(Connection connection);
uint32_t projection(Connection connection, uint32_t code, void* record, uint32_t* size);

// Abandons every connection and waits (bounded) for their threads: run when
// the shared object is unloaded or the process exits.
void releaseAll();

} // namespace platform::ras::dialer
