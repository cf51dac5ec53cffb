// Twenty six-wheeled 12 t trucks driving over a 32,768-triangle terrain, stepped at 50 Hz:
// the engine's vehicles (WheelColliders under a VehicleController, in a World with its
// physics) against Bullet's raycast vehicle driven directly on the same terrain, in the same
// run, for a fixed number of steps. Each side is timed separately; the counters give µs per
// vehicle per step and the ratio. Both fleets are driven by the same inputs: each step, every
// raw truck's wheels get the torque, brake and steering the engine's controller gave the
// same wheel of its truck. The check compares what the two fleets did with them: their mean
// speeds, how far each pair of trucks is apart at the same step and how far each raw truck's
// path runs from its twin's, and that every truck stayed on the terrain.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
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
    std::vector<std::vector<WheelCollider*>> wheels;  // per truck, in mount order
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
            box->SetSize({2.5f, 2.3f, 8.3f});
            box->SetCenter({0, 0.95f, 0.1f});
            wheels.emplace_back();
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
                wheels.back().push_back(wc);
            }
            auto* vc = truck->AddComponent<VehicleController>();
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
        mesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(t.indices.size() / 3), reinterpret_cast<int*>(t.indices.data()),
            3 * static_cast<int>(sizeof(uint32_t)), static_cast<int>(t.vertices.size()),
            &t.vertices[0].x, static_cast<int>(sizeof(Vec3)));
        terrainShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        terrain = std::make_unique<btCollisionObject>();
        terrain->setCollisionShape(terrainShape.get());
        world.addCollisionObject(terrain.get());
        chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.95f, 0.1f)),
                              &chassisBox);
        // Bullet's spring and damper rates are per kilogram of chassis.
        tuning.m_suspensionStiffness = kStiffness / 12000.0f;
        tuning.m_suspensionDamping = kDamping / 12000.0f;
        tuning.m_suspensionCompression = kDamping / 12000.0f;
        tuning.m_maxSuspensionTravelCm = 20.0f;
        tuning.m_frictionSlip = 1.1f;
        tuning.m_maxSuspensionForce = 200000.0f;
        for (int k = 0; k < kVehicles; ++k) {
            btVector3 inertia;
            chassis.calculateLocalInertia(12000.0f, inertia);
            const Vec3 s = Start(k);
            auto* motion = new btDefaultMotionState(
                btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z)));
            btRigidBody::btRigidBodyConstructionInfo info(12000.0f, motion, &chassis, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            raycasters.push_back(std::make_unique<NotMeRaycaster>(&world, body.get()));
            auto v =
                std::make_unique<btRaycastVehicle>(tuning, body.get(), raycasters.back().get());
            v->setCoordinateSystem(0, 1, 2);
            for (const Vec3& m : kWheelMounts)
                v->addWheel(btVector3(m.x, m.y, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            kRest, kWheelRadius, tuning, m.z > 0);
            world.addAction(v.get());
            bodies.push_back(std::move(body));
            vehicles.push_back(std::move(v));
        }
    }
    ~RawSide() {
        for (auto& v : vehicles) world.removeAction(v.get());
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
            delete b->getMotionState();
        }
        world.removeCollisionObject(terrain.get());
    }
    // Each raw wheel takes what the engine's controller gave the same wheel of the same truck
    // this step: motor torque as a force at the contact, the brake as the impulse it may
    // take from the wheel's roll in one step, the steering angle in radians.
    void DriveLike(const LayerSide& layer) {
        for (size_t k = 0; k < vehicles.size(); ++k) {
            btRaycastVehicle& v = *vehicles[k];
            for (int w = 0; w < v.getNumWheels(); ++w) {
                const WheelCollider& twin = *layer.wheels[k][static_cast<size_t>(w)];
                v.applyEngineForce(twin.driven ? twin.motorTorque / kWheelRadius : 0.0f, w);
                v.setBrake(twin.brakeTorque / kWheelRadius * kDt, w);
                v.setSteeringValue(twin.steered ? twin.steerAngle * 3.14159265f / 180.0f : 0.0f, w);
            }
        }
    }
    void Step() { world.stepSimulation(kDt, 0, kDt); }
};

Vec3 PositionOf(const btRigidBody& b) {
    const btVector3& p = b.getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
}

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

constexpr int kSettle = 100, kTimed = 1500, kSampleEvery = 5;

void BM_TwentyTrucksOnTerrain(benchmark::State& state) {
    Terrain terrain;
    LayerSide layer(terrain);
    RawSide raw(terrain);
    // Where each truck of each side was every few steps.
    std::vector<std::vector<Vec3>> layerPath(kVehicles), rawPath(kVehicles);
    double layerKmh = 0, rawKmh = 0, speedSamples = 0, apartAtStep = 0;
    int offTerrain = 0, step = 0;
    const float edge = kGrid * kCell * 0.5f;
    auto Sample = [&]() {
        for (int k = 0; k < kVehicles; ++k) {
            const Vec3 a = layer.vehicles[static_cast<size_t>(k)]->GetTransform().Position();
            const Vec3 b = PositionOf(*raw.bodies[static_cast<size_t>(k)]);
            layerPath[static_cast<size_t>(k)].push_back(a);
            rawPath[static_cast<size_t>(k)].push_back(b);
            apartAtStep = std::max(apartAtStep, double(HorizontalDistance(a, b)));
            for (const Vec3& p : {a, b})
                if (std::fabs(p.x) > edge || std::fabs(p.z) > edge ||
                    p.y < HeightAt(p.x, p.z) - 2.0f)
                    ++offTerrain;
        }
    };
    // Settle on their springs and get going, then the timed steps; both sides take the same
    // inputs every step.
    for (int i = 0; i < kSettle; ++i) {
        layer.Step();
        raw.DriveLike(layer);
        raw.Step();
    }
    double layerUs = 0, rawUs = 0, steps = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Step();
        auto t1 = Clock::now();
        raw.DriveLike(layer);
        auto t2 = Clock::now();
        raw.Step();
        auto t3 = Clock::now();
        layerUs += Us(t1 - t0);
        rawUs += Us(t3 - t2);
        steps += 1;
        if (++step % kSampleEvery == 0) {
            Sample();
            for (int k = 0; k < kVehicles; ++k) {
                layerKmh += std::fabs(layer.vehicles[static_cast<size_t>(k)]->SpeedKmh());
                rawKmh += std::fabs(raw.vehicles[static_cast<size_t>(k)]->getCurrentSpeedKmHour());
            }
            speedSamples += kVehicles;
        }
    }
    state.counters["layer_us_per_vehicle_step"] = layerUs / steps / kVehicles;
    state.counters["raw_us_per_vehicle_step"] = rawUs / steps / kVehicles;
    state.counters["layer/raw"] = layerUs / rawUs;
    layerKmh /= std::max(1.0, speedSamples);
    rawKmh /= std::max(1.0, speedSamples);
    // How far each raw truck's path runs from its twin's: the largest distance from a point
    // of the raw path to the nearest point of the engine's.
    double pathApart = 0;
    for (int k = 0; k < kVehicles; ++k)
        for (const Vec3& p : rawPath[static_cast<size_t>(k)]) {
            float nearest = 1e30f;
            for (const Vec3& q : layerPath[static_cast<size_t>(k)])
                nearest = std::min(nearest, HorizontalDistance(p, q));
            pathApart = std::max(pathApart, double(nearest));
        }
    // The circle each truck drives: the mean distance of its path from the path's middle,
    // over the second half of the run (the circle is settled by then).
    auto Radius = [](const std::vector<Vec3>& path) {
        const size_t from = path.size() / 2;
        Vec3 middle(0.0f);
        for (size_t i = from; i < path.size(); ++i) middle += path[i];
        middle /= static_cast<float>(std::max<size_t>(1, path.size() - from));
        double r = 0;
        for (size_t i = from; i < path.size(); ++i) r += HorizontalDistance(path[i], middle);
        return r / static_cast<double>(std::max<size_t>(1, path.size() - from));
    };
    double layerRadius = 0, rawRadius = 0;
    for (int k = 0; k < kVehicles; ++k) {
        layerRadius += Radius(layerPath[static_cast<size_t>(k)]) / kVehicles;
        rawRadius += Radius(rawPath[static_cast<size_t>(k)]) / kVehicles;
    }
    state.counters["layer_circle_m"] = layerRadius;
    state.counters["raw_circle_m"] = rawRadius;
    const double speedApart = std::fabs(layerKmh - rawKmh) / std::max(1e-6, rawKmh);
    state.counters["layer_mean_kmh"] = layerKmh;
    state.counters["raw_mean_kmh"] = rawKmh;
    state.counters["speed_apart_pct"] = speedApart * 100.0;
    state.counters["path_apart_m"] = pathApart;
    state.counters["apart_at_same_step_m"] = apartAtStep;
    state.counters["off_terrain"] = offTerrain;
    // The two fleets are to do the same work, so that the times compare: the same speed
    // within 15% (the engine's tyres roll with a resistance Bullet's vehicle lacks) and the
    // same circles within 10%, every truck on the terrain. Where the paths run apart is
    // reported beside it: circling trucks drift, each side its own way.
    const double circleApart = std::fabs(layerRadius - rawRadius) / std::max(1e-6, rawRadius);
    ReportCheck(state, offTerrain == 0 && speedApart <= 0.15 && circleApart <= 0.1,
                Said("%d steps on the same inputs: %.1f vs %.1f km/h (%.0f%% apart), circles "
                     "%.1f vs %.1f m, paths up to %.1f m apart (%.1f m at the same step), %d "
                     "off the terrain",
                     step + kSettle, layerKmh, rawKmh, speedApart * 100.0, layerRadius, rawRadius,
                     pathApart, apartAtStep, offTerrain));
}

}  // namespace

BENCHMARK(BM_TwentyTrucksOnTerrain)->Unit(benchmark::kMicrosecond)->Iterations(kTimed);

BENCHMARK_MAIN();
