#include <pthread.h>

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
// The copy test reads all four fields back from an instance: the number as it was, the references
// pointed at the copied objects where these belong to the copied tree.
SW_REFLECT(Part) {
    type.Field("value", &Part::value);
    type.Field("buddy", &Part::buddy);
    type.Field("other", &Part::other);
    type.Field("list", &Part::list);
}

// Adds nothing of its own; it is there so that lookups for Part also have a derived type to find.
class SpecialPart : public Part {
    SW_COMPONENT(SpecialPart, Part)
};
SW_REFLECT(SpecialPart) {}

// Writes its number into a shared list at every frame and late step.
class Counter : public Behaviour {
    SW_COMPONENT(Counter, Behaviour)
public:
    int number = 0;
    std::vector<int>* frames = nullptr;
    std::vector<int>* lates = nullptr;
    // The list pointers are not checked, so both must be set before the component's first frame.
    void OnFrame() override { frames->push_back(number); }
    void OnLateFrame() override { lates->push_back(number); }
};
SW_REFLECT(Counter) {}

class Objects : public Testing::EngineTest {};

// Compares each axis on its own, with a tolerance because rotations leave small float errors.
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
    // Both mid and leaf hold a match, as a SpecialPart is a Part too; the one nearer to the root
    // comes first.
    EXPECT_EQ(root->GetComponentInChildren<Part>(), p);
    EXPECT_EQ(root->GetComponentInChildren<SpecialPart>(), sp);
    EXPECT_EQ(root->GetComponentsInChildren<Part>().size(), 2u);
    // The search upwards begins at the object itself, so leaf finds its own part rather than the
    // one on mid.
    EXPECT_EQ(leaf->GetComponentInParent<Part>(), sp);
    EXPECT_EQ(leaf->GetComponentInParent<Behaviour>(), sp);
    mid->SetActive(false);
    // Switching mid off hides leaf as well, so neither part is found unless inactive objects are
    // asked for.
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
    // A direction is turned but not scaled and keeps its length of 1. TransformVector below
    // applies the scale too and gives 2, and a point adds the position on top.
    ExpectNear(pt.TransformDirection(Axis::Forward), Axis::Right);
    ExpectNear(pt.InverseTransformDirection(Axis::Right), Axis::Forward);
    ExpectNear(pt.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(ct.Forward(), Axis::Right);

    ct.SetPosition({10, 4, 0});
    // The child is 4 above its parent in the world. The turn about Y leaves that axis alone, and
    // the scale of 2 halves the distance to a local height of 2.
    ExpectNear(ct.LocalPosition(), {0, 2, 0});

    // Re-parenting keeps the world placement, or the local one.
    ct.SetParent(nullptr, true);
    ExpectNear(ct.Position(), {10, 4, 0});
    ct.SetParent(&pt, false);
    // Without keeping the world placement the numbers stay and their meaning changes: (10, 4, 0)
    // was a world position and is now an offset from the parent.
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

    // A move above a clean leaf, read through a clean middle: the count still grows, and
    // holds once the leaf is read again.
    leaf.SetParent(&mid);
    ExpectNear(leaf.Position(), {6, 0, 0});
    const uint64_t clean = leaf.ChangeCount();
    root.SetPosition({9, 0, 0});
    ExpectNear(mid.Position(), {9, 0, 0});
    EXPECT_GT(leaf.ChangeCount(), clean);
    const uint64_t moved = leaf.ChangeCount();
    ExpectNear(leaf.Position(), {8, 0, 0});
    EXPECT_EQ(leaf.ChangeCount(), moved);
}

// Chains of three with uniform, mirrored and uneven scales at each level, some under turned
// parents (a sheared placement): the world values and the matrix agree with the product of
// the local matrices, before and after a move in the middle of the chain.
TEST_F(Objects, PlacementAgreesWithTheMatrixProductUnderAnyScale) {
    const struct {
        const char* name;
        Vec3 scales[3];
    } cases[] = {
        {"uniform", {Vec3(1), Vec3(2), Vec3(0.5f)}},
        {"mirrored", {Vec3(-1), Vec3(1), Vec3(3)}},
        {"uneven root", {Vec3(1, 2, 3), Vec3(1), Vec3(1)}},
        {"uneven middle", {Vec3(1), Vec3(2, 1, 1), Vec3(1)}},
        {"uneven leaf", {Vec3(2), Vec3(1), Vec3(1, 1, 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* chain[3];
        Object* parent = nullptr;
        for (int i = 0; i < 3; ++i) {
            parent = Make("link", parent);
            chain[i] = &parent->GetTransform();
            chain[i]->SetLocalPositionAndRotation(Vec3(1.0f + i, 0.5f, -2.0f),
                                                  Euler(10.0f * i, 30.0f + 20.0f * i, 15.0f));
            chain[i]->SetLocalScale(c.scales[i]);
        }
        for (int pass = 0; pass < 2; ++pass) {
            Mat4 expected(1.0f);
            for (Transform* t : chain)
                expected = expected * TRS(t->LocalPosition(), t->LocalRotation(), t->LocalScale());
            const Transform& leaf = *chain[2];
            ExpectNear(leaf.Position(), Vec3(expected[3]));
            const Mat4& m = leaf.LocalToWorld();
            for (int col = 0; col < 4; ++col) ExpectNear(Vec3(m[col]), Vec3(expected[col]));
            ExpectNear(leaf.TransformPoint(Vec3(1, 2, 3)), Vec3(expected * Vec4(1, 2, 3, 1)));
            chain[1]->SetLocalRotation(Euler(0, 0, 40));  // a move above a clean leaf
        }
    }
}

// Counts the moves it is told of.
struct MoveCounter : Transform::Watcher {
    int moves = 0;
    void TransformMoved(Transform&) override { ++moves; }
};

TEST_F(Objects, WatchersAreToldOfMovesOncePerRead) {
    Transform& root = Make("root")->GetTransform();
    Transform& leaf = Make("leaf", &root.GetObject())->GetTransform();
    MoveCounter a, b;
    leaf.AddWatcher(a);
    leaf.AddWatcher(b);
    leaf.AddWatcher(a);  // once only
    root.SetPosition({1, 0, 0});
    root.SetPosition({2, 0, 0});  // not read in between: no second report
    // The first move marks the leaf as changed and reports it; until someone reads the placement
    // again, further moves have nothing new to tell. Adding the watcher twice must not double the
    // report either.
    EXPECT_EQ(a.moves, 1);
    EXPECT_EQ(b.moves, 1);
    (void)leaf.Position();
    leaf.SetLocalPosition({0, 1, 0});
    // Reading Position() above armed the report again, so this move counts.
    EXPECT_EQ(a.moves, 2);
    EXPECT_EQ(b.moves, 2);
    leaf.RemoveWatcher(a);  // the other stays
    EXPECT_FALSE(leaf.HasWatcher(a));
    EXPECT_TRUE(leaf.HasWatcher(b));
    (void)leaf.Position();
    root.SetLocalScale({2, 2, 2});
    EXPECT_EQ(a.moves, 2);
    EXPECT_EQ(b.moves, 3);
    // Relative to its parent the leaf moved only when it did.
    const uint64_t below = leaf.ChangeCountBelow(root);
    root.SetPosition({9, 0, 0});
    // This count covers the steps from the leaf up to the given ancestor and leaves out the
    // ancestor's own moves. For the ancestor itself there are no such steps, so it is 0.
    EXPECT_EQ(leaf.ChangeCountBelow(root), below);
    EXPECT_EQ(root.ChangeCountBelow(root), 0u);
    leaf.SetLocalPosition({0, 2, 0});
    EXPECT_GT(leaf.ChangeCountBelow(root), below);
    leaf.RemoveWatcher(b);
}

TEST_F(Objects, ReparentingUnderAnInactiveParentSwitchesOff) {
    Object* off = Make("off");
    off->SetActive(false);
    Object* o = Make("o");
    o->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(o->ActiveInHierarchy());
    o->GetTransform().SetParent(nullptr);
    // The object's own switch was never touched, so leaving the inactive parent is enough to make
    // it active again.
    EXPECT_TRUE(o->ActiveInHierarchy());
}

TEST_F(Objects, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    Object* tmpl = world->CreateDormant("Crate");
    Object* lid = world->CreateDormant("Lid", tmpl);
    Object* outside = Make("outside");
    auto* p = tmpl->AddComponent<Part>();
    p->value = 7;
    p->buddy = lid;
    // One entry lies inside the template and one outside, to tell the two rules for references
    // apart in one list.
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
    // A reference to something outside the copied tree is kept as it is, so the copy and its
    // template share that object.
    EXPECT_EQ(cp->list[1].Get(), outside);
    ExpectNear(copy->GetTransform().Position(), {1, 2, 3});
    EXPECT_TRUE(copy->ActiveInHierarchy());
    // The original stays dormant: never found, never run.
    EXPECT_EQ(world->Find("Crate"), copy);
    // The two are the copied crate and its copied lid; the dormant originals hold two more that
    // must not be counted.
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
    // 31 is the highest layer. A rejected value leaves the earlier one in place instead of being
    // clamped or wrapped.
    EXPECT_EQ(a->Layer(), 31);
    EXPECT_TRUE(log.ContainsError("outside 0..31"));
}

TEST_F(Objects, DestroyedObjectsFreeTheirHandles) {
    const size_t before = HandleTable::LiveCount();
    for (int i = 0; i < 100; ++i) Make("x")->AddComponent<Part>();
    // One handle for each object and one for each Part, so 100 pairs make 200.
    EXPECT_EQ(HandleTable::LiveCount(), before + 200);
    // Destroy marks objects and leaves their removal to the frame below, which is why the list can
    // be walked while asking.
    for (const auto& o : world->Objects()) world->Destroy(o.get());
    Frames(1);
    EXPECT_EQ(HandleTable::LiveCount(), before);
}

// Destroys leave gaps in the object list that are closed later: the list keeps its order,
// its count and its lookups right through both.
TEST_F(Objects, DestroysKeepTheObjectListInOrder) {
    std::vector<Object*> made;
    for (int i = 0; i < 300; ++i) made.push_back(Make("o" + std::to_string(i)));
    // Ties the first object to the last, the two that survive all rounds, so the reference must
    // hold however the list is moved together.
    made[0]->AddComponent<Part>()->buddy = made[299];
    for (int round = 0; round < 3; ++round) {
        // Every other survivor, except the first and the last.
        std::vector<Object*> kept;
        for (size_t i = 0; i < made.size(); ++i) {
            // Takes out the odd places but spares the last one. From 300 objects the rounds leave
            // 151, then 76, then 39.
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
    // An emptied list may still have gaps inside; walking it must nevertheless end at once.
    EXPECT_EQ(world->Objects().begin(), world->Objects().end());
}

// The step lists drop destroyed components and close their gaps later: the survivors step
// once each, in the order they were made, through both; components destroyed on their own
// and components made between rounds too.
TEST_F(Objects, DestroysKeepTheStepListsInOrder) {
    std::vector<int> frames, lates;
    std::vector<Counter*> alive;
    int next = 0;
    // Numbers rise in the order of creation, so the survivors' numbers also give the step order
    // that is expected. The lists are handed over before any frame runs.
    auto add = [&] {
        Counter* c = Make("c" + std::to_string(next))->AddComponent<Counter>();
        c->number = next++;
        c->frames = &frames;
        c->lates = &lates;
        alive.push_back(c);
    };
    for (int i = 0; i < 400; ++i) add();
    for (int round = 0; round < 4; ++round) {
        std::vector<Counter*> kept;
        for (size_t i = 0; i < alive.size(); ++i) {
            // Two ways to leave the step lists are mixed: whole objects in each round, single
            // components in odd rounds. In round 0, 134 of the 400 go and 266 stay, to which 20
            // new ones are added.
            if (i % 3 == 0) {
                world->Destroy(&alive[i]->GetObject());
            } else if (i % 3 == 1 && round % 2 == 1) {
                world->Destroy(alive[i]);  // the component alone
            } else {
                kept.push_back(alive[i]);
            }
        }
        Frames(1);
        alive = kept;
        for (int i = 0; i < 20; ++i) add();
        // The frame that carried out the destroys has filled both lists, so they are emptied to
        // hold one frame alone.
        frames.clear();
        lates.clear();
        Frames(1);
        std::vector<int> expected;
        for (Counter* c : alive) expected.push_back(c->number);
        EXPECT_EQ(frames, expected) << "round " << round;
        EXPECT_EQ(lates, expected) << "round " << round;
    }
}

TEST(Determinism, SameSeedSameNumbers) {
    Random a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        const float x = a.Value();
        // Compared exactly, without a tolerance: equal seeds have to give the same bits at each
        // draw.
        EXPECT_EQ(x, b.Value());
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 1.0f);
    }
    EXPECT_NE(a.NextU32(), c.NextU32());
}

}  // namespace

namespace {

// Runs `body` on a thread with a stack of `bytes`, so that a walk that recurses once per
// level of a hierarchy runs out of stack at a depth a test can build quickly.
void OnSmallStack(size_t bytes, void (*body)(void*), void* arg) {
    // A thread takes a single pointer, so function and argument travel together. The struct lives
    // in this call's stack frame, so the join below has to come before the return.
    struct Call {
        void (*body)(void*);
        void* arg;
    } call{body, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* c = static_cast<Call*>(p);
                      c->body(c->arg);
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A chain deeper than the call stack could follow one frame per level: placing, switching,
// finding, copying and destroying it walk the hierarchy without recursion.
TEST_F(Objects, DeepChainsAreWalkedWithoutRecursion) {
    OnSmallStack(
        512 * 1024,
        [](void* p) {
            World& world = *static_cast<World*>(p);
            // 512 KiB shared among 20000 levels is about 26 bytes each, less than a function call
            // needs, so one call per level would overflow the stack.
            constexpr int kDepth = 20000;
            Object* root = world.CreateObject("link0");
            Object* leaf = root;
            // Each new link hangs below the last one, which makes a single line with no siblings.
            for (int i = 1; i < kDepth; ++i) leaf = world.CreateObject("link", leaf);
            auto* part = leaf->AddComponent<Part>();
            // A reference from the far end back to the top, so the copy has to know all its
            // objects before it can be remapped.
            part->buddy = root;
            leaf->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
            root->GetTransform().SetLocalPosition(Vec3(7, 0, 0));
            // The links in between have no offset of their own, so the sum of the chain is (7, 0,
            // 0) plus (0, 1, 0).
            ExpectNear(leaf->GetTransform().Position(), Vec3(7, 1, 0));

            root->SetActive(false);
            EXPECT_FALSE(leaf->ActiveInHierarchy());
            EXPECT_FALSE(part->IsActiveAndEnabled());
            EXPECT_EQ(root->GetComponentInChildren<Part>(), nullptr);
            root->SetActive(true);
            EXPECT_TRUE(part->IsActiveAndEnabled());
            EXPECT_EQ(root->GetComponentInChildren<Part>(), part);
            EXPECT_EQ(root->GetComponentsInChildren<Part>().size(), 1u);

            Object* copy = world.Instantiate(*root);
            auto* copied = copy->GetComponentInChildren<Part>();
            ASSERT_NE(copied, nullptr);
            EXPECT_NE(copied, part);
            // The copied part must point to the top of its own chain, not to the original root.
            EXPECT_EQ(copied->buddy.Get(), copy);
            ExpectNear(copied->GetObject().GetTransform().Position(), Vec3(7, 1, 0));

            // The part is destroyed in the frame below, so the check after it needs a reference
            // that can read empty.
            const Ref<Part> original = part;
            world.Destroy(root);
            world.Destroy(copy);
            // Calls the world directly, as this function captures nothing and cannot reach the
            // fixture. The calling thread waits in the join, so the world is used by one thread at
            // a time.
            world.RunFrames(1, 1.0f / 60.0f);
            EXPECT_FALSE(original);
            EXPECT_TRUE(world.Objects().empty());
        },
        world.get());
}

}  // namespace
