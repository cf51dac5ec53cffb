// The levels of the gameplay scene as the game builds them: what the man on foot can set off,
// the order in which the truck meets the volumes along its way, and the crane's hoist.
#include <algorithm>
#include <map>

#include "missions/AnimationEnable.h"
#include "missions/DropRock.h"
#include "missions/GoalPrompt.h"
#include "missions/GuideArrow.h"
#include "missions/L2Trigger.h"
#include "missions/L4.h"
#include "missions/ManControl.h"
#include "missions/MarkerRing.h"
#include "missions/RockDropAnimation.h"
#include "missions/RockPick.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "tests/shell/ShellFixture.h"

using namespace Engine;

namespace {

constexpr int kLevels = 5;

class LevelContentTest : public Testing::ShellTest {
protected:
    /// Loads the gameplay scene at a level and lets it settle.
    void Load(int level) {
        Start();
        LevelSelection::Levelno = level;
        world->LoadScene("GamePlay");
        Run(0.5);
        game = world->FindObjectOfType<GamePlay>();
        ASSERT_NE(game, nullptr);
        root = game->Levels[static_cast<size_t>(level)].Get();
        ASSERT_NE(root, nullptr);
    }
    /// An object of the level by its path below the root (switched off or not).
    Object* Part(std::string_view path) const {
        Transform* t = root->GetTransform().Find(path);
        return t ? &t->GetObject() : nullptr;
    }
    /// Every object of the level and below it, depth first.
    void Collect(Object& o, std::vector<Object*>& out) const {
        out.push_back(&o);
        for (Transform* child : o.GetTransform().Children()) Collect(child->GetObject(), out);
    }
    std::vector<Object*> Everything() const {
        std::vector<Object*> all;
        Collect(*root, all);
        return all;
    }
    /// Which objects of the level are switched on, by their place in the hierarchy.
    std::vector<bool> Switches() const {
        std::vector<bool> on;
        for (Object* o : Everything()) on.push_back(o->ActiveSelf());
        return on;
    }
    static bool IsMachineTrigger(const Object& o) {
        return o.GetComponent<L2Trigger>() || o.GetComponent<L4>() ||
               o.GetComponent<AnimationEnable>() || o.GetComponent<RockPick>() ||
               o.GetComponent<RockDropAnimation>() || o.GetComponent<DropRock>() ||
               o.Tag() == "Complete";
    }
    static Vec3 Centre(const Object& volume) {
        const BoxCollider* box = volume.GetComponent<BoxCollider>();
        return volume.GetTransform().TransformPoint(box ? box->center : Vec3(0.0f));
    }
    static bool Inside(const Object& volume, const Vec3& p) {
        const BoxCollider* box = volume.GetComponent<BoxCollider>();
        if (!box) return false;
        const Vec3 local = volume.GetTransform().InverseTransformPoint(p) - box->center;
        return std::abs(local.x) <= box->size.x / 2 && std::abs(local.y) <= box->size.y / 2 &&
               std::abs(local.z) <= box->size.z / 2;
    }
    /// Puts the man with his middle at a place, as if he had walked there.
    void PutMan(const Vec3& at) {
        Rigidbody* body = game->ManPlayer->GetComponentInChildren<Rigidbody>();
        ASSERT_NE(body, nullptr);
        body->SetPosition(at - Vec3(0, 0.9f, 0));
        Run(0.1);
    }

    GamePlay* game = nullptr;
    Object* root = nullptr;
};

// The man on foot walks into every volume meant for a machine (the loading bay, the crane's,
// the pick and drop volumes and the finish): none of them starts anything, whether it is on
// yet or not. He can still board the truck afterwards, and the truck still hands over to the
// excavator at the bay, so the level goes on.
TEST_F(LevelContentTest, TheManOnFootStartsNothingAndTheLevelGoesOnAfter) {
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        Load(level);
        const std::vector<bool> before = Switches();
        std::vector<Ref<Object>> volumes;
        for (Object* o : Everything())
            if (IsMachineTrigger(*o)) volumes.emplace_back(o);
        EXPECT_GE(volumes.size(), 5u);
        for (const Ref<Object>& volume : volumes) {
            if (!volume.Get()) continue;  // gone: a trigger that fired and destroyed itself
            const Vec3 centre = Centre(*volume);
            PutMan(centre);
            Run(1.0);
            PutMan(centre + Vec3(6, 0, 0));  // and out again, for the volumes that fire on leaving
            Run(1.5);
        }
        EXPECT_EQ(Switches(), before);
        EXPECT_TRUE(game->ManPlayer->ActiveSelf());
        EXPECT_FALSE(Shown("TransitionPanel"));

        Object* bay = Part("TruckStage/LoadingBayTrigger");
        ASSERT_NE(bay, nullptr) << "the bay is gone: the level cannot be finished";
        PutMan(Centre(*Part("HandOverTrigger")));
        Run(0.5);
        Object* truck = Part("DumpTruck");
        ASSERT_TRUE(truck->ActiveSelf());
        EXPECT_FALSE(game->ManPlayer->ActiveSelf());
        EXPECT_TRUE(bay->ActiveInHierarchy());
        truck->GetTransform().SetPositionAndRotation(Centre(*bay), bay->GetTransform().Rotation());
        Run(3.0);
        Object* excavator = Part("Excavator");
        EXPECT_TRUE(excavator->ActiveSelf());
        EXPECT_TRUE(Part("PickTrigger1")->ActiveSelf());
        EXPECT_EQ(Part("TruckStage/LoadingBayTrigger"), nullptr);
        // Nor does a machine set off the man's ring: the excavator driven back to it does not
        // bring the truck and its controls back.
        excavator->GetTransform().SetPosition(Centre(*Part("HandOverTrigger")) + Vec3(0, 0.5f, 0));
        Run(1.0);
        EXPECT_FALSE(truck->ActiveSelf());
        EXPECT_FALSE(Shown("VehicleControls"));
    }
}

// Along the truck's way from where it is parked, by the chevrons, to the loading bay: the
// order in which its front meets the volumes it must pass. Under the crane the hoist comes
// first (it takes the rock) and the lift starts further on; the bay comes last.
TEST_F(LevelContentTest, TheTruckMeetsTheHoistBeforeItsStartAndTheBayLast) {
    int cranes = 0;
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        Load(level);
        // The way a metre above the ground: the parked truck's body, the chevrons on the road,
        // the bay's floor.
        std::vector<Vec3> way{Part("DumpTruck")->GetTransform().Position()};
        const GuideArrow* arrow = Part("TruckStage/ArrowToBay")->GetComponent<GuideArrow>();
        ASSERT_NE(arrow, nullptr);
        for (const Ref<Object>& p : arrow->route)
            way.push_back(p->GetTransform().Position() + Vec3(0, 1, 0));
        way.push_back(Centre(*arrow->target.Get()) - Vec3(0, 0.5f, 0));
        std::vector<Object*> volumes;
        for (Object* o : Everything())
            if (o->GetComponent<L2Trigger>() || o->GetComponent<L4>() ||
                o->GetComponent<AnimationEnable>())
                volumes.push_back(o);
        // Metres along the way at which a volume is first met by the truck's front (its two
        // corners and its middle, a metre up), every 10 cm.
        std::map<Object*, float> met;
        float travelled = 0.0f;
        for (size_t i = 0; i + 1 < way.size(); ++i) {
            const Vec3 a = way[i], b = way[i + 1];
            const float length = glm::length(b - a);
            const Vec3 along = (b - a) / length, side(along.z, 0.0f, -along.x);
            for (float s = 0.0f; s < length; s += 0.1f) {
                const Vec3 front = a + along * (s + 4.1f);
                for (const Vec3& p : {front, front + side * 1.2f, front - side * 1.2f})
                    for (Object* v : volumes)
                        if (!met.count(v) && Inside(*v, p)) met[v] = travelled + s;
            }
            travelled += length;
        }
        float hoist = -1, start = -1, bay = -1;
        for (const auto& [v, at] : met) {
            if (v->GetComponent<L4>()) hoist = at;
            if (v->GetComponent<AnimationEnable>()) start = at;
            if (v->GetComponent<L2Trigger>()) bay = at;
        }
        EXPECT_EQ(met.size(), volumes.size()) << "a volume beside the way";
        ASSERT_GE(bay, 0.0f);
        for (const auto& [v, at] : met) EXPECT_LE(at, bay) << v->Name();
        if (hoist >= 0 || start >= 0) {
            ++cranes;
            EXPECT_GE(hoist, 0.0f);
            EXPECT_GT(start, hoist + 2.0f);
        }
    }
    EXPECT_EQ(cranes, 1);
}

// The hoist lowers its hook and lifts it again: all the while its cable ends where the hook
// begins, never hanging through it.
TEST_F(LevelContentTest, TheCraneCableEndsAtItsHook) {
    Load(2);
    Object* hoist = Part("TowerCrane/Hoist");
    ASSERT_NE(hoist, nullptr);
    hoist->SetActive(true);
    hoist->GetComponent<Animator>()->SetEnabled(true);
    const MeshRenderer* hook = Part("TowerCrane/Hoist/Hook")->GetComponent<MeshRenderer>();
    float lowest = 1e9f;
    for (int i = 0; i < 44; ++i) {
        SCOPED_TRACE(i);
        Run(0.25);
        const float hookTop = Vec3(hook->LocalToWorld() * Vec4(0, 0.5f, 0, 1)).y;  // a unit box
        // The cables of the hoist: the lowest end sits on the hook, and the cable from the
        // jib comes down to the hoist without a gap.
        float cableEnd = 1e9f, hookCableTop = -1e9f, jibCableEnd = 1e9f;
        for (Object* o : Everything()) {
            if ((o->Name() != "Cable" && o->Name() != "TopCable") || !o->ActiveInHierarchy())
                continue;
            const MeshRenderer* cable = o->GetComponent<MeshRenderer>();
            ASSERT_NE(cable, nullptr);
            // The unit cylinder runs from -1 to 1 along its axis.
            const Mat4 m = cable->LocalToWorld();
            const float a = Vec3(m * Vec4(0, -1, 0, 1)).y, b = Vec3(m * Vec4(0, 1, 0, 1)).y;
            cableEnd = std::min({cableEnd, a, b});
            if (o->Name() == "Cable") hookCableTop = std::max({hookCableTop, a, b});
            if (o->Name() == "TopCable") jibCableEnd = std::min({jibCableEnd, a, b});
        }
        EXPECT_NEAR(cableEnd, hookTop, 0.05f);
        EXPECT_GE(hookCableTop, jibCableEnd);
        lowest = std::min(lowest, hookTop);
    }
    // The hook went down to the rock and came back.
    EXPECT_LT(lowest, Vec3(hook->LocalToWorld() * Vec4(0, 0.5f, 0, 1)).y - 3.0f);
}

// The prompt by the cab shows while the man stands near the ring, and not once he has
// boarded.
TEST_F(LevelContentTest, ThePromptByTheCabShowsWhileTheManIsNear) {
    Load(1);
    Object* ring = Part("HandOverTrigger");
    const GoalPrompt* prompt = ring->GetComponent<GoalPrompt>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->Showing());
    PutMan(Centre(*ring) + Vec3(4, 0, 0));
    EXPECT_TRUE(prompt->Showing());
    PutMan(Centre(*ring));
    Run(0.5);
    EXPECT_FALSE(game->ManPlayer->ActiveSelf());
    EXPECT_FALSE(prompt->Showing());
}

// After the last drop the pick volume comes back, as the drop's steps say, but nothing marks
// the empty pile any more; the finish and its arrow show.
TEST_F(LevelContentTest, AfterTheLastDropOnlyTheFinishIsMarked) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Load(level);
        Object* drop = Part("FinalDropTrigger");
        ASSERT_NE(drop, nullptr);
        drop->SetActive(true);  // as the last rock's drop leaves it
        Object* probe = world->CreateObject("Probe");
        probe->AddComponent<SphereCollider>()->radius = 0.3f;
        probe->AddComponent<Rigidbody>()->isKinematic = true;
        probe->GetTransform().SetPosition(Centre(*drop) + Vec3(0, 10, 0));
        Run(0.1);
        probe->GetTransform().SetPosition(Centre(*drop));
        Run(3.0);
        const int last = level == 0 ? 1 : 2;
        EXPECT_TRUE(Part("PickTrigger" + std::to_string(last))->ActiveSelf());
        EXPECT_TRUE(Part("CompleteMarker")->ActiveSelf());
        // Every ring and arrow at the pile (the pick places lie within a few metres of it).
        const Vec3 pile = Part("RockPile")->GetTransform().Position();
        for (Object* o : Everything()) {
            const Vec3 d = o->GetTransform().Position() - pile;
            if (d.x * d.x + d.z * d.z > 8.0f * 8.0f) continue;
            if (const GuideArrow* arrow = o->GetComponent<GuideArrow>()) {
                EXPECT_FALSE(arrow->Shown() && o->ActiveInHierarchy()) << o->Name();
            }
            if (o->GetComponent<MarkerRing>()) {
                for (const MeshRenderer* mesh : o->GetComponents<MeshRenderer>())
                    EXPECT_FALSE(mesh->Enabled() && o->ActiveInHierarchy()) << o->Name();
            }
        }
        EXPECT_TRUE(Part("ArrowToFinish")->GetComponent<GuideArrow>()->Shown());
    }
}

}  // namespace
