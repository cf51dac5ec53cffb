// A waypoint group keeps its list equal to its children's waypoints, giving children without
// one a waypoint, by comparing counts each frame.
#include <gtest/gtest.h>

#include <vector>

#include "framework/npc/Waypoint.h"
#include "framework/npc/WaypointGroup.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Gaitwork::Npc::Waypoint;
using Gaitwork::Npc::WaypointGroup;

// Drives a group frame by frame and compares its list with the waypoints its children hold, read
// independently through the transforms.
class WaypointGroupTest : public Testing::EngineTest {
protected:
    // The children are parented before the component is added, so its first frame already sees all
    // of them.
    WaypointGroup* Group(int children) {
        Object* o = Make("Round");
        for (int i = 0; i < children; ++i) Child(*o);
        return o->AddComponent<WaypointGroup>();
    }
    // The name is taken before parenting, so the count excludes the new child: the first is "W1",
    // the next "W2".
    Object* Child(Object& group) {
        Object* c = Make("W" + std::to_string(group.GetTransform().ChildCount() + 1));
        c->GetTransform().SetParent(&group.GetTransform());
        return c;
    }
    // The waypoints of the group's children, in child order.
    static std::vector<Waypoint*> OfChildren(const WaypointGroup& g) {
        std::vector<Waypoint*> out;
        for (Transform* c : g.GetTransform().Children())
            out.push_back(c->GetObject().GetComponent<Waypoint>());
        return out;
    }
    // Raw pointers in list order, so comparing with OfChildren also catches reordered or repeated
    // entries.
    static std::vector<Waypoint*> List(const WaypointGroup& g) {
        std::vector<Waypoint*> out;
        for (const Ref<Waypoint>& w : g.waypoints) out.push_back(w.Get());
        return out;
    }
};

TEST_F(WaypointGroupTest, AGroupWithoutChildrenKeepsAnEmptyList) {
    WaypointGroup* g = Group(0);
    Frames(3);
    EXPECT_TRUE(g->waypoints.empty());
    EXPECT_EQ(g->waypointsColor, (Color{1, 0, 1, 1}));
}

TEST_F(WaypointGroupTest, ChildrenGetWaypointsInTheFirstFrameAndKeepThem) {
    WaypointGroup* g = Group(3);
    Object& second = g->GetTransform().Children()[1]->GetObject();
    auto* own = second.AddComponent<Waypoint>();  // one child brings its own
    Frames(1);
    const std::vector<Waypoint*> first = OfChildren(*g);
    for (Waypoint* w : first) EXPECT_NE(w, nullptr);
    EXPECT_EQ(first[1], own);
    EXPECT_EQ(List(*g), first);
    Frames(5);
    EXPECT_EQ(OfChildren(*g), first) << "no second waypoint on any child";
    // OfChildren takes a single component per child, so a duplicate beside the child's own
    // waypoint shows only in this count.
    EXPECT_EQ(second.GetComponents<Waypoint>().size(), 1u);
    EXPECT_EQ(List(*g), first);
}

TEST_F(WaypointGroupTest, AFourthChildGivesSevenEntriesForOneFrame) {
    WaypointGroup* g = Group(3);
    Frames(1);
    const std::vector<Waypoint*> old = List(*g);
    Child(g->GetObject());
    Frames(1);
    // The three old entries stay in front and all four children's waypoints follow, 3 + 4 = 7, so
    // the first three appear twice until the next frame.
    std::vector<Waypoint*> seven = old;
    for (Waypoint* w : OfChildren(*g)) seven.push_back(w);
    EXPECT_EQ(List(*g), seven);
    Frames(1);
    EXPECT_EQ(List(*g), OfChildren(*g));
    EXPECT_EQ(g->waypoints.size(), 4u);
}

TEST_F(WaypointGroupTest, ARemovedChildLeavesTheRemainingOnesInTheSameFrame) {
    WaypointGroup* g = Group(4);
    Frames(1);
    // Detaches W2 without destroying it, so its waypoint still exists and must leave the list
    // because of parentage alone. Taking a middle child means that merely dropping the last entry
    // would fail: W1, W3, W4 are expected.
    g->GetTransform().Children()[1]->SetParent(nullptr);
    Frames(1);
    EXPECT_EQ(List(*g), OfChildren(*g));
    EXPECT_EQ(g->waypoints.size(), 3u);
}

}  // namespace
