// The default phonebook in the registry and the dial-up devices (phonebook.h).
#include "phonebook.h"

#include "platform/modem.h"
#include "platform/registry.h"

#include <cstring>

namespace platform::ras::phonebook {
namespace {

// "Oficina" becomes "Plataforma\AccesoRemoto\Agenda\Oficina". The name is not checked here: a "\"
// in it would add another key level, so validName has to come first.
std::string entryPath(std::string_view name) {
    std::string path(AGENDA_KEY);
    path += '\\';
    path += name;
    return path;
}

} // namespace

bool isDefault(const char* phonebook) {
    return !phonebook || !*phonebook;
}

// The cast to unsigned char keeps accented Windows-1252 letters valid: as a negative char they
// would fall below 0x20. The length test runs only on a character that is not the terminator, so a
// name of 256 passes, while a 257th character, at n = 256, is refused and nothing beyond it is
// read.
bool validName(const char* name) {
    if (!name)
        return false;
    size_t n = 0;
    for (; name[n]; ++n) {
        auto c = static_cast<unsigned char>(name[n]);
        if (c < 0x20 || c == 0x7F || c == '\\' || n >= 256)
            return false;
    }
    return n > 0;
}

uint32_t read(std::string_view name, Stored* out) {
    registry::UniqueKey opened;
    if (registry::openKey(registry::LOCAL_MACHINE, entryPath(name), opened.out()) != registry::OK)
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    registry::Key key = opened.get();
    uint32_t type = 0;
    uint32_t size = sizeof(Entry);
    // size goes in as the room in the record and comes back as the stored length, which is why it
    // is compared again after a successful call.
    auto status = registry::queryValue(key, "Entrada", &type, &out->entry, &size);
    if (status == registry::NOT_FOUND)
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (status != registry::OK || size != sizeof(Entry))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    // The caller's Stored may have been used before; bytes of another entry must not survive when
    // this one has none.
    out->device.clear();
    uint32_t deviceSize = 0;
    // The call without a buffer asks only for the length. A missing or empty value leaves device
    // empty, and the entry still reads correctly.
    if (registry::queryValue(key, "Dispositivo", &type, nullptr, &deviceSize) == registry::OK &&
        deviceSize > 0) {
        out->device.resize(deviceSize);
        // The length is compared once more because the value may have changed between the two
        // calls.
        if (registry::queryValue(key, "Dispositivo", &type, out->device.data(), &deviceSize) !=
                registry::OK ||
            deviceSize != out->device.size())
            return ERR_CANNOT_OPEN_PHONEBOOK;
    }
    return RAS_OK;
}

bool exists(std::string_view name) {
    registry::UniqueKey key;
    return registry::openKey(registry::LOCAL_MACHINE, entryPath(name), key.out()) == registry::OK;
}

uint32_t write(std::string_view name, const Entry& entry, const uint8_t* device,
               uint32_t deviceSize) {
    registry::UniqueKey opened;
    if (registry::createKey(registry::LOCAL_MACHINE, entryPath(name), opened.out()) != registry::OK)
        return ERR_CANNOT_WRITE_PHONEBOOK;
    registry::Key key = opened.get();
    bool ok = registry::setValue(key, "Entrada", registry::REG_BINARY, &entry, sizeof entry) ==
              registry::OK;
    if (ok && deviceSize > 0) {
        ok = registry::setValue(key, "Dispositivo", registry::REG_BINARY, device, deviceSize) ==
             registry::OK;
    } else if (ok) {
        // Device bytes left by an earlier write would otherwise be read back with the new record.
        // NOT_FOUND counts as success, since there was nothing to drop.
        auto status = registry::deleteValue(key, "Dispositivo");
        ok = status == registry::OK || status == registry::NOT_FOUND;
    }
    return ok ? RAS_OK : ERR_CANNOT_WRITE_PHONEBOOK;
}

uint32_t remove(std::string_view name) {
    // Checking first separates a missing entry from one that cannot be deleted, which ends in
    // ERR_CANNOT_WRITE_PHONEBOOK below.
    if (!exists(name))
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    registry::UniqueKey agenda;
    if (registry::openKey(registry::LOCAL_MACHINE, AGENDA_KEY, agenda.out()) != registry::OK)
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    auto status = registry::deleteKey(agenda.get(), name);
    return status == registry::OK ? RAS_OK : ERR_CANNOT_WRITE_PHONEBOOK;
}

// Queries the registry lists anew on each call, so nothing is cached. The initialisers are
// positional and must follow the field order of DialDevice.
std::vector<DialDevice> devices() {
    std::vector<DialDevice> all;
    for (auto& m : modem::installed())
        all.push_back({"modem", m.name, m.port, m.userInit, m.log, m.speed});
    for (auto& a : modem::describedUnder(ISDN_KEY))
        all.push_back({"isdn", a.name, a.port, a.userInit, a.log, a.speed});
    return all;
}

// Returns a copy, because the list lives only as long as the loop. The comparison is exact, case
// included, and with two devices of the same type and name the first listed wins.
std::optional<DialDevice> findDevice(std::string_view type, std::string_view name) {
    // The entry's fields hold at most 16 and 128 characters of the names.
    for (auto& d : devices())
        if (d.type.substr(0, 16) == type && d.name.substr(0, 128) == name)
            return d;
    return std::nullopt;
}

} // namespace platform::ras::phonebook
