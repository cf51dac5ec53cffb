/*
 * Runs templates, scene loads and data assets end to end, from JSON files written to the private
 * folder to live objects in the world. Templates become dormant originals that are copied, scenes
 * combine such copies with overrides, and data assets are shared between the components that name
 * them. The tests read results from the world, from the log and from the shared list of Probe
 * notices, so several clear the log or the list just before the step they judge.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "tests/platform/assets/AssetTestTypes.h"

namespace AssetTests {
namespace {

using namespace Engine;

class ResourcesTest : public AssetTest {
protected:
    void SetUp() override {
        // The Probe refers to its child by a path from the template's root, which lets the tests
        // see whether a copy points at its own Spark or at the original's.
        Write("resources/Prefabs/Particles/BulletHole.json", R"({"objects": [
          {"name": "BulletHole", "tag": "Effect", "components": [
            {"type": "Probe", "fields": {"i": 3, "object": {"path": "BulletHole/Spark"}}}],
           "children": [{"name": "Spark", "components": [{"type": "Other", "fields": {"n": 1}}]}]}]})");
        // Nests the first template under the new name "Hole", so that overrides and references can
        // be tried across two levels of templates.
        Write("resources/Prefabs/Crate.json", R"({"objects": [
          {"name": "Crate", "transform": {"position": [0, 1, 0]}, "components": [{"type": "Probe"}],
           "children": [{"name": "Lid", "components": [{"type": "Probe", "fields": {"f": 1.5}}]},
                        {"template": "Prefabs/Particles/BulletHole", "name": "Hole"}]}]})");
    }
};

// Compares pointers and counts log lines to show that later requests reuse the first original,
// even after another scene load.
TEST_F(ResourcesTest, TemplatesLoadOnceIntoADormantOriginalThatOutlivesSceneLoads) {
    Write("scenes/A.json", R"({"objects": [{"name": "Ground"}]})");
    ASSERT_TRUE(world->LoadSceneNow("A"));
    Object* original = Resources::LoadTemplate(*world, "Prefabs/Particles/BulletHole");
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(original->Dormant());
    EXPECT_EQ(world->Find("BulletHole"), nullptr);  // originals are not scene objects
    EXPECT_TRUE(Probe::Notices().empty());          // and run no code
    EXPECT_EQ(Resources::LoadTemplate(*world, "Prefabs/Particles/BulletHole"), original);
    EXPECT_EQ(log.Count("Loaded template \"Prefabs/Particles/BulletHole\""), 1u);

    // Two copies of one original, so that a reference shared between them or left on the original
    // would show.
    Object* a = world->Instantiate(*original, Vec3(1, 0, 0), Identity());
    Object* b = world->Instantiate(*original, Vec3(2, 0, 0), Identity());
    EXPECT_EQ(a->Tag(), "Effect");
    EXPECT_EQ(a->GetComponent<Probe>()->i, 3);
    EXPECT_EQ(a->GetComponent<Probe>()->object.Get(), a->FindChild("Spark"));
    EXPECT_EQ(b->GetComponent<Probe>()->object.Get(), b->FindChild("Spark"));
    // The list was empty after the template load, so its first entry must come from the first
    // copy.
    EXPECT_EQ(Probe::Notices().front(), "BulletHole:create");

    // A scene load destroys the copies and keeps the original.
    Ref<Object> copy(a);
    // Loads the same scene again; the Ref taken before it turns empty once its object is
    // destroyed, whereas the raw pointer a would dangle.
    ASSERT_TRUE(world->LoadSceneNow("A"));
    EXPECT_FALSE(copy);
    EXPECT_EQ(Resources::LoadTemplate(*world, "Prefabs/Particles/BulletHole"), original);
    // Searches without a template name, so a second load of another template would be counted as
    // well.
    EXPECT_EQ(log.Count("Loaded template"), 1u);
}

TEST_F(ResourcesTest, MissingOrInvalidTemplatesAreErrors) {
    EXPECT_EQ(Resources::LoadTemplate(*world, "Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.ContainsError("there is no template \"Prefabs/Nothing\""));
    // The path climbs out of the resource folder and is refused for its form, with a different
    // message from a missing template.
    EXPECT_EQ(Resources::LoadTemplate(*world, "../scenes/A"), nullptr);
    EXPECT_TRUE(log.ContainsError("is not a resource path"));
    // Resources belong to a world: this one did not go through the fixture's Install call, so even
    // an existing template fails.
    World bare;
    EXPECT_EQ(Resources::LoadTemplate(bare, "Prefabs/Crate"), nullptr);
    EXPECT_TRUE(log.ContainsError("has no resources installed"));
}

TEST_F(ResourcesTest, SceneInstancesTakeOverridesAndNestedTemplates) {
    // Watcher stands first but refers to ids declared further down, so references can be resolved
    // just after the later objects exist. The id "lid" names a component and suits a Probe
    // reference, while "c1" and "hole2" name objects. "Hole" has two overrides, one for the object
    // itself and one for its Probe.
    Write("scenes/Yard.json", R"({"objects": [
      {"id": "watcher", "name": "Watcher", "components": [
        {"type": "Probe", "fields": {"probe": {"ref": "lid"}, "object": {"path": "Crate2/Hole/Spark"},
                                     "objects": [{"ref": "c1"}, {"ref": "hole2"}]}}]},
      {"template": "Prefabs/Crate", "id": "c1", "transform": {"position": [5, 0, 0]}},
      {"template": "Prefabs/Crate", "name": "Crate2", "active": true,
       "components": [{"type": "Other", "fields": {"n": 4}}],
       "children": [{"name": "Extra"}],
       "overrides": [
         {"path": "Lid", "component": "Probe", "id": "lid", "fields": {"f": 9, "s": "open"}},
         {"path": "Hole", "id": "hole2", "active": false},
         {"path": "Hole", "component": "Probe", "enabled": false,
          "fields": {"object": {"ref": "watcher"}}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    Object* c1 = nullptr;
    Object* c2 = world->Find("Crate2");
    // The dormant template original is also in the world's object list under the name "Crate", so
    // the search has to skip it.
    for (const auto& o : world->Objects())
        if (o->Name() == "Crate" && !o->Dormant()) c1 = o.get();
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->GetTransform().Position(), Vec3(5, 0, 0));  // instance placement
    EXPECT_EQ(c2->GetTransform().Position(), Vec3(0, 1, 0));  // template placement kept
    // Still the template's 1.5: the override of 9 on Crate2 changed neither the template nor this
    // sibling.
    EXPECT_EQ(c1->FindChild("Lid")->GetComponent<Probe>()->f, 1.5f);
    auto* lid2 = c2->FindChild("Lid")->GetComponent<Probe>();
    EXPECT_EQ(lid2->f, 9.0f);
    EXPECT_EQ(lid2->s, "open");
    EXPECT_EQ(c2->GetComponent<Other>()->n, 4);
    EXPECT_NE(c2->FindChild("Extra"), nullptr);
    Object* hole2 = c2->FindChild("Hole");
    ASSERT_NE(hole2, nullptr);
    EXPECT_FALSE(hole2->ActiveSelf());
    EXPECT_FALSE(hole2->GetComponent<Probe>()->Enabled());
    // The override replaces the path to Spark that came with the nested template.
    EXPECT_EQ(hole2->GetComponent<Probe>()->object.Get(), world->Find("Watcher"));
    // The nested template's own reference points into its own copy.
    EXPECT_EQ(c1->FindChild("Hole")->GetComponent<Probe>()->object.Get(),
              c1->FindChild("Hole/Spark"));
    auto* watcher = world->Find("Watcher")->GetComponent<Probe>();
    // The id on the component override leads to the Lid's Probe in Crate2, not to the one in the
    // first crate.
    EXPECT_EQ(watcher->probe.Get(), lid2);
    EXPECT_EQ(watcher->object.Get(), c2->FindChild("Hole/Spark"));
    ASSERT_EQ(watcher->objects.size(), 2u);
    EXPECT_EQ(watcher->objects[0].Get(), c1);
    EXPECT_EQ(watcher->objects[1].Get(), hole2);
}

// A component that asks for another scene from its frame step.
class SceneSwitcher : public Behaviour {
    // Asks once for the scene named in next, and notes in its late step which scene the world is
    // in. The tests set next directly from code.
    SW_COMPONENT(SceneSwitcher, Behaviour)
public:
    std::string next;
    void OnFrame() override {
        if (!next.empty()) GetWorld().LoadScene(next);
        // Emptied after the request so that it is not repeated in the next frame.
        next.clear();
    }
    void OnLateFrame() override { LateSawScene() = GetWorld().SceneName(); }
    /// The scene the last late step of any switcher ran in.
    static std::string& LateSawScene() {
        // Static, so the value can still be read after the switchers are destroyed with their
        // scene.
        static std::string scene;
        return scene;
    }
};
// This type is not part of RegisterTestTypes, so a test must register it before loading a scene
// that names it.
SW_REFLECT(SceneSwitcher) {
    type.Field("next", &SceneSwitcher::next);
}

// Follows destruction and creation through the notice list while a switch requested in a frame is
// carried out at its end.
TEST_F(ResourcesTest, SceneLoadAfterTheFrameKeepsSurvivorsAndDestroysTheRest) {
    TypeRegistry::Register<SceneSwitcher>();
    Write("scenes/One.json", R"({"objects": [
      {"name": "Switch", "components": [{"type": "SceneSwitcher"}]},
      {"name": "Music", "components": [{"type": "Probe"}]},
      {"name": "Crate", "components": [{"type": "Probe"}], "children": [
        {"name": "Lid", "components": [{"type": "Probe"}]}]}]})");
    Write("scenes/Two.json",
          R"({"objects": [{"name": "Fresh", "components": [{"type": "Probe"}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("One"));
    Object* music = world->Find("Music");
    // Has to be set before the switch; it is what makes the raw pointer music still valid
    // afterwards.
    music->KeepOnSceneLoad();
    // Refs can be tested after their targets are destroyed, which raw pointers do not allow.
    Ref<Object> crate(world->Find("Crate"));
    Ref<Probe> lid(world->Find("Crate")->FindChild("Lid")->GetComponent<Probe>());
    auto* switcher = world->Find("Switch")->GetComponent<SceneSwitcher>();
    Ref<SceneSwitcher> switcherRef(switcher);
    Frames(1);  // starts
    // Drops the create, enable and start notices of scene One, leaving just those caused by the
    // switch.
    Probe::Notices().clear();

    // The request is made in this frame; the frame finishes in the old scene.
    switcher->next = "Two";
    Frames(1);
    EXPECT_EQ(switcherRef ? "" : "gone", std::string("gone"));
    EXPECT_EQ(world->SceneName(), "Two");
    EXPECT_FALSE(crate);
    EXPECT_FALSE(lid);
    EXPECT_EQ(world->Find("Music"), music);
    EXPECT_NE(world->Find("Fresh"), nullptr);
    const auto& n = Probe::Notices();
    // Children before parents, every destroyed probe once; the survivor none.
    const std::vector<std::string> expect = {"Lid:destroy", "Crate:destroy", "Fresh:create",
                                             "Fresh:enable"};
    // Music's notices are left out of the exact comparison and checked separately for "destroy".
    // Fresh shows no "start" yet, because the frame had already run when it was created.
    std::vector<std::string> got;
    for (const auto& s : n)
        if (s.find("Music") == std::string::npos) got.push_back(s);
    EXPECT_EQ(got, expect);
    EXPECT_EQ(std::count(n.begin(), n.end(), "Music:destroy"), 0);
}

TEST_F(ResourcesTest, SceneLoadRequestedInAFrameSeesTheOldSceneUntilTheFrameEnds) {
    TypeRegistry::Register<SceneSwitcher>();
    Write("scenes/One.json",
          R"({"objects": [{"name": "Switch", "components": [{"type": "SceneSwitcher"}]},
                                            {"name": "Watch", "components": [{"type": "SceneSwitcher"}]}]})");
    Write("scenes/Two.json", R"({"objects": []})");
    ASSERT_TRUE(world->LoadSceneNow("One"));
    auto* watch = world->Find("Watch")->GetComponent<SceneSwitcher>();
    Frames(1);
    // The first frame has already stored "One", so without this the check below would pass even if
    // no late step ran in the second frame.
    SceneSwitcher::LateSawScene().clear();
    // Switch makes the request in its frame step, and the late steps of the same frame come after
    // it.
    world->Find("Switch")->GetComponent<SceneSwitcher>()->next = "Two";
    Ref<SceneSwitcher> watchRef(watch);
    Frames(1);
    // Its late step ran in that frame, in scene One; afterwards it is gone.
    EXPECT_EQ(SceneSwitcher::LateSawScene(), "One");
    EXPECT_FALSE(watchRef);
    EXPECT_EQ(world->SceneName(), "Two");
}

TEST_F(ResourcesTest, DataAssetsAreSharedLoadedWithScenesAndUnloadedWithThem) {
    // Armor gives just a name, so its other values must come from the defaults in Entry and from
    // the numbering in OnLoaded.
    Write("resources/Data/Items.json", R"({"entries": [
        {"name": "Medkit", "mood": "Angry", "weight": 0.5, "limits": {"most": 3},
         "sound": "sounds/horn.clip", "tags": ["heal"]},
        {"name": "Armor"}]})");
    Write("scenes/Shop.json", R"({"objects": [
      {"name": "Counter", "components": [{"type": "DatabaseUser", "fields": {"database": "resources/Data/Items.json"}}]},
      {"name": "Shelf", "components": [{"type": "DatabaseUser", "fields": {"database": "resources/Data/Items.json"}}]}]})");
    Write("scenes/Empty.json", R"({"objects": []})");
    ASSERT_TRUE(world->LoadSceneNow("Shop"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    auto db = world->Find("Counter")->GetComponent<DatabaseUser>()->database;
    ASSERT_TRUE(db);
    // Compares the two asset handles, so equal contents in two separately loaded databases would
    // not be enough.
    EXPECT_EQ(db, world->Find("Shelf")->GetComponent<DatabaseUser>()->database);
    // The short resource name and the full path in the scene file must lead to the same loaded
    // asset.
    EXPECT_EQ(db, Resources::Load<Database>("Data/Items"));
    ASSERT_EQ(db->entries.size(), 2u);
    const Entry& medkit = *db->entries[0];
    EXPECT_EQ(medkit.name, "Medkit");
    EXPECT_EQ(medkit.mood, Mood::Angry);
    EXPECT_EQ(medkit.weight, 0.5f);
    EXPECT_EQ(medkit.limits.most, 3);
    ASSERT_TRUE(medkit.sound);
    EXPECT_EQ(medkit.sound->name, "horn");
    EXPECT_EQ(medkit.tags, std::vector<std::string>{"heal"});
    EXPECT_EQ(db->entries[1]->id, 1);  // numbered on load
    EXPECT_EQ(db->entries[1]->weight, 1.0f);
    EXPECT_EQ(log.Count("[Resources] Loaded data asset \"resources/Data/Items.json\""), 1u);

    // Gives up the test's own hold, which would otherwise keep the asset in use after the scene is
    // gone. The reference medkit points into it and must not be used after this.
    db.reset();
    ASSERT_TRUE(world->LoadSceneNow("Empty"));
    // Both users disappear with the scene, yet one shared asset gives one unload line.
    EXPECT_EQ(log.Count("[Resources] Unloaded data asset \"resources/Data/Items.json\""), 1u);
}

TEST_F(ResourcesTest, BadDataAssetsNameTheFileAndPlace) {
    // Pairs of file text and a part of the expected message. Mood has Calm as 0 and Angry as 5, so
    // 4 matches no value. The unfinished text has 13 characters, hence column 14, and 1e400 fills
    // columns 25 to 29, hence 29. The value 3e38 would fit in a float but exceeds the limit of
    // 1e9. The last case names its own file as next.
    const std::string cases[][2] = {
        {R"({"entries": [{"name": "A"}, {"mood": 4}]})",
         "Bad.json: /entries/1/mood: value 4 is out of range for Mood"},
        {R"({"entries": [{"weight": "heavy"}]})",
         "/entries/0/weight: expected a number, got a string"},
        {R"({"entries": {"name": "A"}})", "/entries: expected an array, got an object"},
        {R"({"entries": [{"limits": {"most": 1.5}}]})",
         "/entries/0/limits/most: expected a whole number"},
        {R"({"entries": [{"sound": "sounds/none.clip"}]})", "/entries/0/sound: "},
        {R"({"entries": [)", "Bad.json:1:14: /entries/0: not valid JSON"},
        {R"({"entries": [{"weight": 1e400}]})",
         "Bad.json:1:29: /entries/0/weight: not valid JSON: number overflow"},
        {R"({"entries": [{"weight": 3e38}]})",
         "/entries/0/weight: the number 3e+38 is out of range (at most +-1e9)"},
        {R"({"entries": [{"name": "A"}, null]})", "/entries/1: expected an object, got null"},
        {R"({"next": "resources/Data/Bad.json"})",
         "/next: " + File("resources/Data/Bad.json") + ": the data asset refers to itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Write("resources/Data/Bad.json", c[0]);
        // The cases reuse one path, so the registry is emptied to make the new text load, and the
        // log so that an earlier message cannot satisfy this case.
        AssetRegistry::Clear();
        log.Clear();
        EXPECT_EQ(Resources::Load<Database>("Data/Bad"), nullptr);
        EXPECT_TRUE(log.ContainsError(c[1]));
        // A load that fails leaves no asset behind, so nothing may be reported as unloaded.
        EXPECT_FALSE(log.Contains("Unloaded data asset"));
    }
    // Unknown keys, one inside an entry and one at the top level, are reported with their place
    // but do not stop the load.
    Write("resources/Data/Odd.json",
          R"({"entries": [{"name": "A", "colour": "red"}], "version": 2})");
    log.Clear();
    EXPECT_NE(Resources::Load<Database>("Data/Odd"), nullptr);
    EXPECT_TRUE(log.Contains("Odd.json: /entries/0/colour: unknown key, ignored"));
    EXPECT_TRUE(log.Contains("Odd.json: /version: unknown key, ignored"));
}

}  // namespace
}  // namespace AssetTests
