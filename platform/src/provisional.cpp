// Stand-ins, as weak symbols, for the process and path services that this
// branch uses before their modules are merged: the real definitions replace
// them at link time. Remove this file once process.cpp and files.cpp exist.
#include "platform/files.h"
#include "platform/process.h"

namespace platform {

[[gnu::weak]] std::unique_ptr<process::Process>
process::start(std::string_view, const StartOptions&, uint32_t* error) {
    if (error)
        *error = files::ERR_FILE_NOT_FOUND;
    return nullptr;
}
[[gnu::weak]] process::Process::~Process() {}
[[gnu::weak]] bool process::Process::wait(uint32_t) {
    return true;
}
[[gnu::weak]] uint32_t process::Process::exitStatus() {
    return 0;
}

[[gnu::weak]] std::optional<std::filesystem::path> files::toHost(std::string_view) {
    return std::nullopt;
}
[[gnu::weak]] std::string files::toWindows(const std::filesystem::path& hostPath) {
    std::string text = "Z:" + hostPath.lexically_normal().string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

} // namespace platform
