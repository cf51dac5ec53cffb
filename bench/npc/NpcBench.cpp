// Patrol cost: N workers from the shipped template (character core, body, animator, IK pass,
// navigation agent and patrol behaviour), two to a square round of four waypoints, on a flat
// field of 200 x 200 m; one full frame each (one physics step). Beside it, in the same run,
// DetourCrowd driven directly with the same agents, starts and rounds: each raw agent heads for
// the next corner of its square when it has arrived. Figures: µs per worker per frame for each
// side. The check: every worker and every raw twin goes round (reaches at least two waypoints),
// and the workers reach about as many waypoints as their twins (within a third). Beside that,
// the same workers standing still, without behaviour and agent.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Facilities.h"
#include "bench/BenchCheck.h"
#include "bench/BenchGame.h"
#include "framework/npc/NpcBehaviour.h"
#include "framework/npc/Waypoint.h"
#include "framework/npc/WaypointGroup.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsLayers.h"

using namespace Engine;
using Gaitwork::Npc::NpcBehaviour;
using Gaitwork::Npc::WaypointGroup;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kColumns = 16;
constexpr float kSpacing = 12.0f, kHalf = 4.0f;  // squares 8 m across, 12 m apart

// The corners of square `g`, in the order of their names.
std::vector<Vec3> Square(int g) {
    const float cx = -90.0f + kSpacing * static_cast<float>(g % kColumns);
    const float cz = -90.0f + kSpacing * static_cast<float>(g / kColumns);
    return {Vec3(cx - kHalf, 0, cz - kHalf), Vec3(cx + kHalf, 0, cz - kHalf),
            Vec3(cx + kHalf, 0, cz + kHalf), Vec3(cx - kHalf, 0, cz + kHalf)};
}

void RunPatrol(benchmark::State& state, bool patrol) {
    BenchGame game;
    if (!game.Start(state)) return;
    World& world = game.world;
    Object* field = world.CreateObject("Field");
    field->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    field->SetLayer(PhysicsLayers::NameToLayer("Ground"));
    field->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 200));
    auto* settings = world.CreateObject("Navigation")->AddComponent<NavMeshSettings>();
    settings->agentRadius = 0.4f;
    settings->agentHeight = 1.8f;
    NavigationSystem& nav = *NavigationSystem::Of(world);
    if (!nav.BuildNow(world)) {
        state.SkipWithError("no navigation mesh");
        return;
    }

    const int n = static_cast<int>(state.range(0));
    const int groups = (n + 1) / 2;
    for (int g = 0; g < groups; ++g) {
        Object* group = world.CreateObject("Round");
        const std::vector<Vec3> corners = Square(g);
        for (size_t k = 0; k < corners.size(); ++k) {
            Object* w = world.CreateObject("W" + std::to_string(k + 1));
            w->GetTransform().SetParent(&group->GetTransform());
            w->GetTransform().SetPosition(corners[k]);
        }
        group->AddComponent<WaypointGroup>();
    }
    world.RunFrames(1, kStep);  // the groups fill their lists
    Object* original = Resources::LoadTemplate(world, "Characters/Worker");
    std::vector<NpcBehaviour*> workers;
    std::vector<Vec3> starts;
    for (int i = 0; i < n; ++i) {
        const Vec3 at = Square(i / 2)[static_cast<size_t>(i % 2) * 2];  // opposite corners
        starts.push_back(at);
        workers.push_back(
            world.Instantiate(*original, at, Identity())->GetComponent<NpcBehaviour>());
        if (!patrol) {
            workers.back()->SetEnabled(false);
            workers.back()->agent->SetEnabled(false);
        }
    }

    // Raw: the same mesh bytes, agents as the engine makes them for the template's agent.
    const std::vector<uint8_t>& data = nav.Mesh()->Data();
    auto* bytes =
        static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    std::memcpy(bytes, data.data(), data.size());
    dtNavMesh* raw = dtAllocNavMesh();
    raw->init(bytes, static_cast<int>(data.size()), DT_TILE_FREE_DATA);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(512, 2.0f, raw);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float extents[3] = {1.0f, 1.8f, 1.0f};
    std::vector<int> ids, next(static_cast<size_t>(n)), rawReached(static_cast<size_t>(n), 0);
    auto Head = [&](int i) {
        const Vec3 t = Square(i / 2)[static_cast<size_t>(next[static_cast<size_t>(i)])];
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&t.x, extents, crowd->getFilter(0), &ref, nearest);
        if (ref) crowd->requestMoveTarget(ids[static_cast<size_t>(i)], ref, nearest);
    };
    for (int i = 0; i < n; ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.4f;
        p.height = 1.8f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.2f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                        DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        p.obstacleAvoidanceType = 3;
        p.separationWeight = 2.0f;
        ids.push_back(crowd->addAgent(&starts[static_cast<size_t>(i)].x, &p));
        next[static_cast<size_t>(i)] = (i % 2) * 2 + 1;
        Head(i);
    }

    // Start everything and let the capsules reach their standing size.
    world.RunFrames(150, kStep);
    std::vector<const void*> last(static_cast<size_t>(n), nullptr);
    std::vector<int> reached(static_cast<size_t>(n), 0);
    double oursSec = 0, rawSec = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.RunFrames(1, kStep);
        const auto t1 = Clock::now();
        crowd->update(kStep, nullptr);
        for (int i = 0; i < n; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(ids[static_cast<size_t>(i)]);
            const Vec3 t = Square(i / 2)[static_cast<size_t>(next[static_cast<size_t>(i)])];
            const float dx = ag->npos[0] - t.x, dz = ag->npos[2] - t.z;
            if (dx * dx + dz * dz < 0.3f * 0.3f) {
                next[static_cast<size_t>(i)] = (next[static_cast<size_t>(i)] + 1) % 4;
                ++rawReached[static_cast<size_t>(i)];
                Head(i);
            }
        }
        const auto t2 = Clock::now();
        for (int i = 0; i < n; ++i) {
            const void* now = workers[static_cast<size_t>(i)]->nextWaypoint.Get();
            if (now != last[static_cast<size_t>(i)]) ++reached[static_cast<size_t>(i)];
            last[static_cast<size_t>(i)] = now;
        }
        oursSec += std::chrono::duration<double>(t1 - t0).count();
        rawSec += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
    }
    const double perWorker = 1e6 / static_cast<double>(frames) / n;
    state.counters["us_per_npc"] = oursSec * perWorker;
    state.counters["raw_us_per_agent"] = rawSec * perWorker;
    int ours = 0, theirs = 0, idle = 0;
    for (int i = 0; i < n; ++i) {
        ours += reached[static_cast<size_t>(i)];
        theirs += rawReached[static_cast<size_t>(i)];
        if (reached[static_cast<size_t>(i)] < 2 || rawReached[static_cast<size_t>(i)] < 2) ++idle;
    }
    const double ratio = theirs > 0 ? static_cast<double>(ours) / theirs : 0.0;
    state.counters["waypoints_ratio"] = ratio;
    if (patrol && frames >= 500)
        ReportCheck(state, idle == 0 && ratio > 0.67 && ratio < 1.5,
                    Said("%d workers reached %d waypoints, their raw twins %d (%.2f); %d did not "
                         "go round",
                         n, ours, theirs, ratio, idle));
    dtFreeCrowd(crowd);
    dtFreeNavMesh(raw);
}

void BM_PatrolBesideRawCrowd(benchmark::State& state) {
    RunPatrol(state, true);
}
// The same workers standing, their behaviour and agent switched off: the patrol's own share
// (behaviour, agent, the body moving) is the difference.
void BM_WorkersStanding(benchmark::State& state) {
    RunPatrol(state, false);
}

BENCHMARK(BM_PatrolBesideRawCrowd)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1500);
BENCHMARK(BM_WorkersStanding)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
