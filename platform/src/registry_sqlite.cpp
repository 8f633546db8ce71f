// The registry on SQLite (to be written).
#include "platform/registry.h"

namespace platform::registry {
void closeStore() {}
} // namespace platform::registry
