// Dial string parser.
#include "marcacion.h"

#include <cctype>

namespace red {

// Turns a dial string into a list of steps in a single pass from left to right. T and P add no
// step but set the mode that later digits carry: starting in tone, "9P12" gives 9 in tone, then 1
// and 2 in pulse. When it returns false, `m` holds only the steps parsed so far.
bool analizarMarcacion(std::string_view texto, bool pulsos, Marcacion* m) {
    m->texto = texto;
    m->elementos.clear();
    m->voz = false;
    m->pulsos = pulsos;
    for (size_t i = 0; i < texto.size(); ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[i])));
        // After a ';' only blanks may follow: "123; " parses, while "123;4" and "123;;" fail.
        if (m->voz) {
            if (c != ' ')
                return false;
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D')) {
            m->elementos.push_back({ElementoMarcacion::DIGITO, c, pulsos});
            continue;
        }
        switch (c) {
        case 'T':
            // Only the local copy changes; m->pulsos keeps the mode in force at the start.
            pulsos = false;
            break;
        case 'P':
            pulsos = true;
            break;
        case ',':
            m->elementos.push_back({ElementoMarcacion::PAUSA});
            break;
        case 'W':
            m->elementos.push_back({ElementoMarcacion::ESPERA_TONO});
            break;
        case '!':
            m->elementos.push_back({ElementoMarcacion::GANCHO});
            break;
        case '@':
            m->elementos.push_back({ElementoMarcacion::SILENCIO});
            break;
        case ';':
            m->voz = true;
            break;
        case ' ':
        case '-':
        case '(':
        case ')':
        case 'R':
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace red
