// Fuzz target (libFuzzer) of the PE resource reader: any bytes, read as a
// PE image for its version information and its icons, and as a version
// information block, must be read or refused without a fault; a resource
// read is never larger than asked.
#include "files_internal.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::files;
    auto info = detail::versionInfoOf([&](uint64_t offset, void* out, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        if (count != 0)
            std::memcpy(out, data + offset, count);
        return true;
    });
    std::string_view image(reinterpret_cast<const char*>(data), size);
    for (uint32_t type : {RT_GROUP_ICON, RT_ICON})
        for (std::optional<uint32_t> name : {std::optional<uint32_t>(), std::optional<uint32_t>(1)})
            if (auto r = imageResource(image, type, name, 512); r && r->size() > 512)
                std::abort();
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
