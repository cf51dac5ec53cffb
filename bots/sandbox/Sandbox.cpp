/*
 * Registers a scene whose build function assembles a construction site from primitive shapes and
 * then hands it to a list of additions. One SandboxObjects record travels through the build:
 * BuildSite fills in the ground and the fixed scenery, BuildCratesAndBalls adds the loose bodies,
 * and the additions read it last, so its lists must be complete by then. Positions and sizes are
 * constants or come from loop indices, without randomness, so the base layout comes out the same
 * on each build. Some object names also serve as keys, because the physics addition picks its
 * static colliders by them.
 */
#include "bots/sandbox/Sandbox.h"

#include <string>

#include "bots/sandbox/SandboxOrbit.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace {

constexpr Color kSand{0.78f, 0.70f, 0.55f, 1};
constexpr Color kSandDark{0.70f, 0.61f, 0.46f, 1};
constexpr Color kConcrete{0.74f, 0.74f, 0.72f, 1};
constexpr Color kConcreteDark{0.67f, 0.67f, 0.65f, 1};
constexpr Color kWood{0.76f, 0.55f, 0.32f, 1};
constexpr Color kWoodDark{0.66f, 0.46f, 0.25f, 1};
constexpr Color kSafetyYellow{0.96f, 0.74f, 0.12f, 1};
constexpr Color kOrange{0.96f, 0.44f, 0.10f, 1};
constexpr Color kWhite{0.95f, 0.95f, 0.93f, 1};
constexpr Color kRed{0.85f, 0.18f, 0.14f, 1};
constexpr Color kSteel{0.56f, 0.60f, 0.64f, 1};
constexpr Color kDarkSteel{0.25f, 0.27f, 0.30f, 1};
constexpr Color kEarth{0.56f, 0.42f, 0.30f, 1};
constexpr Color kEarthDark{0.48f, 0.35f, 0.24f, 1};
constexpr Color kLeaf{0.36f, 0.56f, 0.30f, 1};
constexpr Color kHill{0.47f, 0.58f, 0.42f, 1};

// A shape on a new object; `size` goes to the object's scale so that physics bodies added
// later see the same extent.
MeshRenderer* Shape(World& world, const std::string& name, PrimitiveShape shape, Vec3 position,
                    Vec3 size, Color color, Object* parent = nullptr, Vec3 euler = Vec3(0.0f)) {
    Object* o = world.CreateObject(name, parent);
    Transform& t = o->GetTransform();
    // These values are local, so a child is laid out relative to its parent. The grouping parents
    // in this scene get no scale of their own, which keeps the children's sizes in metres.
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(size);
    auto* m = o->AddComponent<MeshRenderer>();
    m->shape = shape;
    m->color = color;
    return m;
}

void Pattern(MeshRenderer* m, SurfacePattern pattern, Color second, float scale) {
    m->pattern = pattern;
    m->patternColor = second;
    m->patternScale = scale;
}

void BuildSite(World& world, SandboxObjects& out) {
    // Ground and the concrete pad the crates stand on.
    MeshRenderer* ground =
        Shape(world, "Ground", PrimitiveShape::Plane, {0, 0, 0}, {600, 1, 600}, kSand);
    Pattern(ground, SurfacePattern::Noise, kSandDark, 0.35f);
    // The ground stays out of props because the physics addition treats it separately. Its slab
    // collider is sized in local units, so the y scale of 1 is what makes that slab 2 m thick.
    out.ground = &ground->GetObject();
    // A height of 0.1 centred at 0.05 puts the top at y = 0.1, the level the crates are stacked
    // from. The physics addition looks for this exact name, so renaming the pad would cost it its
    // collider.
    MeshRenderer* pad =
        Shape(world, "Concrete Pad", PrimitiveShape::Box, {0, 0.05f, 0}, {14, 0.1f, 11}, kConcrete);
    Pattern(pad, SurfacePattern::Checker, kConcreteDark, 0.5f);
    out.props.push_back(&pad->GetObject());

    // Site hut with a door, a window and a sloping roof.
    Object* hut = world.CreateObject("Site Hut");
    // The audio addition places the motor hum at a fixed (-9, 1, 6), so moving the hut means
    // moving that sound as well.
    hut->GetTransform().SetLocalPosition({-9, 0, 6});
    hut->GetTransform().SetLocalEulerAngles({0, 20, 0});
    // The physics addition finds this child by the name "Walls" under "Site Hut" and gives the
    // collider to it alone; the roof, door and window have none.
    Shape(world, "Walls", PrimitiveShape::Box, {0, 1.3f, 0}, {4.5f, 2.6f, 2.6f}, kWhite, hut);
    Shape(world, "Roof", PrimitiveShape::Wedge, {0, 2.85f, 0}, {4.8f, 0.5f, 2.9f}, kDarkSteel, hut,
          {0, 180, 0});
    // The front wall face lies at z = -1.3, and this 0.05 thick panel spans -1.335 to -1.285. It
    // stands slightly proud of the wall, so the two surfaces do not share a plane and flicker.
    Shape(world, "Door", PrimitiveShape::Box, {1.2f, 1.0f, -1.31f}, {0.9f, 2.0f, 0.05f},
          {0.22f, 0.38f, 0.62f, 1}, hut);
    Shape(world, "Window", PrimitiveShape::Box, {-0.8f, 1.5f, -1.31f}, {1.4f, 0.8f, 0.05f},
          {0.62f, 0.78f, 0.88f, 1}, hut);
    out.props.push_back(hut);

    // Striped barriers along the front of the pad, with gaps.
    for (int i = 0; i < 4; ++i) {
        Object* barrier = world.CreateObject("Barrier " + std::to_string(i + 1));
        // Centres fall at x = -6, -2, 2 and 6; with panels 2.4 wide that leaves gaps of 1.6.
        barrier->GetTransform().SetLocalPosition({-6.0f + i * 4.0f, 0, -7.0f});
        MeshRenderer* b = Shape(world, "Panel", PrimitiveShape::Box, {0, 0.55f, 0},
                                {2.4f, 0.8f, 0.15f}, kWhite, barrier);
        Pattern(b, SurfacePattern::Stripes, kRed, 2.0f);
        for (float side : {-1.0f, 1.0f})
            Shape(world, "Foot", PrimitiveShape::Box, {side * 0.95f, 0.08f, 0},
                  {0.14f, 0.16f, 0.6f}, kDarkSteel, barrier);
        out.props.push_back(barrier);
    }

    // Traffic cones at the corners of the pad.
    const Vec3 cones[] = {{-7.5f, 0, -6.2f}, {7.5f, 0, -6.2f}, {7.5f, 0, 6.2f}, {-7.5f, 0, 6.2f}};
    for (int i = 0; i < 4; ++i) {
        Object* cone = world.CreateObject("Traffic Cone " + std::to_string(i + 1));
        cone->GetTransform().SetLocalPosition(cones[i]);
        Shape(world, "Body", PrimitiveShape::Cone, {0, 0.37f, 0}, {0.45f, 0.7f, 0.45f}, kOrange,
              cone);
        Shape(world, "Band", PrimitiveShape::Cylinder, {0, 0.42f, 0}, {0.29f, 0.05f, 0.29f}, kWhite,
              cone);
        Shape(world, "Base", PrimitiveShape::Box, {0, 0.03f, 0}, {0.55f, 0.06f, 0.55f}, kOrange,
              cone);
        out.props.push_back(cone);
    }

    // A stack of pipes beside the pad.
    for (int i = 0; i < 3; ++i) {
        // Pipes 0 and 1 lie side by side at x offsets of -0.33 and 0.33, and pipe 2 rests in the
        // groove between them. Its centre is 0.54 higher, about 0.63 from each lower centre, which
        // nearly matches the 0.64 diameter. The 90 degree turn about x lays them along z.
        const float x = i == 2 ? 0.0f : (i == 0 ? -0.33f : 0.33f);
        const float y = i == 2 ? 0.87f : 0.33f;
        MeshRenderer* p =
            Shape(world, "Pipe " + std::to_string(i + 1), PrimitiveShape::Cylinder,
                  {9.5f + x, y, -2.0f}, {0.64f, 2.0f, 0.64f}, kSteel, nullptr, {90, 0, 0});
        out.props.push_back(&p->GetObject());
    }

    // Heaps of earth and gravel.
    MeshRenderer* mound =
        Shape(world, "Earth Mound", PrimitiveShape::Sphere, {12, 0, 7}, {7, 3.2f, 6}, kEarth);
    Pattern(mound, SurfacePattern::Noise, kEarthDark, 0.8f);
    out.props.push_back(&mound->GetObject());
    MeshRenderer* gravel = Shape(world, "Gravel Heap", PrimitiveShape::Cone, {-12, 0.9f, -3},
                                 {4, 1.8f, 4}, {0.62f, 0.62f, 0.60f, 1});
    Pattern(gravel, SurfacePattern::Noise, {0.5f, 0.5f, 0.49f, 1}, 1.5f);
    out.props.push_back(&gravel->GetObject());

    // A tower crane behind the site.
    Object* crane = world.CreateObject("Tower Crane");
    crane->GetTransform().SetLocalPosition({3, 0, 36});
    crane->GetTransform().SetLocalEulerAngles({0, -25, 0});
    Shape(world, "Foot", PrimitiveShape::Box, {0, 0.4f, 0}, {2.4f, 0.8f, 2.4f}, kConcrete, crane);
    MeshRenderer* mast = Shape(world, "Mast", PrimitiveShape::Box, {0, 9, 0}, {0.9f, 17, 0.9f},
                               kSafetyYellow, crane);
    Pattern(mast, SurfacePattern::Stripes, {0.85f, 0.63f, 0.08f, 1}, 1.0f);
    Shape(world, "Cab", PrimitiveShape::Box, {0, 17.2f, -0.9f}, {1.4f, 1.2f, 1.2f}, kWhite, crane);
    Shape(world, "Jib", PrimitiveShape::Box, {-5, 18.2f, 0}, {18, 0.7f, 0.7f}, kSafetyYellow,
          crane);
    Shape(world, "Counterweight", PrimitiveShape::Box, {3.3f, 17.6f, 0}, {1.6f, 1.2f, 1.2f},
          kConcrete, crane);
    Shape(world, "Peak", PrimitiveShape::Cone, {0, 20.0f, 0}, {1.0f, 2.8f, 1.0f}, kSafetyYellow,
          crane);
    // The cable spans y = 11.3 to 17.9, so its ends sink a little into the hook (top at 11.4) and
    // the jib (underside at 17.85) and no gap shows. Changing the height of one of the three means
    // adjusting the others.
    Shape(world, "Cable", PrimitiveShape::Box, {-10, 14.6f, 0}, {0.05f, 6.6f, 0.05f}, kDarkSteel,
          crane);
    Shape(world, "Hook", PrimitiveShape::Box, {-10, 11.2f, 0}, {0.5f, 0.4f, 0.5f}, kOrange, crane);
    out.props.push_back(crane);

    // Low-poly trees and hills around the site, fading into the fog.
    for (int i = 0; i < 14; ++i) {
        // Fourteen steps of 0.45 rad make 6.3, almost exactly a full turn, so the trees close a
        // ring around the site. A different count needs a different step.
        const float a = static_cast<float>(i) * 0.45f + 2.2f;
        // The remainder scatters the distance without random numbers: i = 0, 1, 2, 3, 4 give 26,
        // 32, 38, 29 and 35 m, then the pattern repeats. The height below cycles through 3, 5 and
        // 4 m in the same way.
        const float r = 26.0f + static_cast<float>((i * 7) % 5) * 3.0f;
        Object* tree = world.CreateObject("Tree " + std::to_string(i + 1));
        tree->GetTransform().SetLocalPosition({std::sin(a) * r, 0, std::cos(a) * r});
        const float h = 3.0f + static_cast<float>((i * 5) % 3);
        Shape(world, "Trunk", PrimitiveShape::Cylinder, {0, 0.8f, 0}, {0.35f, 0.8f, 0.35f},
              {0.45f, 0.33f, 0.22f, 1}, tree);
        // Raising the centre by half of h keeps the crown's lower edge at 1.6 for each tree
        // height.
        Shape(world, "Crown", PrimitiveShape::Cone, {0, 1.6f + h * 0.5f, 0}, {2.4f, h, 2.4f}, kLeaf,
              tree);
        out.props.push_back(tree);
    }
    for (int i = 0; i < 7; ++i) {
        // Seven steps of 0.9 rad again come to about one full turn, this time at a radius of 95 m.
        // The centres sit 4 m below ground, so a 24 m high sphere shows only its upper 8 m.
        const float a = static_cast<float>(i) * 0.9f;
        MeshRenderer* hill =
            Shape(world, "Hill " + std::to_string(i + 1), PrimitiveShape::Sphere,
                  {std::sin(a) * 95.0f, -4.0f, std::cos(a) * 95.0f}, {60, 24, 50}, kHill);
        hill->castShadows = false;
        out.props.push_back(&hill->GetObject());
    }
}

void BuildCratesAndBalls(World& world, SandboxObjects& out) {
    int n = 0;
    // The counter is captured by reference, so numbering runs on across the calls, from "Crate 1"
    // to "Crate 9". Each crate also joins out.crates, which the physics and debug line additions
    // walk through.
    auto crate = [&](Vec3 p, float turn) {
        MeshRenderer* c = Shape(world, "Crate " + std::to_string(++n), PrimitiveShape::Box, p,
                                Vec3(1.0f), kWood, nullptr, {0, turn, 0});
        Pattern(c, SurfacePattern::Stripes, kWoodDark, 3.0f);
        out.crates.push_back(&c->GetObject());
    };
    // A pyramid at rest on the pad...
    for (int i = 0; i < 3; ++i) crate({-2.2f + i * 1.05f, 0.6f, 1.0f}, 0);
    // Layers are exactly one crate height apart, at y = 0.6, 1.6 and 2.6, so the stack starts in
    // contact rather than overlapping or falling. The 1.05 spacing leaves 0.05 between neighbours.
    for (int i = 0; i < 2; ++i) crate({-1.7f + i * 1.05f, 1.6f, 1.0f}, 0);
    crate({-1.2f, 2.6f, 1.0f}, 0);
    // ...and a few held above it that drop onto it.
    crate({-1.0f, 5.5f, 0.7f}, 25);
    crate({0.6f, 7.0f, 1.3f}, 60);
    crate({2.4f, 4.0f, -0.5f}, 10);

    const Color colours[] = {{0.86f, 0.22f, 0.18f, 1},
                             {0.20f, 0.45f, 0.86f, 1},
                             {0.98f, 0.80f, 0.16f, 1},
                             {0.25f, 0.70f, 0.40f, 1}};
    // Each ball starts 1.2 m higher than the one before, from 8.5 to 12.1, so they do not overlap
    // at the start and come down one after another. The count must match the colours array.
    for (int i = 0; i < 4; ++i) {
        MeshRenderer* b = Shape(world, "Ball " + std::to_string(i + 1), PrimitiveShape::Sphere,
                                {-1.6f + i * 0.9f, 8.5f + i * 1.2f, 1.0f + (i % 2) * 0.4f},
                                Vec3(0.8f), colours[i]);
        out.balls.push_back(&b->GetObject());
    }
}

void BuildEffects(World& world) {
    // Dust drifting off the earth mound.
    Object* dust = world.CreateObject("Dust");
    dust->GetTransform().SetLocalPosition({10.5f, 1.2f, 5.5f});
    dust->GetTransform().SetLocalEulerAngles({-80, 0, 0});
    auto* p = dust->AddComponent<ParticleSystem>();
    // At 8 particles a second living 4 seconds, about 32 exist at once, well under the limit of 60
    // set below.
    p->emissionRate = 8;
    p->lifetime = 4;
    p->speed = 0.7f;
    p->angle = 70;
    p->radius = 1.5f;
    p->gravity = -0.01f;
    p->drag = 0.2f;
    p->startSize = 0.8f;
    p->endSize = 2.6f;
    p->startColor = {0.86f, 0.78f, 0.66f, 0.6f};
    // Alpha reaches zero at the end of life, so a particle fades out instead of vanishing
    // abruptly.
    p->endColor = {0.82f, 0.76f, 0.66f, 0.0f};
    p->maxParticles = 60;
}

}  // namespace

void RegisterSandboxScene(World& world, std::vector<SandboxAddition> additions) {
    // The list is moved into the closure, which owns it from then on. The build only reads it, so
    // building the scene again runs the same additions.
    world.RegisterScene("Sandbox", [additions = std::move(additions)](World& w) {
        // This record is local to one build. An addition that needs an object later must store its
        // own handle to it, not a reference to the record.
        SandboxObjects objects;
        Object* sun = w.CreateObject("Sun");
        sun->GetTransform().SetLocalEulerAngles({48, -28, 0});
        sun->AddComponent<Light>();
        objects.sun = sun;

        Object* camera = w.CreateObject("Main Camera");
        auto* cam = camera->AddComponent<Camera>();
        cam->fieldOfView = 55;
        camera->AddComponent<SandboxOrbit>();
        objects.camera = camera;

        BuildSite(w, objects);
        BuildCratesAndBalls(w, objects);
        BuildEffects(w);
        // Additions run in list order on the same record, so a later one sees whatever an earlier
        // one changed.
        for (const SandboxAddition& add : additions) add(w, objects);
    });
}
