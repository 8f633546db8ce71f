// Fuzz target (libFuzzer) of the REGEDIT4 reader: any bytes, read as a whole
// file and as the lines of a key, must be read or refused without a fault.
#include "regedit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<regedit::Problem> problems;
    regedit::parse(text, &problems);
    regedit::parse("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n" + text, &problems);
    std::string bytes;
    regedit::parseHexBytes(text, &bytes);
    return 0;
}
