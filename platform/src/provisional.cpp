// Stand-ins, as weak symbols, for the process services that this branch
// uses before their module is merged: the real definitions replace them at
// link time. Remove this file once process.cpp exists.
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

} // namespace platform
