// libFuzzer target for the scene and template loader: any bytes are parsed as a scene file
// that may use two templates and settings; a file that passes validation is built into a
// world, written back out and read again, copied and stepped. Nothing may crash, leak or trip the
// sanitizers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace {

using namespace Engine;

// On is set to 3 and Auto follows as 4, so a name's place in the list is not its value, and 1 and
// 2 have no name.
SW_ENUM(FuzzMode, Off, On = 3, Auto)

struct FuzzClip {
    static constexpr const char* kAssetType = "FuzzClip";
    int id = 0;
};

// Holds one field each of many kinds, from plain numbers to lists of handles, so that scene text
// reaches the conversion code for each of them. FuzzNeeds refers to this type, and both templates
// use it.
class FuzzAll : public Behaviour {
    SW_COMPONENT(FuzzAll, Behaviour)
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    FuzzMode mode = FuzzMode::Off;
    Vec2 v2{0.0f};
    Vec3 v3{0.0f};
    Quat q = Identity();
    Color c;
    Ref<Object> object;
    Ref<FuzzAll> all;
    Asset<FuzzClip> clip;
    std::vector<int> ints;
    std::vector<Ref<Object>> objects;
    std::vector<Ref<FuzzAll>> alls;
    std::vector<Asset<FuzzClip>> clips;
    // Uses what it was given, so that bad handles would show up under the sanitizers.
    void OnStart() override {
        if (Object* o = object.Get()) s += o->Name();
        if (FuzzAll* a = all.Get()) i += a->i;
        for (auto& r : objects)
            if (r) s += r->Name();
        for (auto& r : alls)
            if (r) f += r->f;
    }
};
// The quoted names are the keys scene text uses under "fields"; kTemplateA relies on "object" and
// "i", so renaming one here makes the Fixture trap.
SW_REFLECT(FuzzAll) {
    type.Field("b", &FuzzAll::b);
    type.Field("i", &FuzzAll::i);
    type.Field("f", &FuzzAll::f);
    type.Field("s", &FuzzAll::s);
    type.Field("mode", &FuzzAll::mode);
    type.Field("v2", &FuzzAll::v2);
    type.Field("v3", &FuzzAll::v3);
    type.Field("q", &FuzzAll::q);
    type.Field("c", &FuzzAll::c);
    type.Field("object", &FuzzAll::object);
    type.Field("all", &FuzzAll::all);
    type.Field("clip", &FuzzAll::clip);
    type.Field("ints", &FuzzAll::ints);
    type.Field("objects", &FuzzAll::objects);
    type.Field("alls", &FuzzAll::alls);
    type.Field("clips", &FuzzAll::clips);
}

class FuzzNeeds : public Component {
    SW_COMPONENT(FuzzNeeds, Component)
public:
    Ref<FuzzAll> target;
};
SW_REFLECT(FuzzNeeds) {
    // kTemplateA fills this field through the component id "a", which belongs to the parent of the
    // object that carries it.
    type.Field("target", &FuzzNeeds::target, true);
}

// The references run both ways: the parent's FuzzAll points down to A/Child by path, and the
// child's FuzzNeeds points up to it by id. Whichever object comes first, one of the two names
// something that comes later.
const char* const kTemplateA = R"({"objects": [{"name": "A", "components": [
    {"type": "FuzzAll", "id": "a", "fields": {"object": {"path": "A/Child"}, "i": 2}}],
    "children": [{"name": "Child", "components": [{"type": "FuzzNeeds", "fields": {"target": {"ref": "a"}}}]}]}]})";
// Uses T/A as a child, so a scene that uses T/B covers a template inside a template.
const char* const kTemplateB = R"({"objects": [{"name": "B", "children": [
    {"template": "T/A", "name": "Inner"}, {"name": "Leaf", "components": [{"type": "FuzzAll"}]}]}]})";

// The context's callbacks capture this object's address, so a Fixture must stay where it was built
// and outlive each parse that uses the context.
struct Fixture {
    std::map<std::string, std::shared_ptr<const SceneFile>> templates;
    std::map<std::string, std::string> settings{{"unit", "fuzz-unit"}, {"page", "https://x"}};
    SceneFileContext context;

    Fixture() {
        // Refused input is the normal case here, so messages are kept off stderr.
        Log::SetStderr(false);
        // Both types are registered before the templates are parsed, because the template text
        // names them.
        TypeRegistry::Register<FuzzAll>();
        TypeRegistry::Register<FuzzNeeds>();
        AssetRegistry::Put(FuzzClip::kAssetType, "clips/one", std::make_shared<FuzzClip>());
        // The returned pointer leads into the settings map and holds as long as the entry does; an
        // unknown key gives null. The key is copied to a std::string because this map cannot be
        // searched with a string_view.
        context.settings = [this](std::string_view key) -> const std::string* {
            auto it = settings.find(std::string(key));
            return it == settings.end() ? nullptr : &it->second;
        };
        // Water is the one layer name that resolves, to 4; any other name gives -1.
        context.layers = [](std::string_view name) { return name == "Water" ? 4 : -1; };
        context.templates = [this](std::string_view path, std::string& error) {
            auto it = templates.find(std::string(path));
            if (it != templates.end()) return it->second;
            error = "no template";
            // The type is spelled out because both returns of the lambda must deduce the same
            // type; a bare nullptr would not compile.
            return std::shared_ptr<const SceneFile>();
        };
        std::vector<std::string> errors;
        // T/A goes first: T/B refers to it, and the templates callback finds it in this same map.
        templates["T/A"] = SceneFile::Parse(kTemplateA, "A.json", context, errors);
        templates["T/B"] = SceneFile::Parse(kTemplateB, "B.json", context, errors);
        // A broken fixture stops the run at once; otherwise inputs that use templates would be
        // refused and the code behind them never reached.
        if (!errors.empty() || !templates["T/A"] || !templates["T/B"]) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the rest, so types are registered and templates parsed
    // once per process.
    static Fixture fixture;
    // The bytes carry no terminating zero, so the size has to travel with the pointer.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    std::shared_ptr<const SceneFile> scene =
        SceneFile::Parse(text, "fuzz.json", fixture.context, errors);
    if (!scene) {
        if (errors.empty()) __builtin_trap();  // a failure must always say why
        return 0;
    }
    // The other half of the rule above: a returned scene comes with an empty error list.
    if (!errors.empty()) __builtin_trap();
    // Each input gets a world of its own, so objects from one input cannot affect the next.
    World world(1);
    std::vector<Object*> roots = scene->Build(world, false);
    if (roots.size() != scene->RootCount()) __builtin_trap();
    // What was built, written out, must read back as a valid file of the same objects.
    const std::string written =
        SceneFile::Write(std::vector<const Object*>(roots.begin(), roots.end()));
    std::vector<std::string> again;
    auto reread = SceneFile::Parse(written, "written.json", fixture.context, again);
    // The root count was compared after building; this compares the whole tree, so a child lost or
    // doubled on the way out and back is noticed.
    if (!reread || reread->ObjectCount() != scene->ObjectCount()) __builtin_trap();
    // The same parsed scene is built a second time into the same world, now with true as the
    // second argument, so building must not use the scene up.
    std::vector<Object*> originals = scene->Build(world, true);
    for (Object* o : originals) world.Instantiate(*o);
    world.RunFrames(2, 1.0f / 60.0f);
    // Handles in the remaining objects may still point to this root, and the next frame runs with
    // them. The test for empty is needed because front() on an empty vector is undefined.
    if (!roots.empty()) world.Destroy(roots.front());
    world.RunFrames(1, 1.0f / 60.0f);
    return 0;
}
