/*
 * Loads scene and template JSON through the engine and checks the objects that come to life, the
 * messages in the log and the text written back. Most tests follow one path: write a file under
 * scenes/ (and templates under resources/Prefabs/), load the scene by name through the world, then
 * look at the live objects or the captured log. The fixture first supplies the one setting and the
 * one layer name those files use. Refusals are checked against a good scene loaded beforehand,
 * which has to survive them. The depth test instead calls SceneFile's parser and writer directly,
 * on text and object chains built by small helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "platform/assets/AppSettings.h"
#include "platform/assets/SettingsSchema.h"
#include "platform/core/World.h"
#include "tests/platform/assets/AssetTestTypes.h"

namespace AssetTests {
namespace {

using namespace Engine;

// A scene of two objects that every malformed case must leave in place.
const char* kGoodScene = R"({"objects": [
    {"name": "Keeper", "components": [{"type": "Probe", "fields": {"i": 1}}]},
    {"name": "Other", "tag": "Player"}]})";

// A component entry wrapped into a one-object scene.
std::string One(const std::string& component) {
    // The cases rely on this wrapper: they refer to the object by the id "a", by the name "A" in
    // paths and messages, and to the component as /objects/0/components/0. Its length matters too.
    // The prefix is 53 characters, so in the 1e400 case the number fills columns 88 to 92, and the
    // expected message starts with "Bad.json:1:92". Changing the prefix moves that column.
    return R"({"objects": [{"id": "a", "name": "A", "components": [)" + component + "]}]}";
}

// Every field kind, references by id and path, lists, assets, settings and object properties.
const char* const kAllKinds = R"({"objects": [
      {"id": "root", "name": "Root", "tag": "Player", "layer": "Water",
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [
         {"type": "Probe", "id": "rootProbe", "fields": {
            "b": true, "i": -7, "f": 0.25, "s": {"setting": "myAdBannerID"}, "mood": "Sleepy",
            "v2": [1, 2], "v3": [3, 4, 5], "q": [0, 0, 0.7071068, 0.7071068], "color": "#FF000080",
            "object": {"path": "Root/Arm/Hand"}, "probe": {"ref": "hand"},
            "clip": "sounds/horn.clip", "ints": [1, 2, 3],
            "objects": [{"ref": "root"}, null, {"ref": "late"}], "names": ["x", "y"]}}],
       "children": [
         {"name": "Arm", "active": false, "children": [
           {"id": "handObject", "name": "Hand", "components": [
              {"type": "Probe", "id": "hand", "enabled": false, "fields": {"mood": 5, "color": [0, 1, 0]}}]}]}]},
      {"id": "late", "name": "Late", "parent": "root", "components": [{"type": "Other", "fields": {"n": 9}}]}
    ]})";

// A record field holding a nested record and a list of records, and a list of records, with
// references inside them; the second limb of the list is all defaults.
const char* const kRecords = R"({"objects": [
      {"id": "body", "name": "Body", "components": [
         {"type": "Rig", "id": "rig", "fields": {
            "gait": {"speed": 3.5, "mood": "Angry",
                     "lead": {"bone": "hips", "target": {"path": "Body/Foot"}, "points": [[1, 2, 3]]},
                     "limbs": [{"bone": "l"}, {"bone": "r", "weight": 0.5, "target": {"ref": "body"}}]},
            "limbs": [{"bone": "arm", "points": [[0, 1, 0], [0, 2, 0]], "target": {"ref": "foot"}}, {}],
            "partner": {"ref": "rig"}, "secret": 7}}],
       "children": [{"id": "foot", "name": "Foot"}]}
    ]})";

// Adds to the base asset fixture what these files refer to by name: the setting "myAdBannerID" and
// the layer "Water". A scene that names another setting or layer has to be given it here, or its
// load fails as the "nope" and "Lava" cases do.
class SceneFileTest : public AssetTest {
protected:
    // Uses world and resources at once, so both must exist before this runs. A failed ASSERT in
    // here makes the test framework skip the test body, so no test runs with the setting missing.
    void SetUp() override {
        // The field "s" of kAllKinds asks for this name and is expected to load as the value set
        // below, "unit/banner". The "unknown setting" case depends on "nope" staying undeclared.
        Engine::SettingsSchema::Declare({"myAdBannerID", "a banner unit"});
        Settings settings;
        std::string error;
        ASSERT_TRUE(settings.Set("myAdBannerID", "unit/banner", error)) << error;
        world->AddSubsystem(std::make_unique<AppSettings>(settings));
        // Only "Water" is known, as layer 4, which the round trip test expects on Root. The answer
        // -1 stands for an unknown name and is what makes "Lava" an error.
        resources->SetLayerNames([](std::string_view name) { return name == "Water" ? 4 : -1; });
    }
};

// Each case is loaded over the same good scene. The load must return false, log an error that
// gives the place and the reason, and leave the earlier scene as it was, down to the same object
// in memory.
TEST_F(SceneFileTest, MalformedFilesAreReportedAndLoadNothing) {
    // Messages describe a value without walking into it, however deep it is.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Each row holds a label for the trace, the whole text of the bad file, and a part of the
    // error it must cause. The part must appear in one error line together with the file name, so
    // it can be short, but it should be specific enough that another fault in the same text would
    // not match it. Rows that use templates depend on the Prefabs files written after the table.
    const std::string cases[][3] = {
        {"deep value as a component type",
         One(R"({"type": "Probe", "fields": {"probe": {"ref": "a", "component": )" + deep + "}}}"),
         "/fields/probe/component: unknown component type an array of 1 elements"},
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "Bad.json:2:"},
        {"not an object", "[1, 2]", "holds an object with \"objects\""},
        {"no objects", R"({"things": []})", "/objects: a scene file needs an array"},
        {"generator not a string", R"({"generator": 1, "objects": []})",
         "/generator: expected a string naming the tool that writes the file, got a whole number"},
        {"entry not an object", R"({"objects": [3]})",
         "/objects/0: an object entry must be a JSON object"},
        {"unknown component", One(R"({"type": "Nope"})"),
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {"abstract component", One(R"({"type": "Behaviour"})"), "is abstract"},
        {"unknown field", One(R"({"type": "Probe", "fields": {"spede": 1}})"),
         "/objects/0/components/0/fields/spede: component \"Probe\" has no field \"spede\""},
        {"string for float", One(R"({"type": "Probe", "fields": {"f": "fast"}})"),
         "/fields/f: expected a number, got a string"},
        {"decimal for int", One(R"({"type": "Probe", "fields": {"i": 2.5}})"),
         "/fields/i: expected a whole number, got a decimal number"},
        {"int too large", One(R"({"type": "Probe", "fields": {"i": 3000000000}})"),
         "outside the range of a 32-bit integer"},
        {"float too large", One(R"({"type": "Probe", "fields": {"f": 1e300}})"),
         "/fields/f: the number 1e+300 is out of range (at most +-1e9)"},
        {"absurd vector", One(R"({"type": "Probe", "fields": {"v3": [0, 3e38, 0]}})"),
         "/fields/v3/1: the number 3e+38 is out of range"},
        {"absurd position", R"({"objects": [{"transform": {"position": [3e38, 0, 0]}}]})",
         "/objects/0/transform/position/0: the number 3e+38 is out of range"},
        {"number beyond a double", One(R"({"type": "Probe", "fields": {"f": 1e400}})"),
         "Bad.json:1:92: /objects/0/components/0/fields/f: not valid JSON: number overflow"},
        {"bool as number", One(R"({"type": "Probe", "fields": {"b": 1}})"),
         "/fields/b: expected true or false"},
        {"enum out of range", One(R"({"type": "Probe", "fields": {"mood": 3}})"),
         "/fields/mood: value 3 is out of range for Mood (Calm, Angry, Sleepy)"},
        {"enum unknown name", One(R"({"type": "Probe", "fields": {"mood": "Happy"}})"),
         "\"Happy\" is not a value of Mood"},
        {"vector too short", One(R"({"type": "Probe", "fields": {"v3": [1, 2]}})"),
         "/fields/v3: expected an array of 3 numbers, got 2 elements"},
        {"zero quaternion", One(R"({"type": "Probe", "fields": {"q": [0, 0, 0, 0]}})"),
         "quaternion cannot be zero"},
        {"bad colour", One(R"({"type": "Probe", "fields": {"color": "#12345"}})"),
         "a colour string is"},
        {"list element", One(R"({"type": "Probe", "fields": {"ints": [1, "two"]}})"),
         "/fields/ints/1: expected a whole number"},
        {"dangling id", One(R"({"type": "Probe", "fields": {"object": {"ref": "ghost"}}})"),
         "/fields/object: no object or component has the id \"ghost\""},
        {"dangling path", One(R"({"type": "Probe", "fields": {"object": {"path": "A/Nope"}}})"),
         "no object at path \"A/Nope\""},
        {"object has no such component",
         One(R"({"type": "Probe", "fields": {"probe": {"ref": "a", "component": "Other"}}})"),
         "\"Other\" is not a \"Probe\""},
        {"component of wrong type", R"({"objects": [{"name": "A", "components": [
             {"type": "Other", "id": "o"}, {"type": "Probe", "fields": {"probe": {"ref": "o"}}}]}]})",
         "the id \"o\" names a \"Other\", not a \"Probe\""},
        {"no component on target",
         R"({"objects": [{"id": "x", "name": "X"}, {"name": "A", "components": [
             {"type": "Probe", "fields": {"probe": {"ref": "x"}}}]}]})",
         "object \"X\" has no component \"Probe\""},
        {"object field given a component", R"({"objects": [{"name": "A", "components": [
             {"type": "Probe", "id": "p", "fields": {"object": {"ref": "p"}}}]}]})",
         "names a component; this field takes an object"},
        {"required reference missing", One(R"({"type": "Needy"})"),
         "/objects/0/components/0: component \"Needy\" of object \"A\" needs its field \"target\" "
         "set"},
        {"required reference null", One(R"({"type": "Needy", "fields": {"target": null}})"),
         "needs its field \"target\" set"},
        {"template's required reference left unset by the scene",
         R"({"objects": [{"template": "Prefabs/Needy"}]})", "needs its field \"target\" set"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})",
         "/objects/1/id: the id \"a\" is used twice"},
        {"parent cycle", R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})",
         "would be its own ancestor"},
        {"unknown parent", R"({"objects": [{"id": "a", "parent": "zz"}]})",
         "/objects/0/parent: no object has the id \"zz\""},
        {"enabled on a plain component", One(R"({"type": "Other", "enabled": false})"),
         "has no enabled switch"},
        {"layer out of range", R"({"objects": [{"layer": 40}]})",
         "/objects/0/layer: a layer is a whole number 0..31"},
        {"unknown layer name", R"({"objects": [{"layer": "Lava"}]})",
         "/objects/0/layer: there is no layer named \"Lava\""},
        {"bad transform", R"({"objects": [{"transform": {"position": [1, 2, "x"]}}]})",
         "/objects/0/transform/position/2: expected a number"},
        {"missing asset", One(R"({"type": "Probe", "fields": {"clip": "sounds/none.clip"}})"),
         "/fields/clip: " + File("sounds/none.clip") + ": no such clip"},
        {"asset path escapes", One(R"({"type": "Probe", "fields": {"clip": "../x.clip"}})"),
         "must be relative to the asset folder"},
        {"unknown setting", One(R"({"type": "Probe", "fields": {"s": {"setting": "nope"}}})"),
         "/fields/s/setting: there is no setting \"nope\""},
        {"missing template", R"({"objects": [{"template": "Prefabs/None"}]})",
         "/objects/0/template: there is no template \"Prefabs/None\""},
        {"template path escapes", R"({"objects": [{"template": "../scenes/Good"}]})",
         "is not a resource path"},
        {"override path",
         R"({"objects": [{"template": "Prefabs/Crate", "overrides": [{"path": "Nope", "active": false}]}]})",
         "/objects/0/overrides/0/path: the template has no object at \"Nope\""},
        {"override component",
         R"({"objects": [{"template": "Prefabs/Crate", "overrides": [{"path": "Lid", "component": "Needy"}]}]})",
         "has no component \"Needy\""},
        {"bad template", R"({"objects": [{"template": "Prefabs/Broken"}]})",
         "Broken.json: /objects/0/components/0/fields/i: expected a whole number"},
        {"self-including template", R"({"objects": [{"template": "Prefabs/Loop"}]})",
         "template \"Prefabs/Loop\" includes itself"},
        {"two-root template", R"({"objects": [{"template": "Prefabs/Pair"}]})",
         "a template has exactly one root object, not 2"},
        {"record not an object", One(R"({"type": "Rig", "fields": {"gait": 3}})"),
         "/fields/gait: expected an object (record \"Gait\"), got a whole number"},
        {"unknown record field", One(R"({"type": "Rig", "fields": {"gait": {"sped": 1}}})"),
         "/fields/gait/sped: record \"Gait\" has no field \"sped\""},
        {"nested record value",
         One(R"({"type": "Rig", "fields": {"gait": {"lead": {"weight": "x"}}}})"),
         "/fields/gait/lead/weight: expected a number, got a string"},
        {"list of records element",
         One(R"({"type": "Rig", "fields": {"limbs": [{}, {"points": [[1, 2]]}]}})"),
         "/fields/limbs/1/points/0: expected an array of 3 numbers, got 2 elements"},
        {"record list element not an object", One(R"({"type": "Rig", "fields": {"limbs": [[]]}})"),
         "/fields/limbs/0: expected an object (record \"Limb\"), got an array"},
        {"record reference dangling",
         One(R"({"type": "Rig", "fields": {"gait": {"limbs": [{"target": {"ref": "ghost"}}]}}})"),
         "/fields/gait/limbs/0/target: no object or component has the id \"ghost\""},
        {"required reference in a list of records",
         One(R"({"type": "Rig", "fields": {"anchors": [{"to": {"ref": "a"}}, {"slack": 1}]}})"),
         "/objects/0/components/0: component \"Rig\" of object \"A\" needs its field "
         "\"anchors/1/to\" set"},
        {"record override", R"({"objects": [{"template": "Prefabs/Walker", "overrides": [
             {"component": "Rig", "fields": {"gait": {"lead": []}}}]}]})",
         "/objects/0/overrides/0/fields/gait/lead: expected an object (record \"Limb\")"},
    };
    // The root is "Crate" and its child "Lid" has a Probe only. So the path "Nope" finds no
    // object, while "Lid" is found but has no "Needy", which keeps the two override errors apart.
    Write("resources/Prefabs/Crate.json", R"({"objects": [{"name": "Crate", "children": [
        {"name": "Lid", "components": [{"type": "Probe"}]}]}]})");
    // This is valid JSON with a wrong value in it, so the expected message has to point into the
    // template, at its own /objects/0 path. The loop below also wants "Bad.json" in the same line,
    // so the error must name the scene that placed the template as well.
    Write("resources/Prefabs/Broken.json",
          R"({"objects": [{"components": [{"type": "Probe", "fields": {"i": "x"}}]}]})");
    // Placing this template asks for the same template again, so the load must notice the repeat
    // and end with an error instead of going round without end.
    Write("resources/Prefabs/Loop.json", R"({"objects": [{"template": "Prefabs/Loop"}]})");
    Write("resources/Prefabs/Pair.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    // The required target is left unset here, and the scene row that places this template does not
    // set it either, which is the error expected. SceneSetsTheRequiredReferencesOfItsTemplates
    // writes the same template and sets the target from the scene.
    Write("resources/Prefabs/Needy.json", R"({"objects": [{"name": "N", "components": [
        {"type": "Needy"}]}]})");
    Write("resources/Prefabs/Walker.json", R"({"objects": [{"components": [{"type": "Rig"}]}]})");
    // The good scene has to be live before the first bad load, otherwise there would be nothing to
    // show that a refused file leaves the world alone.
    Write("scenes/Good.json", kGoodScene);
    ASSERT_TRUE(world->LoadSceneNow("Good"));
    // The names and the pointer check different things. Equal names alone would also pass if the
    // scene were torn down and built again; the same address for Keeper shows that it was left in
    // place.
    const std::vector<std::string> before = LiveNames();
    Object* keeper = world->Find("Keeper");
    ASSERT_NE(keeper, nullptr);

    log.Expect(LogLevel::Warning, "/things: unknown key, ignored");  // beside "no objects"
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // The same file is rewritten for each case, so each load must read it afresh. Text kept
        // from an earlier case would bring up that case's message instead.
        Write("scenes/Bad.json", c[1]);
        log.Expect(LogLevel::Error, c[2]);
        // Several rows expect the same words, such as needs its field "target" set. Without this,
        // a line left by one case could satisfy the next one.
        log.Clear();
        EXPECT_FALSE(world->LoadSceneNow("Bad"));
        // The level, the expected part and the file name must all be met by one line. Found in
        // separate lines they would not show that the message tells the reader which file to open.
        bool found = false;
        for (const auto& line : log.Lines())
            found = found ||
                    (line.level == LogLevel::Error && line.text.find(c[2]) != std::string::npos &&
                     line.text.find("Bad.json") != std::string::npos);
        // The text after << is built only when the expectation fails, so joining the whole log
        // costs nothing in a passing run.
        EXPECT_TRUE(found) << "no error containing: " << c[2] << "\nlog:\n"
                           << [&] {
                                  std::string all;
                                  for (const auto& l : log.Lines()) all += l.text + "\n";
                                  return all;
                              }();
        // A separate line from the detailed error above: it tells which scene was given up, and it
        // is expected for each case whatever the fault was.
        EXPECT_TRUE(log.ContainsError("[SceneManager] Scene \"Bad\" was not loaded"));
        // Nothing of the bad file exists, and the scene before it is untouched.
        EXPECT_EQ(LiveNames(), before);
        // Looked up again by name and compared with the pointer taken before the first bad load,
        // so a rebuilt Keeper would fail here even though the names are equal.
        EXPECT_EQ(world->Find("Keeper"), keeper);
        EXPECT_EQ(world->SceneName(), "Good");
    }
}

// A template may leave a required reference to the scene that places it, which sets it.
TEST_F(SceneFileTest, SceneSetsTheRequiredReferencesOfItsTemplates) {
    Write("resources/Prefabs/Needy.json", R"({"objects": [{"name": "N", "components": [
        {"type": "Needy"}]}]})");
    // The override has no "path", and the Needy it changes sits on the template's root object. Its
    // reference "t" is an id of the scene, not of the template, so the check for required
    // references can only pass once the override has been applied.
    Write("scenes/Placed.json", R"({"objects": [{"id": "t", "name": "Target"},
        {"template": "Prefabs/Needy", "overrides": [
          {"component": "Needy", "fields": {"target": {"ref": "t"}}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Placed"));
    EXPECT_EQ(world->Find("N")->GetComponent<Needy>()->target.Get(), world->Find("Target"));
}

// A name with no file behind it and names that are not plain scene names must both be refused with
// an error while the loaded scene stays. "scenes/Good" is refused although Good.json lies in that
// folder: a scene is asked for by its bare name.
TEST_F(SceneFileTest, UnknownAndInvalidSceneNamesKeepTheCurrentScene) {
    Write("scenes/Good.json", kGoodScene);
    ASSERT_TRUE(world->LoadSceneNow("Good"));
    log.Expect(LogLevel::Error, "[SceneManager]");  // one error for each name
    for (const char* name : {"Missing", "../Good", "scenes/Good", ""}) {
        // Clearing at each turn makes the count below one error for this name, not a running
        // total.
        log.Clear();
        EXPECT_FALSE(world->LoadSceneNow(name)) << name;
        EXPECT_EQ(log.ErrorCount(), 1u) << name;
        EXPECT_NE(world->Find("Keeper"), nullptr);
    }
    // The log was cleared at each turn, so this looks only at what the last name in the list has
    // logged.
    EXPECT_TRUE(log.ContainsError("is not a valid scene name"));
}

// Unknown keys at four levels (file, object, transform, component) and a quaternion of length 2
// are all reported, yet the object is still made. Compare the malformed cases: an unknown name
// inside "fields" is an error, and so is a quaternion of length zero, which has no direction to
// keep.
TEST_F(SceneFileTest, WarningsDoNotStopTheLoad) {
    Write("scenes/Warn.json", R"({"comment": "x", "objects": [{"name": "A", "colour": "red",
        "transform": {"position": [0, 1, 0], "skew": 3},
        "components": [{"type": "Probe", "note": 1, "fields": {"q": [0, 0, 0, 2]}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Warn"));
    // Contains, used below, is not told a level, so this check is what shows that the messages
    // were not errors.
    EXPECT_EQ(log.ErrorCount(), 0u);
    for (const char* where :
         {"Warn.json: /comment: unknown key", "/objects/0/colour: unknown key",
          "/objects/0/transform/skew", "/objects/0/components/0/note", "not of unit length"})
        EXPECT_TRUE(log.Contains(where)) << where;
    EXPECT_NE(world->Find("A"), nullptr);
}

// "generator" sits where "comment" draws an unknown key warning in the test above, but it is a
// known key. Its value still has to be a string: the malformed cases refuse a number there.
TEST_F(SceneFileTest, TheGeneratorKeyIsAcceptedWithoutAWord) {
    Write("scenes/Made.json", R"({"generator": "tools/content/levels.py", "objects": [
        {"name": "A"}]})");
    ASSERT_TRUE(world->LoadSceneNow("Made"));
    // Messages about a file carry its name, as in "Warn.json: /comment", so the absence of the
    // name means that nothing was said about it. The text after << is evaluated only on failure,
    // when a line has matched, so back() has a line to return.
    EXPECT_FALSE(log.Contains("Made.json")) << log.Lines().back().text;
    EXPECT_NE(world->Find("A"), nullptr);
}

// Every field kind, references by id and path, lists, assets, settings and the object
// properties: loaded, then copied with Instantiate and compared field by field.
TEST_F(SceneFileTest, ValidFileLoadsEveryKindAndRoundTripsThroughACopy) {
    Write("scenes/All.json", kAllKinds);
    ASSERT_TRUE(world->LoadSceneNow("All"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    Object* root = world->Find("Root");
    ASSERT_NE(root, nullptr);
    Object* hand = root->FindChild("Arm/Hand");
    // Late is listed at the top level of the file and becomes a child of Root only through its
    // "parent" id, so finding it here checks that kind of nesting, while "Arm/Hand" checks nested
    // "children".
    Object* late = root->FindChild("Late");
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->Layer(), 4);
    EXPECT_FALSE(root->FindChild("Arm")->ActiveSelf());
    // Hand has no "active" key of its own. It is inactive because its parent Arm is switched off.
    EXPECT_FALSE(hand->ActiveInHierarchy());
    const Vec3 p = root->GetTransform().Position();
    EXPECT_EQ(p, Vec3(1, 2, 3));
    // The file gives angles and the object holds a rotation, so the two are compared by the angle
    // between them with a small tolerance, not by exact components.
    EXPECT_NEAR(Angle(root->GetTransform().Rotation(), Euler(0, 90, 0)), 0.0f, 1e-3f);
    EXPECT_EQ(root->GetTransform().LocalScale(), Vec3(2.0f));

    auto* rp = root->GetComponent<Probe>();
    auto* hp = hand->GetComponent<Probe>();
    ASSERT_TRUE(rp && hp);
    EXPECT_TRUE(rp->b);
    EXPECT_EQ(rp->i, -7);
    EXPECT_EQ(rp->f, 0.25f);
    EXPECT_EQ(rp->s, "unit/banner");
    EXPECT_EQ(rp->mood, Mood::Sleepy);
    EXPECT_EQ(rp->v2, Vec2(1, 2));
    EXPECT_EQ(rp->v3, Vec3(3, 4, 5));
    // The file lists x, y, z, w. With z = w = 0.7071068, the sine and cosine of 45 degrees, this
    // is a turn of 90 degrees about z, as half the angle goes into a quaternion. The digits are
    // rounded, hence the tolerance.
    EXPECT_NEAR(Angle(rp->q, Euler(0, 0, 90)), 0.0f, 1e-3f);
    // The colour string is "#FF000080", red first and alpha last. Alpha is hex 80 = 128, so
    // 128/255, about 0.502; red is hex FF = 255 and gives exactly 1.
    EXPECT_NEAR(rp->color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(rp->color.r, 1.0f);
    EXPECT_EQ(rp->object.Get(), hand);
    EXPECT_EQ(rp->probe.Get(), hp);
    ASSERT_TRUE(rp->clip);
    EXPECT_EQ(rp->clip->name, "horn");
    EXPECT_EQ(rp->ints, (std::vector<int>{1, 2, 3}));
    // The null in the list must keep its place as an empty reference. Dropping it would leave two
    // elements and move "late" from index 2 to index 1.
    ASSERT_EQ(rp->objects.size(), 3u);
    EXPECT_EQ(rp->objects[0].Get(), root);
    EXPECT_FALSE(rp->objects[1]);
    EXPECT_EQ(rp->objects[2].Get(), late);
    EXPECT_EQ(rp->names, (std::vector<std::string>{"x", "y"}));
    // The file gives this mood as the number 5, so a number is taken as the enumerator's value and
    // not as its place among the names, where Angry is second. That is also why the malformed
    // cases can refuse 3 although Mood has three names.
    EXPECT_EQ(hp->mood, Mood::Angry);
    EXPECT_FALSE(hp->Enabled());
    // The array [0, 1, 0] has no fourth number, so alpha falls back to 1, fully opaque.
    EXPECT_EQ(hp->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(late->GetComponent<Other>()->n, 9);

    // The copy has equal values; references into the hierarchy point at the copy's parts.
    Object* copy = world->Instantiate(*root);
    auto* cp = copy->GetComponent<Probe>();
    Object* copyHand = copy->FindChild("Arm/Hand");
    ASSERT_TRUE(cp && copyHand);
    EXPECT_EQ(cp->b, rp->b);
    EXPECT_EQ(cp->i, rp->i);
    EXPECT_EQ(cp->f, rp->f);
    EXPECT_EQ(cp->s, rp->s);
    EXPECT_EQ(cp->mood, rp->mood);
    EXPECT_EQ(cp->v2, rp->v2);
    EXPECT_EQ(cp->v3, rp->v3);
    // Compared exactly, unlike the load above: a copy has to carry the stored numbers over and not
    // work the rotation out again.
    EXPECT_EQ(cp->q, rp->q);
    EXPECT_EQ(cp->color, rp->color);
    // The clip is an asset and not part of the copied hierarchy, so the copy refers to the same
    // one as the original. The object references below must differ from the original's instead.
    EXPECT_EQ(cp->clip, rp->clip);
    EXPECT_EQ(cp->ints, rp->ints);
    EXPECT_EQ(cp->names, rp->names);
    // In the original this field points at the original Hand. Had the copy simply kept the
    // reference, it would still point there, and moving or deleting the original would affect the
    // copy.
    EXPECT_EQ(cp->object.Get(), copyHand);
    EXPECT_EQ(cp->probe.Get(), copyHand->GetComponent<Probe>());
    // The original's first entry is Root itself, the very object being copied, so the copy's entry
    // has to be the new root.
    EXPECT_EQ(cp->objects[0].Get(), copy);
    EXPECT_EQ(cp->objects[2].Get(), copy->FindChild("Late"));
    EXPECT_EQ(copy->Tag(), root->Tag());
    EXPECT_EQ(copy->Layer(), root->Layer());
}

// Records, nested records and lists of records: read with unnamed fields at their defaults,
// copied with their references moved into the copy, written back equal, and changed field by
// field by a template override.
TEST_F(SceneFileTest, RecordsLoadCopyAndWriteBackEqual) {
    Write("scenes/Records.json", kRecords);
    ASSERT_TRUE(world->LoadSceneNow("Records"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    Object* body = world->Find("Body");
    ASSERT_NE(body, nullptr);
    Object* foot = body->FindChild("Foot");
    auto* rig = body->GetComponent<Rig>();
    ASSERT_TRUE(rig && foot);
    EXPECT_EQ(rig->gait.speed, 3.5f);
    EXPECT_EQ(rig->gait.mood, Mood::Angry);
    EXPECT_EQ(rig->gait.lead.bone, "hips");
    // The file names the bone, target and points of "lead" but not its weight, so 1 is the
    // record's default. The second limb of the gait does name a weight and gets 0.5.
    EXPECT_EQ(rig->gait.lead.weight, 1.0f);
    // The path in the file, "Body/Foot", starts with the name of the root object, whereas
    // FindChild above takes a path that starts below the object it is called on.
    EXPECT_EQ(rig->gait.lead.target.Get(), foot);
    EXPECT_EQ(rig->gait.lead.points, (std::vector<Vec3>{{1, 2, 3}}));
    ASSERT_EQ(rig->gait.limbs.size(), 2u);
    EXPECT_EQ(rig->gait.limbs[0].bone, "l");
    EXPECT_EQ(rig->gait.limbs[1].weight, 0.5f);
    EXPECT_EQ(rig->gait.limbs[1].target.Get(), body);
    ASSERT_EQ(rig->limbs.size(), 2u);
    EXPECT_EQ(rig->limbs[0].target.Get(), foot);
    EXPECT_EQ(rig->limbs[0].points.size(), 2u);
    EXPECT_TRUE(rig->limbs[1].bone.empty());
    EXPECT_FALSE(rig->limbs[1].target);
    // The id "rig" names a component, this very one, so a reference to its own component must
    // resolve too. In the copy it has to become the copy's Rig, which is checked further down.
    EXPECT_EQ(rig->partner.Get(), rig);
    EXPECT_EQ(rig->Secret(), 7);  // a private field named by the reflection

    // A copy: equal values, and every reference inside the records points into the copy.
    Object* copy = world->Instantiate(*body);
    ASSERT_NE(copy, nullptr);
    Object* copyFoot = copy->FindChild("Foot");
    auto* copyRig = copy->GetComponent<Rig>();
    // The map starts empty and goes to MapTree with both trees before ExpectSameTree receives it,
    // so the order of these two calls matters.
    std::map<Entity*, Entity*> counterpart;
    MapTree(*body, *copy, counterpart);
    ExpectSameTree(*body, *copy, counterpart);
    // These name the expected targets outright, one for each place a reference can sit: a nested
    // record, a list inside a record, a list of records, and a plain field.
    EXPECT_EQ(copyRig->gait.lead.target.Get(), copyFoot);
    EXPECT_EQ(copyRig->gait.limbs[1].target.Get(), copy);
    EXPECT_EQ(copyRig->limbs[0].target.Get(), copyFoot);
    EXPECT_EQ(copyRig->partner.Get(), copyRig);

    // The number is how many objects the tree holds, here Body and Foot.
    ExpectWritesBackEqual(*body, 2);

    // An override sets the named fields of a record and keeps the template's others.
    Write("resources/Prefabs/Strider.json", R"({"objects": [{"name": "Strider", "components": [
        {"type": "Rig", "fields": {"gait": {"speed": 1, "mood": "Sleepy", "lead": {"bone": "hips"}}}}]}]})");
    // "lead" is a record inside the record "gait", so the override must be merged at both levels.
    // Speed goes from 1 to 4 and the weight becomes 2, while the mood "Sleepy" and the bone "hips"
    // stay. Replacing "lead" as a whole would lose "hips".
    Write("scenes/Override.json", R"({"objects": [{"template": "Prefabs/Strider", "overrides": [
        {"component": "Rig", "fields": {"gait": {"speed": 4, "lead": {"weight": 2}}}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Override"));
    auto* strider = world->Find("Strider")->GetComponent<Rig>();
    EXPECT_EQ(strider->gait.speed, 4.0f);
    EXPECT_EQ(strider->gait.mood, Mood::Sleepy);
    EXPECT_EQ(strider->gait.lead.bone, "hips");
    EXPECT_EQ(strider->gait.lead.weight, 2.0f);
}

// Load, write, load again: the second copy equals the first in every field, bit for bit.
TEST_F(SceneFileTest, WrittenFilesReadBackEqual) {
    Write("scenes/All.json", kAllKinds);
    ASSERT_TRUE(world->LoadSceneNow("All"));
    Object* root = world->Find("Root");
    ASSERT_NE(root, nullptr);
    // Four objects: Root, Arm, Hand and Late. Late is written as part of Root because its parent
    // id made it a child.
    ExpectWritesBackEqual(*root, 4);
}

// A chain of objects by "parent" ids, each naming the one before it; listed leaf first when
// `reversed`, so that no order of the file helps.
std::string ParentChain(int objects, bool reversed) {
    // The object o0 is the root and has no "parent" key. For 3 objects, reversed, k = 0, 1, 2
    // gives i = 2, 1, 0, so the list reads o2, o1, o0 and each parent comes after its child.
    std::string list;
    for (int k = 0; k < objects; ++k) {
        const int i = reversed ? objects - 1 - k : k;
        if (!list.empty()) list += ",";
        list += R"({"id": "o)" + std::to_string(i) + "\"";
        if (i > 0) list += R"(, "parent": "o)" + std::to_string(i - 1) + "\"";
        list += "}";
    }
    return R"({"objects": [)" + list + "]}";
}

// The same chain nested in "children"; `before` comes first in the file, `rootKeys` go into
// the chain's root.
std::string NestedChain(int objects, const std::string& before = "",
                        const std::string& rootKeys = "") {
    // Both optional parts are pasted in as they are, so they bring their own commas: `before` must
    // end with one and `rootKeys` must begin with one.
    std::string text = R"({"objects": [)" + before;
    // Each turn opens an object and, except for the innermost one, its "children" array, and
    // leaves both open for the loop below.
    for (int i = 0; i < objects; ++i)
        text += R"({"name": "n)" + std::to_string(i) + "\"" + (i == 0 ? rootKeys : "") +
                (i + 1 < objects ? R"(, "children": [)" : "");
    // Closes from the inside out: "}]" ends an object together with its parent's "children" array,
    // and the last "}" ends the root, which has no such array. For 2 objects this appends "}]" and
    // then "}".
    for (int i = 0; i < objects; ++i) text += i + 1 < objects ? "}]" : "}";
    return text + "]}";
}

// The depth limit counts every parent, however the chain is built, and what the writer
// writes the reader reads back.
TEST_F(SceneFileTest, DepthCountsTheWholeChainAndWrittenChainsReadBack) {
    // The root is at depth 0. With the limit of 256 that the messages name, the deepest object is
    // at depth 256 and the chain holds 257 objects.
    const int most = SceneFile::kMaxDepth + 1;  // objects in the deepest chain a file may hold
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    // Each limit is tried from both sides, with a chain that just fits and one that is a single
    // object longer. In the last row the nested part alone would fit, but its root hangs under
    // "top", which adds one object and takes it past the limit. The long reversed chain lists each
    // parent after its child, so depths cannot be added up while reading the file in order.
    const Case cases[] = {
        {"parent ids at the limit", ParentChain(most, true), true},
        {"parent ids past the limit", ParentChain(most + 1, false), false},
        {"a long chain of parent ids", ParentChain(5000, true), false},
        {"nesting at the limit", NestedChain(most), true},
        {"nesting past the limit", NestedChain(most + 1), false},
        {"nesting under a parent id",
         NestedChain(most, R"({"id": "top"}, )", R"(, "parent": "top")"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        // Parsed straight from text, with no world involved: a null result means the text was
        // refused, and the reasons are in `errors`.
        auto file = SceneFile::Parse(c.text, "Chain.json", resources->Context(), errors);
        EXPECT_EQ(file != nullptr, c.loads);
        if (!c.loads) {
            // Must stop the test here, as front() on an empty list is undefined.
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors.front().find("nested more than 256 deep"), std::string::npos)
                << errors.front();
        }
    }

    // Chains built in code: written nested, read back equal; one too deep is not written.
    Object* root = Make("Chain0");
    // `at` is the deepest object so far and becomes the parent of the next one. Both loops move it
    // on, so the second continues the chain where the first stopped.
    Object* at = root;
    for (int i = 1; i < 70; ++i) at = Make("Chain" + std::to_string(i), at);
    // The deepest object refers back to the root, so writing and reading the chain also has to
    // carry a reference across its whole length.
    at->AddComponent<Probe>()->object = root;
    ExpectWritesBackEqual(*root, 70);
    // Lengthens the chain from 70 objects to most + 1, that is Chain0 to Chain257. The last one
    // lies at depth 257, one more than the limit allows, which is why the message below ends with
    // that name.
    for (int i = 70; i < most + 1; ++i) at = Make("Chain" + std::to_string(i), at);
    std::string text, error;
    // A refused write must leave the text empty, so that a caller is not handed half a file.
    EXPECT_FALSE(SceneFile::Write({root}, text, error));
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find("Chain255/Chain256/Chain257\": it lies more than 256 objects deep"),
              std::string::npos)
        << error;
}

// With several objects of one name, a path takes the first in file order, at every step.
TEST_F(SceneFileTest, PathsTakeTheFirstObjectOfEachName) {
    // The tags tell the namesakes apart. "A/B" could mean the B under either A, or the second B
    // under the first A. "A/B/C" must go through the first A and its first B to reach the C tagged
    // "c"; the C under the second A has no tag.
    Write("scenes/Paths.json", R"({"objects": [
      {"name": "Probe", "components": [{"type": "Probe", "fields": {
         "objects": [{"path": "A/B"}, {"path": "A"}, {"path": "A/B/C"}]}}]},
      {"name": "A", "tag": "first", "children": [
         {"name": "B", "tag": "firstB", "children": [{"name": "C", "tag": "c"}]},
         {"name": "B", "tag": "secondB"}]},
      {"name": "A", "tag": "second", "children": [{"name": "B", "children": [{"name": "C"}]}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Paths"));
    const auto& objects = world->Find("Probe")->GetComponent<Probe>()->objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->Tag(), "firstB");
    EXPECT_EQ(objects[1]->Tag(), "first");
    EXPECT_EQ(objects[2]->Tag(), "c");
}

// First refers to Second, which stands later in the file, so the reference can only be filled in
// once both objects are known. Off has a Probe as well but is inactive, and must give no notice at
// all.
TEST_F(SceneFileTest, ObjectsComeToLifeTogetherAfterEveryFieldIsSet) {
    Write("scenes/Life.json", R"({"objects": [
      {"name": "First", "components": [{"type": "Probe", "fields": {"object": {"ref": "second"}}}]},
      {"id": "second", "name": "Second", "components": [{"type": "Probe", "enabled": false}]},
      {"name": "Off", "active": false, "components": [{"type": "Probe"}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Life"));
    // Creation notices of active objects only; the switched-off probe gets no enable.
    EXPECT_EQ(Probe::Notices(),
              (std::vector<std::string>{"First:create", "First:enable", "Second:create"}));
    // Start is not part of loading: the list above has none, and it appears with the first frame.
    // First:start must also be the last notice, so the switched-off probe on Second does not start
    // after it.
    Frames(1);
    EXPECT_EQ(Probe::Notices().back(), "First:start");
    EXPECT_EQ(world->Find("First")->GetComponent<Probe>()->object.Get(), world->Find("Second"));
}

}  // namespace
}  // namespace AssetTests
