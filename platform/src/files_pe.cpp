// Resources of PE files, the one reader of the machine's program files: any
// resource's data found through the resource directory, the VS_VERSIONINFO
// block among them, and lookups of its blocks by path.
//
// A PE file: the MZ header gives the offset of "PE\0\0" at 0x3C; the COFF
// header follows (section count, optional header size); the optional header
// (PE32 0x10B or PE32+ 0x20B) holds the data directories, the third of which
// is the resource directory. Resources form a three-level tree (type, name,
// language) whose leaves give the data's address and size. Addresses are
// relative to the image and mapped to file offsets through the section table.
#include "files_internal.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace platform::files {

namespace {

constexpr uint32_t HIGH_BIT = 0x80000000;
constexpr uint16_t VALUE_IS_TEXT = 1;
// A VS_VERSIONINFO block states its length in 16 bits.
constexpr uint32_t MAX_BLOCK = 0xFFFF;
// More sections or directory entries than this is a damaged file.
constexpr uint32_t MAX_SECTIONS = 96;
constexpr uint32_t MAX_ENTRIES = 4096;
// A PE image addresses its file with 32-bit offsets: nothing past them is
// part of it.
constexpr uint64_t MAX_IMAGE = UINT32_MAX;

uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Section {
    uint32_t address; // relative to the image
    uint32_t span;    // the larger of virtual and raw size
    uint32_t rawSize;
    uint32_t rawOffset;
};

class PeImage {
public:
    explicit PeImage(detail::ImageReader read) : read_(std::move(read)) {}

    // The first language's data of resource `name` of `type` (the type's
    // first name when none is given), at most `maxSize` bytes.
    std::optional<std::vector<uint8_t>> resource(uint32_t type, std::optional<uint32_t> name,
                                                 uint32_t maxSize) {
        if (!readHeaders())
            return std::nullopt;
        auto types = subdirectory(0, type);
        if (!types)
            return std::nullopt;
        auto names = subdirectory(*types, name);
        if (!names)
            return std::nullopt;
        auto leaf = firstEntry(*names);
        if (!leaf || (*leaf & HIGH_BIT))
            return std::nullopt;
        uint8_t data[8];
        if (!readResource(*leaf, data, sizeof data))
            return std::nullopt;
        uint32_t size = u32(data + 4);
        if (size > maxSize)
            return std::nullopt;
        std::vector<uint8_t> bytes(size);
        if (!readAddress(u32(data), bytes.data(), size))
            return std::nullopt;
        return bytes;
    }

private:
    bool read(uint64_t offset, void* data, size_t size) { return read_(offset, data, size); }

    bool readHeaders() {
        uint8_t dos[64];
        if (!read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
            return false;
        uint64_t pe = u32(dos + 0x3C);
        uint8_t coff[24];
        if (!read(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
            return false;
        uint32_t sectionCount = u16(coff + 6);
        uint32_t optionalSize = u16(coff + 20);
        uint64_t optional = pe + 24;
        uint8_t magic[2];
        if (!read(optional, magic, 2))
            return false;
        uint32_t countAt = u16(magic) == 0x10B ? 92 : u16(magic) == 0x20B ? 108 : 0;
        if (countAt == 0 || sectionCount > MAX_SECTIONS || optionalSize < countAt + 4 + 3 * 8)
            return false;
        uint8_t directories[4 + 3 * 8];
        if (!read(optional + countAt, directories, sizeof directories) || u32(directories) < 3)
            return false;
        resources_ = u32(directories + 4 + 2 * 8);
        if (resources_ == 0)
            return false;
        uint64_t table = optional + optionalSize;
        for (uint32_t i = 0; i < sectionCount; ++i) {
            uint8_t header[40];
            if (!read(table + 40 * i, header, sizeof header))
                return false;
            uint32_t virtualSize = u32(header + 8), rawSize = u32(header + 16);
            sections_.push_back(
                {u32(header + 12), std::max(virtualSize, rawSize), rawSize, u32(header + 20)});
        }
        return true;
    }

    // Reads bytes at an address of the image; they must lie in the stored
    // part of one section.
    bool readAddress(uint32_t address, void* data, uint32_t size) {
        for (const auto& section : sections_) {
            if (address < section.address || address - section.address >= section.span)
                continue;
            uint32_t inside = address - section.address;
            if (inside > section.rawSize || size > section.rawSize - inside)
                return false;
            return read(uint64_t(section.rawOffset) + inside, data, size);
        }
        return false;
    }

    // Offsets inside the resource tree count from the tree's start.
    bool readResource(uint32_t offset, void* data, uint32_t size) {
        uint64_t address = uint64_t(resources_) + offset;
        return address <= UINT32_MAX && readAddress(static_cast<uint32_t>(address), data, size);
    }

    // The offset of the subdirectory of entry `id` (the first entry when no
    // id is given) of the directory at `directory`.
    std::optional<uint32_t> subdirectory(uint32_t directory, std::optional<uint32_t> id) {
        auto target = id ? entryWithId(directory, *id) : firstEntry(directory);
        if (!target || !(*target & HIGH_BIT))
            return std::nullopt;
        return *target & ~HIGH_BIT;
    }

    std::optional<uint32_t> firstEntry(uint32_t directory) {
        uint8_t header[16], entry[8];
        if (!readResource(directory, header, sizeof header) ||
            u16(header + 12) + u16(header + 14) == 0 ||
            !readResource(directory + 16, entry, sizeof entry))
            return std::nullopt;
        return u32(entry + 4);
    }

    std::optional<uint32_t> entryWithId(uint32_t directory, uint32_t id) {
        uint8_t header[16];
        if (!readResource(directory, header, sizeof header))
            return std::nullopt;
        uint32_t count = uint32_t(u16(header + 12)) + u16(header + 14);
        for (uint32_t i = 0; i < count && i < MAX_ENTRIES; ++i) {
            uint8_t entry[8];
            if (!readResource(directory + 16 + 8 * i, entry, sizeof entry))
                return std::nullopt;
            if (u32(entry) == id)
                return u32(entry + 4);
        }
        return std::nullopt;
    }

    detail::ImageReader read_;
    uint32_t resources_ = 0;
    std::vector<Section> sections_;
};

size_t align4(size_t offset) {
    return (offset + 3) & ~size_t(3);
}

// One block of a version information: its key (UTF-16 code units), its
// value and the span of its children.
struct Block {
    std::u16string key;
    size_t value = 0, valueLength = 0;
    size_t children = 0, end = 0;
};

std::optional<Block> blockAt(const std::vector<uint8_t>& info, size_t at, size_t limit) {
    if (at + 6 > limit)
        return std::nullopt;
    size_t length = u16(&info[at]);
    if (length < 6 || at + length > limit)
        return std::nullopt;
    Block block;
    block.end = at + length;
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > block.end)
            return std::nullopt;
        char16_t unit = u16(&info[p]);
        if (unit == 0)
            break;
        block.key += unit;
    }
    block.value = std::min(align4(p + 2), block.end);
    size_t stated = u16(&info[at + 2]);
    if (u16(&info[at + 4]) == VALUE_IS_TEXT)
        stated *= 2; // text lengths count characters
    block.valueLength = std::min(stated, block.end - block.value);
    block.children = std::min(align4(block.value + block.valueLength), block.end);
    return block;
}

// A path component (Windows-1252) against a key, without regard to case.
bool keyMatches(const std::u16string& key, std::string_view name) {
    if (key.size() != name.size())
        return false;
    std::string narrow;
    for (char16_t unit : key) {
        if (unit > 0xFF)
            return false;
        narrow += static_cast<char>(unit);
    }
    return encoding::equalNoCase(narrow, name);
}

} // namespace

namespace detail {

std::optional<std::vector<uint8_t>> resourceOf(ImageReader read, uint32_t type,
                                               std::optional<uint32_t> name, uint32_t maxSize) {
    return PeImage(std::move(read)).resource(type, name, maxSize);
}

std::optional<std::vector<uint8_t>> versionInfoOf(ImageReader read) {
    auto block = resourceOf(std::move(read), RT_VERSION, std::nullopt, MAX_BLOCK);
    if (!block || block->size() < 6)
        return std::nullopt;
    // The stored resource may be padded beyond the block's own length.
    auto root = blockAt(*block, 0, block->size());
    if (!root || root->key != u"VS_VERSION_INFO")
        return std::nullopt;
    block->resize(root->end);
    return block;
}

} // namespace detail

std::optional<std::vector<uint8_t>> versionInfo(std::string_view windowsPath) {
    File file = openToRead(windowsPath, {.maxBytes = MAX_IMAGE});
    if (!file.isOpen())
        return std::nullopt;
    return detail::versionInfoOf([fd = file.fd()](uint64_t offset, void* data, size_t size) {
        return offset <= INT64_MAX - size &&
               ::pread(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    });
}

std::optional<std::vector<uint8_t>> imageResource(std::string_view image, uint32_t type,
                                                  std::optional<uint32_t> name, uint32_t maxSize) {
    return detail::resourceOf(
        [image](uint64_t offset, void* data, size_t size) {
            if (offset > image.size() || size > image.size() - offset)
                return false;
            // An empty resource reads nothing, into no buffer.
            if (size != 0)
                std::memcpy(data, image.data() + offset, size);
            return true;
        },
        type, name, maxSize);
}

bool queryVersionValue(const std::vector<uint8_t>& info, std::string_view subBlock,
                       const uint8_t** value, uint32_t* length) {
    auto block = blockAt(info, 0, info.size());
    size_t start = 0;
    while (block && start < subBlock.size()) {
        size_t end = subBlock.find('\\', start);
        if (end == std::string_view::npos)
            end = subBlock.size();
        std::string_view name = subBlock.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        std::optional<Block> found;
        for (size_t at = block->children; at < block->end && !found;) {
            auto child = blockAt(info, at, block->end);
            if (!child)
                break;
            if (keyMatches(child->key, name))
                found = child;
            at = align4(child->end);
        }
        block = found;
    }
    if (!block || block->valueLength == 0)
        return false;
    *value = info.data() + block->value;
    *length = static_cast<uint32_t>(block->valueLength);
    return true;
}

} // namespace platform::files
