// rnaph.dll: the phonebook entries and the device list. The functions have
// exactly the types of platform/ras.h.
#include "phonebook.h"
#include "platform/ras.h"

#include <cstring>
#include <type_traits>

using namespace platform::ras;

extern "C" {

// Meant to be called in steps, each telling the caller how much room the next one needs. The entry
// is read before the buffers are looked at, so a missing or damaged entry is reported even to a
// caller that only asks for sizes.
uint32_t RasGetEntryPropertiesA(const char* phonebook, const char* entryName, Entry* entry,
                                uint32_t* entrySize, uint8_t* deviceInfo,
                                uint32_t* deviceInfoSize) {
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    if (!entrySize)
        return ERR_BUFFER_INVALID;
    if (!phonebook::validName(entryName))
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    phonebook::Stored stored;
    if (uint32_t e = phonebook::read(entryName, &stored))
        return e;
    auto deviceSize = static_cast<uint32_t>(stored.device.size());
    // First the sizes; then the record (the device size comes with it); then both.
    if (!entry || *entrySize < sizeof(Entry)) {
        *entrySize = sizeof(Entry);
        if (deviceInfoSize)
            *deviceInfoSize = deviceSize;
        return ERR_BUFFER_TOO_SMALL;
    }
    // The caller must fill in entry->size beforehand. It is read only now, once entry is known to
    // be non-null and large enough.
    if (entry->size != sizeof(Entry))
        return ERR_INVALID_SIZE;
    // Without a device buffer, or with a size of 0, the call still succeeds: it delivers the
    // record and the device length.
    bool wantsDevice = deviceInfo && deviceInfoSize && *deviceInfoSize > 0;
    // With 300 stored bytes and room for 200, the caller gets 300 back and neither the record nor
    // the device bytes are copied.
    if (wantsDevice && *deviceInfoSize < deviceSize) {
        *entrySize = sizeof(Entry);
        *deviceInfoSize = deviceSize;
        return ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(entry, &stored.entry, sizeof(Entry));
    *entrySize = sizeof(Entry);
    if (wantsDevice && deviceSize > 0)
        std::memcpy(deviceInfo, stored.device.data(), deviceSize);
    if (deviceInfoSize)
        *deviceInfoSize = deviceSize;
    return RAS_OK;
}

// Creates the entry or overwrites an existing one. A deviceInfoSize of 0 is valid with a null
// deviceInfo and makes phonebook::write remove device bytes stored earlier.
uint32_t RasSetEntryPropertiesA(const char* phonebook, const char* entryName, const Entry* entry,
                                uint32_t entrySize, const uint8_t* deviceInfo,
                                uint32_t deviceInfoSize) {
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    if (!phonebook::validName(entryName))
        return ERR_INVALID_NAME;
    if (!entry || (deviceInfoSize > 0 && !deviceInfo))
        return ERR_BUFFER_INVALID;
    // entrySize is tested before entry->size is read, so a buffer that is too short is not looked
    // into. A larger entrySize is accepted. Device bytes may number exactly 65536; 65537 is
    // refused.
    if (entrySize < sizeof(Entry) || entry->size != sizeof(Entry) ||
        deviceInfoSize > phonebook::MAX_DEVICE_INFO)
        return ERR_INVALID_SIZE;
    return phonebook::write(entryName, *entry, deviceInfo, deviceInfoSize);
}

// RAS_OK means the name is valid and still free. For a caller about to edit an entry,
// ERR_ALREADY_EXISTS is therefore the answer that confirms it is there.
uint32_t RasValidateEntryNameA(const char* phonebook, const char* entryName) {
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    if (!phonebook::validName(entryName))
        return ERR_INVALID_NAME;
    return phonebook::exists(entryName) ? ERR_ALREADY_EXISTS : RAS_OK;
}

uint32_t RasEnumDevicesA(Device* devices, uint32_t* size, uint32_t* count) {
    if (!size || !count)
        return ERR_BUFFER_INVALID;
    auto all = phonebook::devices();
    auto needed = static_cast<uint32_t>(all.size() * sizeof(Device));
    // Only the first record's size field is checked, and only when the buffer has room for one
    // record. This comes before the capacity test, so a wrong record layout is not mistaken for a
    // short buffer.
    if (devices && *size >= sizeof(Device) && devices->size != sizeof(Device))
        return ERR_INVALID_SIZE;
    // No partial list is given: with three devices and room for two, nothing is copied and the
    // caller gets the bytes for three and a count of 3.
    if (!devices || *size < needed) {
        *size = needed;
        *count = static_cast<uint32_t>(all.size());
        return ERR_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        Device& d = devices[i];
        d.size = sizeof(Device);
        // setField cuts long names to fit and zeroes the rest of the field, so no old bytes of the
        // caller's buffer remain after the text.
        phonebook::setField(d.deviceType, all[i].type);
        phonebook::setField(d.deviceName, all[i].name);
    }
    *size = needed;
    *count = static_cast<uint32_t>(all.size());
    return RAS_OK;
}

uint32_t RasDeleteEntryA(const char* phonebook, const char* entryName) {
    if (!phonebook::isDefault(phonebook))
        return ERR_CANNOT_OPEN_PHONEBOOK;
    if (!phonebook::validName(entryName))
        return ERR_INVALID_NAME;
    return phonebook::remove(entryName);
}

} // extern "C"

// extern "C" symbols carry no parameter types, so the linker would not notice a signature that
// differs from platform/ras.h; these checks stop the build instead.
static_assert(
    std::is_same_v<decltype(&::RasGetEntryPropertiesA), platform::ras::RasGetEntryPropertiesA>);
static_assert(
    std::is_same_v<decltype(&::RasSetEntryPropertiesA), platform::ras::RasSetEntryPropertiesA>);
static_assert(
    std::is_same_v<decltype(&::RasValidateEntryNameA), platform::ras::RasValidateEntryNameA>);
static_assert(std::is_same_v<decltype(&::RasEnumDevicesA), platform::ras::RasEnumDevicesA>);
static_assert(std::is_same_v<decltype(&::RasDeleteEntryA), platform::ras::RasDeleteEntryA>);
