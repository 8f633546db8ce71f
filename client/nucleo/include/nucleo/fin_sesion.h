// The end of the user's session while the program runs: SIGTERM (the
// platform's quit request, what a session manager's logout sends) and
// SIGHUP (the end of the session's terminal). The handlers only note the
// request and write a byte to a pipe that the windows' event loop watches;
// the program then ends as it ends when the user leaves it (a line up is
// hung up first, the log gets its closing line), and the CPI mode installs
// no further file.
//
// From the request on, the program asks nobody anything: every box counts
// as cancelled (the answer that changes nothing) without being shown, no
// file dialog opens, and no system dialog program is started or waited for
// (one that runs is asked to quit).
#pragma once

namespace platform::interaction {
class Provider;
}

namespace cliente {

// Installs the handlers and the interaction provider that answers for the
// boxes over the one in use. Called again after another part installed its
// own (the Qt adapter's quit request), it takes both back.
void VigilarFinSesion();

// The read end of the pipe, readable once the end is asked; -1 while the
// handlers are not installed.
int DescriptorFinSesion();

// The interaction provider that shows the boxes: the one beneath the
// session's end's provider, or the one in use when that is not installed.
platform::interaction::Provider* ProveedorEnUso();

// Whether the end was asked.
bool FinSesionPedido();

} // namespace cliente
