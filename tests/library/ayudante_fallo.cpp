// A program that loads mirasol.dll, initialises it with a title, leaves the
// machine's name servers and modem changed as a connection would, and then
// ends in the way its second argument names:
//   segv, abort   an unhandled fault
//   muerte        killed (SIGKILL), without the library's unload
//   salida        a normal end
//   descarga      unloads the library (exit code 3 when that did not restore),
//                 changes the machine again, then ends
// Usage: ayudante_fallo <mirasol.dll> <way> <title>
#include "mirasol.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <signal.h>
#include <string>

namespace reg = platform::registry;

namespace {

void cambiarMaquina() {
    reg::writeString(reg::LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP",
                     "NameServer", "127.77.0.1,192.0.2.1,192.0.2.2");
    reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\ip", "dnsGuardado",
                     "192.0.2.1,192.0.2.2");
    reg::writeString(reg::LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Modem\\0000",
                     "UserInit", "E0V1S7=1");
    reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                     "inicModemGuardado", "E0V1");
    reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                     "nombreModemGuardado",
                     "M\xF3"
                     "dem");
}

// A real invalid access, not one that the sanitizers turn into a report.
__attribute__((no_sanitize("undefined", "address"))) void fallar() {
    *static_cast<volatile int*>(nullptr) = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    void* biblioteca = dlopen(argv[1], RTLD_NOW);
    if (!biblioteca) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto iniciar_ = reinterpret_cast<decltype(&iniciar)>(dlsym(biblioteca, "iniciar"));
    if (!iniciar_)
        return 2;
    iniciar_(argv[3], 0);
    cambiarMaquina();
    const char* modo = argv[2];
    if (std::strcmp(modo, "segv") == 0)
        fallar();
    if (std::strcmp(modo, "abort") == 0)
        std::abort();
    if (std::strcmp(modo, "muerte") == 0)
        ::raise(SIGKILL);
    if (std::strcmp(modo, "descarga") == 0) {
        dlclose(biblioteca);
        std::string lista;
        reg::readString(reg::LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD\\MSTCP",
                        "NameServer", &lista);
        if (lista != "192.0.2.1,192.0.2.2")
            return 3; // the unload did not restore
        cambiarMaquina();
    }
    return 0;
}
