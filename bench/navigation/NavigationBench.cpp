// The navigation layer against DetourCrowd driven directly, in the same run: 100 and 500
// agents walking a 200 x 200 m level of terrain and sheds between random points (the same
// agents, sizes, starts and targets on both sides, new targets every five seconds), and the
// build of that level's navigation mesh from its colliders, then its load from the baked
// file. The agent benchmark times both sides separately each frame and reports microseconds
// per agent per frame for each and their ratio, and checks every frame that each agent stands
// where its raw twin does. A level switch's navigation work and a frame without agents are each
// set beside Detour doing the same.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshInput.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/terrain/Terrain.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRetarget = 300;  // frames between new targets

// The level: 200 m of rolling terrain with hills, and 60 sheds on it.
void BuildLevel(World& world) {
    Object* nav = world.CreateObject("Navigation");
    nav->AddComponent<NavMeshSettings>();
    Object* ground = world.CreateObject("Ground");
    ground->SetActive(false);
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {200, 200};
    terrain->resolution = 201;
    terrain->features = {"noise 1.5 30", "hill 40 40 25 8", "hill -50 -30 20 6", "pad 0 0 40 40 1"};
    ground->SetActive(true);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-90.0f, 90.0f), size(2.0f, 8.0f);
    for (int i = 0; i < 60; ++i) {
        Object* shed = world.CreateObject("Shed");
        const float x = pos(rng), z = pos(rng);
        float h = 0;
        terrain->SurfaceHeight({x, 0, z}, h);
        shed->GetTransform().SetPosition({x, h + 1.0f, z});
        shed->AddComponent<BoxCollider>()->size = Vec3(size(rng), 4.0f, size(rng));
    }
}

std::vector<Vec3> Points(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-80.0f, 80.0f);
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) out.emplace_back(pos(rng), 0.0f, pos(rng));
    return out;
}

struct Level {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    NavigationSystem* nav = nullptr;
    Level() {
        nav = world->AddSubsystem(std::make_unique<NavigationSystem>());
        BuildLevel(*world);
        nav->BuildNow(*world);
    }
};

// Detour started on a copy of these mesh bytes, which it owns and frees with the mesh.
dtNavMesh* RawNavMesh(const void* data, size_t size) {
    auto* bytes = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    std::memcpy(bytes, data, size);
    dtNavMesh* raw = dtAllocNavMesh();
    raw->init(bytes, static_cast<int>(size), DT_TILE_FREE_DATA);
    return raw;
}

void BM_AgentsBesideRawCrowd(benchmark::State& state) {
    LogCapture quiet;
    const int n = static_cast<int>(state.range(0));
    Level level;
    const NavMesh* mesh = level.nav->Mesh();
    if (!mesh) {
        state.SkipWithError("no navigation mesh");
        return;
    }
    // Snap starts and targets to the mesh so both sides use the same points.
    const Vec3 ext(4, 20, 4);
    auto Snap = [&](std::vector<Vec3> pts) {
        for (Vec3& p : pts) mesh->NearestPoint(p + Vec3(0, 10, 0), ext, p);
        return pts;
    };
    const std::vector<Vec3> starts = Snap(Points(n, 11));
    std::vector<std::vector<Vec3>> targets;
    for (unsigned k = 0; k < 8; ++k) targets.push_back(Snap(Points(n, 100 + k)));

    // Ours.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        Object* o = level.world->CreateObject("Agent");
        o->GetTransform().SetPosition(starts[static_cast<size_t>(i)]);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->radius = 0.5f;
        a->height = 2.0f;
        agents.push_back(a);
    }
    // Raw: the same mesh bytes, the same agent parameters.
    const std::vector<uint8_t>& data = mesh->Data();
    dtNavMesh* raw = RawNavMesh(data.data(), data.size());
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(512, 2.0f, raw);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                        DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        p.obstacleAvoidanceType = 3;
        p.separationWeight = 2.0f;
        ids.push_back(crowd->addAgent(&starts[static_cast<size_t>(i)].x, &p));
    }
    std::vector<float> positions(static_cast<size_t>(n) * 3);

    // Ours is timed as whole world frames (the world holds only the level and the agents,
    // so the frame is the navigation system's update and the world's own bookkeeping).
    int frame = 0, firstApart = -1;
    double oursSec = 0, rawSec = 0, apart = 0;  // the largest distance between twins, m
    int64_t frames = 0;
    for (auto _ : state) {
        if (frame % kRetarget == 0) {
            const auto& t = targets[static_cast<size_t>(frame / kRetarget) % targets.size()];
            for (int i = 0; i < n; ++i) {
                agents[static_cast<size_t>(i)]->SetDestination(t[static_cast<size_t>(i)]);
                dtPolyRef ref = 0;
                float nearest[3];
                query->findNearestPoly(&t[static_cast<size_t>(i)].x, extents, crowd->getFilter(0),
                                       &ref, nearest);
                if (ref) crowd->requestMoveTarget(ids[static_cast<size_t>(i)], ref, nearest);
            }
        }
        const auto t0 = Clock::now();
        level.world->RunFrames(1, kDt);
        const auto t1 = Clock::now();
        crowd->update(kDt, nullptr);
        for (int i = 0; i < n; ++i)
            std::memcpy(&positions[static_cast<size_t>(i) * 3],
                        crowd->getAgent(ids[static_cast<size_t>(i)])->npos, sizeof(float) * 3);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(positions.data());
        for (int i = 0; i < n; ++i) {
            const Vec3 ours = agents[static_cast<size_t>(i)]->GetTransform().Position();
            const float* theirs = &positions[static_cast<size_t>(i) * 3];
            const double d = Distance(ours, Vec3(theirs[0], theirs[1], theirs[2]));
            if (d > 0 && firstApart < 0) firstApart = frame;
            apart = std::max(apart, d);
        }
        oursSec += std::chrono::duration<double>(t1 - t0).count();
        rawSec += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
        ++frame;
    }
    const double perAgent = 1e6 / static_cast<double>(frames) / n;
    state.counters["us_per_agent"] = oursSec * perAgent;
    state.counters["raw_us_per_agent"] = rawSec * perAgent;
    state.counters["ratio"] = rawSec > 0 ? oursSec / rawSec : 0;
    state.counters["max_apart_mm"] = apart * 1e3;
    if (firstApart < 0)
        ReportCheck(
            state, true,
            Said("%d agents stand where raw DetourCrowd's do, bit for bit, in all %d frames", n,
                 frame));
    else
        ReportCheck(state, apart <= 1e-3,
                    Said("%d agents apart from raw DetourCrowd's from frame %d, up to %.3f mm", n,
                         firstApart, apart * 1e3));
    dtFreeCrowd(crowd);
    dtFreeNavMesh(raw);
}
BENCHMARK(BM_AgentsBesideRawCrowd)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

void BM_BuildLevelMesh(benchmark::State& state) {
    LogCapture quiet;
    World world(1);
    auto* nav = world.AddSubsystem(std::make_unique<NavigationSystem>());
    BuildLevel(world);
    for (auto _ : state) benchmark::DoNotOptimize(nav->BuildNow(world));
    state.counters["polygons"] = nav->Mesh() ? nav->Mesh()->PolygonCount() : 0;
}
BENCHMARK(BM_BuildLevelMesh)->Iterations(3)->Unit(benchmark::kMillisecond);

// Loads the bench level into `world` with its navigation mesh baked in `folder` (made here), so
// the next build reads the bake.
NavigationSystem* LoadBakedLevel(World& world, const std::string& folder) {
    std::filesystem::create_directories(folder);
    auto* nav = world.AddSubsystem(std::make_unique<NavigationSystem>(folder));
    world.RegisterScene("BenchLevel", [](World& w) { BuildLevel(w); });
    world.LoadSceneNow("BenchLevel");  // builds and bakes
    return nav;
}

void BM_LoadBakedLevelMesh(benchmark::State& state) {
    LogCapture quiet;
    const std::string folder =
        (std::filesystem::temp_directory_path() / "sw-bench-navigation").string();
    World world(1);
    NavigationSystem* nav = LoadBakedLevel(world, folder);
    for (auto _ : state) benchmark::DoNotOptimize(nav->BuildNow(world));
    state.counters["from_bake"] = nav->FromBake() ? 1 : 0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadBakedLevelMesh)->Iterations(20)->Unit(benchmark::kMillisecond);

// A level switch's navigation work, beside Detour given the same mesh: ours checks the bake's
// key (a walk over the level's colliders), frees the level before, reads the file, checks it
// and its tile, and starts Detour on it; raw reads the same file, starts Detour on its bytes
// unchecked and frees it. `old_key_ms`
// is what checking the bake cost when its key hashed every input triangle (the gather and
// hash of the 80,000 triangles), measured in the same run. Checked: the mesh came from the
// bake and has the polygons Detour sees.
void BM_LevelSwitchBesideRawDetour(benchmark::State& state) {
    LogCapture quiet;
    const std::string folder =
        (std::filesystem::temp_directory_path() / "sw-bench-navigation-switch").string();
    World world(1);
    NavigationSystem* nav = LoadBakedLevel(world, folder);
    const std::string file = nav->CurrentBakeFile();
    const NavMeshSettings& settings = *world.FindObjectOfType<NavMeshSettings>();
    double oursSec = 0, rawSec = 0, oldKeySec = 0, keySec = 0;
    int rawPolygons = 0;
    bool fromBake = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(nav->BuildNow(world));
        const auto t1 = Clock::now();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        dtNavMesh* raw = RawNavMesh(bytes.data() + 40, bytes.size() - 40);  // after the header
        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        query->init(raw, 4096);
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(raw)->getTile(0);
        rawPolygons = tile && tile->header ? tile->header->polyCount : 0;
        dtFreeNavMeshQuery(query);  // ours frees the level before too
        dtFreeNavMesh(raw);
        const auto t2 = Clock::now();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(NavigationSystem::InputKey(world, settings));
        const auto t4 = Clock::now();
        NavMeshInput input;
        NavigationSystem::Gather(world, settings, input);
        benchmark::DoNotOptimize(input.Hash());
        const auto t5 = Clock::now();
        oursSec += std::chrono::duration<double>(t1 - t0).count();
        rawSec += std::chrono::duration<double>(t2 - t1).count();
        keySec += std::chrono::duration<double>(t4 - t3).count();
        oldKeySec += std::chrono::duration<double>(t5 - t4).count();
        fromBake = fromBake && nav->FromBake();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSec * 1e3 / n;
    state.counters["raw_ms"] = rawSec * 1e3 / n;
    state.counters["ratio"] = rawSec > 0 ? oursSec / rawSec : 0;
    state.counters["key_ms"] = keySec * 1e3 / n;
    state.counters["old_key_ms"] = oldKeySec * 1e3 / n;
    const bool checked = fromBake && nav->Mesh() && nav->Mesh()->PolygonCount() == rawPolygons;
    state.counters["check_passed"] = checked ? 1 : 0;
    if (!checked) state.SkipWithError("the mesh did not come from the bake, or differs");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LevelSwitchBesideRawDetour)->Iterations(30)->Unit(benchmark::kMillisecond);

// A frame of a level with a mesh and no agent, beside a DetourCrowd of the default 512 slots
// updated with no agent (what every such frame paid while the crowd started with the mesh).
// Checked: no crowd was started.
void BM_FrameWithoutAgentsBesideEmptyRawCrowd(benchmark::State& state) {
    LogCapture quiet;
    Level level;
    const std::vector<uint8_t>& data = level.nav->Mesh()->Data();
    dtNavMesh* raw = RawNavMesh(data.data(), data.size());
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(512, 2.0f, raw);
    double oursSec = 0, rawSec = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        level.world->RunFrames(1, kDt);
        const auto t1 = Clock::now();
        crowd->update(kDt, nullptr);
        const auto t2 = Clock::now();
        oursSec += std::chrono::duration<double>(t1 - t0).count();
        rawSec += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_frame_ns"] = oursSec * 1e9 / n;
    state.counters["raw_empty_crowd_ns"] = rawSec * 1e9 / n;
    const bool checked = !level.nav->CrowdStarted();
    state.counters["check_passed"] = checked ? 1 : 0;
    if (!checked) state.SkipWithError("a crowd was started without an agent");
    dtFreeCrowd(crowd);
    dtFreeNavMesh(raw);
}
BENCHMARK(BM_FrameWithoutAgentsBesideEmptyRawCrowd)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
