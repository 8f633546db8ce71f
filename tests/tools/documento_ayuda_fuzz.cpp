// Fuzz target (libFuzzer) of the help files' readers: any bytes, as a help
// document (also behind a valid signature), as a contents file and as the
// text of a paragraph, must be read or refused without a fault; what is read
// must hold up to the index and the search.
#include "documento_ayuda.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    for (const std::string& bytes : {texto, "MIRASOL-AYUDA 1\r\n#1 T\r\n" + texto}) {
        if (auto doc = ayuda::leerDocumento(bytes)) {
            ayuda::indice(*doc);
            ayuda::buscar(*doc, texto.substr(0, 40));
            for (const ayuda::Tema& tema : doc->temas)
                for (const ayuda::Bloque& b : tema.bloques)
                    ayuda::trozos(b.texto);
        }
    }
    ayuda::leerContenido(texto);
    ayuda::trozos(texto);
    return 0;
}
