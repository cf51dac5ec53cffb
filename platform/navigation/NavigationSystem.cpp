/*
 * Turns the scene's scenery colliders and off-mesh links into a navigation mesh and moves agents
 * over it with a Detour crowd. BuildNow hashes the input to a key, reads a baked file if its key
 * matches, and otherwise gathers triangles, builds and saves. Animate then runs once per frame: it
 * passes agent changes to the crowd, steps it, and writes positions and rotations back to the
 * objects. The mesh and crowd live in `impl_`, and an agent's `crowdIndex_` means something only
 * for the current crowd, so whatever frees the crowd must reset the indices too.
 */
#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationDetail.h"
#include "platform/navigation/OffMeshLink.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Renderer.h"

namespace Engine {

namespace {

// Uses w = 1, so the matrix's translation applies: `p` is a point, not a direction.
Vec3 Apply(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1.0f));
}

// Adds a triangle of a closed shape turned so that it faces away from the shape's centre.
void AddOutward(NavMeshInput& in, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& centre) {
    // The normal is compared with the direction from the centre to the triangle's middle, and two
    // corners are swapped if they disagree. The test runs on transformed points, so a mirroring
    // scale comes out right as well. It relies on a convex shape with `centre` inside it.
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0.0f)
        in.AddTriangle(a, c, b);
    else
        in.AddTriangle(a, b, c);
}

// Adds a triangle of an open surface (a mesh, a height field) turned to face up.
void AddUp(NavMeshInput& in, const Vec3& a, const Vec3& b, const Vec3& c) {
    // A vertical triangle has a normal with y = 0 and keeps the winding it came with.
    if (glm::cross(b - a, c - a).y < 0.0f)
        in.AddTriangle(a, c, b);
    else
        in.AddTriangle(a, b, c);
}

void AddBox(NavMeshInput& in, const Mat4& m, const Vec3& centre, const Vec3& size) {
    Vec3 v[8];
    // The bits of `i` choose the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z. The
    // face table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vec3 s((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        v[i] = Apply(m, centre + s * size);
    }
    // Each row goes around the edge of its face, so that cutting it along corners 0 and 2 gives
    // two triangles that cover it without overlap. The rows do not share one winding; AddOutward
    // settles that.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    const Vec3 c = Apply(m, centre);
    for (const auto& f : faces) {
        AddOutward(in, v[f[0]], v[f[1]], v[f[2]], c);
        AddOutward(in, v[f[0]], v[f[2]], v[f[3]], c);
    }
}

// A sphere (halfLength 0) or a capsule along local Y, as rings of latitude.
void AddRounded(NavMeshInput& in, const Mat4& m, float radius, float halfLength) {
    // Nine rings of 12 points run from the bottom pole (r = 0) over the equator (r = 4) to the top
    // pole (r = 8). Changing either count changes the triangles but not the key from KeyOf, so a
    // version constant has to be bumped with it.
    constexpr int kRings = 8, kSegments = 12;
    std::vector<Vec3> pts;
    for (int r = 0; r <= kRings; ++r) {
        const float lat = glm::pi<float>() * (static_cast<float>(r) / kRings - 0.5f);
        // Rings below the equator shift down by `halfLength` and those above shift up, while the
        // equator stays at 0. With radius 0.5 and halfLength 0.5, ring 3 is at about -0.69 and
        // ring 5 at about 0.69, and the bands between them form the capsule's side.
        const float y = std::sin(lat) * radius + (r < kRings / 2   ? -halfLength
                                                  : r > kRings / 2 ? halfLength
                                                                   : 0.0f);
        for (int s = 0; s < kSegments; ++s) {
            const float lon = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            pts.push_back(Apply(m, Vec3(std::cos(lat) * std::cos(lon) * radius, y,
                                        std::cos(lat) * std::sin(lon) * radius)));
        }
    }
    const Vec3 c = Apply(m, Vec3(0.0f));
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Wraps around, so segment 11 joins up with segment 0.
            const int s1 = (s + 1) % kSegments;
            const Vec3& a = pts[static_cast<size_t>(r * kSegments + s)];
            const Vec3& b = pts[static_cast<size_t>(r * kSegments + s1)];
            const Vec3& d = pts[static_cast<size_t>((r + 1) * kSegments + s)];
            const Vec3& e = pts[static_cast<size_t>((r + 1) * kSegments + s1)];
            // At the poles a whole ring falls onto one point: `a` and `b` coincide in the first
            // band, `d` and `e` in the last. Skipping the triangle with that edge avoids slivers
            // without area.
            if (r > 0) AddOutward(in, a, b, e, c);
            if (r < kRings - 1) AddOutward(in, a, e, d, c);
        }
}

// Tessellates one collider into world space through `m`. A collider of none of these types adds
// nothing. Whatever a branch reads from its collider must also be hashed in KeyShape, or a change
// to it would not make the baked mesh stale.
void AddShape(NavMeshInput& in, const Collider& collider, const Mat4& m) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        AddBox(in, m, box->center, box->size);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        AddRounded(in, glm::translate(m, sphere->center), sphere->radius, 0.0f);
    } else if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&collider)) {
        // AddRounded builds along local Y, so a capsule along X (0) or Z (2) gets a quarter turn
        // first. Which way it turns does not matter, as both ends are alike.
        Mat4 local = glm::translate(m, cap->center);
        if (cap->direction == 0)
            local = local * glm::mat4_cast(AngleAxis(90.0f, Vec3(0, 0, 1)));
        else if (cap->direction == 2)
            local = local * glm::mat4_cast(AngleAxis(90.0f, Vec3(1, 0, 0)));
        // `height` includes both caps. Height 2 and radius 0.5 give a half length of 0.5; a height
        // below twice the radius gives 0, which is a sphere.
        const float half = std::max(0.0f, cap->height * 0.5f - cap->radius);
        AddRounded(in, local, cap->radius, half);
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        // One or two indices left over at the end are ignored.
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            AddUp(in, Apply(m, v[idx[i]]), Apply(m, v[idx[i + 1]]), Apply(m, v[idx[i + 2]]));
    } else if (const auto* field = dynamic_cast<const HeightFieldCollider*>(&collider)) {
        const int cols = field->Columns(), rows = field->Rows();
        const float cell = field->CellSize();
        const auto& h = field->Heights();
        // A field with fewer than two samples on a side has no cells, and a height count that does
        // not match would make `P` read outside the array.
        if (cols < 2 || rows < 2 || h.size() != static_cast<size_t>(cols) * rows) return;
        // Heights are stored row by row, and the grid is centred on the collider's origin: 5
        // columns with a cell size of 2 span x from -4 to 4.
        auto P = [&](int x, int z) {
            return Apply(m, Vec3((static_cast<float>(x) - (cols - 1) * 0.5f) * cell,
                                 h[static_cast<size_t>(z) * cols + x],
                                 (static_cast<float>(z) - (rows - 1) * 0.5f) * cell));
        };
        // The same split as the collider: along the diagonal from (x + 1, z) to (x, z + 1).
        for (int z = 0; z + 1 < rows; ++z)
            for (int x = 0; x + 1 < cols; ++x) {
                AddUp(in, P(x, z), P(x + 1, z), P(x, z + 1));
                AddUp(in, P(x + 1, z), P(x + 1, z + 1), P(x, z + 1));
            }
    }
}

void AddCollider(NavMeshInput& in, const Collider& collider) {
    // Taken before the shape is added, so that AddSolid sees exactly this collider's vertices.
    // Meshes and height fields are open surfaces with no inside to cut out, so they get no solid.
    const size_t first = in.vertices.size() / 3;
    AddShape(in, collider, collider.GetTransform().LocalToWorld());
    const Collider::ShapeKind kind = collider.Kind();
    if (kind == Collider::ShapeKind::Box || kind == Collider::ShapeKind::Sphere ||
        kind == Collider::ShapeKind::Capsule)
        in.AddSolid(first);
}

// The same shapes as `AddShape`, described instead of cut into triangles: what the key of a
// mesh's input hashes, so that checking a bake costs a walk over the colliders, not a
// tessellation of every surface.
void KeyShape(NavMeshBake::Hasher& f, const Collider& collider) {
    // The matrix goes in for every collider, even one of an unknown type, so moving, turning or
    // scaling any of them changes the key.
    f.Value(collider.GetTransform().LocalToWorld());
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        // Each type starts with its own tag, so that two types whose fields hold the same bytes
        // still give different keys. Renumbering the tags makes existing bakes stale.
        f.Value(uint8_t{1});
        f.Value(box->center);
        f.Value(box->size);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        f.Value(uint8_t{2});
        f.Value(sphere->center);
        f.Value(sphere->radius);
    } else if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&collider)) {
        f.Value(uint8_t{3});
        f.Value(cap->center);
        f.Value(cap->radius);
        f.Value(cap->height);
        f.Value(cap->direction);
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        f.Value(uint8_t{4});
        // The counts go in ahead of the raw bytes, so that data cannot slide from the vertices to
        // the indices and still hash the same.
        f.Count(mesh->Vertices().size());
        f.Bytes(mesh->Vertices().data(), mesh->Vertices().size() * sizeof(Vec3));
        f.Count(mesh->Indices().size());
        f.Bytes(mesh->Indices().data(), mesh->Indices().size() * sizeof(uint32_t));
    } else if (const auto* field = dynamic_cast<const HeightFieldCollider*>(&collider)) {
        f.Value(uint8_t{5});
        f.Value(field->Columns());
        f.Value(field->Rows());
        f.Value(field->CellSize());
        f.Count(field->Heights().size());
        f.Bytes(field->Heights().data(), field->Heights().size() * sizeof(float));
    } else {
        f.Value(uint8_t{0});
    }
}

// The bit mask of the layers the settings walk on; an unknown layer name is an error in the
// log (once per build).
uint32_t WalkableMask(const NavMeshSettings& s) {
    // The default of -1 becomes a mask with all 32 bits set.
    uint32_t mask = static_cast<uint32_t>(s.walkableLayers);
    if (s.walkableLayerNames.empty()) return mask;
    // Names replace the mask instead of adding to it. Names for layers 0 and 3 give 9, and a list
    // with only unknown names gives 0, so no collider counts as ground.
    mask = 0;
    for (const std::string& name : s.walkableLayerNames) {
        const int layer = PhysicsLayers::NameToLayer(name);
        if (layer < 0)
            Log::Error("[Navigation] NavMeshSettings on \"", s.GetObject().Name(),
                       "\": walkableLayerNames has no layer named \"", name, "\"");
        else
            mask |= 1u << layer;
    }
    return mask;
}

// Calls `fn` with every collider a mesh is built on: active, enabled, solid, on a walkable
// layer and not part of a body.
template <class Fn>
void ForEachGround(World& world, uint32_t mask, Fn&& fn) {
    // KeyOf and GatherInto both go through this filter, which keeps the key and the triangles
    // about the same set of colliders. A new condition belongs here and not in either caller.
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (!c->Enabled() || c->IsTrigger()) continue;
        const Object& o = c->GetObject();
        if (!(mask & (1u << o.Layer()))) continue;
        if (o.GetComponentInParent<Rigidbody>()) continue;  // bodies move: not scenery
        fn(*c);
    }
}

// Version of the key; bumping it makes every baked mesh stale (as does the build recipe's).
constexpr uint64_t kKeyVersion = 3;

// Must cover everything GatherInto puts into the input, since a value left out could change
// without the old bake being refused. The mask is not hashed itself; it shows only through the
// colliders it lets in. `maxAgents` is left out because it sizes the crowd and not the mesh.
uint64_t KeyOf(World& world, const NavMeshSettings& s, uint32_t mask) {
    NavMeshBake::Hasher f;
    f.Value(kKeyVersion);
    f.Value(NavMeshInput::kRecipeVersion);
    for (float v :
         {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight})
        f.Value(v);
    ForEachGround(world, mask, [&](const Collider& c) { KeyShape(f, c); });
    for (OffMeshLink* l : world.FindObjectsOfType<OffMeshLink>()) {
        const Transform& t = l->GetTransform();
        // World positions are hashed, so moving the link's object counts as a change even when its
        // local end points stay the same.
        f.Value(t.TransformPoint(l->start));
        f.Value(t.TransformPoint(l->end));
        f.Value(l->radius);
        f.Value(static_cast<uint8_t>(l->bidirectional ? 1 : 0));
    }
    return f.Result();
}

// Resets `in` first, so a reused input keeps no triangles, links or solids from an earlier
// gathering.
void GatherInto(World& world, const NavMeshSettings& s, uint32_t mask, NavMeshInput& in) {
    in = NavMeshInput{};
    in.agentRadius = s.agentRadius;
    in.agentHeight = s.agentHeight;
    in.agentClimb = s.agentClimb;
    in.maxSlope = s.maxSlope;
    in.cellSize = s.cellSize;
    in.cellHeight = s.cellHeight;
    ForEachGround(world, mask, [&](const Collider& c) { AddCollider(in, c); });
    for (OffMeshLink* l : world.FindObjectsOfType<OffMeshLink>()) {
        const Transform& t = l->GetTransform();
        in.links.push_back(
            {t.TransformPoint(l->start), t.TransformPoint(l->end), l->radius, l->bidirectional});
    }
}

}  // namespace

NavigationSystem::NavigationSystem(std::string bakeFolder)
    : bakeFolder_(std::move(bakeFolder)), impl_(std::make_unique<Impl>()) {}

// Agents can outlive the system, and their indices point into the crowd that goes away with
// `impl_`.
NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
}

NavigationSystem* NavigationSystem::Of(World& world) {
    return world.GetSubsystem<NavigationSystem>();
}

// False until the first frame with an agent and a mesh, because Animate starts the crowd on
// demand.
bool NavigationSystem::CrowdStarted() const {
    return impl_->crowd != nullptr;
}

// Null before a build and after a failed one. The system keeps ownership, and the next Drop ends
// the mesh's life, so don't hold the pointer across builds or scene changes.
const NavMesh* NavigationSystem::Mesh() const {
    return impl_->mesh.get();
}

// An empty result means this mesh is neither read from nor written to disk. Otherwise the settings
// object's name becomes part of the file name, with path characters replaced: scene "Town" and
// object "Level:1" give "Town.Level_1.navmesh".
std::string NavigationSystem::BakeFile(const World& world, const NavMeshSettings& s) const {
    if (bakeFolder_.empty() || world.SceneName().empty()) return {};
    std::string object = s.GetObject().Name();
    for (char& c : object)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return (std::filesystem::path(bakeFolder_) / (world.SceneName() + "." + object + ".navmesh"))
        .string();
}

// Goes through BuildNow for each settings component, so a bake that is still current is only read.
// Returns how many failed. Each build drops the one before it, so the last successful build is not
// kept if a later one fails.
int NavigationSystem::BakeAll(World& world) {
    int failed = 0;
    for (NavMeshSettings* s : world.FindObjectsOfType<NavMeshSettings>(true)) {
        // Switch on whatever holds it off, build, and put the switches back.
        std::vector<Object*> switched;
        // Collects the switched-off objects from the settings' own object up to the root. They are
        // switched on from the top down and off again from the bottom up.
        for (Transform* t = &s->GetTransform(); t; t = t->Parent())
            if (!t->GetObject().ActiveSelf()) switched.push_back(&t->GetObject());
        for (auto it = switched.rbegin(); it != switched.rend(); ++it) (*it)->SetActive(true);
        if (!BuildNow(world, s)) ++failed;
        for (Object* o : switched) o->SetActive(false);
    }
    // Switching settings on may have left a build request behind, and Animate would act on it in
    // the next frame.
    buildRequested_ = false;
    return failed;
}

void NavigationSystem::Gather(World& world, const NavMeshSettings& s, NavMeshInput& in) {
    GatherInto(world, s, WalkableMask(s), in);
}

uint64_t NavigationSystem::InputKey(World& world, const NavMeshSettings& s) {
    return KeyOf(world, s, WalkableMask(s));
}

// Returns to the state without a mesh. The crowd is freed before the mesh because its query points
// into the mesh's data. With `targetSent_` cleared, agents that still have a destination send it
// again once a new crowd has started.
void NavigationSystem::Drop() {
    for (NavMeshAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->targetSent_ = false;
    }
    dtFreeCrowd(impl_->crowd);
    impl_->crowd = nullptr;
    impl_->mesh.reset();
    fromBake_ = false;
    currentFile_.clear();
}

// The old mesh goes first, so a failed build leaves none rather than an outdated one. Returns
// false without settings or when the build fails; failing to write the bake is only a warning.
// Without `chosen`, the first settings component found in the world is used.
bool NavigationSystem::BuildNow(World& world, const NavMeshSettings* chosen) {
    Drop();
    buildRequested_ = false;
    if (!chosen) chosen = world.FindObjectOfType<NavMeshSettings>();
    if (!chosen) {
        Log::Error("[Navigation] no NavMeshSettings in \"", world.SceneName(),
                   "\": no navigation mesh");
        return false;
    }
    const NavMeshSettings& settings = *chosen;
    // Worked out once and handed to both KeyOf and GatherInto, so that an unknown layer name is
    // logged once per build and not twice.
    const uint32_t mask = WalkableMask(settings);
    const auto t0 = std::chrono::steady_clock::now();
    auto ms = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    // Computed before any triangles are gathered, so a bake that matches skips the tessellation
    // altogether.
    const uint64_t key = KeyOf(world, settings, mask);
    const std::string file = BakeFile(world, settings);
    const std::string scene = world.SceneName();
    std::string error;
    if (!file.empty()) {
        std::vector<uint8_t> data;
        switch (NavMeshBake::Load(file, key, data, error)) {
            case NavMeshBake::Read::Ok:
                // Data with the right key can still be rejected here. The mesh then stays null and
                // the code below builds it anew.
                impl_->mesh = NavMesh::FromData(std::move(data), error);
                if (impl_->mesh) {
                    fromBake_ = true;
                    Log::Info("[Navigation] read the navigation mesh of \"", scene, "\" from ",
                              file, " (", impl_->mesh->PolygonCount(), " polygons, ", ms(), " ms)");
                } else {
                    Log::Warning("[Navigation] ", file, ": ", error, "; building it again");
                }
                break;
            case NavMeshBake::Read::Stale:
                Log::Info("[Navigation] ", file, " was baked from other input; building it again");
                break;
            case NavMeshBake::Read::Refused:
                Log::Warning("[Navigation] ", file, ": ", error, "; building it again");
                break;
            case NavMeshBake::Read::Missing:
                break;
        }
    }
    // Reached without a mesh when there is no bake file name, or when the file was missing, stale,
    // refused or unreadable as a mesh.
    if (!impl_->mesh) {
        NavMeshInput input;
        GatherInto(world, settings, mask, input);
        Log::Info("[Navigation] building the navigation mesh of \"", scene, "\" from ",
                  input.TriangleCount(), " triangles and ", input.links.size(), " links...");
        impl_->mesh = NavMesh::Build(input, error);
        if (!impl_->mesh) {
            Log::Error("[Navigation] \"", scene, "\": ", error);
            return false;
        }
        Log::Info("[Navigation] built the navigation mesh of \"", scene,
                  "\": ", impl_->mesh->PolygonCount(), " polygons in ", ms(), " ms");
        // Saved under the key computed above, which is what the next load compares with.
        if (!file.empty()) {
            if (NavMeshBake::Save(file, key, impl_->mesh->Data(), error))
                Log::Info("[Navigation] baked it to ", file);
            else
                Log::Warning("[Navigation] could not write ", file, ": ", error);
        }
    }
    currentFile_ = file;
    // Half sizes of the search box around a point. An agent radius of 0.5 gives 1 m to each side
    // and 0.8 gives 1.6 m; vertically it reaches one agent height up and down.
    impl_->extents = Vec3(std::max(1.0f, settings.agentRadius * 2.0f), settings.agentHeight,
                          std::max(1.0f, settings.agentRadius * 2.0f));
    // The crowd starts with the first agent: a level without one does no crowd work.
    impl_->maxAgents = std::max(1, settings.maxAgents);
    // Upper limit on the agent radius the crowd is set up for: 2 m for a radius of 0.5, 3.2 m for
    // 0.8.
    impl_->maxAgentRadius = std::max(2.0f, settings.agentRadius * 4.0f);
    // A new mesh gives the crowd another chance to start.
    impl_->crowdFailed = false;
    return true;
}

// Called every frame that has agents, so it returns at once when the crowd is running. A failed
// start is remembered until the next build, which keeps the error from being logged each frame.
bool NavigationSystem::StartCrowd(World& world) {
    if (impl_->crowd) return true;
    if (!impl_->mesh || impl_->crowdFailed) return false;
    impl_->crowd = dtAllocCrowd();
    if (!impl_->crowd || !impl_->crowd->init(impl_->maxAgents, impl_->maxAgentRadius,
                                             static_cast<dtNavMesh*>(impl_->mesh->Native()))) {
        Log::Error("[Navigation] \"", world.SceneName(), "\": the crowd could not start");
        // Also frees a crowd that was allocated but failed to initialise. The pointer must go back
        // to null, since other methods take a non-null crowd as a running one.
        dtFreeCrowd(impl_->crowd);
        impl_->crowd = nullptr;
        impl_->crowdFailed = true;
        return false;
    }
    return true;
}

void NavigationSystem::SceneUnloading(World&) {
    Drop();
}

// A scene without settings is fine and gets no mesh, hence the check before BuildNow, which would
// log an error. The request is cleared because this build has already served it.
void NavigationSystem::SceneLoaded(World& world) {
    if (world.FindObjectOfType<NavMeshSettings>()) BuildNow(world);
    buildRequested_ = false;
}

// Only puts the agent on the list, once even if added twice; it enters the crowd in the next
// Animate that runs it.
void NavigationSystem::Add(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavigationSystem::Remove(NavMeshAgent* agent) {
    auto it = std::find(agents_.begin(), agents_.end(), agent);
    if (it == agents_.end()) return;
    // Has to come before the index is cleared, as the crowd finds the agent by it. An agent still
    // waiting for a place has -1 and nothing to remove.
    if (impl_->crowd && agent->crowdIndex_ >= 0) impl_->crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
    agent->targetSent_ = false;
    agents_.erase(it);
}

void NavigationSystem::Animate(World& world) {
    // Settings switched on after the scene loaded (a level placed switched off, then chosen).
    if (buildRequested_ && world.FindObjectOfType<NavMeshSettings>()) BuildNow(world);
    buildRequested_ = false;
    const float dt = world.GetTime().deltaTime;
    // StartCrowd is tested last, so no crowd is created without agents or while time stands still.
    if (!agents_.empty() && dt > 0.0f && StartCrowd(world)) {
        dtCrowd* crowd = impl_->crowd;
        const dtNavMeshQuery* query = crowd->getNavMeshQuery();
        const dtQueryFilter* filter = crowd->getFilter(0);
        for (NavMeshAgent* a : agents_) {
            const Vec3 pos = a->GetTransform().Position();
            if (a->crowdIndex_ < 0) {
                dtCrowdAgentParams p{};
                p.radius = a->radius;
                p.height = a->height;
                p.maxAcceleration = a->acceleration;
                p.maxSpeed = a->speed;
                // Both ranges grow with the radius: 0.5 gives 6 m for neighbours and walls and 15
                // m for path shortcuts. The update further down repeats these factors, so change
                // them together.
                p.collisionQueryRange = a->radius * 12.0f;
                p.pathOptimizationRange = a->radius * 30.0f;
                p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                                DT_CROWD_OPTIMIZE_TOPO;
                p.obstacleAvoidanceType = 3;
                p.separationWeight = 2.0f;
                a->crowdIndex_ = crowd->addAgent(&pos.x, &p);
                if (a->crowdIndex_ < 0) {  // the crowd is full: tried again each frame
                    if (!a->fullWarned_)
                        Log::Warning("[Navigation] \"", a->GetObject().Name(),
                                     "\" waits: more agents than NavMeshSettings.maxAgents");
                    a->fullWarned_ = true;
                    continue;
                }
                // Remembers what the crowd was given, so that later frames send parameters only
                // after one of them has changed.
                a->sentSpeed_ = a->speed;
                a->sentAcceleration_ = a->acceleration;
                a->sentRadius_ = a->radius;
                a->sentHeight_ = a->height;
                a->written_ = pos;
                a->targetSent_ = false;
                a->stoppedSent_ = false;
            }
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            if (a->speed != a->sentSpeed_ || a->acceleration != a->sentAcceleration_ ||
                a->radius != a->sentRadius_ || a->height != a->sentHeight_) {
                // Starts from the agent's current parameters, so the flags, avoidance type and
                // separation weight set on joining are kept.
                dtCrowdAgentParams p = ag->params;
                p.maxSpeed = a->sentSpeed_ = a->speed;
                p.maxAcceleration = a->sentAcceleration_ = a->acceleration;
                p.radius = a->sentRadius_ = a->radius;
                p.height = a->sentHeight_ = a->height;
                p.collisionQueryRange = a->radius * 12.0f;
                p.pathOptimizationRange = a->radius * 30.0f;
                crowd->updateAgentParameters(a->crowdIndex_, &p);
            }
            // A body that moves its object leads: the agent walks along the mesh to it and
            // keeps its path, unless the body is far from where the mesh lets it get.
            bool reset = false;
            if (a->followBody) {
                const Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
                // Squared distance, so the agent follows once the body is more than 1 mm away.
                if (SqrLength(pos - at) > 1e-6f) {
                    ag->corridor.movePosition(&pos.x, const_cast<dtNavMeshQuery*>(query), filter);
                    const float* c = ag->corridor.getPos();
                    const Vec2 across(c[0] - pos.x, c[2] - pos.z);
                    // Too far means more than one radius sideways or half the height up or down.
                    // With radius 0.5, a gap of 0.4 m (0.16 against 0.25) keeps the path and 0.6 m
                    // (0.36) resets it.
                    reset = glm::dot(across, across) > a->radius * a->radius ||
                            std::abs(c[1] - pos.y) > a->height * 0.5f;
                    if (!reset) {
                        ag->npos[0] = c[0];
                        ag->npos[1] = c[1];
                        ag->npos[2] = c[2];
                    }
                }
                // Kept up to date here too, so that turning `followBody` off later does not look
                // like a jump.
                a->written_ = pos;
            } else {
                // An object moved by something else (or an agent that does not move its
                // object) puts the agent where the object is.
                reset = !a->updatePosition || SqrLength(pos - a->written_) > 1e-6f;
            }
            if (reset) {
                dtPolyRef ref = 0;
                float nearest[3];
                // `ref` stays 0 when no polygon lies within the search box, and the agent then
                // keeps its old place in the crowd.
                query->findNearestPoly(&pos.x, &impl_->extents.x, filter, &ref, nearest);
                if (ref) {
                    // The corridor shrinks to the single polygon under the agent, which loses the
                    // path. Clearing `targetSent_` below makes the destination go out again in
                    // this same pass.
                    ag->corridor.reset(ref, nearest);
                    ag->boundary.reset();
                    ag->topologyOptTime = 0;
                    ag->npos[0] = nearest[0];
                    ag->npos[1] = nearest[1];
                    ag->npos[2] = nearest[2];
                    // Also brings back an agent the crowd had marked invalid for standing off the
                    // mesh, and ends a link crossing.
                    ag->state = DT_CROWDAGENT_STATE_WALKING;
                    ag->ncorners = 0;
                    a->targetSent_ = false;
                }
                a->written_ = pos;
            }
            const bool wantMove = a->hasDestination_ && !a->isStopped;
            if (wantMove && !a->targetSent_) {
                dtPolyRef ref = 0;
                float nearest[3];
                query->findNearestPoly(&a->destination_.x, &impl_->extents.x, filter, &ref,
                                       nearest);
                if (ref) crowd->requestMoveTarget(a->crowdIndex_, ref, nearest);
                // Set even when no polygon was near the destination, so that the search is not
                // repeated every frame.
                a->targetSent_ = true;
            } else if (!wantMove && (a->targetSent_ || a->isStopped != a->stoppedSent_)) {
                // Clears the crowd's target when the agent is stopped or loses its destination.
                // `destination_` itself is untouched, so a stopped agent sends it again when
                // released.
                crowd->resetMoveTarget(a->crowdIndex_);
                a->targetSent_ = false;
            }
            a->stoppedSent_ = a->isStopped;
        }
        // Steps all agents together, after the loop above has brought each of them up to date,
        // because they steer around one another.
        crowd->update(dt, nullptr);
        for (NavMeshAgent* a : agents_) {
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
            if (ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
            Transform& t = a->GetTransform();
            if (a->updatePosition && !a->followBody) {
                const Vec3 p(ag->npos[0], ag->npos[1], ag->npos[2]);
                t.SetPosition(p);
                // Reads the position back instead of storing `p`: going through a parent transform
                // can round it, and the next frame compares against what the transform returns.
                a->written_ = t.Position();
            }
            if (a->updateRotation) {
                // Height is dropped so the object stays upright on slopes. Below 0.1 m/s (0.01
                // squared) it keeps its heading, since the direction of a tiny velocity jitters.
                const Vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
                if (SqrLength(v) > 0.01f)
                    t.SetRotation(RotateTowards(t.Rotation(), LookRotation(v, Axis::Up),
                                                a->angularSpeed * dt));
            }
        }
    }
    // Outside the block above, so the mesh is also drawn with no agents or with time standing
    // still.
    DrawDebug(world);
}

void NavigationSystem::DrawDebug(World& world) {
    Renderer* renderer = world.GetSubsystem<Renderer>();
    if (!renderer || !renderer->DebugOverlay() || !impl_->mesh) return;
    DebugLines& lines = renderer->Debug();
    const Vec3 lift(0.0f, 0.05f, 0.0f);
    impl_->mesh->ForEachEdge([&](const Vec3& a, const Vec3& b, bool link) {
        lines.Add(a + lift, b + lift,
                  link ? Color{1.0f, 0.5f, 0.0f, 1.0f} : Color{0.0f, 0.8f, 1.0f, 1.0f});
    });
    NavMeshPath path;
    for (NavMeshAgent* a : agents_) {
        a->CurrentPath(path);
        for (size_t i = 1; i < path.corners.size(); ++i)
            lines.Add(path.corners[i - 1] + lift * 2.0f, path.corners[i] + lift * 2.0f,
                      Color{1.0f, 1.0f, 0.0f, 1.0f});
    }
}

}  // namespace Engine
