// A limp ragdoll's cost per physics step: N template characters gone limp on a field, their
// bones kept awake (no sleeping), each frame one physics step with everything else the
// characters do while limp. Beside it, the same eleven bodies, shapes, masses and joints (read
// from the template's rest pose) in Bullet on its own, stepped alike. Both are dropped from
// standing and measured after a second; the check compares where the hips come to lie.
#include <BulletDynamics/btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Facilities.h"
#include "bench/BenchCheck.h"
#include "bench/BenchGame.h"
#include "framework/core/HumanoidCore.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;
using Gaitwork::Player::HumanoidCore;

namespace {

constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 50;  // a second of falling before the measurement
constexpr float kSpacing = 3.0f;

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btTransform Bt(const Vec3& p, const Quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p));
}

// The hips' mean height after the settling steps, m, to compare the two sides.
double gEngineHips = -1.0, gRawHips = -1.0;

// The template's ragdoll, read off a copy at its rest pose, and built in a raw Bullet world.
struct RawRagdolls {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btRigidBody*> hips;

    RawRagdolls() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
        info.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    ~RawRagdolls() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btCollisionShape* ShapeOf(const Collider& c, btTransform& local) {
        if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            shapes.push_back(std::make_unique<btBoxShape>(Bt(box->size * 0.5f)));
            local.setOrigin(local * Bt(box->center));
        } else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
            shapes.push_back(std::make_unique<btSphereShape>(s->radius));
            local.setOrigin(local * Bt(s->center));
        } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
            shapes.push_back(
                std::make_unique<btCapsuleShape>(cap->radius, cap->height - 2.0f * cap->radius));
            local.setOrigin(local * Bt(cap->center));
        } else {
            return nullptr;
        }
        return shapes.back().get();
    }
    // One ragdoll like `core`'s, moved by `offset`.
    void Add(const HumanoidCore& core, const Vec3& offset) {
        std::vector<btRigidBody*> made;
        for (const Ref<Rigidbody>& ref : core.boneRb) {
            const Rigidbody& bone = *ref;
            const Transform& t = bone.GetTransform();
            const btTransform pose = Bt(t.Position() + offset, t.Rotation());
            auto compound = std::make_unique<btCompoundShape>();
            for (Collider* c : bone.GetObject().GetComponentsInChildren<Collider>(true)) {
                // Colliders below another bone's body belong to that body.
                const Object* owner = &c->GetObject();
                while (owner != &bone.GetObject() && !owner->GetComponent<Rigidbody>())
                    owner = &owner->GetTransform().Parent()->GetObject();
                if (owner != &bone.GetObject()) continue;
                const Transform& ct = c->GetTransform();
                btTransform local = Bt(t.Position() + offset, t.Rotation()).inverse() *
                                    Bt(ct.Position() + offset, ct.Rotation());
                if (btCollisionShape* s = ShapeOf(*c, local)) compound->addChildShape(local, s);
            }
            btVector3 inertia;
            compound->calculateLocalInertia(bone.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(bone.mass, nullptr, compound.get(),
                                                          inertia);
            info.m_startWorldTransform = pose;
            info.m_friction = 0.0f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setActivationState(DISABLE_DEACTIVATION);
            body->setDamping(0.0f, 0.0f);
            world.addRigidBody(body.get());
            made.push_back(body.get());
            shapes.push_back(std::move(compound));
            bodies.push_back(std::move(body));
        }
        hips.push_back(made[0]);
        // The joints, framed as the engine frames them: at the anchor, first axis along the
        // joint's axis (a hinge turning about it), the other body's frame from the rest pose.
        for (size_t i = 0; i < core.boneRb.size(); ++i) {
            const Joint* j = core.boneRb[i]->GetObject().GetComponent<Joint>();
            if (!j || !j->connectedBody) continue;
            size_t other = 0;
            while (other < core.boneRb.size() && core.boneRb[other].Get() != j->connectedBody.Get())
                ++other;
            if (other == core.boneRb.size()) continue;
            btRigidBody& a = *made[i];
            btRigidBody& b = *made[other];
            btVector3 x = Bt(Normalized(j->axis)), y, z;
            btPlaneSpace1(x, y, z);
            btTransform frameA(
                btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()),
                Bt(j->anchor));
            if (auto* h = dynamic_cast<const HingeJoint*>(j)) {
                frameA.setBasis(
                    btMatrix3x3(y.x(), z.x(), x.x(), y.y(), z.y(), x.y(), y.z(), z.z(), x.z()));
                const btTransform frameB =
                    b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
                auto c = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
                c->setLimit(h->minLimit * SIMD_RADS_PER_DEG, h->maxLimit * SIMD_RADS_PER_DEG);
                joints.push_back(std::move(c));
            } else if (auto* ct = dynamic_cast<const ConeTwistJoint*>(j)) {
                const btTransform frameB =
                    b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
                auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
                c->setLimit(ct->swingLimit1 * SIMD_RADS_PER_DEG,
                            ct->swingLimit2 * SIMD_RADS_PER_DEG,
                            ct->twistLimit * SIMD_RADS_PER_DEG);
                joints.push_back(std::move(c));
            }
            world.addConstraint(joints.back().get(), true);
        }
    }
    double MeanHips() const {
        double sum = 0.0;
        for (const btRigidBody* h : hips) sum += h->getWorldTransform().getOrigin().y();
        return hips.empty() ? 0.0 : sum / static_cast<double>(hips.size());
    }
};

// The game headless, as the executable builds it, with the test area loaded or not.

Vec3 Place(int i) {
    return Vec3(40.0f + kSpacing * static_cast<float>(i % 10), 0.0f,
                -25.0f + kSpacing * static_cast<float>(i / 10));
}

// The engine's side: characters from the template on a field, gone limp from standing.
void BM_LimpRagdollStep(benchmark::State& state) {
    BenchGame game;
    if (!game.Start(state, "ProvingGround")) return;
    World& world = game.world;
    Object* field = world.CreateObject("Ragdoll Field");
    field->GetTransform().SetPosition(Vec3(70, -0.5f, 12));
    field->SetLayer(PhysicsLayers::NameToLayer("Ground"));
    field->AddComponent<BoxCollider>()->SetSize(Vec3(100, 1, 100));
    Object* original = Resources::LoadTemplate(world, "Characters/Humanoid");
    const int n = static_cast<int>(state.range(0));
    std::vector<HumanoidCore*> cores;
    for (int i = 0; i < n; ++i)
        cores.push_back(
            world.Instantiate(*original, Place(i), Identity())->GetComponent<HumanoidCore>());
    world.RunFrames(30, kStep);
    for (HumanoidCore* core : cores) {
        for (const Ref<Rigidbody>& bone : core->boneRb) bone->SetSleepThreshold(0.0f);
        core->ToggleRagdoll();
    }
    world.RunFrames(kSettleSteps, kStep);
    double sum = 0.0;
    for (HumanoidCore* core : cores) sum += core->boneRb[0]->Position().y;
    gEngineHips = sum / n;
    for (auto _ : state) world.RunFrames(1, kStep);
    state.counters["us_per_ragdoll"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Raw Bullet: the same ragdolls, read off a template copy at its rest pose.
void BM_RawBulletRagdollStep(benchmark::State& state) {
    BenchGame game;
    if (!game.Start(state)) return;
    Object* original = Resources::LoadTemplate(game.world, "Characters/Humanoid");
    if (!original) {
        state.SkipWithError("no character template");
        return;
    }
    const HumanoidCore& core = *original->GetComponent<HumanoidCore>();
    RawRagdolls raw;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) raw.Add(core, Place(i) - Vec3(70, 0, 12));
    for (int i = 0; i < kSettleSteps; ++i) raw.world.stepSimulation(kStep, 0, kStep);
    gRawHips = raw.MeanHips();
    for (auto _ : state) raw.world.stepSimulation(kStep, 0, kStep);
    state.counters["us_per_ragdoll"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The engine's run came first: both bodies fell from standing onto flat ground.
    const double gap = gEngineHips - gRawHips;
    ReportCheck(state, gEngineHips >= 0.0 && std::abs(gap) < 0.1,
                Said("hips at rest %.3f m in the engine, %.3f m raw", gEngineHips, gRawHips));
}

BENCHMARK(BM_LimpRagdollStep)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBulletRagdollStep)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
