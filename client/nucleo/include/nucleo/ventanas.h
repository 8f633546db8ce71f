// What the program's windows do for the modules beneath them. The modules
// that need no window of their own (the start-up's configuration of the
// country and the migration, the icon store, the installation of CPI
// files, the message boxes) reach the windows only through this, so that
// the silent CPI mode runs without the user interface until it has
// something to show. Texts are Windows-1252.
#pragma once

#include "platform/window.h"

#include <string>

namespace cliente {

// Defined in mirasol.exe and derived from in its windows' module (which is
// built with hidden visibility): its type is the program's. What it does of
// its own is a program without windows: no owner, the caption "Mirasol", no
// pointer, the country dialog cancelled, no wait window, waits that only
// sleep, the colour depth of the display (24 bits without one), nothing to
// bring up to date, and service codes dialled with nothing shown.
class __attribute__((visibility("default"))) Ventanas {
public:
    virtual ~Ventanas();
    // The main window's handle, the owner of the program's boxes; 0 while
    // there is none.
    virtual platform::window::Hwnd propietario();
    // The main window's caption; "Mirasol" while there is none.
    virtual std::string titulo();
    // What other processes see as the class of the program's main window.
    virtual std::string claseVentana();
    // The screen's pointer (a PUNTERO_ code of mensajes.h) over every window
    // of the program.
    virtual void mostrarPuntero(int codigo);
    // The country dialog: the chosen country, empty when cancelled.
    virtual std::string elegirPais();
    // The please-wait window showing `texto`, and its end.
    virtual void abrirEspera(const std::string& texto);
    virtual void cerrarEspera();
    // Lets the windows paint and pending messages run for `ms` milliseconds.
    virtual void esperar(int ms);
    // Colour depth of the display, in bits per pixel.
    virtual int profundidad();
    // The icon store or the connections changed: the icon panel and the
    // menus that follow them are brought up to date.
    virtual void iconosCambiados();
    // Dials a line service's code (vbMarcarDigitos), showing `texto` in a
    // wait window over the disabled main window while the call lasts.
    virtual void marcarCodigo(const std::string& codigo, const std::string& texto);
};

// The windows in use; until some are installed, the program has none.
Ventanas& ventanas();
// Installs the program's windows (null: none again). The caller keeps
// ownership.
void FijarVentanas(Ventanas* v);

} // namespace cliente
