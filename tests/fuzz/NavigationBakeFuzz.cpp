// libFuzzer target for the navigation bake loader: any bytes are put where a scene's baked mesh
// is read, once as they are and once sealed with a sound header (the scene's key and a right
// checksum), so that the mesh's own checks and Detour are reached. A mesh that is accepted is
// walked as the debug overlay walks it, queried for points and paths, and handed to a few
// agents of the crowd for some frames, so that what the loader lets through is what the crowd
// can use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

using namespace Engine;

constexpr int kAgents = 4;

// A scene with settings and agents but no collider: a refused bake cannot be built again (the
// build fails at once), so every input costs a load, not a build.
struct Fixture {
    Fuzz::FuzzFile file{"Fuzz.Navigation.navmesh"};
    World world{1};
    NavigationSystem* nav = nullptr;
    uint64_t key = 0;

    Fixture() {
        Log::SetStderr(false);
        nav = world.AddSubsystem(std::make_unique<NavigationSystem>(file.Dir()));
        world.RegisterScene("Fuzz", [](World& w) {
            w.CreateObject("Navigation")->AddComponent<NavMeshSettings>()->maxAgents = kAgents;
            for (int i = 0; i < kAgents; ++i) w.CreateObject("Agent")->AddComponent<NavMeshAgent>();
        });
        if (!world.LoadSceneNow("Fuzz")) __builtin_trap();
        key = NavigationSystem::InputKey(world, *world.FindObjectOfType<NavMeshSettings>());
    }

    void Put(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file.File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) __builtin_trap();
    }

    // Loads the scene over the file; true when its mesh came from the file.
    bool Load() {
        if (!world.LoadSceneNow("Fuzz")) __builtin_trap();
        return nav->FromBake();
    }

    void Use() {
        const NavMesh* mesh = nav->Mesh();
        if (!mesh || mesh->PolygonCount() <= 0) __builtin_trap();
        std::vector<Vec3> corners;
        mesh->ForEachEdge([&](const Vec3& a, const Vec3& b, bool) {
            if (corners.size() < 64) corners.insert(corners.end(), {a, (a + b) * 0.5f});
        });
        if (corners.empty()) return;
        const Vec3 extents(2.0f, 4.0f, 2.0f);
        NavMeshPath path;
        for (size_t i = 0; i < corners.size(); i += 7) {
            Vec3 out;
            mesh->NearestPoint(corners[i], extents, out);
            mesh->FindPath(corners[i], corners[corners.size() - 1 - i], extents, path);
        }
        int i = 0;
        for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>()) {
            a->GetTransform().SetPosition(corners[static_cast<size_t>(i * 3) % corners.size()]);
            a->SetDestination(corners[static_cast<size_t>(i * 5 + 1) % corners.size()]);
            ++i;
        }
        world.RunFrames(8, 1.0f / 30.0f);
        for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>()) {
            a->CalculatePath(corners.front(), path);
            a->CurrentPath(path);
            a->RemainingDistance();
            a->IsOnNavMesh();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    const std::vector<uint8_t> input(data, data + size);

    // As it is: taken only when it is a sound bake of this scene's input.
    fixture.Put(input);
    std::vector<uint8_t> mesh;
    std::string error;
    const bool sound =
        NavMeshBake::Decode(input, fixture.key, mesh, error) == NavMeshBake::Read::Ok;
    if (fixture.Load()) {
        if (!sound) __builtin_trap();  // a damaged or foreign file was used
        fixture.Use();
    }

    // Sealed: the bytes after a bake header (or all of them) as the mesh of a sound file.
    const size_t skip = size >= NavMeshBake::kHeaderBytes && std::memcmp(data, "SWNAVMSH", 8) == 0
                            ? NavMeshBake::kHeaderBytes
                            : 0;
    fixture.Put(NavMeshBake::Encode(
        fixture.key,
        std::vector<uint8_t>(input.begin() + static_cast<ptrdiff_t>(skip), input.end())));
    if (fixture.Load()) fixture.Use();
    return 0;
}
