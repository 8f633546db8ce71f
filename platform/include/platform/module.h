// Loading named ".dll" modules (shared objects) and finding their functions.
#pragma once

#include "platform/api.h"

#include <string_view>

namespace platform::module {

using Module = void*;

// Loads `name` (".dll" added when it has no extension) from the application's
// directory, then C:\WINDOWS\SYSTEM, then C:\WINDOWS; a name with a directory
// part is loaded as it stands. Null when it cannot be found or loaded.
PLATFORM_API Module load(std::string_view name);

// The address of an exported function, or null.
PLATFORM_API void* function(Module module, const char* name);

PLATFORM_API void unload(Module module);

} // namespace platform::module
