// mirasol-marcar: a command-line dialler over mirasol.dll (see marcar.h).
#include "marcar.h"

#include <iostream>

int main(int argc, char** argv) {
    // Each message as it happens, in order with those of started programs.
    std::cout << std::unitbuf;
    return marcar::ejecutar(argc, argv, std::cout, std::cerr);
}
