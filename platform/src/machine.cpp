// Where the machine lives.
#include "platform/machine.h"

#include "platform/registry.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace platform::machine {
namespace {

std::mutex rootLock;
// Empty means not resolved yet: root() fills it once, and later changes to the environment alone
// do not move it.
std::filesystem::path currentRoot;

std::filesystem::path defaultRoot() {
    if (const char* m = std::getenv("MIRASOL_MAQUINA"); m && *m)
        return m;
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        return std::filesystem::path(d) / "mirasol" / "maquina";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "mirasol" /
           "maquina";
}

} // namespace

std::filesystem::path root() {
    std::lock_guard lock(rootLock);
    if (currentRoot.empty())
        currentRoot = defaultRoot();
    return currentRoot;
}

// An empty folder brings back the default, taken from XDG_DATA_HOME or HOME because the variable
// set here is then empty and skipped.
void setRoot(const std::filesystem::path& folder) {
    {
        std::lock_guard lock(rootLock);
        currentRoot = folder;
    }
    ::setenv("MIRASOL_MAQUINA", folder.c_str(), 1);
    // Runs after rootLock is released: the mutex is not recursive, so a call to root() from here
    // would otherwise deadlock.
    registry::closeStore();
}

std::filesystem::path registryFile() {
    return root() / "registro.db";
}

std::filesystem::path drivesDir() {
    return root() / "unidades";
}

std::filesystem::path runDir() {
    auto dir = root() / "run";
    std::error_code ignored;
    // A failure is dropped and the path returned anyway, so callers learn of it on first use.
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

bool contains(const std::filesystem::path& hostPath) {
    std::error_code error;
    auto folder = std::filesystem::canonical(root(), error);
    if (error)
        return false;
    // Unlike the root, hostPath need not exist; links in its existing part are resolved.
    auto path = std::filesystem::weakly_canonical(hostPath, error);
    if (error || !path.is_absolute())
        return false;
    // Component by component, so that /m/maquina2 is not inside /m/maquina.
    auto [end, inside] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // The root itself does not count: /m/maquina gives false, /m/maquina/run true.
    return end == folder.end() && inside != path.end();
}

} // namespace platform::machine
