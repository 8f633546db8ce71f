// A dial string as the modem's D command reads it: digits and the dial
// modifiers T, P, W, ",", "!", "@" and a final ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace red {

struct ElementoMarcacion {
    enum Tipo { DIGITO, PAUSA, ESPERA_TONO, GANCHO, SILENCIO };
    Tipo tipo;
    char digito = 0; // DIGITO: 0-9 * # A-D
    bool pulsos = false;
};

struct Marcacion {
    std::string texto; // as written after D
    std::vector<ElementoMarcacion> elementos;
    bool voz = false;    // ends with ";": back to command mode after dialling
    bool pulsos = false; // the mode in force when dialling began (ATP/ATT)
};

// Parses `texto` (what follows "D" on the command line). Blanks, "-", "(" and
// ")" are ignored and "R" is accepted and ignored; any other character, or
// anything after ";", makes the command fail.
bool analizarMarcacion(std::string_view texto, bool pulsos, Marcacion* m);

} // namespace red
