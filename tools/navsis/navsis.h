// navsis.exe's two decisions: which address the host browser gets for a
// start page of the machine, and which host commands open it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace navsis {

// The host address of a start page (Windows-1252): a page of the machine
// ("file:///c|/castamar/html/dir.htm", "C:\castamar\mirasol.htm") becomes
// the host file's "file://" address (its bytes percent-encoded); http,
// https and ftp addresses pass unchanged (as UTF-8). Anything else (other
// schemes, a drive the machine does not have) gives none.
std::optional<std::string> direccionAnfitrion(const std::string& pagina);

// The commands to try in turn, each a program and its arguments (never a
// shell): the entries of $BROWSER (separated by ":", words by blanks, "%s"
// replaced by the address, the address appended when there is no "%s"),
// or "xdg-open <address>" when $BROWSER is unset or empty.
std::vector<std::vector<std::string>> ordenesNavegador(const char* browser,
                                                       const std::string& direccion);

} // namespace navsis
