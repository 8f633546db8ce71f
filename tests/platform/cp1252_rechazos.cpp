// Compiled by the tests prueba_cp1252_*: without RECHAZO it compiles; with
// RECHAZO=n the literal of case n does not compile, and the compiler names
// the reason.
#include "platform/cp1252.h"

using namespace platform::encoding::literals;

#ifndef RECHAZO
[[maybe_unused]] const char* const BIEN = "Compañías, ¿1º?, 10 €"_cp1252;
#elif RECHAZO == 1
[[maybe_unused]] const char* const MAL = "Ŝ"_cp1252; // U+015C: not in Windows-1252
#elif RECHAZO == 2
[[maybe_unused]] const char* const MAL = "→"_cp1252; // U+2192
#elif RECHAZO == 3
[[maybe_unused]] const char* const MAL = "\u0081"_cp1252; // a C1 control (an unassigned byte)
#elif RECHAZO == 4
[[maybe_unused]] const char* const MAL = "a\0b"_cp1252;
#elif RECHAZO == 5
[[maybe_unused]] const char* const MAL = "\xF1"_cp1252; // a Windows-1252 byte, not UTF-8
#endif
