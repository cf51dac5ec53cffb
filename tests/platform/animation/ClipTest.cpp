// Clip and controller parsing and sampling.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AnimTestSupport.h"
#include "platform/animation/NameHash.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Feeds JSON text to the clip and controller parsers and checks both outcomes: an asset holding
// the expected values, or an empty result with an error that names the source and the JSON path of
// the fault. The clip text below serves both the parsing and the sampling test, so changing a key
// or an event can break either. Faulty inputs sit in tables that a loop runs through, matching
// part of each message. Two tests go through LoadFile to check what a path may refer to. The
// controller cases need a clip in AssetRegistry first, because states name their motions by asset
// path.
const char* kArmClip = R"({
  "length": 2, "loop": true,
  "tracks": [
    {"path": "Arm", "position": [[0, 0,0,0], [1, 2,0,0], [2, 0,0,0]],
                    "rotation": [[0, 0,0,0], [2, 0,90,0]]},
    {"path": "Arm/Hand", "interpolation": "smooth", "scale": [[0, 1,1,1], [1, 3,3,3], [2, 1,1,1]]}
  ],
  "curves": [{"name": "LeftFootCurve", "keys": [[0, 0], [1, 1]]}],
  "events": [{"time": 1.5, "op": "Say", "arg": "late"}, {"time": 0.5, "op": "Count", "arg": 3}]
})";

TEST(AnimationClipTest, ParsesTracksCurvesAndSortedEvents) {
    std::string error;
    auto clip = AnimationClip::Parse(kArmClip, "Arm.json", error);
    ASSERT_TRUE(clip) << error;
    // The JSON has no name of its own, so the clip is called after the source path without its
    // extension.
    EXPECT_EQ(clip->name, "Arm");
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->tracks.size(), 2u);
    ASSERT_EQ(clip->events.size(), 2u);
    // The text lists the event at 1.5 before the one at 0.5; parsing sorts them by time, so
    // "Count" comes first.
    EXPECT_EQ(clip->events[0].op, "Count");
    // The kind follows the JSON value: 3 becomes an Int, while the quoted "late" is read back
    // through the string member.
    EXPECT_EQ(clip->events[0].arg.kind, ArgKind::Int);
    EXPECT_EQ(clip->events[1].arg.s, "late");
    EXPECT_EQ(clip->curves[0].hash, Animator::StringToHash("LeftFootCurve"));
}

TEST(AnimationClipTest, SamplesLinearAndSmoothKeys) {
    std::string error;
    auto clip = AnimationClip::Parse(kArmClip, "Arm.json", error);
    ASSERT_TRUE(clip) << error;
    const auto& arm = clip->tracks[0];
    // Between the keys x=0 at 0 and x=2 at 1, time 0.5 is halfway and gives 1; 1.5 is halfway back
    // down from 2 to 0 and gives 1 again.
    EXPECT_NEAR(AnimationClip::SamplePosition(arm, 0.5f).x, 1.0f, 1e-6f);
    EXPECT_NEAR(AnimationClip::SamplePosition(arm, 1.5f).x, 1.0f, 1e-6f);
    EXPECT_NEAR(AnimationClip::SamplePosition(arm, 5.0f).x, 0.0f, 1e-6f);  // past the end: last key
    // The rotation keys span 0 to 2 seconds and 0 to 90 degrees about Y, so time 1 must give 45
    // degrees.
    const Quat half = AnimationClip::SampleRotation(arm, 1.0f);
    EXPECT_NEAR(Angle(half, Euler(0, 45, 0)), 0.0f, 0.05f);

    // Smooth keys ease: a quarter of the way in time covers less than a quarter of the way.
    Vec3 p{0}, s{1};
    Quat r = Identity();
    // Scale runs from 1 to 3 over the first second, so linear sampling would give exactly 1.5 at
    // 0.25. The bounds below demand some movement, but less than that.
    AnimationClip::Sample(clip->tracks[1], 0.25f, p, r, s);
    EXPECT_GT(s.x, 1.0f);
    EXPECT_LT(s.x, 1.5f);
    AnimationClip::Sample(clip->tracks[1], 1.0f, p, r, s);
    // Easing changes the path between keys and not the keys themselves: at time 1 the value is
    // exactly the key's 3.
    EXPECT_FLOAT_EQ(s.x, 3.0f);
    EXPECT_EQ(p, Vec3(0));  // channels the track lacks stay as given

    EXPECT_NEAR(AnimationClip::SampleCurve(clip->curves[0], 0.25f), 0.25f, 1e-6f);
    // The clip loops with length 2, so 4.5 seconds of play is two full rounds plus 0.5.
    EXPECT_NEAR(clip->LocalTime(4.5), 0.5f, 1e-6f);
}

TEST(AnimationClipTest, NameHashIsStableFnv1a) {
    // The literals pin the hash bit for bit. Both exceed the largest int32_t, so the casts turn
    // them into the negative values that NameHash returns.
    EXPECT_EQ(NameHash(""), static_cast<int32_t>(2166136261u));
    EXPECT_EQ(NameHash("a"), static_cast<int32_t>(0xe40c292cu));
    EXPECT_NE(Animator::StringToHash("Jump Forward"), Animator::StringToHash("Jump Standing"));
}

// One faulty text and the part of the message it must produce. Both pointers refer to string
// literals, so the struct owns nothing.
struct BadInput {
    const char* json;
    const char* place;  // expected in the error after the source name
};

TEST(AnimationClipTest, BadClipsNameTheFileAndTheJsonPath) {
    // Three sizes of number fail in different ways. 1e400 overflows even a double, so the JSON
    // parser itself stops, at byte 61, the last digit of that number. 1e39 fits a double but not a
    // float. 3e38 fits a float and is still refused, by the limit of 1e9. In a path such as
    // /tracks/0/position/1/0 the last index is the place inside the key, where 0 is the time.
    const BadInput cases[] = {
        {R"({"tracks": [{"path": "A"}]})", "bad.json: /tracks/0: a track needs"},
        {R"({"tracks": [{"path": "A", "position": [[0, 1, 2]]}]})",
         "/tracks/0/position/0: expected [time, 3 values]"},
        {R"({"tracks": [{"path": "A", "position": [[1, 0,0,0], [0, 0,0,0]]}]})",
         "/tracks/0/position/1/0: key times must not decrease"},
        {R"({"length": 0})", "/length"},
        {R"({"length": 1, "tracks": [{"path": "A", "rotation": [[2, 0,0,0]]}]})",
         "/length: keys lie beyond"},
        {R"({"length": 1, "events": [{"time": 2, "op": "X"}]})", "/events/0/time"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0/op: missing"},
        {R"({"length": 1, "events": [{"time": 0.5, "op": "X", "arg": [1]}]})", "/events/0/arg"},
        {R"({"length": 1, "interpolation": "cubic"})", "/interpolation"},
        {R"({"length": 1, "curves": [{"name": "C", "keys": [[0, "x"]]}]})",
         "/curves/0/keys/0/1: expected a number"},
        {R"({"length": 1, "tracks": [{"path": "A", "scale": [[0,1,1,1]]}, {"path": "A", "scale": [[0,1,1,1]]}]})",
         "/tracks/1/path"},
        {R"({"length": 1e39})", "/length: number out of range"},
        {R"({"length": 1,)", "bad.json: invalid JSON at byte"},
        {R"({"length": 1, "tracks": [{"path": "A", "position": [[0, 1e400, 0, 0]]}]})",
         "bad.json: /tracks/0/position/0/1: invalid JSON at byte 61: "
         "[json.exception.out_of_range.406] number overflow"},
        {R"({"length": 1, "tracks": [{"path": "A", "position": [[0, 3e38, 0, 0]]}]})",
         "/tracks/0/position/0/1: number out of range (at most +-1e9)"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(AnimationClip::Parse(c.json, "bad.json", error)) << c.json;
        EXPECT_NE(error.find(c.place), std::string::npos) << "error: " << error;
    }
}

TEST(AnimationClipTest, MissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(AnimationClip::LoadFile("/nonexistent/clip.json", error));
    EXPECT_NE(error.find("/nonexistent/clip.json"), std::string::npos);
}

// Clips and controllers are read only from regular files: a named pipe in the place of one
// would block the game, a device would be read for ever.
TEST(AnimatorControllerTest, OnlyRegularFilesAreRead) {
    Testing::TempDir dir;
    const std::string fifo = dir.Path() + "/Hoist.controller.json";
    // Nothing ever writes to this pipe, so a loader that opened it for blocking reads would hang
    // the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {fifo, std::string("/dev/zero"), dir.Path()}) {
        std::string error;
        EXPECT_FALSE(AnimatorController::LoadFile(file, error));
        // rfind with start position 0 can match only at the beginning, so this tests that the
        // message starts with the file's own path.
        EXPECT_EQ(error.rfind(file + ": is ", 0), 0u) << error;
        // Emptied so that the clip loader has to write its own message; the one from the
        // controller loader would pass the same check.
        error.clear();
        EXPECT_FALSE(AnimationClip::LoadFile(file, error));
        EXPECT_EQ(error.rfind(file + ": is ", 0), 0u) << error;
    }
}

TEST(AnimatorControllerTest, BadControllersNameTheJsonPath) {
    // Gives the cases below a motion that resolves, so that they get as far as the fault they are
    // about. Missing.json is deliberately never put.
    AnimTest::PutClip("test/ctl/A.json", R"({"length": 1})");
    const BadInput cases[] = {
        {R"({"layers": []})", "/layers: needs at least one layer"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "S", "motion": "test/ctl/Missing.json"}]}]})",
         "/layers/0/states/0/motion: clip \"test/ctl/Missing.json\" cannot be loaded"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "S", "motion": "test/ctl/A.json",
             "transitions": [{"to": "Nowhere", "exitTime": 1}]}]}]})",
         "/layers/0/states/0/transitions/0/to: no state \"Nowhere\""},
        {R"({"parameters": [{"name": "T", "type": "trigger"}], "layers": [{"name": "Base", "states": [{"name": "S", "motion": "test/ctl/A.json",
             "transitions": [{"to": "S", "conditions": [{"parameter": "T", "mode": "ifNot"}]}]}]}]})",
         "/layers/0/states/0/transitions/0/conditions/0/mode: a trigger is tested with \"if\""},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "Base", "states": [{"name": "S",
             "motion": {"blend1d": "F", "children": [{"threshold": 1, "motion": "test/ctl/A.json"}, {"threshold": 0, "motion": "test/ctl/A.json"}]}}]}]})",
         "/layers/0/states/0/motion/children/1/threshold: thresholds must increase"},
        {R"({"parameters": [{"name": "B", "type": "bool"}], "layers": [{"name": "Base", "states": [{"name": "S",
             "motion": {"blend1d": "B", "children": [{"threshold": 0, "motion": "test/ctl/A.json"}]}}]}]})",
         "/layers/0/states/0/motion/blend1d: parameter \"B\" is not a float or int"},
        {R"({"parameters": [{"name": "P", "type": "float"}, {"name": "P", "type": "int"}], "layers": []})",
         "/parameters/1/name"},
        {R"({"parameters": [{"name": "P", "type": "double"}], "layers": []})",
         "/parameters/0/type"},
        {R"({"layers": [{"name": "Base", "defaultState": "X", "states": [{"name": "S", "motion": "test/ctl/A.json"}]}]})",
         "/layers/0/defaultState"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "S", "motion": "test/ctl/A.json", "transitions": [{"to": "S"}]}]}]})",
         "/layers/0/states/0/transitions/0: a transition needs conditions or an exit time"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "S", "speed": 1e400}]}]})",
         "/layers/0/states/0/speed: invalid JSON at byte"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "S", "speed": -3e38, "motion": "test/ctl/A.json"}]}]})",
         "/layers/0/states/0/speed: number out of range"},
    };
    {
        // A name from the file is quoted short and escaped.
        const std::string name = std::string(100000, 'P') + "\\n";
        std::string error;
        // The same name is used for two parameters to provoke the duplicate error, which quotes
        // it. In the JSON the name ends in the escape for a line break, so the parsed name holds a
        // real one.
        EXPECT_FALSE(AnimatorController::Parse(R"({"parameters": [{"name": ")" + name +
                                                   R"(", "type": "float"}, {"name": ")" + name +
                                                   R"(", "type": "int"}], "layers": []})",
                                               "bad.controller.json", error));
        EXPECT_NE(error.find("/parameters/1/name: parameter \"PPPP"), std::string::npos) << error;
        // The name alone has over 100000 characters, so a message under 1000 proves that it was
        // cut.
        EXPECT_LT(error.size(), 1000u);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.json, "bad.controller.json", error)) << c.json;
        EXPECT_NE(error.find(std::string("bad.controller.json: ")), std::string::npos) << error;
        // Some parameter cases also have an empty layer list, which is an error too; the
        // parameter's fault is the one that must be reported.
        EXPECT_NE(error.find(c.place), std::string::npos) << "error: " << error;
    }
}

}  // namespace
