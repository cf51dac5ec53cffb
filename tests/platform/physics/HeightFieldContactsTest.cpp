// The contacts of boxes, spheres and capsules on a height field, met through the physics
// module's height-field algorithm, against raw Bullet's own algorithm on the same scene: two
// collision worlds side by side, one with the algorithm installed, each shape at a table of
// poses (resting, tilted, half sunk, just clear, deep), alone or as an offset child of a
// compound, detected twice with a small move between (the manifold keeps and refreshes points).
// Boxes and spheres must give Bullet's contacts bit for bit (their triangles are only ever
// skipped, never met another way); capsules, met directly, must agree point by point within
// Bullet's own distance tolerance.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/HeightFieldContactAlgorithm.h"

namespace {

enum class Shape { Box, Sphere, Capsule };

struct Case {
    const char* name;
    Shape shape;
    btVector3 at;    // x, z on the field; y above the surface under the centre
    btVector3 tilt;  // Euler angles, radians
    bool child;      // an offset child of a compound
};

constexpr int kSide = 17;  // heights per side
constexpr float kCell = 1.0f;

float HeightAt(float x, float z) {
    return 0.45f * std::sin(0.7f * x) * std::cos(0.5f * z) + 0.08f * x;
}

// One collision world with the field and one shape.
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<float> heights;
    std::unique_ptr<btHeightfieldTerrainShape> field;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCompoundShape> compound;
    btCollisionObject ground, body;
    btVector3 offset{0, 0, 0};

    Scene(bool ours, const Case& c) {
        if (ours) Engine::PhysicsDetail::UseHeightFieldContacts(dispatcher);
        float lo = 1e9f, hi = -1e9f;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                const float h = HeightAt((x - kSide / 2) * kCell, (z - kSide / 2) * kCell);
                heights.push_back(h);
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        field = std::make_unique<btHeightfieldTerrainShape>(kSide, kSide, heights.data(), 1.0f, lo,
                                                            hi, 1, PHY_FLOAT, false);
        field->setLocalScaling(btVector3(kCell, 1, kCell));
        ground.setCollisionShape(field.get());
        ground.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, (lo + hi) * 0.5f, 0)));
        world.addCollisionObject(&ground);
        switch (c.shape) {
            case Shape::Box:
                shape = std::make_unique<btBoxShape>(btVector3(0.6f, 0.4f, 1.1f));
                break;
            case Shape::Sphere:
                shape = std::make_unique<btSphereShape>(0.5f);
                break;
            case Shape::Capsule:
                shape = std::make_unique<btCapsuleShape>(0.3f, 1.2f);
                break;
        }
        if (c.child) {
            compound = std::make_unique<btCompoundShape>();
            offset = btVector3(0.2f, 0.7f, -0.3f);
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), offset), shape.get());
            body.setCollisionShape(compound.get());
        } else {
            body.setCollisionShape(shape.get());
        }
        Place(c, 0.0f);
        world.addCollisionObject(&body);
    }

    // The shape's centre at the case's pose, nudged by `dx` along x.
    void Place(const Case& c, float dx) {
        btQuaternion q;
        q.setEulerZYX(c.tilt.z(), c.tilt.y(), c.tilt.x());
        const btVector3 centre(c.at.x() + dx, HeightAt(c.at.x() + dx, c.at.z()) + c.at.y(),
                               c.at.z());
        const btTransform pose(q, centre);
        // For a child, the body's frame sits so that the child's centre is where asked.
        body.setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), -offset));
        world.updateAabbs();
    }

    std::vector<btManifoldPoint> Contacts() {
        world.performDiscreteCollisionDetection();
        std::vector<btManifoldPoint> out;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) out.push_back(m->getContactPoint(k));
        }
        return out;
    }
};

bool Same(const btManifoldPoint& a, const btManifoldPoint& b) {
    return a.m_positionWorldOnA == b.m_positionWorldOnA &&
           a.m_positionWorldOnB == b.m_positionWorldOnB &&
           a.m_normalWorldOnB == b.m_normalWorldOnB && a.getDistance() == b.getDistance() &&
           a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1;
}

bool Near(const btManifoldPoint& a, const btManifoldPoint& b, float tolerance) {
    return (a.m_positionWorldOnB - b.m_positionWorldOnB).length() <= tolerance &&
           (a.m_normalWorldOnB - b.m_normalWorldOnB).length() <= tolerance &&
           std::fabs(a.getDistance() - b.getDistance()) <= tolerance && a.m_index0 == b.m_index0 &&
           a.m_index1 == b.m_index1;
}

std::string Describe(const std::vector<btManifoldPoint>& points) {
    std::string s;
    for (const btManifoldPoint& p : points) {
        const btVector3& b = p.m_positionWorldOnB;
        s += " (" + std::to_string(b.x()) + ", " + std::to_string(b.y()) + ", " +
             std::to_string(b.z()) + " d " + std::to_string(p.getDistance()) + ")";
    }
    return s;
}

TEST(HeightFieldContactsTest, ContactsAreBulletsPointByPoint) {
    const float kTilt = 0.5f;
    const std::vector<Case> cases = {
        // Resting: the centre a shape's half height above the surface, less a little.
        {"box resting", Shape::Box, {0.3f, 0.38f, 0.4f}, {0, 0, 0}, false},
        {"box tilted", Shape::Box, {-2.2f, 0.6f, 1.7f}, {kTilt, 0.3f, -kTilt}, false},
        {"box half sunk", Shape::Box, {3.1f, 0.05f, -2.6f}, {0.1f, 0.8f, 0.0f}, false},
        {"box on a compound", Shape::Box, {1.4f, 0.38f, 2.2f}, {0.2f, 0, 0.1f}, true},
        {"box just clear", Shape::Box, {0.3f, 0.6f, 0.4f}, {0, 0, 0}, false},
        {"sphere resting", Shape::Sphere, {0.7f, 0.48f, -1.3f}, {0, 0, 0}, false},
        {"sphere half sunk", Shape::Sphere, {-3.3f, 0.1f, 2.1f}, {0, 0, 0}, true},
        {"capsule standing", Shape::Capsule, {0.45f, 0.88f, 0.3f}, {0, 0, 0}, false},
        {"capsule standing on a compound", Shape::Capsule, {-1.6f, 0.89f, -2.4f}, {0, 0, 0}, true},
        {"capsule on a grid line", Shape::Capsule, {2.0f, 0.88f, 1.0f}, {0, 0, 0}, false},
        {"capsule leaning", Shape::Capsule, {-0.8f, 0.7f, 0.9f}, {0.6f, 0, 0.3f}, false},
        {"capsule lying", Shape::Capsule, {1.3f, 0.25f, -0.7f}, {1.5f, 0.4f, 0}, false},
        {"capsule just clear", Shape::Capsule, {0.45f, 0.96f, 0.3f}, {0, 0, 0}, false},
        {"capsule through the ground", Shape::Capsule, {-2.5f, 0.1f, -1.1f}, {0.2f, 0, 0}, false},
    };
    // And poses drawn at random over the field: any height from sunk to clear, any tilt.
    std::vector<Case> all = cases;
    uint32_t seed = 12345;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 240; ++i)
        all.push_back({"random",
                       static_cast<Shape>(i % 3),
                       {next(-5, 5), next(0.0f, 1.0f), next(-5, 5)},
                       {next(-1.6f, 1.6f), next(-3, 3), next(-1.6f, 1.6f)},
                       i % 4 == 3});
    // Bullet's distance algorithm converges to within about this of the exact closest points.
    const float kTolerance = 2e-4f;
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.at.x()) + ", " +
                     std::to_string(c.at.y()) + ", " + std::to_string(c.at.z()));
        Scene raw(false, c), ours(true, c);
        for (float dx : {0.0f, 0.01f, 0.02f}) {
            raw.Place(c, dx);
            ours.Place(c, dx);
            const auto expected = raw.Contacts(), got = ours.Contacts();
            ASSERT_EQ(got.size(), expected.size())
                << "at +" << dx << ": Bullet" << Describe(expected) << ", ours" << Describe(got);
            for (const btManifoldPoint& g : got) {
                bool found = false;
                for (const btManifoldPoint& e : expected)
                    found |= c.shape == Shape::Capsule ? Near(g, e, kTolerance) : Same(g, e);
                EXPECT_TRUE(found) << "at +" << dx << ": Bullet" << Describe(expected) << ", ours"
                                   << Describe(got);
            }
        }
    }
}

}  // namespace
