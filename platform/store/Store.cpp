#include "platform/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/StorePersistence.h"

namespace Engine {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

// Outcome of one attempt at opening a store file. Only a Bad file is ever set aside: one whose
// contents are damaged or are not a store. A file that failed to open for any other reason (a
// full disk, an I/O error, no memory) may hold good values and is kept.
enum class OpenResult { Ok, Bad, Busy, ReadOnly, Failed };

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string ErrorText(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && text != detail) text += std::string(": ") + detail;
    }
    return text;
}

bool IsBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// What a failure code says about the file.
OpenResult Classify(int rc) {
    if (IsBusy(rc)) return OpenResult::Busy;
    if (rc == SQLITE_IOERR_SHORT_READ) return OpenResult::Bad;  // shorter than it says: cut off
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return OpenResult::Bad;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return OpenResult::ReadOnly;  // a file or folder we may not write: keep it
        default:
            return OpenResult::Failed;  // SQLITE_IOERR, SQLITE_FULL, SQLITE_NOMEM, ...
    }
}

// A name beside `file` that does not exist yet: FILE.bad-YYYYMMDD-HHMMSS[-N].
std::string SetAsideName(const std::string& file) {
    namespace fs = std::filesystem;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = file + ".bad-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// A file path as an SQLite URI with the given query ("mode=ro"): characters with a meaning in
// URIs are escaped.
std::string FileUri(const std::string& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// The lock that makes one running copy of the game the writer of a store file: an advisory
// lock on FILE.lock, held while the store is open and let go by the system when the process
// ends, however it ends.
class WriterLock {
public:
    // NoFolder: the lock cannot be made because the folder may not be written, so nothing can
    // write the store anyway. Unusable: something that is not a lock file sits in its place,
    // or the lock is refused; `why` says which.
    enum class Result { Held, TakenByAnother, NoFolder, Unusable };

    Result Take(const std::string& file, std::string& why) {
        const std::string name = file + ".lock";
        // Never through a link, never blocking on a named pipe.
        const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | flags, 0644);
        // A lock file that may only be read locks as well (another user's, a read-only file).
        if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd_ = ::open(name.c_str(), O_RDONLY | flags);
        if (fd_ < 0) {
            const int err = errno;
            // Not there and not allowed to be made: a folder (or a file system) nothing can be
            // written in, so nothing can write the store either.
            if (err == ENOENT) return Result::NoFolder;
            why = "its lock \"" + name + "\" cannot be taken (" + std::strerror(err) + ")";
            return Result::Unusable;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            Release();
            why = "its lock \"" + name + "\" is not a regular file";
            return Result::Unusable;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::Held;
        const int err = errno;
        Release();
        if (err == EWOULDBLOCK) return Result::TakenByAnother;
        why = "its lock \"" + name + "\" cannot be taken (" + std::strerror(err) + ")";
        return Result::Unusable;
    }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~WriterLock() { Release(); }

private:
    int fd_ = -1;
};

}  // namespace

struct Store::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    WriterLock lock;  // held by the store that writes the file

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** s : {&get, &set, &del, &delAll}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // Runs a statement that takes no parameters; the first column of the first row, if any,
    // goes to `firstValue`.
    int Exec(const char* sql, std::string* firstValue = nullptr) {
        Statement s;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool first = true;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            if (first && firstValue) {
                const unsigned char* text = sqlite3_column_text(s.stmt, 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Opens and checks a store file; on failure `reason` says why.
    OpenResult OpenFile(const std::string& file, std::string& reason, bool readOnly = false) {
        const int flags =
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            reason = "cannot open it: " + ErrorText(db, rc);
            Close();
            return Classify(rc);
        }
        // SQLite falls back to reading when it may not write the file. Such a file is never
        // set aside or changed: its values are read by ReadValues instead.
        if (sqlite3_db_readonly(db, "main") == 1) {
            reason = "it is read-only";
            Close();
            return OpenResult::ReadOnly;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        auto fail = [&](const char* what, int code) {
            reason = std::string(what) + ": " + ErrorText(db, code);
            Close();
            return Classify(code);
        };
        // The write-ahead log with a full sync on every commit: a write that returned is on
        // disk, whatever happens to the process afterwards.
        // A file made just now (no page yet) holds no value to lose: it is set up (the log, the
        // table, the version) in one go without waiting for the disk at each step, and the full
        // sync starts with the first value written. Should the process stop half-way, the next
        // start finds an empty or damaged file, which is made anew.
        std::string pages;
        if ((rc = Exec("PRAGMA page_count", &pages)) != SQLITE_OK)
            return fail("cannot read it", rc);
        const bool fresh = pages == "0";
        if ((rc = Exec(fresh ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL")) != SQLITE_OK)
            return fail("cannot set it up", rc);
        std::string mode;
        if ((rc = Exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
            return fail("cannot read it", rc);
        // What the file holds runs no code of its own: no function of its schema is trusted.
        if ((rc = Exec("PRAGMA trusted_schema=OFF")) != SQLITE_OK)
            return fail("cannot set it up", rc);
        std::string check;
        if ((rc = Exec("PRAGMA quick_check", &check)) != SQLITE_OK)
            return fail("cannot check it", rc);
        if (check != "ok") {
            reason = "it is damaged (" + check + ")";
            Close();
            return OpenResult::Bad;
        }
        std::string version;
        if ((rc = Exec("PRAGMA user_version", &version)) != SQLITE_OK)
            return fail("cannot read its version", rc);
        if (version != "0" && version != std::to_string(kSchemaVersion)) {
            reason = "it has an unknown format version " + version;
            Close();
            return OpenResult::Bad;
        }
        if (fresh && (rc = Exec("BEGIN")) != SQLITE_OK) return fail("cannot set it up", rc);
        rc = Exec(
            "CREATE TABLE IF NOT EXISTS store("
            "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return fail("cannot create its table", rc);
        if (version == "0") {
            if ((rc = Exec("PRAGMA user_version=1")) != SQLITE_OK)
                return fail("cannot write its version", rc);
        }
        if (fresh) {
            if ((rc = Exec("COMMIT")) != SQLITE_OK) return fail("cannot create its table", rc);
            if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK)
                return fail("cannot set it up", rc);
        }
        struct {
            sqlite3_stmt** out;
            const char* sql;
        } statements[] = {
            {&get, "SELECT value FROM store WHERE key = ?1"},
            {&set,
             "INSERT INTO store(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&del, "DELETE FROM store WHERE key = ?1"},
            {&delAll, "DELETE FROM store"},
        };
        // A trigger would change what a write does: a file with one is not a store of ours.
        std::string triggers;
        if ((rc = Exec("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'", &triggers)) !=
            SQLITE_OK)
            return fail("cannot read its layout", rc);
        if (triggers != "0") {
            reason = "it holds triggers, which no store of this game has";
            Close();
            return OpenResult::Bad;
        }
        for (auto& s : statements) {
            // A table of the same name with other columns fails here: not our file.
            if ((rc = sqlite3_prepare_v2(db, s.sql, -1, s.out, nullptr)) != SQLITE_OK) {
                const OpenResult result = fail("its table has an unknown layout", rc);
                return result == OpenResult::Failed ? OpenResult::Bad : result;
            }
        }
        // A write that changes nothing: a file SQLite reads but will not write (one of a newer
        // file format, say) is found now, not at the first write of the play.
        if ((rc = Exec("DELETE FROM store WHERE 0")) != SQLITE_OK)
            return fail("cannot be written", rc);
        return OpenResult::Ok;
    }

    // Runs a prepared write; the key is bound as a parameter, never pasted into SQL.
    bool Write(sqlite3_stmt* stmt, std::string_view key, const int* value, const char* what) {
        if (!db) return false;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (stmt != delAll)
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) sqlite3_bind_int64(stmt, 2, *value);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            Log::Error("[Store] cannot ", what, " \"", key, "\": ", ErrorText(db, rc));
            return false;
        }
#ifdef __EMSCRIPTEN__
        StorePersistence::Flush();  // the page keeps the file only once it is copied out
#endif
        return true;
    }
};

Store::Store(std::unique_ptr<Impl> impl, std::string file, std::string setAside)
    : impl_(std::move(impl)), file_(std::move(file)), setAside_(std::move(setAside)) {}

Store::~Store() = default;

std::string Store::FileIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "store.db").string();
}

namespace {

// Copies every value of a store file that must not be written into `memory`. The file is read
// as it is; where even reading needs a file beside it that cannot be made (the write-ahead
// log's index in a read-only folder), it is read as unchangeable. Returns the number of
// values, or -1 with `reason` set.
int ReadValues(const std::string& file, Store& memory, std::string& reason) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) sqlite3_busy_timeout(db, kBusyTimeoutMs);
        Statement select;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &select.stmt, nullptr);
        int count = 0;
        while (rc == SQLITE_OK && (rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
            const int bytes = sqlite3_column_bytes(select.stmt, 0);
            const sqlite3_int64 v = sqlite3_column_int64(select.stmt, 1);
            const int value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
            if (key && memory.SetInt(std::string_view(key, static_cast<size_t>(bytes)), value))
                ++count;
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_DONE) {
            sqlite3_finalize(select.stmt);
            select.stmt = nullptr;
            sqlite3_close(db);
            return count;
        }
        reason = ErrorText(db, rc);
        sqlite3_finalize(select.stmt);
        select.stmt = nullptr;
        sqlite3_close(db);
        memory.DeleteAll();  // a partial read counts as none
    }
    return -1;
}

}  // namespace

std::unique_ptr<Store> Store::ReadIntoMemory(const std::string& file, const std::string& why,
                                             bool asError) {
    auto memory = OpenInMemory();
    std::string reason;
    const int count = ReadValues(file, *memory, reason);
    if (count >= 0)
        Log::Write(asError ? LogLevel::Error : LogLevel::Warning,
                   Log::Concat("[Store] the store \"", file, "\" ", why, "; its ", count,
                               count == 1 ? " value was" : " values were",
                               " read and changes are kept in memory for this run only"));
    else
        Log::Error("[Store] the store \"", file, "\" ", why, " and cannot be read (", reason,
                   "); values are kept in memory for this run only");
    memory->readFrom_ = file;
    return memory;
}

std::unique_ptr<Store> Store::Open(const std::string& file) {
    namespace fs = std::filesystem;
    auto impl = std::make_unique<Impl>();
    // One copy of the game writes a store file; a second copy started on the same data
    // directory reads the values the first has written and keeps its own in memory. Without
    // the lock nothing is written: another copy could be writing.
    std::string lockWhy;
    switch (impl->lock.Take(file, lockWhy)) {
        case WriterLock::Result::TakenByAnother:
            return ReadIntoMemory(file, "is in use by another running copy of the game");
        case WriterLock::Result::Unusable:
            return ReadIntoMemory(file, "is not written: " + lockWhy, true);
        case WriterLock::Result::Held:
        case WriterLock::Result::NoFolder:
            break;
    }
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    const bool existed = fs::exists(status);
    std::string reason;
#ifdef __EMSCRIPTEN__
    if (!StorePersistence::Persists())
        Log::Warning(
            "[Store] this browser keeps no data for the page (private browsing or "
            "storage refused): progress is kept for this visit only");
#endif
    OpenResult first = impl->OpenFile(file, reason);
    // A folder in its place holds no values: it is set aside like a damaged file.
    if (first != OpenResult::Ok && fs::is_directory(status)) first = OpenResult::Bad;
    if (first == OpenResult::Ok)
        return std::unique_ptr<Store>(new Store(std::move(impl), file, {}));
    if (!existed) {
        Log::Error("[Store] the store \"", file, "\" cannot be made (", reason,
                   "); values are kept in memory for this run only");
        return OpenInMemory();
    }
    // Never set aside or replaced: the values are good, only writing is not allowed.
    if (first == OpenResult::ReadOnly)
        return ReadIntoMemory(file, "cannot be written (" + reason + ")");
    if (first == OpenResult::Bad) {
        // Keep the bad file (and its log) for inspection under a new name; never write over it.
        const std::string aside = SetAsideName(file);
        fs::rename(file, aside, ec);
        if (!ec) {
            for (const char* suffix : {"-wal", "-shm"}) {
                std::error_code ignore;
                if (fs::exists(file + suffix, ignore))
                    fs::rename(file + suffix, aside + suffix, ignore);
            }
            std::string again;
            if (impl->OpenFile(file, again) == OpenResult::Ok) {
                Log::Error("[Store] the store \"", file, "\" is unusable (", reason,
                           "); it was set aside as \"", aside, "\" and an empty store was started");
                return std::unique_ptr<Store>(new Store(std::move(impl), file, aside));
            }
            reason += "; the new store could not be made either (" + again + ")";
        } else {
            reason += "; it could not be set aside (" + ec.message() + ")";
        }
    }
    if (first == OpenResult::Busy) return ReadIntoMemory(file, "is locked (" + reason + ")");
    // A full disk or an I/O error says nothing about the values: the file is kept as it is
    // and read, where it can be, for this run.
    if (first == OpenResult::Failed)
        return ReadIntoMemory(file, "cannot be opened for writing (" + reason + "); it is kept",
                              true);
    Log::Error("[Store] the store \"", file, "\" is unusable (", reason,
               "); values are kept in memory for this run only");
    return OpenInMemory();
}

std::unique_ptr<Store> Store::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    std::string reason;
    if (impl->OpenFile(":memory:", reason) != OpenResult::Ok)
        Log::Error("[Store] cannot start a store in memory: ", reason);
    return std::unique_ptr<Store>(new Store(std::move(impl), {}, {}));
}

int Store::GetInt(std::string_view key, int fallback) const {
    sqlite3_stmt* stmt = impl_->get;
    if (!stmt) return fallback;
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int result = fallback;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
            result = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        } else {
            Log::Error("[Store] the value under \"", key, "\" is not an integer; reading ",
                       fallback);
        }
    } else if (rc != SQLITE_DONE) {
        Log::Error("[Store] cannot read \"", key, "\": ", ErrorText(impl_->db, rc));
    }
    sqlite3_reset(stmt);
    return result;
}

bool Store::HasKey(std::string_view key) const {
    sqlite3_stmt* stmt = impl_->get;
    if (!stmt) return false;
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_reset(stmt);
    return found;
}

bool Store::SetInt(std::string_view key, int value) {
    return impl_->Write(impl_->set, key, &value, "write");
}

bool Store::DeleteKey(std::string_view key) {
    return impl_->Write(impl_->del, key, nullptr, "delete");
}

bool Store::DeleteAll() {
    return impl_->Write(impl_->delAll, {}, nullptr, "delete every key");
}

}  // namespace Engine
