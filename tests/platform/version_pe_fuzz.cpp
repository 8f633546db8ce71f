// Fuzz target (libFuzzer) of the PE version-resource reader: any bytes, read
// as a PE image and as a version information block, must be read or refused
// without a fault.
#include "files_internal.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::files;
    auto info = detail::versionInfoOf([&](uint64_t offset, void* out, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(out, data + offset, count);
        return true;
    });
    const std::vector<uint8_t> block(data, data + size);
    for (const char* path :
         {"\\", "\\StringFileInfo\\040A04E4\\ProductVersion", "\\VarFileInfo\\Translation"}) {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        queryVersionValue(block, path, &value, &length);
        if (info)
            queryVersionValue(*info, path, &value, &length);
    }
    return 0;
}
