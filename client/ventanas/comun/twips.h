// Lengths of the windows' design are twips; the screen has 15 twips a pixel.
#pragma once

namespace cliente {

inline constexpr int TWIPS_POR_PIXEL = 15;

constexpr int aPixeles(int twips) {
    return twips / TWIPS_POR_PIXEL;
}
constexpr int aTwips(int pixeles) {
    return pixeles * TWIPS_POR_PIXEL;
}

} // namespace cliente
