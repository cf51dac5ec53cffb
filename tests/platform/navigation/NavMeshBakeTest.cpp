// The baked mesh file: what its reader refuses (and that a refused file is built again with a
// warning), what the tile checks refuse before Detour reads a byte, how the writer keeps clear
// of links and odd files in its way, and what the input key follows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/OffMeshLink.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

template <class T>
void Poke(std::vector<uint8_t>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

class NavMeshBakeTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        nav = world->AddSubsystem(std::make_unique<NavigationSystem>(bakes.Path()));
        world->RegisterScene("Yard", [](World& w) {
            w.CreateObject("Navigation")->AddComponent<NavMeshSettings>()->cellSize = 0.25f;
            Object* ground = w.CreateObject("Ground");
            ground->GetTransform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>()->size = Vec3(20, 1, 20);
            Object* wall = w.CreateObject("Wall");
            wall->GetTransform().SetPosition({0, 1, 0});
            wall->AddComponent<BoxCollider>()->size = Vec3(2, 2, 8);
            Object* jump = w.CreateObject("Jump");
            auto* link = jump->AddComponent<OffMeshLink>();
            link->start = {-4, 0, 6};
            link->end = {4, 0, 6};
        });
        ASSERT_TRUE(world->LoadSceneNow("Yard"));
        ASSERT_FALSE(nav->FromBake());
        file = nav->CurrentBakeFile();
        good = ReadAll(file);
        ASSERT_GT(good.size(), NavMeshBake::kHeaderBytes);
        key = NavigationSystem::InputKey(*world, *world->FindObjectOfType<NavMeshSettings>());
        // Every case damages or replaces this bake on purpose: its warnings are the point.
        log.Expect(LogLevel::Warning, file);
    }
    bool Warned(const std::string& text) const {
        for (const LogCapture::Line& l : log.Lines())
            if (l.level == LogLevel::Warning && l.text.find(text) != std::string::npos &&
                l.text.find(file) != std::string::npos)
                return true;
        return false;
    }
    // Reloads the scene over whatever is at the bake file now.
    void Reload() {
        log.Clear();
        ASSERT_TRUE(world->LoadSceneNow("Yard"));
        ASSERT_TRUE(nav->Mesh()) << "a refused bake is built again";
    }

    Testing::TempDir bakes;
    NavigationSystem* nav = nullptr;
    std::string file;
    std::vector<uint8_t> good;
    uint64_t key = 0;
};

TEST_F(NavMeshBakeTest, ADamagedOrForeignFileIsRefusedWithAWarningAndBuiltAgain) {
    const size_t mesh = NavMeshBake::kHeaderBytes;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"a bit of the key", [](auto& b) { b[16] ^= 0x04; }, "checksum mismatch"},
        {"a bit of the tile header", [&](auto& b) { b[mesh + 24] ^= 0x01; }, "checksum mismatch"},
        {"a bit in the middle", [](auto& b) { b[b.size() / 2] ^= 0x80; }, "checksum mismatch"},
        {"the last bit", [](auto& b) { b.back() ^= 0x01; }, "checksum mismatch"},
        {"the checksum", [](auto& b) { b[33] ^= 0x10; }, "checksum mismatch"},
        {"cut by a byte", [](auto& b) { b.pop_back(); }, "but holds"},
        {"cut inside the header", [](auto& b) { b.resize(20); }, "too short"},
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"a claim of 1 GiB", [](auto& b) { Poke<uint64_t>(b, 24, 1ull << 30); },
         "claims 1073741824 mesh bytes"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "wrong magic"},
        {"wrong version", [](auto& b) { Poke<uint32_t>(b, 8, 1); }, "format version 1"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteAll(file, bytes);
        Reload();
        EXPECT_FALSE(nav->FromBake()) << c.name;
        EXPECT_TRUE(Warned(c.reason)) << c.name;
        EXPECT_TRUE(Warned("building it again")) << c.name;
        EXPECT_EQ(ReadAll(file), good) << c.name << ": baked again, sound";
    }

    // Larger than a bake may be: refused by its size, before a byte is read (a sparse file).
    fs::resize_file(file, NavMeshBake::kHeaderBytes + NavMeshBake::kMaxBytes + 1);
    Reload();
    EXPECT_TRUE(Warned("more than a baked mesh may hold"));
    EXPECT_EQ(ReadAll(file), good);

    // Sound but from other input (the scene changed): built again without a warning.
    NavMeshSettings* settings = world->FindObjectOfType<NavMeshSettings>();
    settings->agentRadius = 0.3f;
    log.Clear();
    ASSERT_TRUE(nav->BuildNow(*world));
    EXPECT_FALSE(nav->FromBake());
    EXPECT_TRUE(log.Contains("was baked from other input"));
    for (const LogCapture::Line& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
}

TEST_F(NavMeshBakeTest, AFileThatIsNoRegularFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool (*still)(const fs::file_status&);
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         [](const fs::file_status& s) { return fs::is_fifo(s); }},
        {"a folder", [&] { fs::create_directory(file); },
         [](const fs::file_status& s) { return fs::is_directory(s); }},
    };
    for (const Case& c : cases) {
        fs::remove(file);
        c.plant();
        Reload();  // a FIFO read would block here for ever
        EXPECT_FALSE(nav->FromBake()) << c.name;
        EXPECT_TRUE(Warned("not a regular file; building it again")) << c.name;
        EXPECT_TRUE(Warned("could not write")) << c.name;
        EXPECT_TRUE(c.still(fs::symlink_status(file))) << c.name << " left as it was";
        EXPECT_FALSE(fs::exists(file + ".part")) << c.name;
        fs::remove(file);
    }
}

TEST_F(NavMeshBakeTest, TheWriterNeverWritesThroughALinkPlantedAtItsTemporaryName) {
    const std::string victim = bakes.Path() + "/victim";
    WriteAll(victim, {'k', 'e', 'e', 'p'});
    const std::vector<uint8_t> stale = {'o', 'l', 'd'};
    struct Case {
        const char* name;
        std::string target;  // what the planted link points at
    } cases[] = {
        {"a link to a file", victim},
        {"a dangling link", bakes.Path() + "/nowhere"},
    };
    for (const Case& c : cases) {
        WriteAll(file, stale);
        fs::remove(file + ".part");
        fs::create_symlink(c.target, file + ".part");
        Reload();
        EXPECT_TRUE(Warned("could not write")) << c.name;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file + ".part"))) << c.name;
        EXPECT_EQ(ReadAll(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'})) << c.name;
        EXPECT_FALSE(fs::exists(bakes.Path() + "/nowhere")) << c.name;
        EXPECT_EQ(ReadAll(file), stale) << c.name << ": the target is not replaced";
    }
    // A leftover of an interrupted bake of ours is no obstacle.
    fs::remove(file + ".part");
    WriteAll(file + ".part", stale);
    Reload();
    EXPECT_FALSE(Warned("could not write"));
    EXPECT_EQ(ReadAll(file), good);
    EXPECT_FALSE(fs::exists(file + ".part"));
    // A link in the target's place is not replaced either.
    fs::remove(file);
    fs::create_symlink(victim, file);
    Reload();
    EXPECT_TRUE(Warned("could not write"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(ReadAll(victim), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
}

// Tiles sealed in a sound file but broken inside: each refused by the tile checks, which name
// the fault (the faults the fuzz target found among them). Offsets are those of Detour's tile
// header (ints and floats, 100 bytes) and its arrays after it; a polygon is first link, 6
// corners, 6 neighbours, flags, corner count, kind.
TEST_F(NavMeshBakeTest, BrokenTilesAreRefusedBeforeDetourReadsThem) {
    const std::vector<uint8_t> tile(good.begin() + NavMeshBake::kHeaderBytes, good.end());
    // Where each array starts: after the header, vertices (12 bytes), polygons (32), links
    // (12), detail meshes (12: first vertex, first triangle, counts), detail vertices (12),
    // detail triangles (3 corners and the outline flags of their edges).
    auto count = [&](size_t at) {
        int n = 0;
        std::memcpy(&n, tile.data() + at, 4);
        return static_cast<size_t>(n);
    };
    const size_t polys = 100 + count(28) * 12;
    const size_t details = polys + count(24) * 32 + count(32) * 12;
    const size_t detailTris = details + count(36) * 12 + count(40) * 12;
    uint32_t firstTri = 0;
    std::memcpy(&firstTri, tile.data() + details + 4, 4);
    const size_t tri = detailTris + firstTri * 4;  // polygon 0's first detail triangle
    const uint8_t triangles = tile[details + 9];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"a billion polygons", [](auto& t) { Poke<int>(t, 24, 1 << 30); }, "polygons in"},
        {"a negative vertex count", [](auto& t) { Poke<int>(t, 28, -1); }, "-1 vertices"},
        {"one polygon more", [](auto& t) { Poke<int>(t, 24, 1 + t[24]); }, "counts make"},
        {"no link room", [](auto& t) { Poke<int>(t, 32, 0); }, "counts make"},
        {"links miscounted", [](auto& t) { Poke<int>(t, 56, 1); }, "disagree"},
        {"another tile", [](auto& t) { Poke<int>(t, 8, 3); }, "not the only one"},
        {"bounds not a number", [=](auto& t) { Poke<float>(t, 72, nan); }, "bad bounds"},
        {"quantisation zero", [](auto& t) { Poke<float>(t, 96, 0.0f); }, "quantisation"},
        {"a vertex far away", [](auto& t) { Poke<float>(t, 100, 1e30f); }, "vertex 0 is not"},
        {"a corner past the vertices", [=](auto& t) { Poke<uint16_t>(t, polys + 4, 0xfffe); },
         "polygon 0 uses vertex"},
        {"no corners", [=](auto& t) { t[polys + 30] = 0; }, "polygon 0 has 0 corners"},
        {"a neighbour past the polygons", [=](auto& t) { Poke<uint16_t>(t, polys + 16, 0x7fff); },
         "polygon 0 borders"},
        {"a ground polygon marked as a link", [=](auto& t) { t[polys + 31] |= 0x40; },
         "wrong kind"},
        {"a polygon turned over",
         [=](auto& t) {
             uint16_t corners[6];
             std::memcpy(corners, &t[polys + 4], sizeof corners);
             std::reverse(corners, corners + t[polys + 30]);
             std::memcpy(&t[polys + 4], corners, sizeof corners);
         },
         "polygon 0 is"},  // not convex, or wound the wrong way
        {"a neighbour that does not border back",
         [=](auto& t) {
             for (size_t j = 0; j < 6; ++j)
                 if (t[polys + 16 + j * 2] != 0) t[polys + 16 + j * 2] = 1;  // itself
         },
         "disagree on the edge"},
        {"a detail corner repeated", [=](auto& t) { t[tri + 1] = t[tri]; }, "repeated corner"},
        {"a detail corner past the detail", [=](auto& t) { t[tri] = 200; },
         "uses a corner it does not have"},
        {"no edge of a detail marked as outline",
         [=](auto& t) {
             for (uint8_t k = 0; k < triangles; ++k) t[tri + k * 4 + 3] = 0x40;
         },
         "has no outline edge"},
        {"a detail reaching past its triangles",
         [=](auto& t) { Poke<uint32_t>(t, details + 4, 1u << 30); }, "reaches past"},
        {"a tree node past the polygons",
         [=](auto& t) { Poke<int>(t, detailTris + count(44) * 4 + 12, 1 << 20); }, "tree node 0"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> broken = tile;
        c.damage(broken);
        std::string error;
        EXPECT_FALSE(NavMesh::FromData(broken, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // And through the scene: sealed with the right key and checksum, still refused.
    std::vector<uint8_t> broken = tile;
    Poke<uint16_t>(broken, polys + 4, 0xfffe);
    WriteAll(file, NavMeshBake::Encode(key, broken));
    Reload();
    EXPECT_FALSE(nav->FromBake());
    EXPECT_TRUE(Warned("polygon 0 uses vertex"));
    // The sound tile passes the same checks.
    std::string error;
    EXPECT_TRUE(NavMesh::FromData(tile, error)) << error;
}

TEST_F(NavMeshBakeTest, TheKeyFollowsEveryInputOfTheBuildAndNothingElse) {
    NavMeshSettings* settings = world->FindObjectOfType<NavMeshSettings>();
    Object* rock = Make("Rock");
    rock->GetTransform().SetPosition({5, 0, -5});
    auto* sphere = rock->AddComponent<SphereCollider>();
    Object* deck = Make("Deck");
    auto* mesh = deck->AddComponent<MeshCollider>();
    ASSERT_TRUE(mesh->SetMesh({{-2, 1, -2}, {2, 1, -2}, {2, 1, 2}}, {0, 1, 2}));
    Object* field = Make("Field");
    auto* heights = field->AddComponent<HeightFieldCollider>();
    ASSERT_TRUE(heights->SetHeights(3, 3, 1.0f, std::vector<float>(9, 0.0f)));
    Make("Bystander");
    auto Key = [&] { return NavigationSystem::InputKey(*world, *settings); };
    const uint64_t base = Key();
    EXPECT_EQ(Key(), base) << "the same input gives the same key";
    world->Find("Bystander")->GetTransform().SetPosition({3, 3, 3});
    EXPECT_EQ(Key(), base) << "an object without a collider changes nothing";
    settings->walkableLayers = 1;
    EXPECT_EQ(Key(), base) << "a mask that keeps every collider changes nothing";

    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"the wall moved",
         [&] {
             world->Find("Wall")->GetTransform().SetPosition({1, 1, 0});
         }},
        {"the wall turned",
         [&] { world->Find("Wall")->GetTransform().SetRotation(Euler(0, 30, 0)); }},
        {"a box resized", [&] { world->Find("Wall")->GetComponent<BoxCollider>()->size.x = 3.0f; }},
        {"a sphere grown", [&] { sphere->radius = 0.75f; }},
        {"a mesh corner moved",
         [&] {
             mesh->SetMesh({{-2, 1, -2}, {2, 1, -2}, {2, 1.5f, 2}}, {0, 1, 2});
         }},
        {"a height changed",
         [&] {
             std::vector<float> h(9, 0.0f);
             h[4] = 0.5f;
             heights->SetHeights(3, 3, 1.0f, h);
         }},
        {"a collider switched off", [&] { sphere->SetEnabled(false); }},
        {"a collider moved off the walkable layers", [&] { deck->SetLayer(4); }},
        {"a link moved", [&] { world->FindObjectOfType<OffMeshLink>()->end = Vec3(5, 0, 6); }},
        {"a link one-way", [&] { world->FindObjectOfType<OffMeshLink>()->bidirectional = false; }},
        {"the cell size", [&] { settings->cellSize = 0.3f; }},
        {"the slope", [&] { settings->maxSlope = 30.0f; }},
    };
    uint64_t previous = base;
    for (const Case& c : cases) {
        c.change();
        const uint64_t now = Key();
        EXPECT_NE(now, previous) << c.name;
        previous = now;
    }
}

TEST_F(NavMeshBakeTest, ALevelWithoutAgentsStartsNoCrowd) {
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    ASSERT_TRUE(nav->FromBake());
    Frames(5);
    EXPECT_FALSE(nav->CrowdStarted());
    Object* walker = Make("Walker");
    walker->GetTransform().SetPosition({-5, 0, -5});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
    Frames(60 * 5);
    EXPECT_TRUE(nav->CrowdStarted());
    EXPECT_LT(agent->RemainingDistance(), 0.5f);
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    EXPECT_FALSE(nav->CrowdStarted()) << "gone with the scene";
}

// Baked meshes ship with the game and are read on phones and in the browser, where size_t and
// long are 32 bits: a key hashes counts at 64 bits, so the same input gives the same key there.
TEST_F(NavMeshBakeTest, TheKeyIsTheSameOnEveryMachine) {
    NavMeshBake::Hasher counted, bytes;
    counted.Count(std::vector<float>(3).size());
    const uint8_t three[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    bytes.Bytes(three, sizeof three);
    EXPECT_EQ(counted.Result(), bytes.Result()) << "a count is 64 bits, least significant first";

    // Every kind of shape the key describes, with its counts: the yard's box ground and wall,
    // a sphere, a mesh, a height field and the link.
    Make("Rock")->AddComponent<SphereCollider>()->radius = 0.75f;
    ASSERT_TRUE(Make("Deck")->AddComponent<MeshCollider>()->SetMesh(
        {{-2, 1, -2}, {2, 1, -2}, {2, 1, 2}}, {0, 1, 2}));
    ASSERT_TRUE(Make("Field")->AddComponent<HeightFieldCollider>()->SetHeights(
        3, 2, 0.5f, {0, 0.25f, 0.5f, 0.75f, 1, 1.25f}));
    EXPECT_EQ(NavigationSystem::InputKey(*world, *world->FindObjectOfType<NavMeshSettings>()),
              6442695729977932080ull);
}

}  // namespace
