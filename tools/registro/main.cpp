// mirasol-reg: the machine's registry editor (commands: mirasol-reg --help).
#include "linea_ordenes.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string out;
    std::string err;
    int status =
        regedit::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), &out, &err);
    bool written =
        std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    if (!written)
        err += "mirasol-reg: no se puede escribir la salida\n";
    std::fwrite(err.data(), 1, err.size(), stderr);
    return written ? status : 1;
}
