// Helper of the registry tests: a second process writing into a machine.
//
//   escritor_registro DIR lote PREFIX N
//       writes N DWORD values PREFIX<i> = i under HKLM "Compartida" and, on
//       the way, creates the keys "Compartida\Sub0".."Sub9" (the other writer
//       creates the same ones); exit status 0 when every call succeeded.
//   escritor_registro DIR sin-fin PREFIX
//       writes binary values PREFIX<i> under HKLM "Escritor" until killed,
//       with a key created and deleted around each one, and prints "i\n" on
//       standard output once value i is committed.
//   escritor_registro DIR relevo
//       replaces HKLM "Relevo" with a new "Relevo\A\B" holding the DWORD
//       "v" = i, one write for each i, until killed, and prints "i\n" once
//       value i is committed: that path always exists, but as keys that keep
//       changing under it.
#include "escritor_registro.h"

#include "platform/machine.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace reg = platform::registry;

namespace {

int fallo(const char* que, reg::Status st) {
    std::fprintf(stderr, "escritor_registro: %s: %d\n", que, static_cast<int>(st));
    return 1;
}

int lote(const std::string& prefijo, int n) {
    reg::Key clave = 0;
    if (auto st = reg::createKey(reg::LOCAL_MACHINE, "Compartida", &clave); st != reg::OK)
        return fallo("createKey", st);
    for (int i = 0; i < n; ++i) {
        uint32_t valor = static_cast<uint32_t>(i);
        if (auto st = reg::setValue(clave, prefijo + std::to_string(i), reg::REG_DWORD, &valor, 4);
            st != reg::OK)
            return fallo("setValue", st);
        reg::Key sub = 0;
        if (auto st = reg::createKey(clave, "Sub" + std::to_string(i % 10), &sub); st != reg::OK)
            return fallo("createKey Sub", st);
        reg::closeKey(sub);
    }
    reg::closeKey(clave);
    return 0;
}

int sinFin(const std::string& prefijo) {
    reg::Key clave = 0;
    if (auto st = reg::createKey(reg::LOCAL_MACHINE, "Escritor", &clave); st != reg::OK)
        return fallo("createKey", st);
    for (uint32_t i = 0;; ++i) {
        reg::Key temporal = 0;
        if (auto st = reg::createKey(clave, "Temporal\\A\\B", &temporal); st != reg::OK)
            return fallo("createKey Temporal", st);
        reg::setValue(temporal, "x", reg::REG_DWORD, &i, 4);
        reg::closeKey(temporal);
        auto datos = prueba::contenidoEscritor(i);
        if (auto st = reg::setValue(clave, prefijo + std::to_string(i), reg::REG_BINARY,
                                    datos.data(), static_cast<uint32_t>(datos.size()));
            st != reg::OK)
            return fallo("setValue", st);
        std::string linea = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, linea.data(), linea.size()) !=
            static_cast<ssize_t>(linea.size()))
            return 1;
        if (auto st = reg::deleteKey(clave, "Temporal"); st != reg::OK)
            return fallo("deleteKey", st);
    }
}

int relevo() {
    for (uint32_t i = 0;; ++i) {
        auto st = reg::atomically([i] {
            auto borrado = reg::deleteKey(reg::LOCAL_MACHINE, "Relevo");
            if (borrado != reg::OK && borrado != reg::NOT_FOUND)
                return borrado;
            return reg::writeDword(reg::LOCAL_MACHINE, "Relevo\\A\\B", "v", i);
        });
        if (st != reg::OK)
            return fallo("relevo", st);
        std::string linea = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, linea.data(), linea.size()) !=
            static_cast<ssize_t>(linea.size()))
            return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    platform::machine::setRoot(argv[1]);
    std::string modo = argv[2];
    if (modo == "lote" && argc == 5)
        return lote(argv[3], std::atoi(argv[4]));
    if (modo == "sin-fin" && argc == 4)
        return sinFin(argv[3]);
    if (modo == "relevo")
        return relevo();
    return 2;
}
