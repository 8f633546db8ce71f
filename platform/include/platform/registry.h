// The machine's registry: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and the two
// other predefined roots, kept in <machine>/registro.db.
//
// Names are Windows-1252 bytes, compared without regard to case (see
// encoding::fold) and stored with the spelling of their creation. Values are
// raw bytes with their type, read back exactly as written (a REG_SZ with or
// without its final NUL alike). Subkeys and values enumerate in creation
// order. Every write is committed before the call returns; several processes
// may use one machine at once, and each call reads the store as of one moment
// (a path and the value at its end together) that includes every write
// committed before it began, but for the items a listing has read ahead (see
// enumKey). All calls are thread-safe.
//
// A write that fails (no room on the host's disk, the process's file-size
// limit, an I/O error) changes nothing: the store stays as it was before the
// call, and the call answers the error. Under a file-size limit (RLIMIT_FSIZE)
// the first use of the store gives SIGXFSZ a handler that does nothing, unless
// the program has set one or ignores it, so that a write past the limit
// fails (EFBIG) instead of ending the process; a program started through exec
// gets the signal's default again.
//
// Results are Windows error numbers, so that callers can pass them on.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// A key handle: a predefined root or a number handed out by openKey or
// createKey. Handles are per process; 0 is never a valid key.
using Key = uint32_t;

inline constexpr Key CLASSES_ROOT = 0x80000000;
inline constexpr Key CURRENT_USER = 0x80000001;
inline constexpr Key LOCAL_MACHINE = 0x80000002;
inline constexpr Key USERS = 0x80000003;

enum Status : int32_t {
    OK = 0,
    NOT_FOUND = 2,       // key or value missing
    ACCESS_DENIED = 5,   // a root cannot be deleted
    INVALID_HANDLE = 6,  // not an open key
    DISK_FULL = 112,     // no room for the store's files (or past the file-size limit)
    MORE_DATA = 234,     // the value does not fit: size holds the stored size
    NO_MORE_ITEMS = 259, // enumeration past the end
    BADDB = 1009,        // the store is damaged
    CANTOPEN = 1011,     // the store cannot be opened
    CANTWRITE = 1013,    // a write could not be committed
    IO_FAILED = 1016,    // the store's files could not be read (an I/O error, not damage)
    KEY_DELETED = 1018,  // the key was deleted while it was open
    // A required pointer is null (data without its size, no place for a
    // name), or a name, path or value passes the limits below.
    INVALID_PARAMETER = 87,
};

// Limits, in bytes (one character each in Windows-1252). A key name that is
// longer, a value name that is longer, a key that would lie deeper below its
// root, or value data that are larger is refused with INVALID_PARAMETER by
// every call that takes it.
inline constexpr size_t MAX_KEY_NAME = 255;
inline constexpr size_t MAX_VALUE_NAME = 16383;
inline constexpr int MAX_KEY_DEPTH = 512; // HKEY_LOCAL_MACHINE\A is at depth 1
inline constexpr size_t MAX_VALUE_DATA = 1024 * 1024;

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

// Subkey paths use "\" between components; an empty path names `parent`
// itself (a new handle to it). Leading, trailing and doubled "\" are ignored.
PLATFORM_API Status openKey(Key parent, std::string_view path, Key* out);

// Opens the key, creating every missing component. `existed` (may be null)
// tells whether the last component existed before.
PLATFORM_API Status createKey(Key parent, std::string_view path, Key* out, bool* existed = nullptr);

// Closing a root or 0 is harmless and gives OK.
PLATFORM_API Status closeKey(Key key);

// Reads value `name` ("" is the key's default value). `size` holds the
// capacity of `data` in bytes and receives the stored size. When `data` is
// null only type and size are given. When the value is larger than the
// capacity: MORE_DATA, `size` = stored size, `data` untouched. `type` may be
// null.
PLATFORM_API Status queryValue(Key key, std::string_view name, uint32_t* type, void* data,
                               uint32_t* size);

// Creates or replaces value `name` with exactly these bytes (at most
// MAX_VALUE_DATA). A replaced value keeps its place in the enumeration order.
PLATFORM_API Status setValue(Key key, std::string_view name, uint32_t type, const void* data,
                             uint32_t size);

PLATFORM_API Status deleteValue(Key key, std::string_view name);

// Deletes the subkey `path` of `parent` with everything under it.
PLATFORM_API Status deleteKey(Key parent, std::string_view path);

// Subkey and value by index, in creation order; NO_MORE_ITEMS past the end.
// Asking the indexes of one handle in turn (0, 1, 2, ...) costs the same at
// every index, and while the key is written it still answers every item that
// exists throughout the listing exactly once. What this process writes meanwhile
// is seen by the rest of the listing; an item that another process adds,
// deletes or changes meanwhile may be answered as it was or as it is.
PLATFORM_API Status enumKey(Key key, uint32_t index, std::string* name);
PLATFORM_API Status enumValue(Key key, uint32_t index, std::string* name, uint32_t* type = nullptr,
                              std::vector<uint8_t>* data = nullptr);

// The names of the subkeys, and of the values, of the key `path` under
// `parent` ("" for `parent` itself), in enumeration order; none when the key
// cannot be opened.
PLATFORM_API std::vector<std::string> subkeyNames(Key parent, std::string_view path = {});
PLATFORM_API std::vector<std::string> valueNames(Key parent, std::string_view path = {});

// How many subkeys the key `path` under `parent` has, without listing them;
// NOT_FOUND when the key cannot be opened.
PLATFORM_API Status countSubkeys(Key parent, std::string_view path, uint32_t* count);

// Every subkey of the key `path` under `parent` with all its values, read as
// one moment in one query: `take` gets each value with its subkey's name, in
// enumeration order (the subkeys, and each one's values), and a subkey without
// values once with a null value name. For a large key, where opening each
// subkey and reading its values would cost a few queries for every one.
// NOT_FOUND when the key cannot be opened. `take` runs while the store is
// held: it must not call the registry, and the texts it gets last only for
// the call.
using SubkeyValueSink = std::function<void(std::string_view subkey, const std::string* value,
                                           uint32_t type, std::string_view data)>;
PLATFORM_API Status readSubkeyValues(Key parent, std::string_view path,
                                     const SubkeyValueSink& take);

// An open key closed when it goes out of scope. out() gives the place for
// openKey or createKey to store a new handle (closing the one held before).
class UniqueKey {
public:
    UniqueKey() = default;
    explicit UniqueKey(Key key) noexcept : key_(key) {}
    ~UniqueKey() { reset(); }
    UniqueKey(UniqueKey&& other) noexcept : key_(other.release()) {}
    UniqueKey& operator=(UniqueKey&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;

    Key get() const { return key_; }
    explicit operator bool() const { return key_ != 0; }
    Key* out() {
        reset();
        return &key_;
    }
    // Hands the key on: the caller closes it.
    Key release() noexcept {
        Key key = key_;
        key_ = 0;
        return key;
    }
    void reset(Key key = 0) noexcept {
        if (key_ != 0)
            closeKey(key_);
        key_ = key;
    }

private:
    Key key_ = 0;
};

// Conveniences over queryValue/setValue for code of our own (tools, the
// stand-ins, the programs' helpers), each one call that opens no handle.
// readValue gives a value's type and stored bytes as they are; readString
// returns a text without its final NUL. writeString and writeDword create
// the key and set the value as one write: when it fails, neither is made.
PLATFORM_API Status readValue(Key root, std::string_view path, std::string_view name,
                              uint32_t* type, std::string* data);
PLATFORM_API bool readString(Key root, std::string_view path, std::string_view name,
                             std::string* out);
PLATFORM_API bool readDword(Key root, std::string_view path, std::string_view name, uint32_t* out);
PLATFORM_API Status writeString(Key root, std::string_view path, std::string_view name,
                                std::string_view text);
PLATFORM_API Status writeDword(Key root, std::string_view path, std::string_view name,
                               uint32_t value);

// Runs `body` as one write: the registry calls it makes take effect together
// when it answers OK (and the commit succeeds), and none of them otherwise;
// the answer is body's, or the commit's error. Handles opened inside are
// closed when it is undone. Calls from other threads wait until it ends;
// other processes see all of it or nothing. Nested calls join the outer one.
PLATFORM_API Status atomically(const std::function<Status()>& body);

// While one lives, this process's registry reads share one read
// transaction: they see the store as of the first of them and take the
// store's locks once, where each call would otherwise take them anew. A
// write first ends the shared read (it starts from the store as it is, and
// reads after it see it); the next read begins another. Meant for a short
// run of reads that belong together, such as a program's start: what other
// processes write meanwhile is seen once the last snapshot ends (or this
// process writes). Snapshots nest; reads from other threads join them.
class PLATFORM_API ReadSnapshot {
public:
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
};

// Reads the whole store and checks it: OK, BADDB when it is damaged (with
// SQLite's findings in `report`, which may be null), NOT_FOUND when there is
// no store, or the error of opening or reading it (IO_FAILED, DISK_FULL: the
// store could not be read, which says nothing of its state). Its cost grows with the store;
// opening the store for other calls does not make this check.
PLATFORM_API Status checkStore(std::string* report);

// Closes this process's connection to the store (open handles become
// invalid); the next call opens the store of machine::root() again.
PLATFORM_API void closeStore();

} // namespace platform::registry
