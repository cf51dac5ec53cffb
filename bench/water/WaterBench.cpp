// Floating bodies: 200 crates in a pond, each with WaterPhysics (a water ray and the buoyancy
// formula every physics step), against raw Bullet doing the same work in the same run: one
// ray down from 5 m above each crate against the water box, the same lift applied at the same
// point, then the world step. Both sides start from the same drop and must end with every
// crate floating at the same height; the check compares the heights after the timed steps.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/core/WaterPhysics.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;
using Gaitwork::Core::Helpers::WaterPhysics;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;
constexpr int kBodies = 200;
constexpr int kWaterLayer = 4;
// The pond: 60 x 60 m, its surface at y = 0, 3 m deep; the crates 0.8 m, 20 kg, on a grid.
constexpr float kHalf = 0.4f, kMass = 20.0f, kFloatHeight = 0.5f, kDamp = 0.3f;
constexpr float kRayUp = WaterPhysics::HeightFromGroundRaycast;
constexpr float kRayLength = kRayUp + WaterPhysics::RaycastDownDistance;

Vec3 Start(int i) {
    return Vec3(-28.0f + 4.0f * static_cast<float>(i % 15), 1.0f + 0.1f * static_cast<float>(i % 7),
                -28.0f + 4.0f * static_cast<float>(i / 15));
}

struct Engined {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    std::vector<Object*> crates;
    Engined() {
        auto* physics = world->AddSubsystem(std::make_unique<PhysicsWorld>());
        physics->SetLayerCollision(kWaterLayer, 0, false);
        Object* pond = world->CreateObject("Pond");
        pond->SetLayer(kWaterLayer);
        auto* water = pond->AddComponent<BoxCollider>();
        water->SetSize(Vec3(60, 3, 60));
        water->SetCenter(Vec3(0, -1.5f, 0));
        for (int i = 0; i < kBodies; ++i) {
            Object* o = world->CreateObject("Crate");
            o->GetTransform().SetPosition(Start(i));
            o->AddComponent<BoxCollider>()->SetSize(Vec3(2 * kHalf));
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetMass(kMass);
            rb->SetDrag(0.0f);
            rb->SetAngularDrag(0.0f);
            rb->SetSleepThreshold(0.0f);
            auto* w = o->AddComponent<WaterPhysics>();
            w->waterLayer = 1 << kWaterLayer;
            w->floatHeight = kFloatHeight;
            w->bounceDamp = kDamp;
            crates.push_back(o);
        }
    }
    void Step() { world->RunFrames(1, kDt); }
    float Height(int i) const { return crates[i]->GetTransform().Position().y; }
};

struct Raw {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape waterShape{btVector3(30, 1.5f, 30)};
    btBoxShape crateShape{btVector3(kHalf, kHalf, kHalf)};
    std::unique_ptr<btCollisionObject> water;
    std::vector<std::unique_ptr<btRigidBody>> crates;
    static constexpr int kWaterGroup = 1 << kWaterLayer, kCrateGroup = 1;

    Raw() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        water = std::make_unique<btCollisionObject>();
        water->setCollisionShape(&waterShape);
        water->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1.5f, 0)));
        // The water touches no crate (the crates' mask leaves its group out); rays of the
        // crates' group looking for its group find it.
        world.addCollisionObject(water.get(), kWaterGroup, kCrateGroup);
        btVector3 inertia;
        crateShape.calculateLocalInertia(kMass, inertia);
        for (int i = 0; i < kBodies; ++i) {
            const Vec3 p = Start(i);
            btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &crateShape, inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            info.m_friction = 0.6f;
            crates.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody* b = crates.back().get();
            b->setSleepingThresholds(0.0f, 0.0f);
            b->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b, kCrateGroup, kCrateGroup);
        }
    }
    ~Raw() {
        for (auto& b : crates) world.removeRigidBody(b.get());
        world.removeCollisionObject(water.get());
    }
    void Step() {
        const btVector3 gravity = world.getGravity();
        for (auto& body : crates) {
            btRigidBody& b = *body;
            const btVector3 p = b.getWorldTransform().getOrigin();
            const btVector3 from = p + btVector3(0, kRayUp, 0),
                            to = from - btVector3(0, kRayLength, 0);
            btCollisionWorld::ClosestRayResultCallback hit(from, to);
            hit.m_collisionFilterGroup = kCrateGroup;
            hit.m_collisionFilterMask = kWaterGroup;
            world.rayTest(from, to, hit);
            if (!hit.hasHit()) continue;
            const float level = hit.m_collisionObject->getWorldTransform().getOrigin().y() + 1.5f;
            float f = 1.0f - (p.y() - level) / kFloatHeight;
            if (f <= 0.0f) continue;
            f -= b.getLinearVelocity().y() * kDamp;
            b.applyForce(-gravity * f * kMass, btVector3(0, 0, 0));
            b.activate(true);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
    float Height(int i) const { return crates[i]->getWorldTransform().getOrigin().y(); }
};

void BM_FloatingBodies(benchmark::State& state) {
    Engined engined;
    Raw raw;
    // Settle both first: the crates drop in and come to rest.
    for (int i = 0; i < 500; ++i) {
        engined.Step();
        raw.Step();
    }
    double engineUs = 0.0, rawUs = 0.0;
    long steps = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        engined.Step();
        const auto b = Clock::now();
        raw.Step();
        const auto c = Clock::now();
        engineUs += std::chrono::duration<double, std::micro>(b - a).count();
        rawUs += std::chrono::duration<double, std::micro>(c - b).count();
        ++steps;
    }
    const double per = static_cast<double>(steps) * kBodies;
    state.counters["engine_us_per_body"] = engineUs / per;
    state.counters["raw_us_per_body"] = rawUs / per;
    state.counters["raw/engine"] = rawUs / engineUs;
    float worst = 0.0f, lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < kBodies; ++i) {
        worst = std::max(worst, std::abs(engined.Height(i) - raw.Height(i)));
        lowest = std::min(lowest, engined.Height(i));
        highest = std::max(highest, engined.Height(i));
    }
    // At rest each crate's origin floats at the surface, on both sides.
    const bool passed = worst < 0.01f && lowest > -0.02f && highest < 0.02f;
    ReportCheck(state, passed,
                Said("%d crates, heights %.4f..%.4f m, engine vs raw within %.5f m", kBodies,
                     lowest, highest, worst));
}

}  // namespace

BENCHMARK(BM_FloatingBodies)->Unit(benchmark::kMillisecond)->Iterations(1000);

BENCHMARK_MAIN();
