// The emulated machine: one folder that holds the registry, the drives and
// the run-time files of the programs that run inside it.
//
//   <root>/registro.db     the registry
//   <root>/unidades/c:     drive links (z: -> /), serial ports (com1 -> a tty)
//   <root>/c/WINDOWS/      Windows and system directories
//   <root>/run/            lock files and sockets of running programs
#pragma once

#include "platform/api.h"

#include <filesystem>

namespace platform::machine {

// The machine's folder: $MIRASOL_MAQUINA, else $XDG_DATA_HOME/mirasol/maquina,
// else ~/.local/share/mirasol/maquina. Read once; see setRoot.
PLATFORM_API std::filesystem::path root();

// Points this process at another machine (tests). Closes the registry store
// so that the next registry call opens the new machine's. Also sets
// MIRASOL_MAQUINA so that programs started afterwards use the same machine.
PLATFORM_API void setRoot(const std::filesystem::path& folder);

PLATFORM_API std::filesystem::path registryFile(); // <root>/registro.db
PLATFORM_API std::filesystem::path drivesDir();    // <root>/unidades
PLATFORM_API std::filesystem::path runDir();       // <root>/run (created on demand)

// Whether a host path lies inside the machine's folder once every link on
// its way is followed: a file of the machine's own drives, not one reached
// through the host-root drive z: or through a link that leads out of the
// machine. A path that does not exist (yet) is judged by the part of it
// that does. What outside data names (a provider's start document, a page)
// must pass it before it is run or opened.
PLATFORM_API bool contains(const std::filesystem::path& hostPath);

} // namespace platform::machine
