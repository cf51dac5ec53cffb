// Navigation meshes built from static colliders, paths planned on them, agents walking them as
// a crowd, and the baked mesh kept next to a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/OffMeshLink.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/terrain/Terrain.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;

// Fixture with a fresh navigation system per test. The helpers add colliders, settings and agents;
// a test then calls BuildNow, or loads a scene, before it asks about paths. Whatever is placed or
// changed after a build needs another build to count.
class NavigationTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        // The world takes ownership through the unique_ptr, and nav stays a plain pointer for the
        // tests. Bakes go to a temporary directory, so no test picks up a mesh from an earlier
        // run.
        nav = world->AddSubsystem(std::make_unique<NavigationSystem>(bakes.Path()));
    }
    // A box whose top is at `top`, spanning x0..x1 and z0..z1.
    Object* Block(const std::string& name, float x0, float x1, float z0, float z1, float top = 0.0f,
                  float depth = 1.0f) {
        Object* o = Make(name);
        // The collider is centred on the object, so the centre sits half a depth below `top`. With
        // the defaults, top 0 and depth 1 give a centre at y -0.5 and a box from -1 to 0.
        o->GetTransform().SetPosition({(x0 + x1) * 0.5f, top - depth * 0.5f, (z0 + z1) * 0.5f});
        o->AddComponent<BoxCollider>()->size = Vec3(x1 - x0, depth, z1 - z0);
        return o;
    }
    Object* Wall(const std::string& name, float x0, float x1, float z0, float z1) {
        // Top 2 and depth 2 put the centre at y 1, so a wall stands from 0 to 2 on ground whose
        // top is 0.
        return Block(name, x0, x1, z0, z1, 2.0f, 2.0f);
    }
    NavMeshSettings* Settings() {
        Object* o = Make("Navigation");
        auto* s = o->AddComponent<NavMeshSettings>();
        // Tests that need other values change them through the returned pointer, which must happen
        // before the build that should use them.
        s->cellSize = 0.2f;
        return s;
    }
    // `at` is where the agent's feet are: on a block with top 0 it is given y 0, on a roof at 6 it
    // is given y 6.
    NavMeshAgent* Agent(const std::string& name, const Vec3& at, float radius = 0.4f) {
        Object* o = Make(name);
        o->GetTransform().SetPosition(at);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->radius = radius;
        return a;
    }

    Testing::TempDir bakes;
    NavigationSystem* nav = nullptr;
};

// True when the segment a-b crosses the line z = 0 between x = -reach and x = reach.
bool CrossesWall(const Vec3& a, const Vec3& b, float reach) {
    // Ends on the same side cannot cross, and an end exactly at z = 0 counts as the positive side.
    // Past this check the two z values differ, so the division below never has a zero divisor.
    if ((a.z < 0) == (b.z < 0)) return false;
    // Fraction of the way from a to b at which z reaches 0: from z -5 to z 5 it is -5 / -10 = 0.5.
    // The next line takes x at that point; a crossing at exactly `reach` does not count, so a path
    // may touch the wall's end.
    const float t = a.z / (a.z - b.z);
    return std::abs(a.x + (b.x - a.x) * t) < reach;
}

TEST_F(NavigationTest, PathAroundAWallIsCompleteAndGoesAroundIt) {
    Settings();
    Block("Ground", -10, 10, -10, 10);
    // The wall leaves 4 m of ground free at either end, between x 6 and 10 on each side.
    Wall("Wall", -6, 6, -0.25f, 0.25f);
    ASSERT_TRUE(nav->BuildNow(*world));
    Object* walker = Make("Walker");
    walker->GetTransform().SetPosition({0, 0, -5});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath({0, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would go through the wall";
    EXPECT_NEAR(path.corners.front().z, -5.0f, 0.1f);
    EXPECT_NEAR(path.corners.back().z, 5.0f, 0.1f);
    for (size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i], 6.0f))
            << "segment " << i << " goes through the wall";
    // The shortest detour by a wall end at x = 6 is two legs of sqrt(36 + 25), about 15.6 m
    // together, against 10 m straight through. The 0.5 m is slack for the corners the planner
    // picks.
    EXPECT_GT(path.Length(), 2.0f * std::sqrt(6.0f * 6.0f + 5.0f * 5.0f) - 0.5f);
}

TEST_F(NavigationTest, AnIslandIsUnreachableUntilALinkJoinsIt) {
    Settings();
    Block("Main", -10, 0, -5, 5);
    Block("Island", 3, 10, -5, 5);
    ASSERT_TRUE(nav->BuildNow(*world));
    NavMeshAgent* agent = Agent("Walker", {-5, 0, 0});
    NavMeshPath path;
    // The return value is left unchecked on purpose: both a partial path and no path at all are
    // acceptable here, as long as the status is not complete.
    agent->CalculatePath({6, 0, 0}, path);
    EXPECT_NE(path.status, NavMeshPathStatus::PathComplete);
    // Without any path there may be no corners, and back() on an empty vector is undefined.
    if (!path.corners.empty()) {
        EXPECT_LT(path.corners.back().x, 0.1f) << "ends on our side";
    }

    // A marked jump across the gap routes agents over it.
    Object* jump = Make("Jump");
    auto* link = jump->AddComponent<OffMeshLink>();
    // Both ends lie 1 m inside their blocks: Main ends at x = 0 and Island begins at x = 3.
    link->start = {-1, 0, 0};
    link->end = {4, 0, 0};
    // The link becomes part of the mesh through a build, so the one made above does not know it.
    ASSERT_TRUE(nav->BuildNow(*world));
    ASSERT_TRUE(agent->CalculatePath({6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().x, 6.0f, 0.1f);
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    Frames(60 * 6);
    EXPECT_NEAR(agent->GetTransform().Position().x, 6.0f, 0.3f) << "walked over the jump";
    EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(NavigationTest, AgentsKnowWhetherTheyStandOnTheMesh) {
    Settings();
    Block("Ground", -5, 5, -5, 5);
    Block("Roof", 20, 30, -5, 5, 6.0f);
    ASSERT_TRUE(nav->BuildNow(*world));
    struct Case {
        const char* name;
        Vec3 at;
        bool onMesh;
    } cases[] = {
        {"middle of the ground", {0, 0, 0}, true},   {"far beyond its edge", {15, 0, 0}, false},
        {"high above the ground", {0, 8, 0}, false}, {"under the raised roof", {25, 0, 0}, false},
        {"on the raised roof", {25, 6, 0}, true},
    };
    // Height matters as much as x and z: the roof block fills y 5 to 6, so the same x and z is on
    // the mesh at y 6 and off it at y 0, where there is no ground.
    for (const Case& c : cases) EXPECT_EQ(Agent(c.name, c.at)->IsOnNavMesh(), c.onMesh) << c.name;
}

TEST_F(NavigationTest, AgentsCrossingInACorridorPassWithoutOverlapping) {
    // Same radius as the agents below. The walls leave z -1.5 to 1.5 free, so a centre may move
    // between -1.1 and 1.1, which is just enough for two agents to pass.
    Settings()->agentRadius = 0.4f;
    Block("Floor", -12, 12, -3, 3);
    Wall("Left", -12, 12, -3, -1.5f);
    Wall("Right", -12, 12, 1.5f, 3);
    ASSERT_TRUE(nav->BuildNow(*world));
    NavMeshAgent* a = Agent("A", {-9, 0, 0});
    NavMeshAgent* b = Agent("B", {9, 0, 0});
    ASSERT_TRUE(a->SetDestination({9, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-9, 0, 0}));
    EXPECT_TRUE(a->PathPending()) << "planned at the next update";
    float closest = 1e9f;
    // The distance is sampled after every single frame, since the closest moment is brief and
    // would be missed by looking at the end state.
    for (int i = 0; i < 60 * 12; ++i) {
        Frames(1);
        closest =
            std::min(closest, Distance(a->GetTransform().Position(), b->GetTransform().Position()));
    }
    // Two radii of 0.4 m make 0.8 m between centres; the factor allows 10 percent of give, so the
    // limit is 0.72 m.
    EXPECT_GT(closest, 0.8f * 0.9f) << "the two must not overlap";
    for (NavMeshAgent* agent : {a, b}) {
        EXPECT_FALSE(agent->PathPending());
        EXPECT_LT(agent->RemainingDistance(), 0.3f) << agent->GetObject().Name();
        // Squared speed: 0.1 means slower than about 0.32 m/s, so the agent has practically come
        // to rest.
        EXPECT_LT(SqrLength(agent->Velocity()), 0.1f);
        // The free band ends at 1.5 - 0.4 = 1.1 m from the middle, plus 0.1 m of slack.
        EXPECT_LT(std::abs(agent->GetTransform().Position().z), 1.2f) << "stayed inside";
    }
}

TEST_F(NavigationTest, AgentsFollowTheTerrainAndMindTheirFlags) {
    Settings();
    Object* ground = Make("Ground");
    // Switched off while the terrain's fields are filled in, so that it becomes active with all of
    // them set.
    ground->SetActive(false);
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {40, 40};
    terrain->resolution = 41;
    terrain->features = {"hill 0 0 10 3"};
    ground->SetActive(true);
    ASSERT_TRUE(nav->BuildNow(*world));

    NavMeshAgent* walker = Agent("Walker", {-15, 0, 1});
    ASSERT_TRUE(walker->SetDestination({15, 0, 1}));
    float worst = 0.0f, top = 0.0f;
    for (int i = 0; i < 60 * 12; ++i) {
        Frames(1);
        const Vec3 p = walker->GetTransform().Position();
        float h = 0;
        ASSERT_TRUE(terrain->SurfaceHeight(p, h));
        // Keeps the largest gap in either direction, so both floating above the slope and sinking
        // into it in any frame count.
        worst = std::max(worst, std::abs(p.y - h));
        top = std::max(top, p.y);
        // Checked once under way, after 61 frames: late enough to have sped up and turned, and
        // well before the goal 30 m off.
        if (i == 60) {
            const Vec3 ahead = walker->SteeringTarget();
            EXPECT_GT(ahead.x, p.x) << "the next corner lies ahead";
            EXPECT_GT(walker->Velocity().x, 1.0f);
            // Forward x above 0.9 means facing within about 26 degrees of +x.
            EXPECT_GT(walker->GetTransform().Forward().x, 0.9f) << "turned toward its way";
        }
    }
    EXPECT_LT(worst, 0.35f) << "stays on the ground";
    EXPECT_GT(top, 2.0f) << "went over the hill, not round it";
    EXPECT_NEAR(walker->GetTransform().Position().x, 15.0f, 0.3f);

    // Without updatePosition the object stays put; a stopped agent keeps its destination.
    NavMeshAgent* idle = Agent("Idle", {-15, 0, -5});
    idle->updatePosition = false;
    ASSERT_TRUE(idle->SetDestination({15, 0, -5}));
    NavMeshAgent* stopped = Agent("Stopped", {-15, 0, 5});
    // Stopped before the destination is set, which must still be accepted.
    stopped->isStopped = true;
    ASSERT_TRUE(stopped->SetDestination({15, 0, 5}));
    Frames(120);
    EXPECT_NEAR(idle->GetTransform().Position().x, -15.0f, 1e-3f);
    EXPECT_NEAR(stopped->GetTransform().Position().x, -15.0f, 0.05f);
    // No second SetDestination follows, so moving more than 3 m from here shows that the
    // destination was kept.
    stopped->isStopped = false;
    Frames(120);
    EXPECT_GT(stopped->GetTransform().Position().x, -12.0f) << "goes on when let go";
}

TEST_F(NavigationTest, EveryColliderShapeShapesTheMesh) {
    Settings();
    Block("Ground", -10, 10, -10, 10);
    Object* rock = Make("Rock");
    // The sphere's centre is at ground level, so its upper half rises 1.5 m out of the ground.
    rock->GetTransform().SetPosition({-6, 0, 0});
    rock->AddComponent<SphereCollider>()->radius = 1.5f;
    Object* post = Make("Post");
    post->GetTransform().SetPosition({0, 1.5f, -6});
    auto* upright = post->AddComponent<CapsuleCollider>();
    upright->radius = 1.0f;
    upright->height = 3.0f;
    Object* pipe = Make("Pipe");
    pipe->GetTransform().SetPosition({4, 0.6f, 0});
    auto* lying = pipe->AddComponent<CapsuleCollider>();
    lying->radius = 0.8f;
    lying->height = 5.0f;
    // Axis 0 lays the capsule along x. Standing upright, it would leave the probe at x = 6 clear,
    // 2 m from its centre with a radius of 0.8.
    lying->direction = 0;
    // A deck 1.5 m up: too low to walk under, its top walkable whichever way it is wound.
    Object* deck = Make("Deck");
    deck->GetTransform().SetPosition({0, 1.5f, 6});
    // By the right-hand rule both triangles face down: for 0, 1, 2 the edges (4, 0, 0) and (4, 0,
    // 4) give a normal along -y. The deck must be walkable from above all the same.
    ASSERT_TRUE(deck->AddComponent<MeshCollider>()->SetMesh(
        {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 1, 2, 0, 2, 3}));
    // A shed 4 m tall: only its faces are solid, yet its inside is no floor.
    Block("Shed", 5, 9, -9, -5, 4.0f, 4.0f);
    ASSERT_TRUE(nav->BuildNow(*world));
    struct Case {
        const char* name;
        Vec3 at;
        bool onMesh;
    } cases[] = {
        {"inside the shed", {7, 0, -7}, false},
        {"on the shed's roof", {7, 4, -7}, true},
        {"inside the sphere", {-6, 0, 0}, false},
        {"beside the sphere", {-6, 0, 3}, true},
        {"inside the upright capsule", {0, 0, -6}, false},
        {"beside it", {2.5f, 0, -6}, true},
        {"under the lying capsule's end", {6, 0, 0}, false},
        {"past its end", {8, 0, 0}, true},
        {"under the deck", {0, 0, 6}, false},
        {"on the deck", {0, 1.5f, 6}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Agent(c.name, c.at)->IsOnNavMesh(), c.onMesh) << c.name;
}

TEST_F(NavigationTest, MovingBodiesAndOtherLayersAreNotGround) {
    NavMeshSettings* settings = Settings();
    Block("Ground", -5, 5, -5, 5);
    // Its top is level with the ground, so the Rigidbody is what keeps it out of the mesh.
    Block("Crate", 10, 15, -5, 5)->AddComponent<Rigidbody>();
    Block("Water", -15, -10, -5, 5)->SetLayer(4);
    // The same choice by mask and by names; an unknown name is reported and counts nothing.
    for (int byNames = 0; byNames < 2; ++byNames) {
        // The first pass lets in layer 0 by mask. The second opens the mask to all layers with -1,
        // so that the names alone do the choosing.
        settings->walkableLayers = byNames ? -1 : 1 << 0;
        if (byNames) settings->walkableLayerNames = {"Default", "Lava"};
        ASSERT_TRUE(nav->BuildNow(*world));
        // Points on top of the crate and of the water block, both at walkable height.
        for (const Vec3& p : {Vec3(12, 0, 0), Vec3(-12, 0, 0)})
            EXPECT_FALSE(Agent("Probe", p)->IsOnNavMesh()) << p.x << " by names " << byNames;
        EXPECT_TRUE(Agent("Probe", {0, 0, 0})->IsOnNavMesh());
    }
    EXPECT_TRUE(log.ContainsError("no layer named \"Lava\""));
}

TEST_F(NavigationTest, ABakedMeshReloadsEqualAndIsRebuiltWhenTheSceneChanges) {
    float wallX = 0.0f;
    // The callback runs again on each load and reads wallX by reference, so changing the variable
    // between loads changes the scene that gets built.
    world->RegisterScene("Yard", [&](World&) {
        Settings();
        Block("Ground", -10, 10, -10, 10);
        Wall("Wall", wallX - 1, wallX + 1, -4, 4);
    });
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    // No BuildNow here: loading the scene is enough to get a mesh and to write its bake.
    ASSERT_TRUE(nav->Mesh());
    EXPECT_FALSE(nav->FromBake());
    const std::string file = nav->CurrentBakeFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    // A copy, because the loads below replace the mesh it comes from.
    const std::vector<uint8_t> built = nav->Mesh()->Data();

    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    ASSERT_TRUE(nav->Mesh());
    EXPECT_TRUE(nav->FromBake());
    EXPECT_EQ(nav->Mesh()->Data(), built);

    wallX = 3.0f;
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    EXPECT_FALSE(nav->FromBake()) << "the wall moved: the bake is stale";
    EXPECT_NE(nav->Mesh()->Data(), built);

    // A damaged bake is built again, never trusted.
    {
        // Opening for both reading and writing keeps the contents, so just 8 bytes from offset 30
        // change and the file's length stays. wallX is not touched either, which leaves the damage
        // as the one reason to rebuild.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(30);
        f.write("garbage!", 8);
    }
    // Cleared so that the message checked below must come from this load.
    log.Clear();
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    ASSERT_TRUE(nav->Mesh());
    EXPECT_FALSE(nav->FromBake());
    EXPECT_TRUE(log.Contains("the navigation mesh data has the wrong format; building it again"));
}

TEST_F(NavigationTest, LevelsPlacedSwitchedOffGetTheirMeshWhenChosenAndAreBakedEach) {
    Object* levels[2];
    world->RegisterScene("Sites", [&](World&) {
        for (int i = 0; i < 2; ++i) {
            levels[i] = Make(i == 0 ? "LevelA" : "LevelB");
            levels[i]->SetActive(false);
            levels[i]->AddComponent<NavMeshSettings>()->cellSize = 0.25f;
            Object* ground = Block("Ground", -5, 5, -5, 5);
            ground->GetTransform().SetParent(&levels[i]->GetTransform());
            // Set after parenting. Centre y -0.5 keeps the top at 0, and x 40 moves this ground to
            // 35..45, far from the first level's -5..5, so a probe at x 40 tells the two meshes
            // apart.
            if (i == 1) ground->GetTransform().SetPosition({40, -0.5f, 0});
        }
    });
    ASSERT_TRUE(world->LoadSceneNow("Sites"));
    EXPECT_FALSE(nav->Mesh()) << "no level is switched on";
    levels[1]->SetActive(true);
    // The newly active settings are picked up during a frame, not inside SetActive.
    Frames(1);
    ASSERT_TRUE(nav->Mesh());
    EXPECT_TRUE(Agent("Probe", {40, 0, 0})->IsOnNavMesh());
    levels[1]->SetActive(false);

    // Both levels are off at this point; each must still get its own file and be left switched
    // off.
    EXPECT_EQ(nav->BakeAll(*world), 0);
    for (Object* level : levels) {
        EXPECT_FALSE(level->ActiveSelf()) << "switched off again";
        const auto* settings = level->GetComponent<NavMeshSettings>();
        EXPECT_TRUE(std::filesystem::exists(nav->BakeFile(*world, *settings))) << level->Name();
    }
    levels[0]->SetActive(true);
    Frames(1);
    // The first level had not been switched on by the test until now, so its bake can only stem
    // from BakeAll.
    EXPECT_TRUE(nav->FromBake());
}

TEST_F(NavigationTest, ASceneWithNothingWalkableSaysSo) {
    NavMeshSettings* settings = Settings();
    EXPECT_FALSE(nav->BuildNow(*world));
    EXPECT_TRUE(log.Contains("no static collider"));
    // With ground in place the collider complaint no longer applies, so the next failure is down
    // to the cell size.
    Block("Ground", -5, 5, -5, 5);
    settings->cellSize = 0.0f;
    EXPECT_FALSE(nav->BuildNow(*world));
    EXPECT_TRUE(log.ContainsError("cell sizes and agent height must be above 0"));
    EXPECT_FALSE(nav->Mesh());
    // With no mesh at all, agents must answer every query with a plain failure.
    NavMeshAgent* agent = Agent("Walker", {0, 0, 0});
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath({1, 0, 1}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_FALSE(agent->IsOnNavMesh());
}

}  // namespace
