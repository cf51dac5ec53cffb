// Reading and replacing whole files at paths that may hold anything: only regular files of
// bounded size are read, and a write never goes through a link planted beside its target,
// never replaces something that is not a regular file and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/RegularFile.h"
#include "tests/support/EngineFixture.h"

using Engine::RegularFile;
namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder besides the given ones: stray temporary files.
std::vector<std::string> Others(const std::string& dir, std::initializer_list<std::string> known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

TEST(RegularFileTest, OnlyRegularFilesUnderTheCapAreRead) {
    Testing::TempDir dir;
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.Path() + "/big";
    { std::ofstream(big) << std::string(101, 'x'); }
    const std::string sparse = dir.Path() + "/sparse";  // a gigabyte of nothing, instantly
    { std::ofstream(sparse) << 'x'; }
    fs::resize_file(sparse, 1u << 30);
    const std::string cases[][2] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir.Path(), "is not a regular file (a folder)"},
        {big, "is larger than 100 bytes (101)"},
        {sparse, "is larger than 100 bytes (1073741824)"},
        {dir.Path() + "/missing", "cannot be opened (No such file or directory)"},
    };
    for (const auto& c : cases) {
        std::string out = "old", why;
        EXPECT_FALSE(RegularFile::Read(c[0], 100, out, why)) << c[0];
        EXPECT_EQ(why, c[1]);
        EXPECT_TRUE(out.empty());
    }
    std::string out, why;
    { std::ofstream(big, std::ios::trunc) << std::string(100, 'y'); }
    EXPECT_TRUE(RegularFile::Read(big, 100, out, why)) << why;
    EXPECT_EQ(out, std::string(100, 'y'));
}

// A link planted where the temporary file used to go is never followed; targets that are not
// regular files are refused and stay; every refusal or failure leaves the folder as it was.
TEST(RegularFileTest, WritesGoThroughANewFileOfTheirOwn) {
    Testing::TempDir dir;
    const std::string target = dir.Path() + "/play.rec";
    const std::string victim = dir.Path() + "/victim";
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, target + ".part");
    std::string why;
    ASSERT_TRUE(RegularFile::Write(target, "recorded", why)) << why;
    EXPECT_EQ(Contents(target), "recorded");
    EXPECT_EQ(Contents(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(target + ".part"));
    EXPECT_TRUE(Others(dir.Path(), {"play.rec", "play.rec.part", "victim"}).empty());
    ASSERT_TRUE(RegularFile::Write(target, "again", why)) << why;  // replaces a regular file
    EXPECT_EQ(Contents(target), "again");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read);

    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "(a folder)"},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         "is not a regular file"},
        {"a missing folder", [](const std::string&) {}, "is in a folder where no file can be made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TempDir d;
        const std::string p =
            std::string(c.name) == "a missing folder" ? d.Path() + "/none/x" : d.Path() + "/x";
        c.make(p);
        const auto before = fs::symlink_status(p).type();
        EXPECT_FALSE(RegularFile::CheckTarget(p, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(RegularFile::Write(p, "bytes", why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(p).type(), before);
        EXPECT_TRUE(Others(d.Path(), {"x"}).empty());
    }
}

}  // namespace
