// Recording and replaying inputs: a replay feeds every input to the snapshot of the frame that
// took it in when it was recorded, ignores live inputs, and recording files that are damaged,
// cut short or from another version are refused with the file named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Fnv1a.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputService.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace Testing {
namespace {

// Presses that land before and after a frame's snapshot, read back frame by frame.
std::vector<std::string> Play(InputService& in, bool live) {
    std::vector<std::string> seen;
    for (uint64_t frame = 1; frame <= 6; ++frame) {
        if (live && frame == 2) in.InjectKey(KeyCode::W, true);  // before the snapshot
        in.BeginFrame(frame, 1.0f / 60.0f);
        if (live && frame == 3) in.InjectKey(KeyCode::W, false);  // after it: next frame's
        if (live && frame == 4) in.InjectTouch(7, PointerPhase::Down, Vec2(10, 20));
        if (live && frame == 5) in.InjectTouch(7, PointerPhase::Up, Vec2(10, 20));
        std::string line = std::to_string(frame) + (in.GetKey(KeyCode::W) ? " W" : "");
        for (const PointerEvent& p : in.PointerEvents())
            line += " p" + std::to_string(static_cast<int>(p.phase));
        seen.push_back(line);
    }
    return seen;
}

TEST(InputRecordingTest, ReplayFeedsEachInputToTheFrameThatTookItIn) {
    InputService recorded;
    std::vector<InputEvent> events;
    recorded.SetRecorder([&](const InputEvent& e) { events.push_back(e); });
    const auto original = Play(recorded, true);
    ASSERT_EQ(events.size(), 4u);

    InputService replayed;
    replayed.SetReplay(events);
    replayed.InjectKey(KeyCode::S, true);  // live input is ignored during a replay
    EXPECT_EQ(Play(replayed, false), original);
    EXPECT_FALSE(replayed.GetKey(KeyCode::S));
}

TEST(InputRecordingTest, FilesRoundTripAndDamageIsRefused) {
    TempDir dir;
    const std::string file = dir.Path() + "/play.rec";
    InputRecording out;
    out.contentHash = 0x1234;
    out.seed = 9;
    out.scene = "MainMenu";
    out.frames = {1.0f / 60, 1.0f / 30};
    out.events = {
        {.frame = 1, .kind = InputEvent::Kind::Touch, .a = 2, .id = 5, .v = Vec3(3, 4, 0)}};
    out.placementHash = 77;
    std::string error;
    ASSERT_TRUE(out.Save(file, error)) << error;
    InputRecording in;
    ASSERT_TRUE(in.Load(file, error)) << error;
    EXPECT_EQ(in.scene, "MainMenu");
    EXPECT_EQ(in.frames, out.frames);
    ASSERT_EQ(in.events.size(), 1u);
    EXPECT_EQ(in.events[0].id, 5);
    EXPECT_EQ(in.events[0].v, Vec3(3, 4, 0));
    EXPECT_EQ(in.placementHash, 77u);

    std::ifstream read(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(read)), {});
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"flipped byte",
         [&] {
             auto b = bytes;
             b[30] ^= 1;
             return b;
         }(),
         "damaged"},
        {"cut short", bytes.substr(0, bytes.size() - 9), "damaged"},
        {"not a recording", "hello world, this is text", "not a recording"},
        {"empty", "", "not a recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_FALSE(in.Load(file, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
    EXPECT_FALSE(in.Load(dir.Path() + "/missing.rec", error));
}

// What sits at a replay's path is never trusted: things that are no regular file and files
// past the cap are refused before a byte is read, and a count is refused as soon as it asks
// for more than the file holds (with a checksum that matches, as a crafted file has).
TEST(InputRecordingTest, HostileFilesAreRefusedBeforeAnythingIsMade) {
    TempDir dir;
    const std::string file = dir.Path() + "/play.rec";
    InputRecording out;
    out.scene = "MainMenu";
    out.frames = {1.0f / 60};
    std::string error;
    ASSERT_TRUE(out.Save(file, error)) << error;
    std::ifstream read(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(read)), {});
    read.close();
    // A file's body with one field changed and its checksum made to match again.
    auto crafted = [&](size_t at, const void* value, size_t n, size_t grow = 0) {
        std::string b = bytes.substr(0, bytes.size() - sizeof(uint64_t));
        std::memcpy(b.data() + at, value, n);
        b.append(grow, '\0');
        const uint64_t sum = Fnv1a::Of(b);
        b.append(reinterpret_cast<const char*>(&sum), sizeof sum);
        return b;
    };
    const size_t frameCountAt = 8 + 4 + 8 + 8 + 4 + out.scene.size();
    const size_t eventCountAt = frameCountAt + 8 + 4;
    const uint64_t huge = 100'000'000;
    const char nul[] = "Main\0enu";

    const std::string fifo = dir.Path() + "/pipe.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = dir.Path() + "/huge.rec";
    { std::ofstream(sparse) << 'x'; }
    std::filesystem::resize_file(sparse, 1ull << 30);
    const struct {
        std::string path;
        std::string bytes;  // written to the path unless empty
        const char* error;
    } cases[] = {
        {dir.Path(), "", "is not a regular file (a folder)"},
        {fifo, "", "is not a regular file"},
        {"/dev/zero", "", "is not a regular file"},
        {sparse, "", "is larger than"},
        {file, crafted(frameCountAt, &huge, 8, 60'000), "its frame count"},
        {file, crafted(eventCountAt, &huge, 8, 60'000), "its input count"},
        {file, crafted(28 + 4, nul, 8), "names a scene with control characters (\"Main\\x00enu\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        if (!c.bytes.empty()) std::ofstream(c.path, std::ios::binary | std::ios::trunc) << c.bytes;
        InputRecording in;
        EXPECT_FALSE(in.Load(c.path, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(error.find('\0'), std::string::npos);
        EXPECT_TRUE(in.events.empty());
    }
}

}  // namespace
}  // namespace Testing
