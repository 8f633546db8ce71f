// Modules: shared objects loaded by their Windows names with dlopen.
#include "platform/module.h"

#include "platform/files.h"
#include "search.h"

#include <dlfcn.h>

namespace platform::module {

Module load(std::string_view name, Binding binding) {
    // Unlike programs, modules are not looked for in the current directory.
    auto found = search::find(
        name, ".dll",
        {search::applicationDirectory(), files::systemDirectory(), files::windowsDirectory()});
    if (!found)
        return nullptr;
    auto host = files::toHost(*found);
    if (!host)
        return nullptr;
    return ::dlopen(host->c_str(),
                    (binding == Binding::AT_LOAD ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
}

void* function(Module module, const char* name) {
    // dlsym on a null handle would search every loaded object.
    if (!module || !name)
        return nullptr;
    return ::dlsym(module, name);
}

void unload(Module module) {
    if (module)
        ::dlclose(module);
}

} // namespace platform::module
