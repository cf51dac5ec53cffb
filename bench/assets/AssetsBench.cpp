// Load time of a 5,000-object scene file and copying a 50-object template 1,000 times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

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

struct Folder {
    std::string path;
    Folder() {
        Log::SetStderr(false);
        TypeRegistry::Register<BenchPart>();
        path = (std::filesystem::temp_directory_path() / "sitework-bench-assets").string();
        std::filesystem::create_directories(path + "/scenes");
        std::filesystem::create_directories(path + "/resources/Prefabs");
        std::ofstream(path + "/scenes/Big.json") << SceneText(5000);
        std::ofstream(path + "/resources/Prefabs/Machine.json") << TemplateText();
        AssetRegistry::SetRoot(path);
    }
};

const Folder& Setup() {
    static Folder folder;
    return folder;
}

void BM_ParseScene5000(benchmark::State& state) {
    Setup();
    std::ifstream in(AssetRegistry::FileFor("scenes/Big.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    World world;
    Resources& r = Resources::Install(world);
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto file = SceneFile::Parse(text, "Big.json", r.Context(), errors);
        if (!file || file->ObjectCount() != 5000) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(file);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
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
