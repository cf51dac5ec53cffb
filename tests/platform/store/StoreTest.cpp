#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/store/Store.h"
#include "tests/platform/store/FaultyDisk.h"
#include "tests/support/EngineFixture.h"

using Engine::Store;
namespace fs = std::filesystem;

namespace {

// Runs `body` without the power to override file permissions: in a child process that has
// given up root, when the tests run as root; in place otherwise. A failure in the child fails
// the test.
void WithoutPrivileges(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (2: could not drop root)";
}

class StoreTest : public ::testing::Test {
protected:
    Testing::CheckedLog log;
    Testing::TempDir dir;
    std::string file = Store::FileIn(dir.Path());

    std::vector<fs::path> SetAsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().find("store.db.bad-") == 0) out.push_back(e.path());
        return out;
    }
};

TEST_F(StoreTest, KeysReadZeroUntilWrittenAndSurviveReopening) {
    {
        auto store = Store::Open(file);
        EXPECT_EQ(store->File(), file);
        EXPECT_EQ(store->GetInt("Control"), 0);
        EXPECT_FALSE(store->HasKey("Control"));
        EXPECT_EQ(store->GetInt("Control", 7), 7);
        EXPECT_TRUE(store->SetInt("Control", 2));
        EXPECT_TRUE(store->SetInt("Level3", 1));
        EXPECT_TRUE(store->SetInt("TotalScore", -2147483647 - 1));
        EXPECT_TRUE(store->SetInt("TotalScore", 2147483647));
        EXPECT_TRUE(store->SetInt("RemoveAds", 0));  // a stored zero is still a key
    }
    auto store = Store::Open(file);
    EXPECT_EQ(store->GetInt("Control"), 2);
    EXPECT_EQ(store->GetInt("Level3"), 1);
    EXPECT_EQ(store->GetInt("TotalScore"), 2147483647);
    EXPECT_TRUE(store->HasKey("RemoveAds"));
    EXPECT_EQ(store->GetInt("RemoveAds", 5), 0);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(StoreTest, DeleteKeyAndDeleteAll) {
    auto store = Store::Open(file);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    EXPECT_TRUE(store->DeleteKey("a"));
    EXPECT_TRUE(store->DeleteKey("never-written"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    store.reset();
    EXPECT_FALSE(Store::Open(file)->HasKey("b"));
}

TEST_F(StoreTest, KeysAreDataNeverSql) {
    auto store = Store::Open(file);
    const std::string keys[] = {
        "x'); DROP TABLE store; --",   "\"quoted\"", "", "Level\n2", "Unicode \xC3\xA9",
        std::string("nul\0inside", 10)};
    int v = 1;
    for (const auto& k : keys) EXPECT_TRUE(store->SetInt(k, v++));
    v = 1;
    for (const auto& k : keys) EXPECT_EQ(store->GetInt(k), v++) << k;
    EXPECT_FALSE(store->HasKey("nul"));
}

// Files that cannot serve as a store: each is set aside (kept, not overwritten) and replaced
// by an empty store, with an error naming the file.
TEST_F(StoreTest, UnusableFilesAreSetAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& f) {
             std::ofstream(f, std::ios::binary) << std::string(4096, '\x5a') << "not a database";
         }},
        {"a truncated database",
         [](const std::string& f) {
             {
                 auto s = Store::Open(f);
                 for (int i = 0; i < 2000; ++i) s->SetInt("key" + std::to_string(i), i);
             }
             fs::resize_file(f, 1500);
         }},
        {"a database of another layout",
         [](const std::string& f) {
             // A valid SQLite file whose "store" table has other columns.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE store(name TEXT, blob BLOB)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"a folder in its place", [](const std::string& f) { fs::create_directories(f + "/x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : SetAsideFiles()) fs::remove_all(p);
        fs::remove_all(file);
        c.make(file);
        log.Clear();
        auto store = Store::Open(file);
        EXPECT_TRUE(log.ContainsError(file)) << c.name;
        EXPECT_TRUE(log.ContainsError("set aside")) << c.name;
        EXPECT_FALSE(store->SetAsideFile().empty());
        EXPECT_TRUE(fs::exists(store->SetAsideFile()));
        EXPECT_EQ(SetAsideFiles().size(), 1u);
        // The game starts with defaults and the new store works and lasts.
        EXPECT_EQ(store->GetInt("key5"), 0);
        EXPECT_TRUE(store->SetInt("Control", 1));
        store.reset();
        log.Clear();
        EXPECT_EQ(Store::Open(file)->GetInt("Control"), 1);
        EXPECT_EQ(log.ErrorCount(), 0u);
    }
}

// A good store the game may not write: its values are read, the log says that changes stay
// in memory for this run, and the file is never set aside nor changed.
TEST_F(StoreTest, StoresThatMayNotBeWrittenAreReadIntoMemory) {
    struct Case {
        const char* name;
        fs::perms filePerms, dirPerms;
    };
    constexpr fs::perms kReadOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms kReadOnlyDir =
        kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"a read-only file", kReadOnly, fs::perms::all},
        {"a good file in a read-only folder", fs::perms::all, kReadOnlyDir},
        {"a read-only file in a read-only folder", kReadOnly, kReadOnlyDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir.Path(), fs::perms::all);
        for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
        {
            auto store = Store::Open(file);
            ASSERT_TRUE(store->SetInt("Control", 2));
            ASSERT_TRUE(store->SetInt("Level1", 1));
        }
        fs::permissions(file, c.filePerms);
        fs::permissions(dir.Path(), c.dirPerms);
        WithoutPrivileges([&] {
            log.Clear();
            auto store = Store::Open(file);
            EXPECT_TRUE(store->File().empty());
            EXPECT_EQ(store->ReadFrom(), file);
            EXPECT_TRUE(store->SetAsideFile().empty());
            EXPECT_TRUE(log.Contains(file));
            EXPECT_TRUE(log.Contains("2 values were read"));
            EXPECT_TRUE(log.Contains("in memory for this run only"));
            EXPECT_EQ(log.ErrorCount(), 0u);
            EXPECT_EQ(store->GetInt("Control"), 2);
            EXPECT_EQ(store->GetInt("Level1"), 1);
            // The game runs on: changes hold for the run.
            EXPECT_TRUE(store->SetInt("Control", 1));
            EXPECT_EQ(store->GetInt("Control"), 1);
        });
        fs::permissions(dir.Path(), fs::perms::all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(SetAsideFiles().empty());
        log.Clear();
        auto store = Store::Open(file);
        EXPECT_EQ(store->File(), file);
        EXPECT_EQ(store->GetInt("Control"), 2);
        EXPECT_EQ(log.ErrorCount(), 0u);
    }
}

TEST_F(StoreTest, AStoreThatCannotBeMadeLivesInMemory) {
    const std::string inside = dir.Path() + "/locked";
    fs::create_directories(inside);
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(inside, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    WithoutPrivileges([&] {
        auto store = Store::Open(Store::FileIn(inside));
        EXPECT_TRUE(log.ContainsError("cannot be made"));
        EXPECT_TRUE(store->File().empty());
        EXPECT_TRUE(store->SetInt("Control", 2));
        EXPECT_EQ(store->GetInt("Control"), 2);
    });
    fs::permissions(inside, fs::perms::all);
    EXPECT_FALSE(fs::exists(Store::FileIn(inside)));
}

// A good file that fails to open for reasons of the disk, not of its contents (a read error,
// a full disk): it is kept as it is, never set aside; the run plays on in memory, with the
// values where they can still be read, and says so in an error naming the file. Once the disk
// works again the file opens with every value.
TEST_F(StoreTest, AFullDiskOrAnIoErrorKeepsTheFile) {
    Testing::FaultyDisk disk;
    const struct {
        const char* name;
        int readFault, writeFault;
        int control;  // what the run in memory starts with
    } cases[] = {
        {"a read error", SQLITE_IOERR_READ, 0, 0},
        {"a full disk", 0, SQLITE_FULL, 2},
        {"a write error", 0, SQLITE_IOERR_WRITE, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
        {
            auto store = Store::Open(file);
            ASSERT_TRUE(store->SetInt("Control", 2));
            ASSERT_TRUE(store->SetInt("Level1", 1));
        }
        const auto size = fs::file_size(file);
        log.Clear();
        disk.FailReads(c.readFault);
        disk.FailWrites(c.writeFault);
        {
            auto store = Store::Open(file);
            EXPECT_TRUE(store->File().empty());
            EXPECT_TRUE(store->SetAsideFile().empty());
            EXPECT_TRUE(log.ContainsError(file));
            EXPECT_TRUE(log.ContainsError("it is kept"));
            EXPECT_TRUE(log.Contains("in memory for this run only"));
            EXPECT_EQ(store->GetInt("Control"), c.control);
            EXPECT_TRUE(store->SetInt("Control", 1));  // the run plays on
            EXPECT_EQ(store->GetInt("Control"), 1);
        }
        disk.FailReads(0);
        disk.FailWrites(0);
        EXPECT_TRUE(SetAsideFiles().empty());
        EXPECT_EQ(fs::file_size(file), size);
        log.Clear();
        auto store = Store::Open(file);
        EXPECT_EQ(store->File(), file);
        EXPECT_EQ(store->GetInt("Control"), 2);
        EXPECT_EQ(store->GetInt("Level1"), 1);
        EXPECT_EQ(log.ErrorCount(), 0u);
    }
}

// Something other than a lock file where the lock belongs (a folder, a named pipe, a link):
// nothing is written, since another copy might be writing; the values are read, the run plays
// on in memory, and an error names the lock.
TEST_F(StoreTest, ALockThatCannotBeTakenIsNeverWrittenPast) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& lock) { fs::create_directory(lock); }},
        {"a named pipe", [](const std::string& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
        {"a link",
         [this](const std::string& lock) { fs::create_symlink(dir.Path() + "/x", lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove_all(e.path());
        ASSERT_TRUE(Store::Open(file)->SetInt("Control", 2));
        fs::remove(file + ".lock");
        c.make(file + ".lock");
        log.Clear();
        {
            auto store = Store::Open(file);
            EXPECT_TRUE(store->File().empty());
            EXPECT_TRUE(log.ContainsError(file + ".lock"));
            EXPECT_TRUE(log.ContainsError("in memory for this run only"));
            EXPECT_EQ(store->GetInt("Control"), 2);
            EXPECT_TRUE(store->SetInt("Control", 1));
        }
        EXPECT_FALSE(fs::exists(dir.Path() + "/x"));  // nothing made through the link
        fs::remove_all(file + ".lock");
        log.Clear();
        EXPECT_EQ(Store::Open(file)->GetInt("Control"), 2);
        EXPECT_EQ(log.ErrorCount(), 0u);
    }
}

// A file SQLite reads but will not write (its header names a newer file format for writing):
// found at open, read into memory with a warning, never set aside, never a failed write later.
TEST_F(StoreTest, AFileOfANewerWriteFormatIsReadIntoMemory) {
    ASSERT_TRUE(Store::Open(file)->SetInt("Control", 2));
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);  // the write format version
        f.put('\x03');
    }
    auto store = Store::Open(file);
    EXPECT_TRUE(store->File().empty());
    EXPECT_EQ(store->ReadFrom(), file);
    EXPECT_TRUE(log.Contains("cannot be written"));
    EXPECT_EQ(store->GetInt("Control"), 2);
    EXPECT_TRUE(store->SetInt("Control", 1));
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_TRUE(SetAsideFiles().empty());
}

// A store file with a trigger of its own would change what a write does: it is not ours.
TEST_F(StoreTest, AFileWithTriggersIsSetAside) {
    {
        auto store = Store::Open(file);
        ASSERT_TRUE(store->SetInt("Control", 2));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE TRIGGER wipe AFTER INSERT ON store BEGIN DELETE FROM store; END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    auto store = Store::Open(file);
    EXPECT_TRUE(log.ContainsError("triggers"));
    EXPECT_EQ(SetAsideFiles().size(), 1u);
    EXPECT_TRUE(store->SetInt("Control", 3));
    EXPECT_EQ(store->GetInt("Control"), 3);
}

// Two running copies of the game on one data directory: the first to open the store writes
// it; the second starts with the values written so far and keeps its changes in memory.
// Once the writer has gone, the next copy writes again.
TEST_F(StoreTest, TheFirstCopyOnADataDirectoryWritesTheStore) {
    auto first = Store::Open(file);
    ASSERT_TRUE(first->SetInt("Control", 2));
    log.Clear();
    auto second = Store::Open(file);
    EXPECT_TRUE(log.Contains("in use by another running copy"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_TRUE(second->File().empty());
    EXPECT_EQ(second->GetInt("Control"), 2);
    EXPECT_TRUE(second->SetInt("Level4", 1));
    EXPECT_TRUE(first->SetInt("TotalScore", 10));
    EXPECT_EQ(first->GetInt("Level4"), 0);
    EXPECT_EQ(second->GetInt("TotalScore"), 0);
    second.reset();
    first.reset();
    log.Clear();
    auto third = Store::Open(file);
    EXPECT_EQ(third->File(), file);
    EXPECT_FALSE(log.Contains("another running copy"));
    EXPECT_EQ(third->GetInt("TotalScore"), 10);
    EXPECT_FALSE(third->HasKey("Level4"));
}

// A child process writes increasing values and reports each one after SetInt returns; it is
// killed at a random moment. Every reported value must be in the store afterwards.
TEST_F(StoreTest, ReportedWritesSurviveSigkill) {
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto store = Store::Open(file);
            for (int i = 1;; ++i) {
                if (!store->SetInt("v" + std::to_string(i), i) || !store->SetInt("last", i))
                    _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        close(fds[1]);
        int reported = 0;
        int value = 0;
        // The first report comes once the child has opened the store and written; the kill
        // falls at a random moment after it. Reading blocks only until the next report.
        ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        reported = value;
        const auto killAt = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(std::uniform_int_distribution(5, 250)(rng));
        while (std::chrono::steady_clock::now() < killAt &&
               read(fds[0], &value, sizeof value) == sizeof value)
            reported = value;
        kill(child, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early with status " << status;
        ASSERT_GT(reported, 0);

        auto store = Store::Open(file);
        EXPECT_GE(store->GetInt("last"), reported);
        for (int i = 1; i <= reported; ++i) ASSERT_EQ(store->GetInt("v" + std::to_string(i)), i);
        EXPECT_EQ(log.ErrorCount(), 0u);
        store->DeleteAll();
    }
}

}  // namespace
