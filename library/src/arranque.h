// The library's start-up and unload: iniciar and iniciarEx, the main-window
// hook with its dropped-file queue, and the unload sequence. The top of the
// library: it calls into every module and no module calls it.
#pragma once

namespace mirasol {

// The unload sequence: ends the modal task, hangs up, restores the name
// servers and the modem and releases the dial-up libraries. Runs once per
// process, and only in a process that initialised the library. At the end of
// the process it runs from an exit handler, after the destructors of static
// objects made since the first iniciar: what desconectar and the restores
// use must not be such an object (make it at first use with new, or give it
// no destructor).
void descargarBiblioteca();
// When the library is unloaded from a running process (dlclose): frees the
// library-wide state (nothing at the end of the process).
void liberarEstadoBiblioteca();

} // namespace mirasol
