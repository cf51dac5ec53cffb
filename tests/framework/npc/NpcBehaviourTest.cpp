// Computer-controlled workers (copies of the shipped worker template) patrolling waypoint groups
// on a navigation mesh built from a floor: the claims, the order of names, unreachable and empty
// groups, the fallback destination, the weapon and aim requests, the ragdoll, and the body that
// the agent steers without fighting it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/HumanoidCore.h"
#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/npc/AlertOnDamage.h"
#include "framework/npc/GiveWay.h"
#include "framework/npc/NpcBehaviour.h"
#include "framework/npc/Waypoint.h"
#include "framework/npc/WaypointGroup.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/framework/core/CharacterFixture.h"

namespace {

using namespace Engine;
using Gaitwork::Npc::NpcBehaviour;
using Gaitwork::Npc::Waypoint;
using Gaitwork::Npc::WaypointGroup;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::RagdollHelper;
using AITarget = NpcBehaviour::AITarget;

// Tests find these entries in the log by their text, so a change of wording in the behaviour has
// to be made here too.
constexpr const char* kNoWaypoint = "[NextWaypoint] Could not set next waypoint!";
constexpr const char* kOffMesh = "[NpcBehaviour] Npc is not on a nav mesh.";

// A test adds its boxes, bakes, makes its groups and only then its workers. Group runs a frame, so
// a worker made before it would already have started, while one made after it can still be given
// another aiType before its first frame.
class NpcTest : public Testing::CharacterTest {
protected:
    // The floor is laid in the constructor, so it is there before a test body adds boxes or bakes.
    NpcTest() { Floor(); }

    // The mesh of the floor and whatever boxes the test has added.
    void Bake() {
        // The mesh is built from the geometry present at this call, so boxes have to be added
        // before it.
        auto* s = world->CreateObject("Navigation")->AddComponent<NavMeshSettings>();
        s->agentRadius = 0.4f;
        s->agentHeight = 1.8f;
        // A failed ASSERT returns from Bake alone; the test that called it is marked as failed but
        // runs on.
        ASSERT_TRUE(NavigationSystem::Of(*world)->BuildNow(*world));
    }
    // A group whose children, named as given, stand at the given points; its list is filled
    // by its first frame.
    WaypointGroup* Group(const std::string& name,
                         const std::vector<std::pair<std::string, Vec3>>& points) {
        Object* g = world->CreateObject(name);
        for (const auto& [child, at] : points) {
            Object* w = world->CreateObject(child);
            // Parented first and placed second, so the position given is the last thing to decide
            // where the waypoint stands.
            w->GetTransform().SetParent(&g->GetTransform());
            w->GetTransform().SetPosition(at);
        }
        // The component is added after the children, so that its first frame, run just below,
        // finds them all.
        auto* group = g->AddComponent<WaypointGroup>();
        Frames(1);
        return group;
    }
    // A copy of the worker (or another character) template standing at `at`, not yet started.
    NpcBehaviour* Worker(const Vec3& at, const char* kind = "Characters/Worker") {
        Object* original = Resources::LoadTemplate(*world, kind);
        // ASSERT_NE works only in functions returning void, so a missing template is recorded with
        // EXPECT_NE and the null is handed back to the caller.
        EXPECT_NE(original, nullptr);
        if (!original) return nullptr;
        return world->Instantiate(*original, at, Identity())->GetComponent<NpcBehaviour>();
    }
    // Having no waypoint counts as a heading of its own, so Visits lists the time before the first
    // selection as its first entry.
    static std::string Heading(const NpcBehaviour& npc) {
        const Waypoint* w = npc.nextWaypoint.Get();
        return w ? w->GetObject().Name() : "";
    }
    // The character's movement is measured on the animator's transform, where the agent sits too,
    // and not on the root that carries NpcBehaviour. It needs humanoidCore and its playerAnimator
    // to be set.
    static Transform& Body(const NpcBehaviour& npc) {
        return npc.humanoidCore->playerAnimator->GetTransform();
    }
    // The waypoints one worker heads for, in order, over `seconds`.
    std::vector<std::string> Visits(NpcBehaviour& npc, float seconds) {
        std::vector<std::string> seen;
        for (int f = 0; f < static_cast<int>(seconds / kStep); ++f) {
            // The heading is read before the frame is run, so the first entry shows the worker not
            // yet started. Only changes are kept: W1, W1, W10, W10, W1 becomes W1, W10, W1. A
            // change made by the very last frame is not recorded.
            if (seen.empty() || seen.back() != Heading(npc)) seen.push_back(Heading(npc));
            Frames(1);
        }
        return seen;
    }
};

TEST_F(NpcTest, TheTemplateIsAComputerControlledCharacterWithItsAgentOnTheBody) {
    Bake();
    NpcBehaviour* npc = Worker(Vec3(0, 0, 0));
    ASSERT_NE(npc, nullptr);
    // Set before the first frame, so the worker starts idle and needs no waypoint group.
    npc->aiType = AITarget::Idle;
    Frames(1);
    HumanoidCore& core = *npc->humanoidCore;
    EXPECT_EQ(&core, npc->GetComponent<HumanoidCore>());
    EXPECT_EQ(core.humanoidType, HumanoidCore::HumanoidType::Npc);
    EXPECT_EQ(npc->GetObject().Tag(), "Npc");
    ASSERT_TRUE(npc->agent);
    EXPECT_EQ(&npc->agent->GetObject(), &Body(*npc).GetObject());
    // These three together describe an agent at rest: it follows the body, does not steer it and
    // is stopped. On patrol updatePosition is true and isStopped false, as the Kill test checks.
    EXPECT_TRUE(npc->agent->followBody);
    EXPECT_FALSE(npc->agent->updatePosition);
    EXPECT_TRUE(npc->agent->isStopped);
    EXPECT_EQ(npc->agentRotationSpeed, 5.0f);
    EXPECT_FALSE(npc->switchWeapon);
    EXPECT_FALSE(npc->aim);
}

// With three waypoints and two workers one waypoint is free at each moment, so a worker that
// arrives can move on without waiting for the other.
TEST_F(NpcTest, TwoWorkersOnThreeWaypointsNeverClaimTheSameOne) {
    Bake();
    Group("Round", {{"A", {-6, 0, -6}}, {"B", {6, 0, -6}}, {"C", {0, 0, 7}}});
    NpcBehaviour* one = Worker(Vec3(-6, 0, -6));
    NpcBehaviour* two = Worker(Vec3(6, 0, -6));
    int changes[2] = {0, 0};
    std::string last[2];
    // Both heights start at the floor's level, 0, so they change only when a body goes below or
    // above it.
    float worstGap = 0.0f, lowest = 0.0f, highest = 0.0f;
    for (int f = 0; f < 30 * 50; ++f) {
        Frames(1);
        int claimed = 0;
        for (const Ref<Waypoint>& w : one->waypoints->waypoints) {
            if (!w->isOccupied) continue;
            ++claimed;
            const Object* by = w->occupiedBy.Get();
            ASSERT_TRUE(by == &one->GetObject() || by == &two->GetObject()) << f;
            // Checked from the waypoint back to its holder: a claim left behind by a worker that
            // has moved on would fail here, since the holder's nextWaypoint is already another
            // one.
            const NpcBehaviour* holder = by->GetComponent<NpcBehaviour>();
            EXPECT_EQ(holder->nextWaypoint.Get(), w.Get())
                << "a claim its holder forgot, frame " << f;
        }
        // One claim for each worker. A claim not released on moving on would give 3, a worker
        // without a target 1.
        ASSERT_EQ(claimed, 2) << f;
        ASSERT_NE(one->nextWaypoint.Get(), two->nextWaypoint.Get()) << f;
        int i = 0;
        for (NpcBehaviour* npc : {one, two}) {
            // The first selection counts as a change as well, so the 4 required below are the
            // first claim and three moves onward.
            if (Heading(*npc) != last[i]) ++changes[i];
            last[i] = Heading(*npc);
            // One body, one mover: the agent stays with the body, which stays on the floor.
            const Vec3 body = Body(*npc).Position();
            // The first frames are left out of the gap, to let the worker start and the agent
            // settle on the body.
            if (f > 10)
                worstGap =
                    std::max(worstGap, Distance(body, npc->agent->GetTransform().Position()));
            lowest = std::min(lowest, body.y);
            highest = std::max(highest, body.y);
            ++i;
        }
    }
    EXPECT_GE(changes[0], 4) << "the first worker went round";
    EXPECT_GE(changes[1], 4) << "the second worker went round";
    EXPECT_LT(worstGap, 0.01f);
    EXPECT_GT(lowest, -0.05f);
    EXPECT_LT(highest, 0.2f);
}

// Text order compares character by character: W1 is the beginning of W10 and so comes before it,
// and W10 comes before W2 because 1 sorts before 2. The children are created as W2, W1, W10, so
// neither creation order nor numeric order would pass.
TEST_F(NpcTest, WaypointsAreVisitedInTheTextOrderOfTheirNames) {
    Bake();
    Group("Round", {{"W2", {0, 0, 6}}, {"W1", {0, 0, -6}}, {"W10", {6, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(0, 0, -6));
    const std::vector<std::string> seen = Visits(*npc, 16.0f);
    // Asserted first, because begin() + 5 on a shorter list would run past its end.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
              (std::vector<std::string>{"", "W1", "W10", "W2", "W1"}));
}

TEST_F(NpcTest, AnUnreachableWaypointIsSkippedAndTheRoundWrapsToTheFirst) {
    Box(Vec3(30, -0.5f, 0), Vec3(6, 1, 6));  // an island no path reaches
    Bake();
    WaypointGroup* g = Group("Round", {{"W1", {-6, 0, 0}}, {"W2", {6, 0, 0}}, {"W3", {30, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(-6, 0, 0));
    const std::vector<std::string> seen = Visits(*npc, 12.0f);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"", "W1", "W2", "W1"}));
    for (const std::string& name : seen) EXPECT_NE(name, "W3");
    // The group's list is in name order, so index 2 is W3. Trying it and finding no path must not
    // leave a claim on it.
    EXPECT_FALSE(g->waypoints[2]->isOccupied);
}

TEST_F(NpcTest, AnEmptyGroupCountsAsNearestAndGivesTheSelectionError) {
    Bake();
    WaypointGroup* empty = Group("Far And Empty", {});
    // About 707 units from the worker, while the other group has a waypoint 1 unit away; the empty
    // group is still the one chosen.
    empty->GetTransform().SetPosition(Vec3(500, 0, 500));
    Group("Near", {{"W1", {1, 0, 0}}, {"W2", {2, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(0, 0, 0));
    Frames(3);
    EXPECT_EQ(npc->waypoints.Get(), empty);
    EXPECT_FALSE(npc->nextWaypoint);
    // An arrived patrol selects again every frame, and so logs again.
    EXPECT_GE(log.Count(kNoWaypoint), 3u);
}

TEST_F(NpcTest, WithoutAnyPathYetTheFallbackDestinationIsTheOrigin) {
    Bake();
    NpcBehaviour* npc = Worker(Vec3(4, 0, 4));
    npc->aiType = AITarget::Idle;
    Frames(1);
    NavMeshAgent& agent = *npc->agent;
    EXPECT_EQ(npc->LastCorrectDestination(), Vec3(0.0f));
    // The second argument becomes the agent's isStopped. With no path to the point, the agent is
    // sent to the last correct destination instead, which is still the origin.
    npc->SetAgentDestination(Vec3(800, 0, 800), false);  // far off the mesh
    EXPECT_TRUE(agent.HasDestination());
    EXPECT_LT(Length(agent.Destination()), 0.3f);
    EXPECT_FALSE(agent.isStopped);

    // A reachable point is remembered as the last correct destination even when the agent is told
    // to stop, so the next failed request falls back to it.
    npc->SetAgentDestination(Vec3(5, 0, -3), true);
    EXPECT_EQ(npc->LastCorrectDestination(), Vec3(5, 0, -3));
    EXPECT_TRUE(agent.isStopped);
    // Passing false also clears the stopped flag, so the call without a destination below would
    // show if it wrongly applied its true.
    npc->SetAgentDestination(Vec3(800, 0, 800), false);
    EXPECT_LT(Distance(agent.Destination(), Vec3(5, 0, -3)), 0.3f);
    // No destination changes nothing, not even the stopped flag.
    npc->SetAgentDestination(std::nullopt, true);
    EXPECT_FALSE(agent.isStopped);
    EXPECT_LT(Distance(agent.Destination(), Vec3(5, 0, -3)), 0.3f);
}

TEST_F(NpcTest, TheWeaponRequestIsOneShotAndTheAimIsHeldWhileSet) {
    Bake();
    NpcBehaviour* npc = Worker(Vec3(0, 0, 0), "Characters/Guard");
    npc->aiType = AITarget::Idle;
    Frames(1);
    HumanoidCore& core = *npc->humanoidCore;
    ASSERT_EQ(core.WeaponCount(), 1) << "the guard starts with its rifle";
    const Gaitwork::Weapon::WeaponBase* rifle = core.humanoidInventory->weapons[0].Get();
    ASSERT_NE(rifle, nullptr);
    // Owning the rifle is not the same as holding it: it is in the inventory but stays holstered
    // until a request comes.
    EXPECT_FALSE(core.equippedWeapon);
    npc->switchWeapon = true;
    Frames(1);
    EXPECT_FALSE(npc->switchWeapon);
    EXPECT_TRUE(core.equippedWeapon);
    EXPECT_EQ(core.currentWeaponID, 0);
    EXPECT_EQ(core.currentWeapon.Get(), rifle);
    // Taken once: holstered again, the weapon stays holstered while no request comes.
    core.ToggleWeapon();
    Frames(5);
    EXPECT_FALSE(core.equippedWeapon);
    npc->switchWeapon = true;
    Frames(1);
    EXPECT_TRUE(core.equippedWeapon);
    npc->aim = true;
    for (int f = 0; f < 5; ++f) {
        // Cleared before each frame, so finding it true afterwards shows that the behaviour writes
        // it every frame and not only when aim changes.
        core.isAiming = false;  // whatever else writes it, the request wins each frame
        Frames(1);
        EXPECT_TRUE(core.isAiming) << f;
    }
    npc->aim = false;
    Frames(1);
    EXPECT_FALSE(core.isAiming);
    // A dead character takes no requests.
    core.humanoidStatus = HumanoidCore::Status::Dead;
    // The status alone was set, without Kill or a ragdoll, so it is what blocks the requests. The
    // flag stays raised because nobody takes it; a living character would have cleared it within
    // one frame.
    npc->switchWeapon = true;
    npc->aim = true;
    Frames(2);
    EXPECT_TRUE(npc->switchWeapon);
    EXPECT_FALSE(core.isAiming);
}

TEST_F(NpcTest, AWorkerThatFallsIntoRagdollStopsForGood) {
    Bake();
    Group("Round", {{"W1", {-8, 0, 0}}, {"W2", {8, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(-8, 0, 0));
    Frames(100);
    HumanoidCore& core = *npc->humanoidCore;
    RagdollHelper& ragdoll = *core.ragdollHelper;
    ASSERT_GT(Distance(Body(*npc).Position(), Vec3(-8, 0, 0)), 1.0f) << "it was on its way";
    core.ToggleRagdoll();
    ASSERT_EQ(ragdoll.state, RagdollHelper::RagdollState::ragdolled);
    // Here the behaviour notices the ragdoll in its next frame, so one has to run before the type
    // is checked; Kill, tested further down, needs none.
    Frames(1);
    EXPECT_EQ(npc->aiType, AITarget::Idle);
    Frames(100);
    core.ToggleRagdoll();  // gets up
    // The limit of 400 frames keeps a character that never gets up from hanging the test; the
    // assertion after the loop then reports it.
    for (int f = 0; f < 400 && ragdoll.state != RagdollHelper::RagdollState::animated; ++f)
        Frames(1);
    ASSERT_EQ(ragdoll.state, RagdollHelper::RagdollState::animated) << "up again";
    // A short wait lets the body settle before its position is taken as the reference for standing
    // still.
    Frames(25);
    const Vec3 up = Body(*npc).Position();
    Frames(150);
    EXPECT_EQ(npc->aiType, AITarget::Idle);
    EXPECT_LT(Distance(Body(*npc).Position(), up), 0.05f) << "it does not walk on";
    EXPECT_TRUE(npc->agent->isStopped);
}

TEST_F(NpcTest, WithNoFreeReachableWaypointTheWorkerWaitsAndLooksAgain) {
    Box(Vec3(30, -0.5f, 0), Vec3(8, 1, 8));  // the worker's island
    Bake();
    WaypointGroup* g = Group("Round", {{"W1", {-6, 0, 0}}, {"W2", {6, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(30, 0, 0));
    Frames(100);
    // Logged once in 100 frames although the worker keeps looking, unlike the error of an empty
    // group, which repeats with each selection.
    EXPECT_EQ(log.Count("finds no free waypoint with a path in \"Round\""), 1u);
    EXPECT_FALSE(npc->nextWaypoint);
    EXPECT_LT(Distance(Body(*npc).Position(), Vec3(30, 0, 0)), 0.1f) << "it waits where it is";

    // Two waypoints on its island: it goes.
    for (const Vec3& at : {Vec3(28, 0, -2), Vec3(32, 0, 2)}) {
        // The child count is read before the new object is parented: 2 + 1 gives W3, then 3 + 1
        // gives W4.
        Object* w = world->CreateObject("W" + std::to_string(g->GetTransform().ChildCount() + 1));
        w->GetTransform().SetParent(&g->GetTransform());
        w->GetTransform().SetPosition(at);
    }
    const std::vector<std::string> seen = Visits(*npc, 6.0f);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "W3"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "W4"), seen.end());
}

TEST_F(NpcTest, AWorkerStepsOutOfTheWayOfTheVehicleThePlayerDrives) {
    Bake();
    // The round lies along the lane the vehicle comes down.
    Group("Round", {{"W1", {0, 0, -1.5f}}, {"W2", {0, 0, 1.5f}}});
    NpcBehaviour* npc = Worker(Vec3(0, 0, -1.5f));
    ASSERT_NE(npc->GetComponent<Gaitwork::Npc::GiveWay>(), nullptr);
    Frames(50);
    Object* truck = world->CreateObject("Truck");
    truck->GetTransform().SetPosition(Vec3(0, 1, -19));
    auto* body = truck->AddComponent<Rigidbody>();
    // Without gravity the truck keeps its height and needs no wheels or ground contact to travel.
    body->useGravity = false;
    auto* controller = truck->AddComponent<VehicleController>();
    Frames(1);
    controller->TakeControl();
    ASSERT_EQ(VehicleController::ActivePlayer(*world), controller);
    float closest = 100.0f;
    for (int f = 0; f < 4 * 50; ++f) {
        // Set anew each frame so that nothing slows the truck. At 50 frames a second the 200
        // frames carry it 32 units, from z -19 to about 13.
        body->SetVelocity(Vec3(0, 0, 8));
        Frames(1);
        const Vec3 t = truck->GetTransform().Position(), w = Body(*npc).Position();
        // The sideways distance counts only while the two are within 3 units along the lane. If
        // they never came level, closest would stay 100 and pass, which is why the truck's passage
        // is asserted next.
        if (std::abs(t.z - w.z) < 3.0f) closest = std::min(closest, std::abs(t.x - w.x));
    }
    ASSERT_GT(truck->GetTransform().Position().z, 10.0f) << "the truck went past";
    EXPECT_GT(closest, 2.5f) << "out of the truck's lane while it passed";
    // Giving way does not change the type, so the patrol needs nothing to switch it back on.
    EXPECT_EQ(npc->aiType, AITarget::Waypoints);
    Frames(200);
    EXPECT_LT(std::abs(Body(*npc).Position().x), 1.0f) << "back on its round";
}

// The death itself stops the patrol, before the behaviour's next frame: idle, the agent on the
// body stopped and no longer steering, no movement input.
TEST_F(NpcTest, KillStopsAPatrollingWorkerAtOnce) {
    Bake();
    Group("Round", {{"W1", {-8, 0, 0}}, {"W2", {8, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(-8, 0, 0));
    Frames(60);
    HumanoidCore& core = *npc->humanoidCore;
    NavMeshAgent& agent = *npc->agent;
    ASSERT_EQ(npc->aiType, AITarget::Waypoints);
    ASSERT_TRUE(agent.updatePosition);
    ASSERT_FALSE(agent.isStopped);
    ASSERT_NE(core.YAxis(), 0.0f) << "it was on its way";
    // A patrol may leave the sideways input at zero, so it is set by hand to show that the death
    // clears this axis too.
    core.SetXAxis(0.5f);
    npc->GetComponent<Gaitwork::Player::HumanoidHealth>()->Kill();
    EXPECT_EQ(npc->aiType, AITarget::Idle);
    EXPECT_TRUE(agent.isStopped);
    EXPECT_FALSE(agent.updatePosition);
    EXPECT_EQ(core.XAxis(), 0.0f);
    EXPECT_EQ(core.YAxis(), 0.0f);
    EXPECT_TRUE(core.ragdollHelper->ragdolled());
}

TEST_F(NpcTest, ADeadWorkerStaysIdleWhenRevived) {
    Bake();
    Group("Round", {{"W1", {-8, 0, 0}}, {"W2", {8, 0, 0}}});
    NpcBehaviour* npc = Worker(Vec3(-8, 0, 0));
    Frames(60);
    auto& health = *npc->GetComponent<Gaitwork::Player::HumanoidHealth>();
    // Taken before the damage, so that the claim can be checked on this same waypoint after the
    // death.
    const Waypoint* claimed = npc->nextWaypoint.Get();
    ASSERT_NE(claimed, nullptr);
    health.Damage(1000);
    Frames(2);
    EXPECT_EQ(npc->aiType, AITarget::Idle);
    EXPECT_TRUE(npc->agent->isStopped);
    EXPECT_FALSE(npc->agent->updatePosition);
    EXPECT_EQ(npc->humanoidCore->YAxis(), 0.0f);
    EXPECT_TRUE(claimed->isOccupied) << "the dead keep their claim";
    Frames(100);
    // Reviving brings the body up from the ragdoll but does not restore the Waypoints type that
    // the death replaced with Idle.
    health.Revive();
    for (int f = 0; f < 400 && npc->humanoidCore->ragdollHelper->ragdolled(); ++f) Frames(1);
    Frames(25);
    const Vec3 up = Body(*npc).Position();
    Frames(150);
    EXPECT_EQ(npc->aiType, AITarget::Idle);
    EXPECT_LT(Distance(Body(*npc).Position(), up), 0.05f);
}

TEST_F(NpcTest, AShotGuardDrawsAndAimsWhereItStandsThenPatrolsOn) {
    Bake();
    Group("Round", {{"W1", {-8, 0, 0}}, {"W2", {8, 0, 0}}});
    NpcBehaviour* guard = Worker(Vec3(-8, 0, 0), "Characters/Guard");
    auto* alert = guard->GetComponent<Gaitwork::Npc::AlertOnDamage>();
    ASSERT_NE(alert, nullptr);
    // Fixed here because the frame counts below depend on it. At 50 frames a second the aim is
    // last checked 87 frames after the hit, 1.74 s, and the end of the alert after 137, 2.74 s.
    alert->alertTime = 2.0f;
    Frames(75);
    HumanoidCore& core = *guard->humanoidCore;
    EXPECT_FALSE(core.isAiming);
    // A wound and not a death: a dead guard would take neither the weapon request nor the aim.
    guard->GetComponent<Gaitwork::Player::HumanoidHealth>()->Damage(10);
    Frames(2);
    EXPECT_TRUE(alert->Alerted());
    EXPECT_FALSE(guard->switchWeapon) << "the weapon request was taken";
    EXPECT_TRUE(core.equippedWeapon) << "it drew its rifle";
    Frames(25);
    EXPECT_TRUE(core.isAiming);
    const Vec3 standing = Body(*guard).Position();
    Frames(60);
    EXPECT_TRUE(core.isAiming);
    EXPECT_LT(Distance(Body(*guard).Position(), standing), 0.05f) << "it stands while it aims";
    Frames(50);  // the alert is over
    EXPECT_FALSE(alert->Alerted());
    EXPECT_FALSE(core.isAiming);
    Frames(50);
    EXPECT_GT(Distance(Body(*guard).Position(), standing), 1.0f) << "on its round again";
}

TEST_F(NpcTest, AWorkerOffTheMeshSaysSo) {
    // No mesh at all: nothing stands on one.
    NpcBehaviour* npc = Worker(Vec3(0, 0, 0));
    // An idle worker looks for no waypoints, so the missing mesh is what it has to report.
    npc->aiType = AITarget::Idle;
    log.Expect(LogLevel::Error, kOffMesh);
    Frames(3);
    // Three frames but one entry: the error is not repeated while the worker stays off the mesh.
    EXPECT_EQ(log.Count(kOffMesh), 1u);
}

TEST_F(NpcTest, AWorkerWithoutItsCoreSaysSoAndStaysStill) {
    Bake();
    NpcBehaviour* npc = Worker(Vec3(0, 0, 0));
    Object& root = npc->GetObject();
    Object* bare = world->CreateObject("Bare");
    // Switched off while the component is added, so the behaviour comes to life only with
    // SetActive(true), its humanoidCore still null.
    bare->SetActive(false);
    auto* lone = bare->AddComponent<NpcBehaviour>();
    bare->SetActive(true);
    log.Expect(LogLevel::Error, "[NpcBehaviour] \"Bare\": humanoidCore is not set");
    npc->aiType = AITarget::Idle;
    Frames(3);
    // Without its core the behaviour never gets an agent, so code reading agent has to allow for
    // null. The complete worker beside it stays active.
    EXPECT_FALSE(lone->agent);
    EXPECT_TRUE(root.ActiveSelf());
}

}  // namespace
