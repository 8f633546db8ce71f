// The registry's listings, over any store: they use only the enumeration of
// registry.h.
#include "platform/registry.h"

namespace platform::registry {

namespace {

template <typename Enumerate>
std::vector<std::string> names(Key parent, std::string_view path, Enumerate enumerate) {
    std::vector<std::string> all;
    Key key = 0;
    // A key that cannot be opened gives an empty list, just like a key with no entries.
    if (openKey(parent, path, &key) != OK)
        return all;
    std::string name;
    // Rising indexes let each step continue after the row last answered instead of counting from
    // the first; that position belongs to this handle, so other listings of the same key do not
    // disturb it.
    for (uint32_t i = 0; enumerate(key, i, &name) == OK; ++i)
        all.push_back(name);
    closeKey(key);
    return all;
}

} // namespace

std::vector<std::string> subkeyNames(Key parent, std::string_view path) {
    return names(parent, path, [](Key k, uint32_t i, std::string* n) { return enumKey(k, i, n); });
}

std::vector<std::string> valueNames(Key parent, std::string_view path) {
    // The lambda leaves type and data to their default arguments, which a plain function pointer
    // would not carry.
    return names(parent, path,
                 [](Key k, uint32_t i, std::string* n) { return enumValue(k, i, n); });
}

} // namespace platform::registry
