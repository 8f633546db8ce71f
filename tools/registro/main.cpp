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
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return std::fflush(stdout) == 0 ? status : 1;
}
