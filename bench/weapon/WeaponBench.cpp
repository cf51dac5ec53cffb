// Weapon cost, per frame of one 0.02 s physics step:
//  - 100 shots a frame: 100 rifles in a row before a wall of boxes, each fired every frame
//    through the view of a fixed orbit-camera rig (the camera ray, the muzzle ray, the shot's
//    bookkeeping and a bullet hole spawned from its template and parented to the box hit), the
//    whole engine frame included. Beside it, the same 200 rays cast straight into a Bullet
//    world of the same boxes. Check: every hole lies 2 cm off Bullet's hit point of its
//    muzzle ray.
//  - 50 live projectiles: rockets from the shipped template (body, collider, smoke trail)
//    flying through open air, the whole engine frame included. Beside it, 50 Bullet bodies of
//    the same size and speed stepped on their own. Check: the rockets are where Bullet's
//    bodies are.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Facilities.h"
#include "bench/BenchCheck.h"
#include "bench/BenchGame.h"
#include "framework/camera/CameraCore.h"
#include "framework/core/HumanoidCore.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Gaitwork::Weapon::WeaponBase;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;
constexpr int kShooters = 100;
constexpr int kRockets = 50;

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

struct BoxSpec {
    Vec3 center, half;
};

// A wall 40 m wide and 8 m tall made of 1 m boxes, 12 m ahead, on a floor.
std::vector<BoxSpec> Boxes() {
    std::vector<BoxSpec> out{{Vec3(0, -0.5f, 0), Vec3(40, 0.5f, 40)}};
    for (int x = -20; x < 20; ++x)
        for (int y = 0; y < 8; ++y) out.push_back({Vec3(x + 0.5f, y + 0.5f, 12.5f), Vec3(0.5f)});
    return out;
}

struct RawStatics {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit RawStatics(const std::vector<BoxSpec>& boxes) {
        for (const BoxSpec& b : boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(Bt(b.half)));
            objects.push_back(std::make_unique<btCollisionObject>());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), Bt(b.center)));
            world.addCollisionObject(objects.back().get());
        }
        world.updateAabbs();
    }
    ~RawStatics() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    bool Cast(const Vec3& from, const Vec3& to, Vec3& point) {
        btCollisionWorld::ClosestRayResultCallback cb(Bt(from), Bt(to));
        world.rayTest(Bt(from), Bt(to), cb);
        if (!cb.hasHit()) return false;
        point = Vec3(cb.m_hitPointWorld.x(), cb.m_hitPointWorld.y(), cb.m_hitPointWorld.z());
        return true;
    }
};

void BM_HundredShotsAFrame(benchmark::State& state) {
    BenchGame game;
    if (!game.Start(state)) return;
    World& world = game.world;
    const std::vector<BoxSpec> boxes = Boxes();
    for (const BoxSpec& b : boxes) {
        Object* o = world.CreateObject("Wall Box");
        o->GetTransform().SetPosition(b.center);
        o->AddComponent<BoxCollider>()->SetSize(b.half * 2.0f);
    }
    // The camera of the shots: a rig without a target stays where it is put.
    Object* rigObject = world.CreateObject("Rig");
    Object* cameraObject = world.CreateObject("Camera", rigObject);
    cameraObject->AddComponent<Engine::Camera>();
    rigObject->AddComponent<Gaitwork::Camera::CameraCore>();
    cameraObject->GetTransform().SetPosition(Vec3(0, 3, -2));
    cameraObject->GetTransform().LookAt(Vec3(0, 3, 12));
    // The owner only aims; it stands aside, and the weapons hang in a row before the wall.
    Object* man = world.Instantiate(*Resources::LoadTemplate(world, "Characters/Humanoid"),
                                    Vec3(30, 0, -20), Identity());
    auto* owner = man->GetComponent<Gaitwork::Player::HumanoidCore>();
    Object* rifle = Resources::LoadTemplate(world, "Weapons/Rifle");
    std::vector<WeaponBase*> weapons;
    for (int i = 0; i < kShooters; ++i) {
        const Vec3 at(-10.0f + 0.2f * static_cast<float>(i),
                      1.0f + 0.02f * static_cast<float>(i % 7), 4.0f);
        WeaponBase* w = world.Instantiate(*rifle, at, Identity())->GetComponent<WeaponBase>();
        w->PutInInventory();
        w->GetTransform().SetPositionAndRotation(at, Identity());
        w->humanoidCore = owner;
        w->fireRate = 0.0f;
        w->recoil = 0.0f;  // no spread: every camera ray goes along the camera's forward
        w->useMuzzleEffects = false;
        w->useShellEjection = false;
        w->maxInClipBullets = 1 << 30;
        w->currentAmmo = 1 << 30;
        weapons.push_back(w);
    }
    world.RunFrames(5, kStep);
    owner->isAiming = true;

    // Bullet's answer for each muzzle ray, and the check of the first frame's holes.
    RawStatics raw(boxes);
    const Transform& view = cameraObject->GetTransform();
    const Vec3 eye = view.Position(), forward = view.Forward();
    Vec3 aimed(0.0f);
    raw.Cast(eye, eye + forward * 1000.0f, aimed);
    std::vector<Vec3> expected;
    for (WeaponBase* w : weapons) {
        const Vec3 muzzle = w->barrel->GetTransform().Position();
        Vec3 p(0.0f);
        raw.Cast(muzzle, muzzle + Normalized(aimed - muzzle) * 1000.0f, p);
        expected.push_back(p);
    }
    for (WeaponBase* w : weapons) w->Shoot();
    int matched = 0, holes = 0;
    float worst = 0.0f;
    for (const auto& o : world.Objects()) {
        if (!o || o->Name() != "BulletHole" || o->Dormant()) continue;
        ++holes;
        float best = 1e9f;
        // The hole sits 2 cm off the surface along its up axis, the hit's normal.
        const Transform& t = o->GetTransform();
        const Vec3 onSurface = t.Position() - t.Up() * 0.02f;
        for (const Vec3& e : expected) best = std::min(best, Distance(onSurface, e));
        worst = std::max(worst, best);
        if (best < 1e-3f) ++matched;
    }

    double engineUs = 0, rawUs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (WeaponBase* w : weapons) w->Shoot();
        world.RunFrames(1, kStep);
        const auto t1 = Clock::now();
        for (WeaponBase* w : weapons) {
            Vec3 hit(0.0f);
            raw.Cast(eye, eye + forward * 1000.0f, hit);
            const Vec3 muzzle = w->barrel->GetTransform().Position();
            raw.Cast(muzzle, muzzle + (hit - muzzle) * 1000.0f, hit);
            benchmark::DoNotOptimize(hit);
        }
        const auto t2 = Clock::now();
        engineUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = engineUs / n;
    state.counters["raw_bullet_rays_us"] = rawUs / n;
    ReportCheck(state, holes == kShooters && matched == kShooters,
                Said("%d holes in the first frame, %d within 1 mm of Bullet's hit (worst %.4f m)",
                     holes, matched, static_cast<double>(worst)));
}

void BM_FiftyLiveProjectiles(benchmark::State& state) {
    BenchGame game;
    if (!game.Start(state)) return;
    World& world = game.world;
    Object* rocket = Resources::LoadTemplate(world, "Weapons/Rocket");
    std::vector<Rigidbody*> rockets;
    std::vector<Vec3> starts;
    for (int i = 0; i < kRockets; ++i) {
        const Vec3 at(-50.0f + 2.0f * static_cast<float>(i), 200.0f, 0.0f);
        starts.push_back(at);
        rockets.push_back(world.Instantiate(*rocket, at, Identity())->GetComponent<Rigidbody>());
    }
    world.RunFrames(1, kStep);  // the launch push
    const float speed = rockets[0]->Velocity().z;

    // The same bodies on their own in Bullet: 0.1 x 0.1 x 0.45 m boxes of 2 kg at that speed.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld raw(&dispatcher, &broadphase, &solver, &config);
    raw.setGravity(btVector3(0, 0, 0));
    btBoxShape shape(btVector3(0.05f, 0.05f, 0.225f));
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(2.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kRockets; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(2.0f, nullptr, &shape, inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), Bt(rockets[i]->Position()));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setLinearVelocity(btVector3(0, 0, speed));
        bodies.back()->setDamping(0, 0);
        bodies.back()->setSleepingThresholds(0, 0);
        raw.addRigidBody(bodies.back().get());
    }

    double engineUs = 0, rawUs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.RunFrames(1, kStep);
        const auto t1 = Clock::now();
        raw.stepSimulation(kStep, 0, kStep);
        const auto t2 = Clock::now();
        engineUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
    }
    float worst = 0.0f;
    for (int i = 0; i < kRockets; ++i) {
        const btVector3 p = bodies[i]->getWorldTransform().getOrigin();
        worst = std::max(worst, Distance(rockets[i]->Position(), Vec3(p.x(), p.y(), p.z())));
    }
    for (auto& b : bodies) raw.removeRigidBody(b.get());
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = engineUs / n;
    state.counters["raw_bullet_step_us"] = rawUs / n;
    ReportCheck(
        state, worst < 1e-3f && speed > 1.0f,
        Said("%d rockets at %.1f m/s, farthest %.5f m from Bullet's body after %d steps", kRockets,
             static_cast<double>(speed), static_cast<double>(worst), static_cast<int>(n)));
}

BENCHMARK(BM_HundredShotsAFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FiftyLiveProjectiles)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
