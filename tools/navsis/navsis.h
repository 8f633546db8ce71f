// navsis.exe's decisions: which address the host browser gets for a start
// page of the machine, which host commands open it, and how long navsis
// stands for the browser that shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace navsis {

// The host address of a start page (Windows-1252): a page of the machine
// ("file:///c|/castamar/html/dir.htm", "C:\castamar\mirasol.htm") becomes
// the host file's "file://" address (its bytes percent-encoded); http and
// https addresses pass unchanged (as UTF-8). Anything else gives none: other
// schemes, a path without a drive, and a file that is not the machine's own
// (on the host-root drive z:, or behind a link that leads out of it).
std::optional<std::string> direccionAnfitrion(const std::string& pagina);

// The commands to try in turn, each a program and its arguments (never a
// shell), as a desktop finds the user's browser: the entries of $BROWSER
// (separated by ":", words by blanks, "%s" replaced by the address, the
// address appended when there is no "%s"), then "xdg-open <address>", then
// "x-www-browser <address>".
std::vector<std::vector<std::string>> ordenesNavegador(const char* browser,
                                                       const std::string& direccion);

// How navsis follows a browser command. The command's program and every
// process it leaves behind are navsis's (a child subreaper), so a browser
// that an opener starts in the background is followed too.
//  - Everything ended within PLAZO_ENTREGA_MS, successfully: the command
//    handed the page to a browser that was running already (as a desktop
//    opener does, or a browser that passes it to its running instance).
//    That browser's end cannot be seen, so it counts as open: navsis stays
//    until it is asked to end.
//  - Everything ended within the bound with a failure: the command could not
//    open the page; the next one is tried.
//  - Otherwise the browser was followed: navsis ends when its last process
//    ends, with the exit code of the command's program.
// The quit request (SIGTERM, also SIGINT and SIGHUP), and the end of the
// program that started navsis, end navsis at once with 0; the browser is
// left open.
inline constexpr uint32_t PLAZO_ENTREGA_MS = 30000; // machine milliseconds

enum class Fin {
    NO_ARRANCA, // the program could not be started, or failed at once
    ENTREGADA,  // the page was handed over to a running browser
    TERMINADO,  // the followed browser ended (codigo: its exit code)
    PEDIDO,     // navsis was asked to end
};
struct Resultado {
    Fin fin;
    int codigo = 0;
};

// Makes navsis the parent of what its commands leave behind, and takes the
// quit signals and the children's ends as events; once, before abrir.
// False when the system refuses.
bool prepararSeguimiento();
// Starts one command and follows it (see above) until it ends, it has
// handed the page over, or navsis is asked to end.
Resultado abrir(const std::vector<std::string>& orden);
// Waits for the quit request (or the end of the program that started
// navsis).
void esperarFinPedido();

} // namespace navsis
