// Loading named ".dll" modules (shared objects) and finding their functions.
#pragma once

#include "platform/api.h"

#include <string_view>

namespace platform::module {

using Module = void*;

// When a module's functions and those of the libraries it brings are bound:
// all at the load, which fails when one is missing (as a Windows module's
// imports are), or each when it is first called.
enum class Binding { AT_LOAD, WHEN_CALLED };

// Loads `name` (".dll" added when it has no extension) from the application's
// directory, then C:\WINDOWS\SYSTEM, then C:\WINDOWS; a name with a directory
// part is loaded as it stands. Null when it cannot be found or loaded.
PLATFORM_API Module load(std::string_view name, Binding binding = Binding::AT_LOAD);

// The address of an exported function, or null.
PLATFORM_API void* function(Module module, const char* name);

PLATFORM_API void unload(Module module);

} // namespace platform::module
