// Many connections at once, for the tests and benchmarks of the user
// interface at scale: records as the library keeps them and, when asked,
// an icon for each in the icon store, written straight into the machine's
// registry as one write.
#pragma once

#include <string>

namespace prueba {

// The name of connection number `i` of conexionesMasivas (Windows-1252).
std::string nombreMasivo(int i);

// Defines connections 0 .. n - 1 (number 9005550000 + i, identity
// "usuarioI@cpiI%7", a password), each with an icon in position i when
// `conIconos` (the installation's icon files in turn, four of them), on top
// of what the registry holds.
void conexionesMasivas(int n, bool conIconos);

} // namespace prueba
