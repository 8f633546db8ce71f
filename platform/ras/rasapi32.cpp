// rasapi32.dll: dialling, status, projection, hang-up, error texts and the
// entry editor. The functions have exactly the types of platform/ras.h.
#include "dialer.h"
#include "errors.h"
#include "phonebook.h"
#include "platform/interaction.h"
#include "platform/ras.h"

#include <cstring>
#include <string>
#include <type_traits>

using namespace platform::ras;

extern "C" {

// extensions, notifierType and notifier are accepted and ignored. params and connection go on to
// dialer::dial as they came, null included.
uint32_t RasDialA(const void* extensions, const char* phonebook, const DialParams* params,
                  uint32_t notifierType, void* notifier, Connection* connection) {
    // Only the synchronous dial exists: a notifier is not called.
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    return dialer::dial(params, connection);
}

uint32_t RasGetConnectStatusA(Connection connection, ConnectionStatus* status) {
    return dialer::status(connection, status);
}

// size counts bytes and must include the terminator. "La línea está ocupada." has 22, so 23 is
// enough and 22 gives ERR_BUFFER_TOO_SMALL. On any error the buffer is left untouched.
uint32_t RasGetErrorStringA(uint32_t error, char* buffer, uint32_t size) {
    if (!buffer)
        return ERR_BUFFER_INVALID;
    auto text = errorText(error);
    if (!text)
        return ERR_CANNOT_LOAD_STRING;
    if (size < text->size() + 1)
        return ERR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return RAS_OK;
}

uint32_t RasHangUpA(Connection connection) {
    return dialer::hangUp(connection);
}

uint32_t RasEditPhonebookEntryA(uint32_t owner, const char* phonebook, const char* entryName) {
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    // validName has to run first: it refuses null, which exists could not turn into a string_view.
    if (!phonebook::validName(entryName) || !phonebook::exists(entryName))
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // Names hold no "\", so a quote is the only character to escape.
    std::string command = "C:\\WINDOWS\\editent.exe \"";
    // The name travels as one quoted argument, so spaces need no care. Mi "casa" is passed as "Mi
    // \"casa\"".
    for (const char* c = entryName; *c; ++c) {
        if (*c == '"')
            command += '\\';
        command += *c;
    }
    command += '"';
    // No result means the editor gave no exit code, reported as a phonebook that cannot be opened.
    // An exit code of 0 is success and any other value counts as cancelled by the user.
    auto code = platform::interaction::runModal(command, owner);
    if (!code)
        return ERR_CANNOT_OPEN_PHONEBOOK;
    return *code == 0 ? RAS_OK : ERR_CANCELLED;
}

uint32_t RasGetProjectionInfoA(Connection connection, uint32_t projection, void* record,
                               uint32_t* size) {
    return dialer::projection(connection, projection, record, size);
}

} // extern "C"

// The leading :: picks the exported function; inside platform::ras the same name is a function
// type. A bare RasDialA would be ambiguous because of the using directive.
static_assert(std::is_same_v<decltype(&::RasDialA), platform::ras::RasDialA>);
static_assert(
    std::is_same_v<decltype(&::RasGetConnectStatusA), platform::ras::RasGetConnectStatusA>);
static_assert(std::is_same_v<decltype(&::RasGetErrorStringA), platform::ras::RasGetErrorStringA>);
static_assert(std::is_same_v<decltype(&::RasHangUpA), platform::ras::RasHangUpA>);
static_assert(
    std::is_same_v<decltype(&::RasEditPhonebookEntryA), platform::ras::RasEditPhonebookEntryA>);
static_assert(
    std::is_same_v<decltype(&::RasGetProjectionInfoA), platform::ras::RasGetProjectionInfoA>);

// Connections must not outlive the code that drives them.
__attribute__((destructor)) static void unloadDialler() {
    // Nothing calls this function by name: the destructor attribute makes the loader run it, so it
    // is not dead code.
    dialer::releaseAll();
}
