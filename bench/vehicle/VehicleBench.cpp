// Twenty six-wheeled 12 t trucks driving over a 32,768-triangle terrain, stepped at 50 Hz:
// the engine's vehicles (WheelColliders under a VehicleController, in a World with its
// physics) against Bullet's raycast vehicle driven directly on the same terrain, in the same
// run. Each side is timed separately; the counters give µs per vehicle per step and the ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/VehicleController.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;
constexpr int kVehicles = 20;
constexpr int kGrid = 128;     // cells a side: 128 × 128 × 2 = 32,768 triangles
constexpr float kCell = 2.0f;  // metres
constexpr float kWheelRadius = 0.53f, kRest = 0.5f, kStiffness = 260000, kDamping = 22000;
// Three axles, front to back. The sign of z also decides a wheel's role on both sides: the two
// wheels with positive z steer, the four with negative z drive.
const Vec3 kWheelMounts[6] = {{-1, -0.03f, 2.9f}, {1, -0.03f, 2.9f},    {-1, -0.03f, -1.0f},
                              {1, -0.03f, -1.0f}, {-1, -0.03f, -2.35f}, {1, -0.03f, -2.35f}};

// Converts to fractional microseconds, so the part below a whole microsecond is not lost when many
// steps are summed.
double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Rolling ground: a few long waves, at most about 1 in 10.
float HeightAt(float x, float z) {
    // The amplitudes add up to 1.1, so the ground stays within 1.1 m above or below zero.
    return 0.8f * std::sin(x * 0.05f) * std::cos(z * 0.04f) +
           0.3f * std::sin(x * 0.13f + z * 0.11f);
}

// One height grid shared by both sides, so that they drive over identical triangles. RawSide gives
// Bullet the addresses of these two arrays, so they must not be resized or destroyed while a
// RawSide exists.
struct Terrain {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    Terrain() {
        // Half the side length, 128 m, which centres the grid on the origin. There is one more
        // vertex than cells a side, hence the inclusive loops: 129 × 129 vertices, stored row by
        // row with x running fastest.
        const float half = kGrid * kCell * 0.5f;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                const float x = i * kCell - half, z = j * kCell - half;
                vertices.emplace_back(x, HeightAt(x, z), z);
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                // Corners of one cell: a and b on this row, c and d on the next. For the first
                // cell they are 0, 1, 129 and 130, giving triangles 0-129-1 and 1-129-130, both
                // wound so that their normals point up.
                const uint32_t a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
};

// Places truck k in a grid of five columns 20 m apart and four rows 25 m apart; truck 7 starts at
// x = 0, z = -15. The extra 1.2 m puts the wheel mounts 1.17 m over the ground height at the
// truck's centre, a little more than the 1.03 m of spring rest length plus wheel radius.
Vec3 Start(int k) {
    const float x = (k % 5) * 20.0f - 40.0f, z = (k / 5) * 25.0f - 40.0f;
    return {x, HeightAt(x, z) + 1.2f, z};
}

// ---- the engine's side ----------------------------------------------------------------------
struct LayerSide {
    World world{1};
    std::vector<VehicleController*> vehicles;
    explicit LayerSide(const Terrain& t) {
        world.AddSubsystem(std::make_unique<PhysicsWorld>());
        Object* ground = world.CreateObject("Terrain");
        ground->AddComponent<MeshCollider>()->SetMesh(t.vertices, t.indices);
        for (int k = 0; k < kVehicles; ++k) {
            Object* truck = world.CreateObject("Truck");
            truck->GetTransform().SetPosition(Start(k));
            auto* rb = truck->AddComponent<Rigidbody>();
            rb->SetMass(12000.0f);
            rb->SetDrag(0.01f);
            auto* box = truck->AddComponent<BoxCollider>();
            // The same box as RawSide's chassis, given here as full sizes and there as half
            // extents, with the same centre offset. Change both together or the comparison no
            // longer holds.
            box->SetSize({2.5f, 2.3f, 8.3f});
            box->SetCenter({0, 0.95f, 0.1f});
            for (const Vec3& m : kWheelMounts) {
                Object* w = world.CreateObject("Wheel", truck);
                w->GetTransform().SetLocalPosition(m);
                auto* wc = w->AddComponent<WheelCollider>();
                wc->radius = kWheelRadius;
                wc->suspensionRestLength = kRest;
                wc->suspensionTravel = 0.2f;
                wc->suspensionStiffness = kStiffness;
                wc->suspensionDamping = kDamping;
                wc->steered = m.z > 0;
                wc->driven = m.z < 0;
            }
            auto* vc = truck->AddComponent<VehicleController>();
            // Odd and even trucks get opposite signs in the last argument; RawSide alternates its
            // steering by the same parity.
            vc->SetScriptedInput(0.4f, 0.0f, k % 2 ? 1.0f : -1.0f);  // circling
            vehicles.push_back(vc);
        }
    }
    void Step() { world.Step(kDt); }
};

// ---- Bullet's raycast vehicle ----------------------------------------------------------------
// Bullet's default vehicle ray caster would find the chassis around the wheel mounts; as any
// user of it must, this one leaves its own chassis out.
struct NotMeRaycaster final : btVehicleRaycaster {
    btDynamicsWorld* world;
    const btCollisionObject* me;
    NotMeRaycaster(btDynamicsWorld* w, const btCollisionObject* self) : world(w), me(self) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct NotMe : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* me;
            NotMe(const btVector3& a, const btVector3& b, const btCollisionObject* m)
                : ClosestRayResultCallback(a, b), me(m) {}
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                     bool normalInWorld) override {
                // Skipping the base call leaves the closest hit unrecorded, and returning 1 does
                // not shorten the ray, so the ground behind the chassis can still be found.
                if (r.m_collisionObject == me) return 1.0f;
                return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            }
        } notMe(from, to, me);
        world->rayTest(from, to, notMe);
        // A null answer tells the vehicle that this wheel's ray met nothing, so the wheel counts
        // as off the ground.
        if (!notMe.hasHit()) return nullptr;
        result.m_hitPointInWorld = notMe.m_hitPointWorld;
        result.m_hitNormalInWorld = notMe.m_hitNormalWorld.normalized();
        result.m_distFraction = notMe.m_closestHitFraction;
        // Any non-null answer means ground; the vehicle takes it as fixed.
        return const_cast<btCollisionObject*>(notMe.m_collisionObject);
    }
};

struct RawSide {
    // Bullet's world keeps pointers to the four objects above it, so they are declared first: they
    // are built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Each of these three refers to the one before it by plain pointer. Reverse destruction order
    // takes down the object, then its shape, then the mesh view.
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> terrainShape;
    std::unique_ptr<btCollisionObject> terrain;
    btBoxShape chassisBox{btVector3(1.25f, 1.15f, 4.15f)};
    btCompoundShape chassis;
    std::vector<std::unique_ptr<NotMeRaycaster>> raycasters;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    explicit RawSide(Terrain& t) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet reads the terrain arrays in place through these strides: 12 bytes per index
        // triple and one Vec3 per vertex. The cast to int* is why the constructor takes a
        // non-const Terrain.
        mesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(t.indices.size() / 3), reinterpret_cast<int*>(t.indices.data()),
            3 * static_cast<int>(sizeof(uint32_t)), static_cast<int>(t.vertices.size()),
            &t.vertices[0].x, static_cast<int>(sizeof(Vec3)));
        terrainShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        terrain = std::make_unique<btCollisionObject>();
        terrain->setCollisionShape(terrainShape.get());
        world.addCollisionObject(terrain.get());
        // The compound lifts the box while the body's origin stays at the truck's origin, which is
        // the point the wheel mounts are measured from.
        chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.95f, 0.1f)),
                              &chassisBox);
        // Bullet's spring and damper rates are per kilogram of chassis.
        tuning.m_suspensionStiffness = kStiffness / 12000.0f;
        // 22000 / 12000 is about 1.83. The same rate serves for extension and compression, as the
        // engine's wheels are given a single damping value.
        tuning.m_suspensionDamping = kDamping / 12000.0f;
        tuning.m_suspensionCompression = kDamping / 12000.0f;
        // In centimetres: 20 here equals the 0.2 m of travel on the engine's side.
        tuning.m_maxSuspensionTravelCm = 20.0f;
        tuning.m_frictionSlip = 1.1f;
        // A cap well above the resting load, which is 12000 × 9.81 / 6, or about 19,620 N per
        // wheel.
        tuning.m_maxSuspensionForce = 200000.0f;
        for (int k = 0; k < kVehicles; ++k) {
            btVector3 inertia;
            chassis.calculateLocalInertia(12000.0f, inertia);
            const Vec3 s = Start(k);
            // The rigid body does not take ownership of its motion state, so the destructor
            // deletes it by hand.
            auto* motion = new btDefaultMotionState(
                btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z)));
            btRigidBody::btRigidBodyConstructionInfo info(12000.0f, motion, &chassis, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            // Keeps the body from going to sleep, which would make later steps cheaper than a
            // moving truck's.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            // The ray caster needs the address of its own body to ignore it, and the vehicle below
            // keeps a plain pointer to both. The heap-held objects stay put when the vectors grow.
            raycasters.push_back(std::make_unique<NotMeRaycaster>(&world, body.get()));
            auto v =
                std::make_unique<btRaycastVehicle>(tuning, body.get(), raycasters.back().get());
            // Axis indices for right, up and forward: x, y and z, matching the layout of the wheel
            // mounts.
            v->setCoordinateSystem(0, 1, 2);
            for (const Vec3& m : kWheelMounts)
                v->addWheel(btVector3(m.x, m.y, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            kRest, kWheelRadius, tuning, m.z > 0);
            // Registered as an action, the vehicle is updated from within stepSimulation, so Step
            // makes no separate call for its suspension and wheels.
            world.addAction(v.get());
            bodies.push_back(std::move(body));
            vehicles.push_back(std::move(v));
        }
    }
    // Unregisters everything while it is still alive. The members declared after the world are
    // destroyed before it, and the world would otherwise be left with pointers to dead objects. A
    // motion state is deleted while its body still exists to name it.
    ~RawSide() {
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
            delete b->getMotionState();
        }
        world.removeCollisionObject(terrain.get());
    }
    void Step() {
        // The same driving as the engine's side: gas on the rear wheels, a steady turn.
        for (size_t k = 0; k < vehicles.size(); ++k) {
            btRaycastVehicle& v = *vehicles[k];
            // A simple speed limiter: at 20 km/h each of the four rear wheels gets 6000 N, at 23
            // km/h none does. The absolute value makes it work in either direction of travel.
            const bool gas = std::fabs(v.getCurrentSpeedKmHour()) < 22.0f;  // like the layer's
            for (int w = 0; w < v.getNumWheels(); ++w) {
                const bool front = v.getWheelInfo(w).m_bIsFrontWheel;
                // Force, steering and brake persist in a Bullet wheel until they are set again, so
                // the zeros must be written too; without them the gas would stay on above the
                // limit.
                v.applyEngineForce(front || !gas ? 0.0f : 6000.0f, w);
                v.setSteeringValue(front ? (k % 2 ? 0.5f : -0.5f) : 0.0f, w);
                v.setBrake(0.0f, w);
            }
        }
        // Zero substeps selects Bullet's variable-step mode: each call simulates exactly one step
        // of kDt, with no accumulator that could skip or double the work.
        world.stepSimulation(kDt, 0, kDt);
    }
};

// Steps both sides alternately within one iteration, so they meet the same machine conditions. The
// benchmark's own time column covers the two together; the counters separate them.
void BM_TwentyTrucksOnTerrain(benchmark::State& state) {
    Terrain terrain;
    LayerSide layer(terrain);
    RawSide raw(terrain);
    // 100 steps are two simulated seconds, run before the timed loop so that the initial drop is
    // not measured.
    for (int i = 0; i < 100; ++i) {  // settle on their springs and get going
        layer.Step();
        raw.Step();
    }
    double layerUs = 0, rawUs = 0, steps = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Step();
        // This one reading ends the first interval and starts the second, so no time between the
        // sides goes uncounted.
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t2 - t1);
        steps += 1;
    }
    // For example, 4000 µs over 10 steps of 20 vehicles gives 20 µs. The ratio below needs no such
    // division, because both sums cover the same steps and vehicles.
    state.counters["layer_us_per_vehicle_step"] = layerUs / steps / kVehicles;
    state.counters["raw_us_per_vehicle_step"] = rawUs / steps / kVehicles;
    state.counters["layer/raw"] = layerUs / rawUs;
    float speed = 0.0f;
    for (VehicleController* v : layer.vehicles) speed += v->SpeedKmh();
    // The mean speeds are taken once, after the last step; they show whether the two sides were
    // doing comparable driving.
    state.counters["layer_mean_kmh"] = speed / kVehicles;
    float rawSpeed = 0.0f;
    for (auto& v : raw.vehicles) rawSpeed += std::fabs(v->getCurrentSpeedKmHour());
    state.counters["raw_mean_kmh"] = rawSpeed / kVehicles;
}

}  // namespace

BENCHMARK(BM_TwentyTrucksOnTerrain)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
