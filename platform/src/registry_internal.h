// What the registry offers the platform's other services. Internal to the
// platform library.
#pragma once

namespace platform::registry::detail {

// Ends the read that the live ReadSnapshots share, if one is open: called
// before the process waits for its user or for another program (a box, a
// dialog, a system program run modally, a step of the message pump), whose
// writes the reads after the wait must see.
void endSharedRead();

} // namespace platform::registry::detail
