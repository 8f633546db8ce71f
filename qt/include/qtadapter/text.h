// Texts between the machine and Qt: the machine's are Windows-1252 bytes
// (registry, files, the library's exports), Qt's are QString; every program
// with windows converts at this edge and nowhere else.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qtadapter {

// A machine text as Qt shows it.
QString fromMachine(std::string_view cp1252);
// A Qt text as the machine stores it; a character that Windows-1252 lacks
// becomes "?".
std::string toMachine(const QString& text);

} // namespace qtadapter
