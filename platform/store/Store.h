// The persistent store: integer values under string keys that survive restarts of the app.
// It lives in one SQLite file in the data directory; every write is on disk when the call
// returns. Game code reaches it as a subsystem of the world: `world.GetSubsystem<Store>()`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Subsystem.h"

namespace Engine {

class Store final : public Subsystem {
public:
    /// The store file inside a data directory ("DIR/store.db").
    static std::string FileIn(const std::string& dataDir);
    /// Opens the store file, creating it when missing. A damaged file (corrupt, not a database,
    /// failing its check, of an unknown layout or version, or a folder) is reported in the log,
    /// set aside under a new name and replaced by an empty store; when even that fails the
    /// store lives in memory for this run. Any other file is never set aside: when it may not
    /// be written (a read-only file or folder, one another running copy of the game writes, a
    /// lock file that cannot be taken) or fails to open for another reason (a full disk, an
    /// I/O error), its values are read, where they can be, into a store in memory, which the
    /// log reports. Never null.
    static std::unique_ptr<Store> Open(const std::string& file);
    /// A store that lives in memory only, for tests and tools.
    static std::unique_ptr<Store> OpenInMemory();
    ~Store() override;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// The value under `key`, or `fallback` (0 unless given) when the key is absent.
    int GetInt(std::string_view key, int fallback = 0) const;
    /// Writes `value` under `key`; durable when it returns true. A failed write is logged.
    bool SetInt(std::string_view key, int value);
    /// True when a value is stored under `key`.
    bool HasKey(std::string_view key) const;
    /// Removes one key (durable on return).
    bool DeleteKey(std::string_view key);
    /// Removes every key, the game's and the packages' (durable on return).
    bool DeleteAll();

    /// The file the store writes to; empty for a store in memory.
    const std::string& File() const { return file_; }
    /// For a store in memory that started with the values of a file it may not write: that
    /// file. Empty otherwise.
    const std::string& ReadFrom() const { return readFrom_; }
    /// Where a bad file was moved at open, or empty when the file was fine.
    const std::string& SetAsideFile() const { return setAside_; }

private:
    struct Impl;
    Store(std::unique_ptr<Impl> impl, std::string file, std::string setAside);
    // A store in memory with the values of `file`; the log says why (as an error when
    // `asError`, else as a warning).
    static std::unique_ptr<Store> ReadIntoMemory(const std::string& file, const std::string& why,
                                                 bool asError = false);

    std::unique_ptr<Impl> impl_;
    std::string file_;
    std::string setAside_;
    std::string readFrom_;
};

}  // namespace Engine
