// The registry on SQLite: one database file per machine, shared by every
// process that runs in it.
//
// Stored format (PRAGMA user_version 1):
//   keys(id, parent, name, folded)
//       The four roots are ids 1..4 (CLASSES_ROOT..USERS) without parent. Ids
//       are AUTOINCREMENT: they grow in creation order and the id of a deleted
//       key is never handed out again, so a stale handle cannot reach a newer
//       key.
//   key_values(key, name, folded, type, data)
//       rowid order is creation order; replacing a value updates its row in
//       place and so keeps its position.
//   keys_by_parent, key_values_by_key
//       Indexes on (parent, id) and (key, rowid): a listing step seeks its
//       row instead of sorting every row of the key. A store made before they
//       existed gets them when it is first opened for use.
// Names are Windows-1252 bytes kept as BLOBs with their spelling of creation;
// `folded` is encoding::fold of the name, the form that lookups compare and
// that is unique under one parent.
//
// Durability: WAL with synchronous=NORMAL, one transaction per write call.
// A commit has reached the WAL file (through write()) before the call
// returns, so the death of any process at any point loses no committed write
// and leaves the database consistent. What NORMAL gives up against FULL is
// the last commits after a power failure or an operating-system crash; FULL
// would pay an fsync on every write for it, and a machine folder promises no
// more than its host file system does.
//
// Damage: opening reads the header and the schema only, so that it costs the
// same for any size of store; a store that is not ours (empty, foreign, with
// a broken header) is refused there. Damage further in shows as BADDB from
// the calls that reach it; checkStore reads everything. Only what SQLite
// finds damaged is BADDB: a file that cannot be read or grown (a full disk,
// the file-size limit, an I/O error) is DISK_FULL or IO_FAILED, and says
// nothing of the store.
//
// Failed writes: SQLite undoes a statement that fails, and on some errors
// (SQLITE_FULL, SQLITE_IOERR) the whole transaction. Frames that a failed
// commit left at the end of the WAL are not part of it (they follow the last
// commit frame), and a checkpoint that fails halfway leaves the WAL, which
// the next open reads again. What the store must guard itself is the
// transaction of `atomically`: once SQLite has ended it, every call after
// that inside it would run on its own and be committed, so each of them
// answers the error that ended it instead (Store::lost).
//
// Reads: outside a transaction every statement is a read transaction of its
// own, which takes and drops the WAL read lock (fcntl on the -shm file) and
// checks the WAL header, a few microseconds each time. So a call that runs
// several statements runs them in one read transaction (BEGIN ... COMMIT):
// it takes the lock once, and it reads one moment, a path and the value at
// its end together. A call that needs one statement runs it alone, without
// the cost of BEGIN and COMMIT: the lookups under a handle tell a missing row
// from a key that is gone in that same statement (the *_CHECKED ones).
//
// Concurrency: processes wait for each other through SQLite's busy timeout.
// A write that reads before it writes (createKey, deleteKey, deleteValue)
// begins as a read, so that finding nothing to do (the key is there, or
// what is to be deleted is not) takes no write lock and waits for no other
// process. Its first write statement then takes the lock without waiting,
// which SQLite refuses when another process holds it or has written since
// the read began; then the call starts again under BEGIN IMMEDIATE, which
// waits for the lock before reading, so that no statement is refused
// halfway. Inside a process one recursive mutex guards the connection and
// the handle table; it is recursive so that the calls made inside
// `atomically` can take it again.
//
// Listings: a handle remembers, per kind of listing, the last index it
// answered and the row behind it. Asking the next index continues after that
// row (and asking the same index again starts at it), so that listing N items
// costs O(N) in all: an item that exists throughout a listing is answered
// exactly once and in creation order, whatever is written meanwhile. Any
// other index counts from the first item.
//   Each query costs a read transaction (locks and checks of the files, a
// few microseconds), so a listing reads its next rows ahead, a few at first
// and more as it goes on. Rows read ahead are answered only while this
// process has written nothing to the store since (its own writes are always
// seen) and for at most READ_AHEAD_MS; index 0 always reads afresh. A read
// that finds fewer rows than it asked for has found the end of the listing
// too, and under the same rules the index after its last row answers
// NO_MORE_ITEMS without a query: a short listing costs one. So what other
// processes write while a listing runs may or may not be seen by it, as for
// any two things done at once: an item added, deleted or changed during the
// listing may be answered as it was before, or as it is after.
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "registry_internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace platform::registry {
namespace {

constexpr int SCHEMA_VERSION = 1;

// How long a call waits for another process's write to finish, in ms. Writes
// hold the lock for well under a millisecond; this only runs out when a
// process is stuck holding it.
constexpr int BUSY_TIMEOUT_MS = 5000;

// How long rows read ahead by a listing may stand for the store, in ms, and
// how many are read at most (fewer when their bytes pass READ_AHEAD_BYTES).
constexpr int READ_AHEAD_MS = 50;
constexpr int64_t READ_AHEAD_ROWS = 1024;
constexpr size_t READ_AHEAD_BYTES = 256 * 1024;
constexpr size_t KEPT_BUFFER = 4096;

// Answered by getReady when the store's file does not exist and the call only
// reads: the caller answers as for an empty registry.
constexpr Status STORE_MISSING = static_cast<Status>(-1);

// Answered by a write begun as a read (Transaction::LOOK_FIRST) that cannot
// become a write at once: the caller does it again, waiting for the lock.
constexpr Status MUST_WAIT = static_cast<Status>(-2);

// Added to stores made before the listing indexes existed.
const char* const LISTING_INDEXES = R"(
BEGIN IMMEDIATE;
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);
CREATE INDEX IF NOT EXISTS key_values_by_key ON key_values(key);
COMMIT;
)";

const char* const SCHEMA = R"(
BEGIN;
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER,
    name BLOB NOT NULL,
    folded BLOB NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE key_values(
    key INTEGER NOT NULL,
    name BLOB NOT NULL,
    folded BLOB NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
CREATE INDEX keys_by_parent ON keys(parent);
CREATE INDEX key_values_by_key ON key_values(key);
INSERT INTO keys(id, parent, name, folded) VALUES
    (1, NULL, CAST('HKEY_CLASSES_ROOT' AS BLOB), CAST('HKEY_CLASSES_ROOT' AS BLOB)),
    (2, NULL, CAST('HKEY_CURRENT_USER' AS BLOB), CAST('HKEY_CURRENT_USER' AS BLOB)),
    (3, NULL, CAST('HKEY_LOCAL_MACHINE' AS BLOB), CAST('HKEY_LOCAL_MACHINE' AS BLOB)),
    (4, NULL, CAST('HKEY_USERS' AS BLOB), CAST('HKEY_USERS' AS BLOB));
PRAGMA user_version = 1;
COMMIT;
)";

// A *_CHECKED statement also tells a missing row from a key ?1 that is gone:
// then it answers one row of NULLs. (A key's subkeys and values go with it, so
// both answers never come together.)
enum Statement {
    FIND_KEY,             // ?1 parent, ?2 folded -> id
    FIND_KEY_CHECKED,     // ?1 parent, ?2 folded -> id
    KEY_EXISTS,           // ?1 id
    INSERT_KEY,           // ?1 parent, ?2 name, ?3 folded
    GET_VALUE,            // ?1 key, ?2 folded -> type, data
    GET_VALUE_CHECKED,    // ?1 key, ?2 folded -> type, data
    VALUE_EXISTS,         // ?1 key, ?2 folded
    VALUE_EXISTS_CHECKED, // ?1 key, ?2 folded
    SET_VALUE,    // ?1 key, ?2 name, ?3 folded, ?4 type, ?5 data; no row when the key is gone
    DELETE_VALUE, // ?1 key, ?2 folded
    // Listings: ?3 rows from the one at ?2 (an index), or after ?2 (an id).
    ENUM_KEY,           // ?1 parent -> id, name
    ENUM_KEY_AFTER,     // ?1 parent -> id, name
    ENUM_VALUE,         // ?1 key -> rowid, name, type, data
    ENUM_VALUE_AFTER,   // ?1 key -> rowid, name, type, data
    SUBKEY_VALUES,      // ?1 parent -> subkey name, value name, type, data (NULLs: none)
    COUNT_SUBKEYS,      // ?1 parent -> count
    KEY_DEPTH,          // ?1 id -> its depth below its root (or 513 if deeper)
    DELETE_TREE_VALUES, // ?1 id: the values of the key and of everything under it
    DELETE_TREE_KEYS,   // ?1 id: the key and everything under it
    BEGIN_READ,         // deferred: the first statement takes the read lock
    BEGIN_WRITE,
    COMMIT,
    ROLLBACK,
    SAVEPOINT, // a write call inside `atomically`
    RELEASE,
    ROLLBACK_SAVEPOINT,
    STATEMENT_COUNT
};

#define MIRASOL_KEY_GONE(nulls)                                                                    \
    " UNION ALL SELECT " nulls " WHERE NOT EXISTS (SELECT 1 FROM keys WHERE id = ?1)"
#define MIRASOL_SUBTREE                                                                            \
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION "                                                 \
    "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "

constexpr std::array<const char*, STATEMENT_COUNT> SQL = {
    "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2",
    "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2" MIRASOL_KEY_GONE("NULL"),
    "SELECT 1 FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)",
    "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2",
    "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2" MIRASOL_KEY_GONE(
        "NULL, NULL"),
    "SELECT 1 FROM key_values WHERE key = ?1 AND folded = ?2",
    "SELECT 1 FROM key_values WHERE key = ?1 AND folded = ?2" MIRASOL_KEY_GONE("NULL"),
    "INSERT INTO key_values(key, name, folded, type, data) SELECT ?1, ?2, ?3, ?4, ?5 "
    "WHERE EXISTS (SELECT 1 FROM keys WHERE id = ?1) "
    "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM key_values WHERE key = ?1 AND folded = ?2",
    "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY id LIMIT ?3 OFFSET ?2",
    "SELECT id, name FROM keys WHERE parent = ?1 AND id > ?2 ORDER BY id LIMIT ?3",
    "SELECT rowid, name, type, data FROM key_values WHERE key = ?1 ORDER BY rowid LIMIT ?3 "
    "OFFSET ?2",
    "SELECT rowid, name, type, data FROM key_values WHERE key = ?1 AND rowid > ?2 "
    "ORDER BY rowid LIMIT ?3",
    "SELECT keys.name, v.name, v.type, v.data FROM keys LEFT JOIN key_values AS v "
    "ON v.key = keys.id WHERE keys.parent = ?1 ORDER BY keys.id, v.rowid",
    "SELECT count(*) FROM keys WHERE parent = ?1",
    "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL "
    "SELECT keys.parent, up.depth + 1 FROM keys JOIN up ON keys.id = up.id "
    "WHERE keys.parent IS NOT NULL AND up.depth <= 512) SELECT max(depth) FROM up",
    MIRASOL_SUBTREE "DELETE FROM key_values WHERE key IN tree",
    MIRASOL_SUBTREE "DELETE FROM keys WHERE id IN tree",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT part",
    "RELEASE part",
    "ROLLBACK TO part",
};

#undef MIRASOL_KEY_GONE
#undef MIRASOL_SUBTREE

// The walks up and down the tree stop in a damaged store whose parents form a
// loop: KEY_DEPTH at one level past the limit, the subtree (UNION, not UNION
// ALL) when it meets a key again.
static_assert(MAX_KEY_DEPTH == 512, "KEY_DEPTH stops at 512");

enum Listing { SUBKEYS, VALUES, LISTING_COUNT };

// One row of a listing: the id (subkeys) or rowid (values), and the rest.
struct Row {
    int64_t id = 0;
    std::string name;
    uint32_t type = 0;
    std::string data;
};

// Where a listing of a handle stands: the last index answered and its row,
// which is ahead[next - 1]; the rows after it, up to `count`, were read
// ahead. Rows past `count` are kept only for their buffers, and only for
// buffers of ordinary size (KEPT_BUFFER), so that what a listing holds stays
// bounded whatever the sizes of the rows it has met.
struct Cursor {
    bool valid = false;
    uint32_t index = 0;
    std::vector<Row> ahead;
    size_t count = 0;
    size_t next = 0;
    bool end = false;      // the read reached the end of the listing
    int64_t readAfter = 0; // sqlite3_total_changes64 when they were read
    int64_t readAt = 0;    // coarseMs() when they were read
    int64_t wanted = 0;    // how many rows the last read asked for
};

// A monotonic clock in ms, of a few ms' resolution and cheap enough to read
// at every call.
int64_t coarseMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Store {
    std::recursive_mutex lock;
    sqlite3* db = nullptr;
    pid_t openedBy = 0;
    std::array<sqlite3_stmt*, STATEMENT_COUNT> statements{};
    std::unordered_map<Key, int64_t> handles; // open handle -> key id
    std::unordered_map<Key, std::array<Cursor, LISTING_COUNT>> cursors;
    Key lastHandle = 0;
    // Inside `atomically`: the handles it opened, closed if it rolls back,
    // and the error with which SQLite ended its transaction (OK while it
    // lasts).
    bool atomic = false;
    std::unordered_set<Key> atomicHandles;
    Status lost = OK;
    // ReadSnapshot: how many are alive, and whether their shared read
    // transaction is open.
    int snapshots = 0;
    bool sharedRead = false;
};

// Never destroyed: the library's dial thread may still call in while the
// process exits. The connection itself is closed at exit (closeAtExit).
Store& theStore() {
    static Store* store = new Store;
    return *store;
}

bool isRootHandle(Key key) {
    return key >= CLASSES_ROOT && key <= USERS;
}
bool isRootId(int64_t id) {
    return id >= 1 && id <= 4;
}

bool isLackOfRoom(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

// Whether the last system call that failed on the store's files (the main
// file or the WAL) found no room. SQLite answers a write refused for space
// (ENOSPC) as SQLITE_FULL, but one past the file-size limit (EFBIG) or the
// quota (EDQUOT) as SQLITE_IOERR_WRITE, and sqlite3_system_errno does not
// give a failed write's errno: each file keeps its own.
bool lackedRoom(sqlite3* db) {
    if (!db)
        return false;
    if (isLackOfRoom(sqlite3_system_errno(db)))
        return true;
    int error = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK &&
        isLackOfRoom(error))
        return true;
    sqlite3_file* wal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal ||
        !wal->pMethods)
        return false;
    error = 0;
    return wal->pMethods->xFileControl(wal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK &&
           isLackOfRoom(error);
}

// The answer for SQLite's result `rc` on connection `db`, in a call that
// writes or only reads.
Status failure(int rc, bool writing, sqlite3* db = theStore().db) {
    int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT)
        return BADDB;
    if (primary == SQLITE_FULL)
        return DISK_FULL;
    // Growing the WAL index (-shm) fails on a full disk even for a read.
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && lackedRoom(db))
        return DISK_FULL;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        return CANTOPEN;
    return writing ? CANTWRITE : IO_FAILED;
}

// One use of a cached statement. Reset at the end of the use, so that a
// finished read holds no snapshot of the database.
class Use {
public:
    Use(Store& store, Statement which) : s_(store.statements[which]) {}
    ~Use() { sqlite3_reset(s_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    void bind(int index, int64_t value) { sqlite3_bind_int64(s_, index, value); }
    void bind(int index, std::string_view bytes) {
        // A null pointer would bind NULL; an empty name or value is a zero-length BLOB.
        sqlite3_bind_blob(s_, index, bytes.empty() ? "" : bytes.data(),
                          static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    int step() { return sqlite3_step(s_); }
    int64_t integer(int column) { return sqlite3_column_int64(s_, column); }
    bool isNull(int column) { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
    std::string_view bytes(int column) {
        const void* data = sqlite3_column_blob(s_, column);
        int size = sqlite3_column_bytes(s_, column);
        return size > 0 ? std::string_view(static_cast<const char*>(data), size)
                        : std::string_view();
    }

private:
    sqlite3_stmt* s_;
};

// The folded form of a name, on the stack for every key name and every value
// name of ordinary length.
class Folded {
public:
    explicit Folded(std::string_view name) {
        if (name.size() > sizeof(small_)) {
            large_ = encoding::fold(name);
            view_ = large_;
            return;
        }
        for (size_t i = 0; i < name.size(); ++i)
            small_[i] = encoding::upper(name[i]);
        view_ = std::string_view(small_, name.size());
    }
    Folded(const Folded&) = delete;
    Folded& operator=(const Folded&) = delete;

    std::string_view view() const { return view_; }

private:
    char small_[256];
    std::string large_;
    std::string_view view_;
};

// The components of a subkey path, skipping empty ones.
bool nextComponent(std::string_view& rest, std::string_view* component) {
    while (!rest.empty() && rest.front() == '\\')
        rest.remove_prefix(1);
    if (rest.empty())
        return false;
    size_t end = rest.find('\\');
    *component = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return true;
}

bool hasComponents(std::string_view path) {
    return path.find_first_not_of('\\') != path.npos;
}

// The number of components of a path within the limits, or -1 when a name
// is too long or there are more components than any key may have below it.
int pathDepth(std::string_view path) {
    int depth = 0;
    std::string_view component;
    while (nextComponent(path, &component)) {
        if (component.size() > MAX_KEY_NAME || ++depth > static_cast<int>(MAX_KEY_DEPTH))
            return -1;
    }
    return depth;
}

void closeConnection(Store& s) {
    s.sharedRead = false;
    s.cursors.clear();
    for (auto*& statement : s.statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(s.db);
    s.db = nullptr;
}

void closeAtExit() {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    if (s.atomic)
        return; // exit() called from inside `atomically`: nothing is committed
    // A child forked without exec inherits the connection; closing it there
    // would checkpoint under the parent's feet.
    if (s.db && s.openedBy == ::getpid())
        closeConnection(s);
}

// Runs a statement that answers one row and gives its first column (as text
// or as number).
int singleRow(sqlite3* db, const char* sql, std::string* text, int64_t* number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (text) {
                auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                text->assign(t ? t : "");
            }
            if (number)
                *number = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

Status configure(Store& s) {
    sqlite3* db = s.db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // Anything but a store of ours (some other database, an empty file) is
    // refused before anything is changed in it.
    int64_t version = 0;
    if (int rc = singleRow(db, "PRAGMA user_version", nullptr, &version); rc != SQLITE_OK)
        return failure(rc, false);
    if (version != SCHEMA_VERSION)
        return BADDB;
    // The store is made in WAL mode; this only confirms it. Anything but
    // "wal" means the mode cannot be had (a read-only file, for instance).
    std::string mode;
    if (int rc = singleRow(db, "PRAGMA journal_mode=WAL", &mode, nullptr); rc != SQLITE_OK)
        return failure(rc, false);
    if (mode != "wal")
        return CANTOPEN;
    if (int rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        return failure(rc, false);
    int64_t indexes = 0;
    if (int rc = singleRow(db,
                           "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                           "('keys_by_parent', 'key_values_by_key')",
                           nullptr, &indexes);
        rc != SQLITE_OK)
        return failure(rc, false);
    // A store that cannot take them now (a full disk) is used without them,
    // only slower, and gets them at a later open.
    if (indexes != 2) {
        if (int rc = sqlite3_exec(db, LISTING_INDEXES, nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (Status st = failure(rc, true); st != DISK_FULL && st != CANTWRITE)
                return st;
        }
    }
    for (int i = 0; i < STATEMENT_COUNT; ++i) {
        int rc = sqlite3_prepare_v3(db, SQL[i], -1, SQLITE_PREPARE_PERSISTENT, &s.statements[i],
                                    nullptr);
        if (rc != SQLITE_OK)
            return failure(rc, false);
    }
    return OK;
}

// Makes a complete empty store at `file`, unless another process makes one
// first. It is built under a temporary name (mkstemp: mode 0600, which SQLite
// passes on to the -wal and -shm files) and linked into place, so that no
// process ever opens a store half made.
Status createStore(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return CANTOPEN;
    std::string building = file.string() + ".XXXXXX";
    int fd = ::mkstemp(building.data());
    if (fd < 0)
        return CANTOPEN;
    ::close(fd);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr);
    Status st = rc == SQLITE_OK ? OK : failure(rc, true, db);
    if (sqlite3_close(db) != SQLITE_OK && st == OK)
        st = CANTWRITE;
    bool linked = st == OK && (::link(building.c_str(), file.c_str()) == 0 || errno == EEXIST);
    ::unlink(building.c_str());
    if (!linked)
        return st == OK ? CANTOPEN : st;
    return OK;
}

void ignoreSignal(int) {}

// Past the file-size limit (RLIMIT_FSIZE) a write raises SIGXFSZ, which by
// default ends the process with nothing said. With a handler the write fails
// with EFBIG instead, and the call answers DISK_FULL. A handler rather than
// SIG_IGN, since exec gives a handled signal its default again: the programs
// the process starts are not changed. A program's own choice is kept.
void catchFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            return;
        struct sigaction caught {};
        caught.sa_handler = ignoreSignal;
        sigemptyset(&caught.sa_mask);
        caught.sa_flags = SA_RESTART;
        ::sigaction(SIGXFSZ, &caught, nullptr);
    });
}

Status openConnection(Store& s, bool create) {
    catchFileSizeSignal();
    auto file = machine::registryFile();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        if (error)
            return CANTOPEN;
        if (!create)
            return STORE_MISSING;
        if (Status st = createStore(file); st != OK)
            return st;
    }
    int rc =
        sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(s.db);
        s.db = nullptr;
        return CANTOPEN;
    }
    static const bool closedAtExit = std::atexit(closeAtExit) == 0;
    (void)closedAtExit;
    s.openedBy = ::getpid();
    Status st = configure(s);
    if (st != OK)
        closeConnection(s);
    return st;
}

// Opens the store when needed (creating it when `create`) and resolves the
// handle to its key id. STORE_MISSING: nothing to read, the store does not
// exist.
Status getReady(Store& s, Key key, bool create, int64_t* id) {
    if (isRootHandle(key)) {
        *id = key - CLASSES_ROOT + 1;
    } else {
        auto found = s.handles.find(key);
        if (found == s.handles.end())
            return INVALID_HANDLE;
        *id = found->second;
    }
    if (s.db)
        return OK;
    Status st = openConnection(s, create);
    if (st == STORE_MISSING && !isRootId(*id))
        return KEY_DELETED; // the store went away under an open key
    return st;
}

// getReady for a call that only reads: with no store, it answers `absent`.
Status getReadyToRead(Store& s, Key key, Status absent, int64_t* id) {
    Status st = getReady(s, key, false, id);
    return st == STORE_MISSING ? absent : st;
}

// The read transaction that a ReadSnapshot's reads share, ended: before a
// write, which then starts from the store as it is, and when the last
// snapshot ends.
void endSharedRead(Store& s) {
    if (!s.sharedRead)
        return;
    s.sharedRead = false;
    if (!s.db || sqlite3_get_autocommit(s.db))
        return;
    Use commit(s, COMMIT);
    if (commit.step() != SQLITE_DONE) {
        Use rollback(s, ROLLBACK);
        rollback.step();
    }
}

// Begins it for a read while a snapshot lives (the first call of the
// process, which opens the store, reads alone).
void beginSharedRead(Store& s) {
    if (s.snapshots == 0 || s.sharedRead || s.atomic || !s.db || !sqlite3_get_autocommit(s.db))
        return;
    Use begin(s, BEGIN_READ);
    s.sharedRead = begin.step() == SQLITE_DONE;
}

enum Access { READS, WRITES };

// Runs the body under the lock. A damaged or unreachable store drops the
// connection, so that the next call tries to open it afresh.
template <typename Body> Status withStore(Body&& body, Access access = READS) {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    // Inside `atomically` after SQLite ended its transaction, nothing may
    // run on its own (see "Failed writes" at the top of the file).
    if (s.atomic && s.lost != OK)
        return s.lost;
    if (access == WRITES)
        endSharedRead(s);
    else
        beginSharedRead(s);
    Status st = body(s);
    if (s.atomic && s.db && sqlite3_get_autocommit(s.db))
        s.lost = st != OK ? st : CANTWRITE;
    // A failed statement may have ended the shared read.
    if (s.sharedRead && (!s.db || sqlite3_get_autocommit(s.db)))
        s.sharedRead = false;
    // Inside `atomically` the connection holds its transaction: it is
    // dropped when that ends.
    if ((st == BADDB || st == CANTOPEN) && s.db && !s.atomic)
        closeConnection(s);
    return st;
}

// The statements of one call that only reads, as of one moment: from begin()
// to the end of its scope they share one read transaction, so that the
// store's locks are taken and its files checked once. A call begins one only
// when it runs more than one statement; inside `atomically` its statements
// read in that write transaction.
class ReadTransaction {
public:
    explicit ReadTransaction(Store& s) : s_(s) {}
    ~ReadTransaction() {
        // A failed statement may have ended it already.
        if (!open_ || !s_.db || sqlite3_get_autocommit(s_.db))
            return;
        Use commit(s_, COMMIT);
        if (commit.step() != SQLITE_DONE) {
            Use rollback(s_, ROLLBACK);
            rollback.step();
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    Status begin() {
        if (open_ || s_.atomic || !sqlite3_get_autocommit(s_.db))
            return OK;
        Use use(s_, BEGIN_READ);
        int rc = use.step();
        open_ = rc == SQLITE_DONE;
        return open_ ? OK : failure(rc, false);
    }

private:
    Store& s_;
    bool open_ = false;
};

// A lookup under key `id` found nothing; `absent` unless the key itself is gone.
Status missing(Store& s, int64_t id, Status absent) {
    if (isRootId(id))
        return absent;
    Use use(s, KEY_EXISTS);
    use.bind(1, id);
    int rc = use.step();
    if (rc == SQLITE_ROW)
        return absent;
    if (rc == SQLITE_DONE)
        return KEY_DELETED;
    return failure(rc, false);
}

// The statement that looks a row up under key `id`: one that also tells
// whether the key is gone, unless the caller has seen it in the same read or
// it is a root.
Statement lookup(Statement plain, Statement checked, int64_t id, bool seen) {
    return seen || isRootId(id) ? plain : checked;
}

// The answer of a lookup under a key: OK with the row in `use`, NOT_FOUND, or
// KEY_DELETED from a *_CHECKED statement.
Status lookedUp(Use& use, int rc) {
    if (rc == SQLITE_DONE)
        return NOT_FOUND;
    if (rc != SQLITE_ROW)
        return failure(rc, false);
    return use.isNull(0) ? KEY_DELETED : OK;
}

Status findChild(Store& s, int64_t parent, std::string_view name, bool seen, int64_t* child) {
    Folded folded(name);
    Use use(s, lookup(FIND_KEY, FIND_KEY_CHECKED, parent, seen));
    use.bind(1, parent);
    use.bind(2, folded.view());
    Status st = lookedUp(use, use.step());
    if (st == OK)
        *child = use.integer(0);
    return st;
}

// Follows `path` down from key `base` as far as it exists: `id` is the last
// key found and `path` keeps the components after it. NOT_FOUND when a
// component is missing, KEY_DELETED when `base` itself is gone. The first
// step tells both, and every step after it reads under a key just found; so
// inside one transaction the whole walk reads one moment.
Status walk(Store& s, int64_t base, std::string_view* path, int64_t* id) {
    *id = base;
    std::string_view component;
    std::string_view rest = *path;
    if (!nextComponent(rest, &component))
        return missing(s, base, OK); // the key itself: it must still be there
    for (bool seen = false;; seen = true) {
        if (Status st = findChild(s, *id, component, seen, id); st != OK)
            return st;
        *path = rest;
        if (!nextComponent(rest, &component))
            return OK;
    }
}

Status resolve(Store& s, int64_t base, std::string_view path, int64_t* id) {
    return walk(s, base, &path, id);
}

Key newHandle(Store& s, int64_t id) {
    do {
        s.lastHandle = s.lastHandle + 1 >= CLASSES_ROOT ? 1 : s.lastHandle + 1;
    } while (s.handles.count(s.lastHandle));
    s.handles.emplace(s.lastHandle, id);
    if (s.atomic)
        s.atomicHandles.insert(s.lastHandle);
    return s.lastHandle;
}

// A write transaction that rolls back unless committed; inside `atomically`,
// a savepoint of its transaction.
//   WRITE takes the write lock at once (BEGIN IMMEDIATE), waiting for other
// processes' writes, so that no statement is refused halfway. LOOK_FIRST
// begins as a read, so that a call that finds nothing to write takes no
// write lock and waits for nobody. Its first write statement takes the lock
// without waiting; when another process holds it, or has written since the
// transaction began, that statement answers MUST_WAIT (see written()) and
// the caller starts again with WRITE.
class Transaction {
public:
    enum Kind { WRITE, LOOK_FIRST };
    explicit Transaction(Store& s, Kind kind = WRITE) : s_(s), nested_(s.atomic), kind_(kind) {}
    ~Transaction() {
        if (!open_)
            return;
        Use rollback(s_, nested_ ? ROLLBACK_SAVEPOINT : ROLLBACK);
        rollback.step();
        if (nested_) {
            Use release(s_, RELEASE);
            release.step();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Status begin() {
        Use use(s_, nested_ ? SAVEPOINT : kind_ == LOOK_FIRST ? BEGIN_READ : BEGIN_WRITE);
        int rc = use.step();
        open_ = rc == SQLITE_DONE;
        return open_ ? OK : failure(rc, true);
    }
    // The answer of a write statement's step.
    Status written(int rc) const {
        if (rc == SQLITE_DONE)
            return OK;
        if ((rc & 0xFF) == SQLITE_BUSY && kind_ == LOOK_FIRST && !nested_)
            return MUST_WAIT;
        return failure(rc, true);
    }
    Status commit() {
        Use use(s_, nested_ ? RELEASE : COMMIT);
        int rc = use.step();
        if (rc != SQLITE_DONE)
            return failure(rc, true);
        open_ = false;
        return OK;
    }

private:
    Store& s_;
    bool nested_;
    Kind kind_;
    bool open_ = false;
};

// The depth of key `id`: 0 for a root.
Status keyDepth(Store& s, int64_t id, int64_t* depth) {
    Use use(s, KEY_DEPTH);
    use.bind(1, id);
    int rc = use.step();
    if (rc != SQLITE_ROW)
        return failure(rc, false);
    *depth = use.integer(0);
    return OK;
}

// Opens the key at `path` under `base`, creating every missing component.
Status createPath(Store& s, int64_t base, std::string_view path, Transaction::Kind kind,
                  int64_t* id, bool* existed) {
    Transaction transaction(s, kind);
    if (Status st = transaction.begin(); st != OK)
        return st;
    std::string_view missingPart = path;
    Status st = walk(s, base, &missingPart, id);
    *existed = st == OK;
    if (st != NOT_FOUND)
        return st == OK ? transaction.commit() : st;
    int64_t depth = 0;
    if (st = keyDepth(s, base, &depth); st != OK)
        return st;
    if (depth + pathDepth(path) > MAX_KEY_DEPTH)
        return INVALID_PARAMETER;
    // Below a key just made there is nothing to look for.
    std::string_view component;
    while (nextComponent(missingPart, &component)) {
        Folded folded(component);
        Use insert(s, INSERT_KEY);
        insert.bind(1, *id);
        insert.bind(2, component);
        insert.bind(3, folded.view());
        if (st = transaction.written(insert.step()); st != OK)
            return st;
        *id = sqlite3_last_insert_rowid(s.db);
    }
    return transaction.commit();
}

// resolve, as one read.
Status readPath(Store& s, int64_t base, std::string_view path, int64_t* id) {
    ReadTransaction read(s);
    if (pathDepth(path) > 1)
        if (Status st = read.begin(); st != OK)
            return st;
    return resolve(s, base, path, id);
}

Status readValue(Store& s, Key root, std::string_view path, std::string_view name, uint32_t* type,
                 std::string* data) {
    int depth = pathDepth(path);
    if (depth < 0 || name.size() > MAX_VALUE_NAME)
        return INVALID_PARAMETER;
    int64_t id = 0;
    if (Status st = getReadyToRead(s, root, NOT_FOUND, &id); st != OK)
        return st;
    ReadTransaction read(s);
    if (depth > 0) {
        if (Status st = read.begin(); st != OK)
            return st;
        if (Status st = resolve(s, id, path, &id); st != OK)
            return st;
    }
    Folded folded(name);
    Use use(s, lookup(GET_VALUE, GET_VALUE_CHECKED, id, depth > 0));
    use.bind(1, id);
    use.bind(2, folded.view());
    if (Status st = lookedUp(use, use.step()); st != OK)
        return st;
    *type = static_cast<uint32_t>(use.integer(0));
    data->assign(use.bytes(1));
    return OK;
}

// Deletes value `name` of key `id`.
Status removeValue(Store& s, int64_t id, std::string_view name, Transaction::Kind kind) {
    Transaction transaction(s, kind);
    if (Status st = transaction.begin(); st != OK)
        return st;
    Folded folded(name);
    {
        Use look(s, lookup(VALUE_EXISTS, VALUE_EXISTS_CHECKED, id, false));
        look.bind(1, id);
        look.bind(2, folded.view());
        if (Status st = lookedUp(look, look.step()); st != OK)
            return st;
    }
    Use use(s, DELETE_VALUE);
    use.bind(1, id);
    use.bind(2, folded.view());
    if (Status st = transaction.written(use.step()); st != OK)
        return st;
    return transaction.commit();
}

// Deletes the key at `path` under `base` with everything under it.
Status deleteTree(Store& s, int64_t base, std::string_view path, Transaction::Kind kind) {
    Transaction transaction(s, kind);
    if (Status st = transaction.begin(); st != OK)
        return st;
    int64_t id = 0;
    if (Status st = resolve(s, base, path, &id); st != OK)
        return st;
    for (Statement statement : {DELETE_TREE_VALUES, DELETE_TREE_KEYS}) {
        Use use(s, statement);
        use.bind(1, id);
        if (Status st = transaction.written(use.step()); st != OK)
            return st;
    }
    return transaction.commit();
}

} // namespace

Status openKey(Key parent, std::string_view path, Key* out) {
    if (!out)
        return INVALID_PARAMETER;
    *out = 0;
    if (pathDepth(path) < 0)
        return INVALID_PARAMETER;
    return withStore([&](Store& s) {
        int64_t id = 0;
        Status st = getReady(s, parent, false, &id);
        if (st == STORE_MISSING && !hasComponents(path))
            st = OK;
        else if (st == STORE_MISSING)
            return NOT_FOUND;
        else if (st == OK)
            st = readPath(s, id, path, &id);
        if (st == OK)
            *out = newHandle(s, id);
        return st;
    });
}

Status createKey(Key parent, std::string_view path, Key* out, bool* existed) {
    if (!out)
        return INVALID_PARAMETER;
    *out = 0;
    if (pathDepth(path) < 0)
        return INVALID_PARAMETER;
    return withStore(
        [&](Store& s) {
            int64_t base = 0;
            Status st = getReady(s, parent, true, &base);
            if (st != OK)
                return st;
            // Most calls open a key that is there already: that takes no write
            // lock.
            int64_t id = 0;
            bool found = true;
            st = createPath(s, base, path, Transaction::LOOK_FIRST, &id, &found);
            if (st == MUST_WAIT)
                st = createPath(s, base, path, Transaction::WRITE, &id, &found);
            if (st != OK)
                return st;
            if (existed)
                *existed = found;
            *out = newHandle(s, id);
            return OK;
        },
        WRITES);
}

Status closeKey(Key key) {
    if (key == 0 || isRootHandle(key))
        return OK;
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    s.cursors.erase(key);
    s.atomicHandles.erase(key);
    return s.handles.erase(key) ? OK : INVALID_HANDLE;
}

Status queryValue(Key key, std::string_view name, uint32_t* type, void* data, uint32_t* size) {
    if ((data && !size) || name.size() > MAX_VALUE_NAME)
        return INVALID_PARAMETER;
    return withStore([&](Store& s) {
        int64_t id = 0;
        if (Status st = getReadyToRead(s, key, NOT_FOUND, &id); st != OK)
            return st;
        Folded folded(name);
        Use use(s, lookup(GET_VALUE, GET_VALUE_CHECKED, id, false));
        use.bind(1, id);
        use.bind(2, folded.view());
        if (Status st = lookedUp(use, use.step()); st != OK)
            return st;
        if (type)
            *type = static_cast<uint32_t>(use.integer(0));
        if (!size)
            return OK;
        std::string_view stored = use.bytes(1);
        uint32_t capacity = *size;
        *size = static_cast<uint32_t>(stored.size());
        if (!data)
            return OK;
        if (stored.size() > capacity)
            return MORE_DATA;
        if (!stored.empty())
            std::memcpy(data, stored.data(), stored.size());
        return OK;
    });
}

Status setValue(Key key, std::string_view name, uint32_t type, const void* data, uint32_t size) {
    if ((!data && size) || name.size() > MAX_VALUE_NAME || size > MAX_VALUE_DATA)
        return INVALID_PARAMETER;
    return withStore(
        [&](Store& s) {
            int64_t id = 0;
            if (Status st = getReady(s, key, true, &id); st != OK)
                return st;
            Folded folded(name);
            Use use(s, SET_VALUE);
            use.bind(1, id);
            use.bind(2, name);
            use.bind(3, folded.view());
            use.bind(4, static_cast<int64_t>(type));
            use.bind(5, std::string_view(static_cast<const char*>(data), size));
            if (int rc = use.step(); rc != SQLITE_DONE)
                return failure(rc, true);
            return sqlite3_changes(s.db) ? OK : KEY_DELETED;
        },
        WRITES);
}

Status deleteValue(Key key, std::string_view name) {
    if (name.size() > MAX_VALUE_NAME)
        return INVALID_PARAMETER;
    return withStore(
        [&](Store& s) {
            int64_t id = 0;
            if (Status st = getReadyToRead(s, key, NOT_FOUND, &id); st != OK)
                return st;
            // A value that is not there takes no write lock.
            Status st = removeValue(s, id, name, Transaction::LOOK_FIRST);
            return st == MUST_WAIT ? removeValue(s, id, name, Transaction::WRITE) : st;
        },
        WRITES);
}

Status deleteKey(Key parent, std::string_view path) {
    if (pathDepth(path) < 0)
        return INVALID_PARAMETER;
    return withStore(
        [&](Store& s) {
            int64_t base = 0;
            Status st = getReady(s, parent, false, &base);
            if (st != OK && st != STORE_MISSING)
                return st;
            if (!hasComponents(path) && isRootId(base))
                return ACCESS_DENIED;
            if (st == STORE_MISSING)
                return NOT_FOUND;
            // A key that is not there takes no write lock, and so waits for no
            // other process's write.
            st = deleteTree(s, base, path, Transaction::LOOK_FIRST);
            return st == MUST_WAIT ? deleteTree(s, base, path, Transaction::WRITE) : st;
        },
        WRITES);
}

namespace {

// Copies `bytes` into a buffer of a cursor's row, which keeps its room for
// the next rows only when that is of ordinary size.
void keep(std::string& buffer, std::string_view bytes) {
    if (buffer.capacity() > KEPT_BUFFER && bytes.size() <= KEPT_BUFFER)
        std::string().swap(buffer);
    buffer.assign(bytes);
}

// Reads rows of a listing into `cursor`: from index `from`, or when `resume`
// after the row whose id is `from`.
Status readAhead(Store& s, Listing which, int64_t id, bool resume, int64_t from, Cursor* cursor) {
    cursor->wanted = std::clamp<int64_t>(cursor->wanted * 2, 4, READ_AHEAD_ROWS);
    Use use(s, which == SUBKEYS ? (resume ? ENUM_KEY_AFTER : ENUM_KEY)
                                : (resume ? ENUM_VALUE_AFTER : ENUM_VALUE));
    use.bind(1, id);
    use.bind(2, from);
    use.bind(3, cursor->wanted);
    cursor->count = 0;
    cursor->next = 0;
    cursor->readAfter = sqlite3_total_changes64(s.db);
    cursor->readAt = coarseMs();
    size_t bytes = 0;
    int rc = SQLITE_DONE;
    while (bytes < READ_AHEAD_BYTES && (rc = use.step()) == SQLITE_ROW) {
        if (cursor->count == cursor->ahead.size())
            cursor->ahead.emplace_back();
        Row& row = cursor->ahead[cursor->count++];
        row.id = use.integer(0);
        keep(row.name, use.bytes(1));
        if (which == VALUES) {
            row.type = static_cast<uint32_t>(use.integer(2));
            keep(row.data, use.bytes(3));
        }
        bytes += row.name.size() + row.data.size();
    }
    for (size_t i = cursor->count; i < cursor->ahead.size(); ++i) {
        Row& unused = cursor->ahead[i];
        if (unused.name.capacity() > KEPT_BUFFER)
            std::string().swap(unused.name);
        if (unused.data.capacity() > KEPT_BUFFER)
            std::string().swap(unused.data);
    }
    // Fewer rows than asked for: no more after them.
    cursor->end = rc == SQLITE_DONE && static_cast<int64_t>(cursor->count) < cursor->wanted;
    if (bytes >= READ_AHEAD_BYTES || rc == SQLITE_DONE)
        return OK;
    cursor->count = 0;
    return failure(rc, false);
}

// Row `index` of a listing in creation order, handed to `take` (see
// "Listings" at the top of the file).
template <typename Take> Status enumerate(Key key, Listing which, uint32_t index, Take&& take) {
    return withStore([&](Store& s) {
        int64_t id = 0;
        if (Status st = getReadyToRead(s, key, NO_MORE_ITEMS, &id); st != OK)
            return st;
        Cursor& cursor = s.cursors[key][which];
        bool again = cursor.valid && index != 0 && index == cursor.index;
        bool next = cursor.valid && index != 0 && index - 1 == cursor.index;
        bool fresh = (again || next) && cursor.readAfter == sqlite3_total_changes64(s.db) &&
                     coarseMs() - cursor.readAt < READ_AHEAD_MS;
        // A query and the check that may follow it (is the key still there?)
        // read one moment.
        ReadTransaction read(s);
        Status st = OK;
        if (fresh && cursor.next - again < cursor.count) {
            cursor.next -= again;
        } else if (fresh && cursor.end) {
            st = NO_MORE_ITEMS; // past the last row of a read that found the end
        } else if ((st = read.begin()) == OK && (again || next)) {
            // The row after the last one answered, or that row again.
            int64_t last = cursor.ahead[cursor.next - 1].id;
            st = readAhead(s, which, id, true, again ? last - 1 : last, &cursor);
        } else if (st == OK) {
            cursor.wanted = 0;
            st = readAhead(s, which, id, false, index, &cursor);
        }
        if (st == OK && cursor.next == cursor.count)
            st = missing(s, id, NO_MORE_ITEMS);
        if (st != OK) {
            cursor = Cursor{}; // its buffers too: a listing at its end holds no memory
            return st;
        }
        cursor.valid = true;
        cursor.index = index;
        take(cursor.ahead[cursor.next++]);
        return OK;
    });
}

} // namespace

Status enumKey(Key key, uint32_t index, std::string* name) {
    if (!name)
        return INVALID_PARAMETER;
    return enumerate(key, SUBKEYS, index, [&](const Row& row) { name->assign(row.name); });
}

Status enumValue(Key key, uint32_t index, std::string* name, uint32_t* type,
                 std::vector<uint8_t>* data) {
    if (!name)
        return INVALID_PARAMETER;
    return enumerate(key, VALUES, index, [&](const Row& row) {
        name->assign(row.name);
        if (type)
            *type = row.type;
        if (data)
            data->assign(row.data.begin(), row.data.end());
    });
}

namespace {

// Runs `rows` on statement `which` bound to the key `path` under `parent`,
// in one read transaction with the key's lookup.
template <typename Rows>
Status queryKey(Key parent, std::string_view path, Statement which, Rows&& rows) {
    return withStore([&](Store& s) {
        int64_t id = 0;
        if (Status st = getReadyToRead(s, parent, NOT_FOUND, &id); st != OK)
            return st;
        ReadTransaction read(s);
        if (Status st = read.begin(); st != OK)
            return st;
        if (!path.empty())
            if (Status st = resolve(s, id, path, &id); st != OK)
                return st;
        Use use(s, which);
        use.bind(1, id);
        return rows(use);
    });
}

} // namespace

Status countSubkeys(Key parent, std::string_view path, uint32_t* count) {
    if (!count || pathDepth(path) < 0)
        return INVALID_PARAMETER;
    return queryKey(parent, path, COUNT_SUBKEYS, [&](Use& use) {
        int rc = use.step();
        if (rc != SQLITE_ROW)
            return failure(rc, false);
        *count = static_cast<uint32_t>(use.integer(0));
        return OK;
    });
}

Status readSubkeyValues(Key parent, std::string_view path, const SubkeyValueSink& take) {
    if (!take || pathDepth(path) < 0)
        return INVALID_PARAMETER;
    return queryKey(parent, path, SUBKEY_VALUES, [&](Use& use) {
        int rc = SQLITE_DONE;
        std::string name;
        while ((rc = use.step()) == SQLITE_ROW) {
            if (use.isNull(1)) {
                take(use.bytes(0), nullptr, 0, {});
                continue;
            }
            name.assign(use.bytes(1));
            take(use.bytes(0), &name, static_cast<uint32_t>(use.integer(2)), use.bytes(3));
        }
        return rc == SQLITE_DONE ? OK : failure(rc, false);
    });
}

Status readValue(Key root, std::string_view path, std::string_view name, uint32_t* type,
                 std::string* data) {
    if (!type || !data)
        return INVALID_PARAMETER;
    return withStore([&](Store& s) { return readValue(s, root, path, name, type, data); });
}

bool readString(Key root, std::string_view path, std::string_view name, std::string* out) {
    uint32_t type = 0;
    std::string data;
    if (withStore([&](Store& s) { return readValue(s, root, path, name, &type, &data); }) != OK)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // A text ends at its first NUL, stored or not.
    out->assign(data.data(), ::strnlen(data.data(), data.size()));
    return true;
}

bool readDword(Key root, std::string_view path, std::string_view name, uint32_t* out) {
    uint32_t type = 0;
    std::string data;
    if (withStore([&](Store& s) { return readValue(s, root, path, name, &type, &data); }) != OK)
        return false;
    if ((type != REG_DWORD && type != REG_BINARY) || data.size() != 4)
        return false;
    std::memcpy(out, data.data(), 4); // little-endian, as the machine stores it
    return true;
}

namespace {

// The key and its value as one write, so that a value that cannot be
// written leaves no new key behind.
Status writeAt(Key root, std::string_view path, std::string_view name, uint32_t type,
               const void* data, uint32_t size) {
    if (size > MAX_VALUE_DATA || name.size() > MAX_VALUE_NAME)
        return INVALID_PARAMETER;
    return atomically([&] {
        Key key = 0;
        if (Status st = createKey(root, path, &key); st != OK)
            return st;
        Status st = setValue(key, name, type, data, size);
        closeKey(key);
        return st;
    });
}

} // namespace

Status writeString(Key root, std::string_view path, std::string_view name, std::string_view text) {
    std::string stored(text);
    stored += '\0';
    return writeAt(root, path, name, REG_SZ, stored.data(), static_cast<uint32_t>(stored.size()));
}

Status writeDword(Key root, std::string_view path, std::string_view name, uint32_t value) {
    return writeAt(root, path, name, REG_DWORD, &value, sizeof value);
}

Status atomically(const std::function<Status()>& body) {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    if (s.atomic)
        return body();
    endSharedRead(s);
    if (!s.db)
        if (Status st = openConnection(s, true); st != OK)
            return st;
    Status st = OK;
    {
        Use begin(s, BEGIN_WRITE);
        if (int rc = begin.step(); rc != SQLITE_DONE)
            st = failure(rc, true);
    }
    if (st != OK) {
        if (st == BADDB || st == CANTOPEN)
            closeConnection(s);
        return st;
    }
    s.atomic = true;
    s.atomicHandles.clear();
    s.lost = OK;
    st = body();
    s.atomic = false;
    if (s.lost != OK)
        st = s.lost; // whatever the body made of it: nothing of it is kept
    s.lost = OK;
    if (st == OK) {
        Use commit(s, COMMIT);
        if (int rc = commit.step(); rc != SQLITE_DONE)
            st = failure(rc, true);
    }
    if (st != OK) {
        if (!sqlite3_get_autocommit(s.db)) {
            Use rollback(s, ROLLBACK);
            rollback.step();
        }
        // What they were opened on may not exist any more, and its id may
        // be given to another key.
        for (Key handle : s.atomicHandles) {
            s.handles.erase(handle);
            s.cursors.erase(handle);
        }
        for (auto& [handle, cursors] : s.cursors)
            cursors = {};
    }
    s.atomicHandles.clear();
    if (st == BADDB || st == CANTOPEN)
        closeConnection(s);
    return st;
}

Status checkStore(std::string* report) {
    return withStore([&](Store& s) {
        int64_t id = 0;
        if (Status st = getReady(s, LOCAL_MACHINE, false, &id); st != OK)
            return st == STORE_MISSING ? NOT_FOUND : st;
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(s.db, "PRAGMA integrity_check", -1, &check, nullptr);
        std::string found;
        while (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
            auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            found += line ? line : "";
            found += '\n';
            rc = SQLITE_OK;
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_DONE)
            return failure(rc, false);
        if (report)
            *report = found;
        return found == "ok\n" ? OK : BADDB;
    });
}

namespace detail {

void endSharedRead() {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    endSharedRead(s);
}

} // namespace detail

ReadSnapshot::ReadSnapshot() {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    ++s.snapshots;
}

ReadSnapshot::~ReadSnapshot() {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    if (--s.snapshots == 0)
        endSharedRead(s);
}

void closeStore() {
    Store& s = theStore();
    std::lock_guard guard(s.lock);
    if (s.atomic)
        return;
    if (s.db)
        closeConnection(s);
    s.handles.clear();
}

} // namespace platform::registry
