// Contacts on a height field: 64 standing capsules (the characters' bodies), or 64 boxes (the
// vehicles' and props' bodies) and spheres resting on a bumpy 65 x 65 field, one collision pass
// each iteration, met through the physics module's height-field algorithm and, in the same run,
// by raw Bullet's own algorithm on the same scene. The check compares the two passes contact by
// contact: the same number of contacts, boxes and spheres bit for bit, capsules within 0.2 mm.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/physics/HeightFieldContactAlgorithm.h"

namespace {

// Samples along each side, one unit apart: 65 of them span 64 units, so x and z run from -32 to
// 32.
constexpr int kSide = 65;

// Gives both the field's samples and the bodies' places, so each lift below is measured from the
// ground under the body.
float Height(float x, float z) {
    return 0.45f * std::sin(0.7f * x) * std::cos(0.5f * z) + 0.05f * x;
}

// Two scenes built with the same `mixed` differ only in the dispatcher's setup, so index i means
// the same body in both and their contacts can be compared by it.
struct FieldScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<float> heights;
    std::unique_ptr<btHeightfieldTerrainShape> field;
    btCollisionObject ground;
    btCapsuleShape capsule{0.3f, 1.2f};
    btBoxShape box{btVector3(1.2f, 0.5f, 2.0f)};
    btSphereShape sphere{0.5f};
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    std::vector<bool> capsules;

    FieldScene(bool ours, bool mixed) {
        // Done before the first pass, because Bullet keeps the algorithm it made for a pair for as
        // long as the pair lasts.
        if (ours) Engine::PhysicsDetail::UseHeightFieldContacts(dispatcher);
        float lo = 1e9f, hi = -1e9f;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                // Rows of z with x running fastest, the order in which the shape reads them.
                heights.push_back(Height(x - kSide / 2.0f + 0.5f, z - kSide / 2.0f + 0.5f));
                lo = std::min(lo, heights.back());
                hi = std::max(hi, heights.back());
            }
        // The shape keeps the pointer and copies no samples, so `heights` must not grow or go away
        // while the field is in use.
        field = std::make_unique<btHeightfieldTerrainShape>(kSide, kSide, heights.data(), 1.0f, lo,
                                                            hi, 1, PHY_FLOAT, false);
        ground.setCollisionShape(field.get());
        // Bullet centres a height field on the middle of its height range. Raising the ground by
        // that middle puts each sample back at its Height value in the world.
        ground.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, (lo + hi) * 0.5f, 0)));
        world.addCollisionObject(&ground);
        // 8 x 8 places 6 m apart: capsules, or boxes and spheres in turn.
        for (int i = 0; i < 64; ++i) {
            // Body 10 stands at x = 2 * 6 - 21 + 0.37 = -8.63 and z = 1 * 6 - 21 = -15. Without
            // the 0.37 shift every body would stand exactly on a sample.
            const float x = (i % 8) * 6.0f - 21.0f + 0.37f * (i % 3), z = (i / 8) * 6.0f - 21.0f;
            btCollisionShape* shape = &capsule;
            // Each lift is a little less than the shape's half height, so that the body touches
            // the ground: the capsule's is 1.2 / 2 + 0.3 = 0.9, the box's and the sphere's 0.5.
            float lift = 0.89f;
            btQuaternion q = btQuaternion::getIdentity();
            if (mixed && i % 2 == 0) {
                shape = &box;
                lift = 0.45f;
                // A slight tilt about z and x, and a heading that differs from box to box.
                q.setEulerZYX(0.05f, 0.3f * i, 0.04f);
            } else if (mixed) {
                shape = &sphere;
                lift = 0.47f;
            }
            auto body = std::make_unique<btCollisionObject>();
            body->setCollisionShape(shape);
            body->setWorldTransform(btTransform(q, btVector3(x, Height(x, z) + lift, z)));
            world.addCollisionObject(body.get());
            capsules.push_back(shape == &capsule);
            bodies.push_back(std::move(body));
        }
    }

    // Every contact of one pass, body by body.
    std::vector<std::vector<btManifoldPoint>> Contacts() {
        std::vector<std::vector<btManifoldPoint>> out(bodies.size());
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // The ground may be either object of a manifold, so both are compared with the body.
            for (size_t b = 0; b < bodies.size(); ++b)
                if (m->getBody0() == bodies[b].get() || m->getBody1() == bodies[b].get())
                    for (int k = 0; k < m->getNumContacts(); ++k)
                        out[b].push_back(m->getContactPoint(k));
        }
        return out;
    }
};

// For capsules the normals are compared as vectors too: 2e-4 between unit vectors is an angle of
// about 0.0002 rad.
bool Agree(const btManifoldPoint& a, const btManifoldPoint& b, bool capsule) {
    if (!capsule)
        return a.m_positionWorldOnB == b.m_positionWorldOnB &&
               a.m_normalWorldOnB == b.m_normalWorldOnB && a.getDistance() == b.getDistance();
    return (a.m_positionWorldOnB - b.m_positionWorldOnB).length() <= 2e-4f &&
           (a.m_normalWorldOnB - b.m_normalWorldOnB).length() <= 2e-4f &&
           std::fabs(a.getDistance() - b.getDistance()) <= 2e-4f;
}

void BM_HeightFieldContacts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool mixed = state.range(0) == 1;
    FieldScene ours(true, mixed), raw(false, mixed);
    double oursSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        ours.world.performDiscreteCollisionDetection();
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        // The raw pass is kept out of the benchmark's own time and measured by the clock alone.
        state.PauseTiming();
        t0 = Clock::now();
        raw.world.performDiscreteCollisionDetection();
        rawSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    // Manifolds outlive a pass, so this reads what the last one left. Nothing moves the bodies
    // between passes.
    const auto a = ours.Contacts(), b = raw.Contacts();
    int contacts = 0, mismatched = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        contacts += static_cast<int>(b[i].size());
        // With unequal counts the larger one is added, so 4 against 3 adds 4, and the points are
        // not compared.
        if (a[i].size() != b[i].size()) {
            mismatched += static_cast<int>(std::max(a[i].size(), b[i].size()));
            continue;
        }
        for (const btManifoldPoint& p : a[i]) {
            bool found = false;
            // The two algorithms may list a body's points in different orders, so a match at any
            // position counts.
            for (const btManifoldPoint& q : b[i]) found |= Agree(p, q, ours.capsules[i]);
            mismatched += found ? 0 : 1;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_us"] = oursSeconds / n * 1e6;
    state.counters["raw_us"] = rawSeconds / n * 1e6;
    state.counters["ratio"] = oursSeconds / rawSeconds;
    // Needing at least one contact keeps a scene where nothing touches from passing.
    ReportCheck(state, contacts > 0 && mismatched == 0,
                Said("%d contacts of 64 bodies, %d unlike Bullet's", contacts, mismatched));
}
// 0: capsules; 1: boxes and spheres.
BENCHMARK(BM_HeightFieldContacts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
