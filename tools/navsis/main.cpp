// navsis.exe: opens its start page in the host's own web browser. The page
// is where the library writes it for a browser that keeps its start page in
// an INI file (navsis.ini beside the program, [Main] "Home Page"), or the
// command line's first argument. The browser is started without a shell,
// and navsis ends when it ends, with its exit code (1 when there was no
// page or no browser could be started).
#include "navsis.h"
#include "pagina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    std::string pagina;
    if (argc > 1)
        pagina = platform::encoding::fromUtf8(argv[1]);
    else
        pagina = platform::files::readProfileString(
            navegador::rutaIni(platform::process::ownPath()), "Main", "Home Page");
    std::optional<std::string> direccion = navsis::direccionAnfitrion(pagina);
    if (!direccion) {
        std::fprintf(stderr, "navsis: no hay página que abrir (%s)\n",
                     platform::encoding::toPrintableUtf8(pagina).c_str());
        return 1;
    }
    for (const auto& orden : navsis::ordenesNavegador(std::getenv("BROWSER"), *direccion)) {
        std::vector<char*> args;
        for (const std::string& a : orden)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t hijo = 0;
        if (posix_spawnp(&hijo, args[0], nullptr, nullptr, args.data(), environ) != 0)
            continue;
        int estado = 0;
        pid_t fin;
        do
            fin = waitpid(hijo, &estado, 0);
        while (fin < 0 && errno == EINTR);
        return fin == hijo && WIFEXITED(estado) ? WEXITSTATUS(estado) : 1;
    }
    std::fprintf(stderr, "navsis: no se ha podido arrancar el navegador\n");
    return 1;
}
