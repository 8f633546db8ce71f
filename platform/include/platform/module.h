// Loading named ".dll" modules (shared objects) and finding their functions.
#pragma once

#include <string_view>

namespace platform::module {

using Module = void*;

// Loads `name` (".dll" added when it has no extension) from the application's
// directory, then C:\WINDOWS\SYSTEM, then C:\WINDOWS; a name with a directory
// part is loaded as it stands. Null when it cannot be found or loaded.
Module load(std::string_view name);

// The address of an exported function, or null.
void* function(Module module, const char* name);

void unload(Module module);

} // namespace platform::module
