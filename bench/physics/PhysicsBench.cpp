// The physics layer against Bullet used directly, in the same run and on the same scenes:
// a building site of 2,000 static boxes (30 m lines of sight, 4 m ground probes, sphere
// casts, the idle step) and 1,000 awake boxes stacked and stepped. Each benchmark times the
// two sides separately and reports both figures (µs) and their ratio as counters.
// `hit_mismatches` counts casts where one side hit and the other did not: casts that start
// inside a box (or, for spheres, overlapping one) are reported by Bullet and skipped here.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;

struct BoxSpec {
    Vec3 center, half;
    float yaw;  // degrees
};

struct Ray {
    Vec3 from, dir;
    float length;
};

// The site: a 240 m square of ground and 1,999 boxes of 0.5 to 6 m (sheds, stacks of
// material, containers) scattered over it with random turns.
std::vector<BoxSpec> SiteBoxes() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-115.0f, 115.0f), size(0.25f, 3.0f),
        yaw(0.0f, 360.0f);
    std::vector<BoxSpec> out;
    out.push_back({Vec3(0, -0.5f, 0), Vec3(120, 0.5f, 120), 0.0f});
    while (out.size() < 2000) {
        const Vec3 h(size(rng), size(rng), size(rng));
        out.push_back({Vec3(pos(rng), h.y, pos(rng)), h, yaw(rng)});
    }
    return out;
}

std::vector<Ray> SightLines(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-110.0f, 110.0f), ang(0.0f, 6.2831853f),
        pitch(-0.1f, 0.05f);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i) {
        const float a = ang(rng);
        out.push_back({Vec3(pos(rng), 1.7f, pos(rng)),
                       Normalized(Vec3(std::cos(a), pitch(rng), std::sin(a))), 30.0f});
    }
    return out;
}

std::vector<Ray> GroundProbes(int n) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pos(-110.0f, 110.0f);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i)
        out.push_back({Vec3(pos(rng), 2.0f, pos(rng)), Vec3(0, -1, 0), 4.0f});
    return out;
}

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// Bullet on its own, with its default settings.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody* Add(const BoxSpec& s, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(Bt(s.half)));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion(btVector3(0, 1, 0), s.yaw * 0.017453292f), Bt(s.center));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
};

// The same scene through the engine: objects with box colliders (and bodies).
struct LayerWorld {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    PhysicsWorld* physics = world->AddSubsystem(std::make_unique<PhysicsWorld>());
    Rigidbody* Add(const BoxSpec& s, float mass) {
        Object* o = world->CreateObject("Box");
        o->GetTransform().SetPositionAndRotation(s.center, AngleAxis(s.yaw, Axis::Up));
        o->AddComponent<BoxCollider>()->SetSize(s.half * 2.0f);
        if (mass <= 0) return nullptr;
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetDrag(0.0f);
        rb->SetAngularDrag(0.0f);
        rb->SetSleepThreshold(0.0f);
        return rb;
    }
    void Step() { physics->PhysicsStep(*world, kDt); }
};

struct Site {
    RawWorld raw;
    LayerWorld layer;
    Site() {
        for (const BoxSpec& s : SiteBoxes()) {
            raw.Add(s, 0.0f);
            layer.Add(s, 0.0f);
        }
        // A few steps let both broadphases settle their static trees.
        for (int i = 0; i < 4; ++i) {
            raw.world.stepSimulation(kDt, 1, kDt);
            layer.Step();
        }
    }
};

Site& TheSite() {
    static Site site;
    return site;
}

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Report(benchmark::State& state, double layerUs, double rawUs, double per) {
    state.counters["layer_us"] = layerUs / per;
    state.counters["raw_us"] = rawUs / per;
    state.counters["raw/layer"] = rawUs / layerUs;
}

void RayBench(benchmark::State& state, const std::vector<Ray>& rays) {
    Site& site = TheSite();
    double layerUs = 0, rawUs = 0, count = 0;
    int mismatches = 0;
    for (auto _ : state) {
        int layerHits = 0, rawHits = 0;
        auto t0 = Clock::now();
        for (const Ray& r : rays) {
            RayHit hit;
            layerHits += site.layer.physics->Raycast(r.from, r.dir, hit, r.length);
            benchmark::DoNotOptimize(hit.distance);
        }
        auto t1 = Clock::now();
        for (const Ray& r : rays) {
            const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            site.raw.world.rayTest(from, to, cb);
            rawHits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += static_cast<double>(rays.size());
        mismatches += std::abs(layerHits - rawHits);
    }
    Report(state, layerUs, rawUs, count);
    state.counters["hit_mismatches"] = mismatches;
}

void BM_SightLines30m(benchmark::State& state) {
    static const auto rays = SightLines(5000);
    RayBench(state, rays);
}

void BM_GroundProbes4m(benchmark::State& state) {
    static const auto rays = GroundProbes(5000);
    RayBench(state, rays);
}

void BM_SphereCasts(benchmark::State& state) {
    static const auto rays = SightLines(2000);
    Site& site = TheSite();
    double layerUs = 0, rawUs = 0, count = 0;
    int mismatches = 0;
    btSphereShape sphere(0.3f);
    for (auto _ : state) {
        int layerHits = 0, rawHits = 0;
        auto t0 = Clock::now();
        for (const Ray& r : rays) {
            RayHit hit;
            layerHits += site.layer.physics->SphereCast(r.from, 0.3f, r.dir, hit, r.length);
            benchmark::DoNotOptimize(hit.distance);
        }
        auto t1 = Clock::now();
        for (const Ray& r : rays) {
            const btVector3 from = Bt(r.from), to = Bt(r.from + r.dir * r.length);
            btCollisionWorld::ClosestConvexResultCallback cb(from, to);
            site.raw.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                           btTransform(btQuaternion::getIdentity(), to), cb);
            rawHits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += static_cast<double>(rays.size());
        mismatches += std::abs(layerHits - rawHits);
    }
    Report(state, layerUs, rawUs, count);
    state.counters["hit_mismatches"] = mismatches;
}

void BM_IdleSiteStep(benchmark::State& state) {
    Site& site = TheSite();
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        site.layer.Step();
        auto t1 = Clock::now();
        site.raw.world.stepSimulation(kDt, 1, kDt);
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += 1;
    }
    Report(state, layerUs, rawUs, count);
}

// 1,000 boxes in 100 stacks of ten on a ground box, kept awake.
void BM_StackedBoxesStep(benchmark::State& state) {
    RawWorld raw;
    LayerWorld layer;
    const BoxSpec ground{Vec3(0, -0.5f, 0), Vec3(60, 0.5f, 60), 0.0f};
    raw.Add(ground, 0.0f);
    layer.Add(ground, 0.0f);
    for (int sx = 0; sx < 10; ++sx)
        for (int sz = 0; sz < 10; ++sz)
            for (int k = 0; k < 10; ++k) {
                const BoxSpec s{Vec3(sx * 3.0f - 15.0f, 0.5f + k * 1.0f, sz * 3.0f - 15.0f),
                                Vec3(0.5f), 0.0f};
                btRigidBody* b = raw.Add(s, 1.0f);
                b->setSleepingThresholds(0.0f, 0.0f);
                layer.Add(s, 1.0f);
            }
    for (int i = 0; i < 30; ++i) {  // let the stacks settle
        raw.world.stepSimulation(kDt, 1, kDt);
        layer.Step();
    }
    double layerUs = 0, rawUs = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Step();
        auto t1 = Clock::now();
        raw.world.stepSimulation(kDt, 1, kDt);
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        count += 1;
    }
    Report(state, layerUs, rawUs, count);
    state.counters["layer/raw"] = layerUs / rawUs;
    state.counters["layer_us_per_box"] = layerUs / count / 1000.0;
    state.counters["raw_us_per_box"] = rawUs / count / 1000.0;
}

}  // namespace

BENCHMARK(BM_SightLines30m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundProbes4m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCasts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSiteStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StackedBoxesStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
