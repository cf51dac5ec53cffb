// Load time of 5,000-object scene files (one of script components with references, one of a
// level's meshes with box colliders in a world with physics and rendering), each parse timed
// in turn with simdjson's bare parse of the same text (the vectorised parser the scene reader
// uses first) and beside the JSON library's own parse, and copying a 50-object template 1,000
// times. The parses check that the reader and simdjson's document see the same 5,000 objects,
// and the reader's result, built, holds every object's name, position and fields as the
// document has them.
#include <benchmark/benchmark.h>

#include <simdjson.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bench/BenchCheck.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"

namespace {

using namespace Engine;
using Json = nlohmann::json;

// A typical scene component: a few numbers, a vector, a name and two references.
class BenchPart : public Behaviour {
    SW_COMPONENT(BenchPart, Behaviour)
public:
    float speed = 0;
    int count = 0;
    Vec3 offset{0.0f};
    std::string label;
    Ref<Object> target;
    std::vector<Ref<Object>> links;
};
SW_REFLECT(BenchPart) {
    type.Field("speed", &BenchPart::speed);
    type.Field("count", &BenchPart::count);
    type.Field("offset", &BenchPart::offset);
    type.Field("label", &BenchPart::label);
    type.Field("target", &BenchPart::target);
    type.Field("links", &BenchPart::links);
}

std::string Numbered(const char* prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

Json Part(int i, const std::string& targetId) {
    return {{"type", "BenchPart"},
            {"fields",
             {{"speed", i * 0.5},
              {"count", i},
              {"offset", {i, 1, 2}},
              {"label", Numbered("part", i)},
              {"target", {{"ref", targetId}}},
              {"links", Json::array({Json{{"ref", targetId}}, nullptr})}}}};
}

// Roots of ten objects each: the root and nine children, every object with a component
// referring to its root.
std::string SceneText(int objects) {
    Json list = Json::array();
    for (int r = 0; r * 10 < objects; ++r) {
        const std::string id = Numbered("r", r);
        Json root = {{"id", id},
                     {"name", Numbered("Group", r)},
                     {"transform", {{"position", {r, 0, 0}}, {"rotation", {0, r % 360, 0}}}},
                     {"components", Json::array({Part(r, id)})}};
        Json children = Json::array();
        for (int c = 1; c < 10 && r * 10 + c < objects; ++c)
            children.push_back({{"name", Numbered("Item", c)},
                                {"transform", {{"position", {0, c, 0}}}},
                                {"components", Json::array({Part(c, id)})}});
        root["children"] = children;
        list.push_back(root);
    }
    return Json{{"objects", list}}.dump();
}

// One root with 49 objects below it in a chain of groups of seven.
std::string TemplateText() {
    Json root = {
        {"id", "root"}, {"name", "Machine"}, {"components", Json::array({Part(0, "root")})}};
    Json groups = Json::array();
    for (int g = 0; g < 7; ++g) {
        Json group = {{"name", Numbered("Group", g)},
                      {"components", Json::array({Part(g, "root")})}};
        Json parts = Json::array();
        for (int p = 0; p < 6; ++p)
            parts.push_back(
                {{"name", Numbered("Part", p)}, {"components", Json::array({Part(p, "root")})}});
        group["children"] = parts;
        groups.push_back(group);
    }
    root["children"] = groups;
    return Json{{"objects", Json::array({root})}}.dump();
}

// A level: groups of ten static props (a root and nine children), every object a mesh with a
// box collider of the same size, placed, turned and scaled.
std::string LevelText(int objects) {
    auto prop = [](int i) {
        const double w = 0.5 + (i % 7) * 0.25, h = 1.0 + (i % 3) * 0.5;
        return Json::array({Json{{"type", "MeshRenderer"},
                                 {"fields",
                                  {{"shape", "Box"},
                                   {"size", {w, h, w}},
                                   {"color", {0.2 + (i % 5) * 0.1, 0.5, 0.3, 1}},
                                   {"pattern", i % 4 == 0 ? "Checker" : "None"}}}},
                            Json{{"type", "BoxCollider"},
                                 {"fields", {{"center", {0, h / 2, 0}}, {"size", {w, h, w}}}}}});
    };
    Json list = Json::array();
    for (int r = 0; r * 10 < objects; ++r) {
        Json root = {{"name", Numbered("Block", r)},
                     {"layer", r % 2},
                     {"transform",
                      {{"position", {(r % 50) * 4.0, 0, (r / 50) * 4.0}},
                       {"rotation", {0, (r * 37) % 360, 0}}}},
                     {"components", prop(r)}};
        Json children = Json::array();
        for (int c = 1; c < 10 && r * 10 + c < objects; ++c)
            children.push_back({{"name", Numbered("Prop", c)},
                                {"transform",
                                 {{"position", {c * 0.3, c * 0.1, -c * 0.2}},
                                  {"rotation", {0, c * 10, 0}},
                                  {"scale", {1, 1 + c * 0.05, 1}}}},
                                {"components", prop(r + c)}});
        root["children"] = children;
        list.push_back(root);
    }
    return Json{{"objects", list}}.dump(1);
}

struct Folder {
    std::string path;
    Folder() {
        Log::SetStderr(false);
        TypeRegistry::Register<BenchPart>();
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        path = (std::filesystem::temp_directory_path() / "sitework-bench-assets").string();
        std::filesystem::create_directories(path + "/scenes");
        std::filesystem::create_directories(path + "/resources/Prefabs");
        std::ofstream(path + "/scenes/Big.json") << SceneText(5000);
        std::ofstream(path + "/scenes/Level.json") << LevelText(5000);
        std::ofstream(path + "/scenes/Empty.json") << R"({"objects": []})";
        std::ofstream(path + "/resources/Prefabs/Machine.json") << TemplateText();
        AssetRegistry::SetRoot(path);
    }
};

const Folder& Setup() {
    static Folder folder;
    return folder;
}

// The objects of a simdjson document, counted the way the scene reader counts them.
size_t CountObjects(simdjson::dom::array list) {
    size_t n = 0;
    for (simdjson::dom::element o : list) {
        ++n;
        simdjson::dom::array children;
        if (o["children"].get(children) == simdjson::SUCCESS) n += CountObjects(children);
    }
    return n;
}

// simdjson's document read as the reference: a number, or NaN where there is none.
double Num(simdjson::dom::element e) {
    double d = 0;
    if (e.get_double().get(d) == simdjson::SUCCESS) return d;
    int64_t i = 0;
    if (e.get_int64().get(i) == simdjson::SUCCESS) return static_cast<double>(i);
    return std::nan("");
}

bool SameVec3(const Vec3& v, simdjson::dom::element e) {
    simdjson::dom::array a;
    if (e.get_array().get(a) != simdjson::SUCCESS || a.size() != 3) return false;
    return v.x == static_cast<float>(Num(a.at(0))) && v.y == static_cast<float>(Num(a.at(1))) &&
           v.z == static_cast<float>(Num(a.at(2)));
}

// What one object of the file built from the reader's result must hold, from the document.
using ObjectCheck = bool (*)(const Object&, simdjson::dom::object);

bool SameName(const Object& o, simdjson::dom::object doc) {
    std::string_view name;
    return doc["name"].get(name) == simdjson::SUCCESS && o.Name() == name;
}

// The script scene: the name, the position, and every field of the component (its two
// references resolved: the root, and the root then nothing).
bool SameScriptObject(const Object& o, simdjson::dom::object doc) {
    const auto* part = o.GetComponent<BenchPart>();
    simdjson::dom::object fields;
    if (!part || doc["components"].at(0)["fields"].get(fields) != simdjson::SUCCESS) return false;
    const Object* root = o.GetTransform().Parent() ? &o.GetTransform().Parent()->GetObject() : &o;
    std::string_view label;
    simdjson::dom::array links;
    return SameName(o, doc) &&
           SameVec3(o.GetTransform().LocalPosition(), doc["transform"]["position"]) &&
           part->speed == static_cast<float>(Num(fields["speed"])) &&
           part->count == static_cast<int>(Num(fields["count"])) &&
           SameVec3(part->offset, fields["offset"]) &&
           fields["label"].get(label) == simdjson::SUCCESS && part->label == label &&
           part->target.Get() == root && fields["links"].get(links) == simdjson::SUCCESS &&
           links.size() == 2 && part->links.size() == 2 && part->links[0].Get() == root &&
           !part->links[1].Get();
}

// The level: the name, the position, and the mesh's and the box's sizes and the box's centre.
bool SameLevelObject(const Object& o, simdjson::dom::object doc) {
    const auto* mesh = o.GetComponent<MeshRenderer>();
    const auto* box = o.GetComponent<BoxCollider>();
    simdjson::dom::object meshFields, boxFields;
    return mesh && box && SameName(o, doc) &&
           SameVec3(o.GetTransform().LocalPosition(), doc["transform"]["position"]) &&
           doc["components"].at(0)["fields"].get(meshFields) == simdjson::SUCCESS &&
           doc["components"].at(1)["fields"].get(boxFields) == simdjson::SUCCESS &&
           SameVec3(mesh->size, meshFields["size"]) && SameVec3(box->size, boxFields["size"]) &&
           SameVec3(box->center, boxFields["center"]);
}

// Walks the built objects and the document's objects together (parents first, children in
// order) and counts the objects that differ; `seen` counts the document's objects.
size_t CountDifferences(const std::vector<Object*>& roots, simdjson::dom::array objects,
                        ObjectCheck check, size_t& seen) {
    size_t differ = 0;
    std::vector<std::pair<const Object*, simdjson::dom::object>> stack;
    size_t k = 0;
    for (simdjson::dom::element e : objects) {
        simdjson::dom::object o;
        if (e.get_object().get(o) != simdjson::SUCCESS || k >= roots.size()) return SIZE_MAX;
        stack.emplace_back(roots[k++], o);
    }
    if (k != roots.size()) return SIZE_MAX;
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const auto [object, doc] = stack.back();
        stack.pop_back();
        ++seen;
        if (!check(*object, doc)) ++differ;
        simdjson::dom::array children;
        const auto& built = object->GetTransform().Children();
        if (doc["children"].get(children) != simdjson::SUCCESS) {
            if (!built.empty()) ++differ;
            continue;
        }
        if (children.size() != built.size()) return SIZE_MAX;
        for (size_t c = built.size(); c-- > 0;) {
            simdjson::dom::object child;
            if (children.at(c).get_object().get(child) != simdjson::SUCCESS) return SIZE_MAX;
            stack.emplace_back(&built[c]->GetObject(), child);
        }
    }
    return differ;
}

// The scene reader on `text` and simdjson's bare parse of it (into its document, with a
// parser that keeps its buffers, as the reader's does), timed in turn in the same loop. The
// reader's last result is then built (outside the timing) and compared with simdjson's
// document object by object and field by field.
void ParseBesideSimdjson(benchmark::State& state, const std::string& text, const char* name,
                         ObjectCheck check) {
    using Clock = std::chrono::steady_clock;
    World world;
    Resources& r = Resources::Install(world);
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    size_t readerObjects = 0, simdjsonObjects = 0;
    double oursMs = 0, simdjsonMs = 0;
    std::shared_ptr<const SceneFile> last;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<std::string> errors;
        auto file = SceneFile::Parse(text, name, r.Context(), errors);
        const auto t1 = Clock::now();
        simdjson::dom::element doc;
        const simdjson::error_code error = parser.parse(padded).get(doc);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(file);
        benchmark::DoNotOptimize(doc);
        if (!file || error) {
            state.SkipWithError("parse failed");
            return;
        }
        oursMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        simdjsonMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        readerObjects = file->ObjectCount();
        simdjson::dom::array objects;
        if (doc["objects"].get(objects) == simdjson::SUCCESS) {
            state.PauseTiming();
            simdjsonObjects = CountObjects(objects);
            last = std::move(file);
            state.ResumeTiming();
        }
    }
    // The last result built and compared with the document, value by value.
    size_t differ = SIZE_MAX, compared = 0;
    simdjson::dom::element doc;
    simdjson::dom::array objects;
    if (last && parser.parse(padded).get(doc) == simdjson::SUCCESS &&
        doc["objects"].get(objects) == simdjson::SUCCESS)
        differ = CountDifferences(last->Build(world, true), objects, check, compared);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["simdjson_ms"] = simdjsonMs / n;
    state.counters["ours/simdjson"] = oursMs / simdjsonMs;
    state.counters["bytes"] = static_cast<double>(text.size());
    ReportCheck(
        state, readerObjects == 5000 && simdjsonObjects == 5000 && compared == 5000 && differ == 0,
        Said("the reader read %zu objects, simdjson's document holds %zu; of %zu built "
             "and compared field by field, %zu differ",
             readerObjects, simdjsonObjects, compared, differ == SIZE_MAX ? compared : differ));
}

void BM_ParseScene5000(benchmark::State& state) {
    Setup();
    std::ifstream in(AssetRegistry::FileFor("scenes/Big.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParseBesideSimdjson(state, text, "Big.json", SameScriptObject);
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond);

// The JSON library's own share of the parse: the text into its document, nothing else.
void BM_JsonDocument5000(benchmark::State& state) {
    Setup();
    std::ifstream in(AssetRegistry::FileFor("scenes/Big.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_JsonDocument5000)->Unit(benchmark::kMillisecond);

// Reading, validating and building the scene through World::LoadSceneNow, which also
// destroys the previous copy.
void BM_LoadScene5000(benchmark::State& state) {
    Setup();
    World world;
    Resources::Install(world);
    for (auto _ : state) {
        if (!world.LoadSceneNow("Big")) state.SkipWithError("load failed");
    }
    state.counters["objects"] = static_cast<double>(world.Objects().size());
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

std::string ReadAsset(const char* path) {
    std::ifstream in(AssetRegistry::FileFor(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The objects of a parsed document, counted the way the scene reader counts them.
size_t CountObjects(const Json& list) {
    size_t n = list.size();
    for (const Json& o : list)
        if (const auto it = o.find("children"); it != o.end()) n += CountObjects(*it);
    return n;
}

// The JSON library's bare parse of the level: its document of the text, nothing else. Both
// this and the reader below must see the 5,000 objects.
void BM_LevelJsonDocument(benchmark::State& state) {
    Setup();
    const std::string text = ReadAsset("scenes/Level.json");
    for (auto _ : state) {
        Json doc = Json::parse(text);
        if (CountObjects(doc["objects"]) != 5000) state.SkipWithError("document differs");
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LevelJsonDocument)->Unit(benchmark::kMillisecond);

// The scene reader on the same text: parsing, checking every value and reference, into the
// form that builds a world; beside simdjson's bare parse.
void BM_LevelParse(benchmark::State& state) {
    Setup();
    ParseBesideSimdjson(state, ReadAsset("scenes/Level.json"), "Level.json", SameLevelObject);
}
BENCHMARK(BM_LevelParse)->Unit(benchmark::kMillisecond);

// The whole load through World::LoadSceneNow in a world with physics and a headless renderer:
// reading the file, parsing, building objects, meshes and static colliders; the previous copy
// is destroyed first, outside the timing.
void BM_LevelLoad(benchmark::State& state) {
    Setup();
    World world;
    world.AddSubsystem(std::make_unique<PhysicsWorld>());
    Resources::Install(world);
    world.AddSubsystem(std::make_unique<Renderer>(nullptr));
    for (auto _ : state) {
        state.PauseTiming();
        if (!world.LoadSceneNow("Empty")) state.SkipWithError("no empty scene");
        state.ResumeTiming();
        if (!world.LoadSceneNow("Level")) state.SkipWithError("load failed");
    }
    state.counters["objects"] = static_cast<double>(world.Objects().size());
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

void BM_CopyTemplate50x1000(benchmark::State& state) {
    Setup();
    World world;
    Resources::Install(world);
    Object* original = Resources::LoadTemplate(world, "Prefabs/Machine");
    if (!original) {
        state.SkipWithError("no template");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            world.Instantiate(*original, Vec3(static_cast<float>(i), 0, 0), Identity());
        state.PauseTiming();
        world.RunFrames(1, 1.0f / 60.0f);  // first frame of the copies, then clear them away
        for (const auto& o : world.Objects())
            if (!o->Dormant() && !o->GetTransform().Parent()) world.Destroy(o.get());
        world.RunFrames(1, 1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["objects"] = 50000;
}
BENCHMARK(BM_CopyTemplate50x1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
