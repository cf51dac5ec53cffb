#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Part : public Behaviour {
    SW_COMPONENT(Part, Behaviour)
public:
    int value = 0;
    Ref<Object> buddy;
    Ref<Part> other;
    std::vector<Ref<Object>> list;
};
SW_REFLECT(Part) {
    type.Field("value", &Part::value);
    type.Field("buddy", &Part::buddy);
    type.Field("other", &Part::other);
    type.Field("list", &Part::list);
}

class SpecialPart : public Part {
    SW_COMPONENT(SpecialPart, Part)
};
SW_REFLECT(SpecialPart) {}

class Objects : public Testing::EngineTest {};

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Objects, RefsReadEmptyAfterDestroyAndSlotsAreNotConfused) {
    Object* a = Make("a");
    Ref<Object> ra = a;
    Ref<Part> rp = a->AddComponent<Part>();
    world->Destroy(a);
    Frames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    EXPECT_EQ(ra.Get(), nullptr);
    // A new object may reuse the slot; the old reference must not see it.
    Object* b = Make("b");
    EXPECT_FALSE(ra);
    EXPECT_NE(ra.Get(), b);
}

TEST_F(Objects, ComponentLookupsOnSelfChildrenAndParents) {
    Object* root = Make("root");
    Object* mid = Make("mid", root);
    Object* leaf = Make("leaf", mid);
    auto* sp = leaf->AddComponent<SpecialPart>();
    auto* p = mid->AddComponent<Part>();
    EXPECT_EQ(root->GetComponentInChildren<Part>(), p);
    EXPECT_EQ(root->GetComponentInChildren<SpecialPart>(), sp);
    EXPECT_EQ(root->GetComponentsInChildren<Part>().size(), 2u);
    EXPECT_EQ(leaf->GetComponentInParent<Part>(), sp);
    EXPECT_EQ(leaf->GetComponentInParent<Behaviour>(), sp);
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Part>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Part>(true), p);
    EXPECT_EQ(world->FindObjectsOfType<Part>().size(), 0u);
    EXPECT_EQ(world->FindObjectsOfType<Part>(true).size(), 2u);
    EXPECT_EQ(root->FindChild("mid/leaf"), leaf);
    EXPECT_EQ(root->FindChild("mid/nothing"), nullptr);
}

TEST_F(Objects, WorldAndLocalPlacement) {
    Object* parent = Make("parent");
    Transform& pt = parent->GetTransform();
    pt.SetPosition({10, 0, 0});
    pt.SetRotation(Euler(0, 90, 0));
    pt.SetLocalScale({2, 2, 2});
    Object* child = Make("child", parent);
    Transform& ct = child->GetTransform();
    ct.SetLocalPosition({0, 0, 1});
    // Local forward of the parent is world +X; scaled by 2.
    ExpectNear(ct.Position(), {12, 0, 0});
    ExpectNear(pt.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(pt.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(pt.TransformDirection(Axis::Forward), Axis::Right);
    ExpectNear(pt.InverseTransformDirection(Axis::Right), Axis::Forward);
    ExpectNear(pt.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(ct.Forward(), Axis::Right);

    ct.SetPosition({10, 4, 0});
    ExpectNear(ct.LocalPosition(), {0, 2, 0});

    // Re-parenting keeps the world placement, or the local one.
    ct.SetParent(nullptr, true);
    ExpectNear(ct.Position(), {10, 4, 0});
    ct.SetParent(&pt, false);
    ExpectNear(ct.LocalPosition(), {10, 4, 0});
    EXPECT_EQ(&ct.Root(), &pt);
}

TEST_F(Objects, WorldPlacementFollowsEveryAncestorMove) {
    Transform& root = Make("root")->GetTransform();
    Transform& mid = Make("mid", &root.GetObject())->GetTransform();
    Transform& leaf = Make("leaf", &mid.GetObject())->GetTransform();
    leaf.SetLocalPosition({0, 1, 0});
    ExpectNear(leaf.Position(), {0, 1, 0});
    const uint64_t seen = leaf.ChangeCount();
    EXPECT_EQ(leaf.ChangeCount(), seen);  // reading changes nothing

    root.SetPosition({5, 0, 0});
    EXPECT_GT(leaf.ChangeCount(), seen);
    ExpectNear(mid.Position(), {5, 0, 0});  // cleans the chain above the leaf only
    root.SetPosition({7, 0, 0});
    mid.SetLocalRotation(Euler(0, 0, 90));
    ExpectNear(leaf.Position(), {6, 0, 0});
    const uint64_t later = leaf.ChangeCount();
    leaf.SetParent(nullptr);
    EXPECT_GT(leaf.ChangeCount(), later);
    ExpectNear(leaf.Position(), {6, 0, 0});
}

TEST_F(Objects, ReparentingUnderAnInactiveParentSwitchesOff) {
    Object* off = Make("off");
    off->SetActive(false);
    Object* o = Make("o");
    o->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(o->ActiveInHierarchy());
    o->GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o->ActiveInHierarchy());
}

TEST_F(Objects, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    Object* tmpl = world->CreateDormant("Crate");
    Object* lid = world->CreateDormant("Lid", tmpl);
    Object* outside = Make("outside");
    auto* p = tmpl->AddComponent<Part>();
    p->value = 7;
    p->buddy = lid;
    p->list = {Ref<Object>(lid), Ref<Object>(outside)};
    auto* lp = lid->AddComponent<Part>();
    p->other = lp;
    tmpl->SetTag("Item");

    Object* copy = world->Instantiate(*tmpl, {1, 2, 3}, Euler(0, 90, 0));
    auto* cp = copy->GetComponent<Part>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->value, 7);
    EXPECT_EQ(copy->Tag(), "Item");
    Object* copyLid = copy->FindChild("Lid");
    ASSERT_NE(copyLid, nullptr);
    EXPECT_EQ(cp->buddy.Get(), copyLid);
    EXPECT_EQ(cp->other.Get(), copyLid->GetComponent<Part>());
    EXPECT_EQ(cp->list[0].Get(), copyLid);
    EXPECT_EQ(cp->list[1].Get(), outside);
    ExpectNear(copy->GetTransform().Position(), {1, 2, 3});
    EXPECT_TRUE(copy->ActiveInHierarchy());
    // The original stays dormant: never found, never run.
    EXPECT_EQ(world->Find("Crate"), copy);
    EXPECT_EQ(world->FindObjectsOfType<Part>().size(), 2u);
}

TEST_F(Objects, FindByNameAndTagSkipInactive) {
    Object* a = Make("a");
    a->SetTag("Complete");
    EXPECT_EQ(world->FindWithTag("Complete"), a);
    a->SetActive(false);
    EXPECT_EQ(world->FindWithTag("Complete"), nullptr);
    EXPECT_EQ(world->Find("a"), nullptr);
}

TEST_F(Objects, LayerOutsideRangeIsRejected) {
    Object* a = Make("a");
    a->SetLayer(31);
    a->SetLayer(32);
    EXPECT_EQ(a->Layer(), 31);
    EXPECT_TRUE(log.ContainsError("outside 0..31"));
}

TEST_F(Objects, DestroyedObjectsFreeTheirHandles) {
    const size_t before = HandleTable::LiveCount();
    for (int i = 0; i < 100; ++i) Make("x")->AddComponent<Part>();
    EXPECT_EQ(HandleTable::LiveCount(), before + 200);
    for (const auto& o : world->Objects()) world->Destroy(o.get());
    Frames(1);
    EXPECT_EQ(HandleTable::LiveCount(), before);
}

// Destroys leave gaps in the object list that are closed later: the list keeps its order,
// its count and its lookups right through both.
TEST_F(Objects, DestroysKeepTheObjectListInOrder) {
    std::vector<Object*> made;
    for (int i = 0; i < 300; ++i) made.push_back(Make("o" + std::to_string(i)));
    made[0]->AddComponent<Part>()->buddy = made[299];
    for (int round = 0; round < 3; ++round) {
        // Every other survivor, except the first and the last.
        std::vector<Object*> kept;
        for (size_t i = 0; i < made.size(); ++i) {
            if (i % 2 == 1 && i + 1 < made.size())
                world->Destroy(made[i]);
            else
                kept.push_back(made[i]);
        }
        Frames(1);
        made = kept;
        std::vector<Object*> listed;
        for (const auto& o : world->Objects()) listed.push_back(o.get());
        EXPECT_EQ(listed, made);
        EXPECT_EQ(world->Objects().size(), made.size());
        EXPECT_EQ(world->Find("o299"), made.back());
    }
    EXPECT_EQ(made[0]->GetComponent<Part>()->buddy.Get(), made.back());
    for (Object* o : made) world->Destroy(o);
    Frames(1);
    EXPECT_TRUE(world->Objects().empty());
    EXPECT_EQ(world->Objects().begin(), world->Objects().end());
}

TEST(Determinism, SameSeedSameNumbers) {
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const float x = a.Value();
        EXPECT_EQ(x, b.Value());
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_NE(a.NextU32(), c.NextU32());
}

}  // namespace
