// How programs and modules are looked up by name: a list of Windows
// directories tried in order, with a default extension for bare names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::search {

// Whether the name says where it lives: a drive or a directory separator.
bool hasDirectoryPart(std::string_view name);

// `name` with `extension` (".exe", ".dll") appended when its last component
// has no extension of its own.
std::string withDefaultExtension(std::string_view name, std::string_view extension);

// "<directory>\<name>", without doubling the separator of a root ("C:\").
std::string join(std::string_view directory, std::string_view name);

// The directory of the running program (Windows path, no trailing "\").
std::string applicationDirectory();

// The first regular file `name` in `directories`; a name with a directory
// part is taken as it stands. With `machineOnly` a file that is not the
// machine's own (machine::contains: one on the host-root drive, or behind a
// link that leads out of the machine) is passed over as if it were not
// there. Gives the Windows path, or none.
std::optional<std::string> find(std::string_view name, std::string_view extension,
                                const std::vector<std::string>& directories,
                                bool machineOnly = false);

} // namespace platform::search
