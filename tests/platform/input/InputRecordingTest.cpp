// Recording and replaying inputs: a replay feeds every input to the snapshot of the frame that
// took it in when it was recorded, ignores live inputs, and recording files that are damaged,
// cut short or from another version are refused with the file named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace Testing
