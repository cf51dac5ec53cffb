/*
 * Runs small worlds frame by frame and checks when behaviours are created, enabled, started,
 * stepped and destroyed. Recorder components and DestroyHook append lines to one shared journal,
 * and most order checks compare that journal with an exact list, so a test clears it once its
 * setup lines no longer matter. Hook and DestroyHook let a test act from inside a frame step or a
 * destroy notice, where changes to the world are hardest to get right. Frames() advances by a
 * sixtieth of a second unless given another time, while physics steps take 0.02 s, so a frame may
 * hold no physics step or several.
 */
#include <functional>

#include "tests/platform/core/Recorder.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Testing::Journal;
using Testing::Recorder;

SW_REFLECT(Recorder) {
    type.Field("label", &Recorder::label);
}

namespace {

/// Runs a callback in its frame step once, on the frame it is armed for.
class Hook : public Behaviour {
    SW_COMPONENT(Hook, Behaviour)
public:
    std::function<void(Hook&)> onFrame;
    void OnFrame() override {
        if (onFrame) {
            // The callback is moved out and the member emptied before the call. That way it runs
            // once, and it may arm the hook again without overwriting the function being run. A
            // moved-from std::function has no specified content, hence the explicit nullptr.
            auto f = std::move(onFrame);
            onFrame = nullptr;
            f(*this);
        }
    }
};
SW_REFLECT(Hook) {}

/// Runs a callback from its destroy notice and records the notice.
class DestroyHook : public Behaviour {
    SW_COMPONENT(DestroyHook, Behaviour)
public:
    std::function<void(DestroyHook&)> onDestroy;
    void OnDestroy() override {
        Journal().push_back(GetObject().Name() + ":Destroy");
        // Runs after the journal line, so anything the callback causes to be logged comes behind
        // this object's own notice.
        if (onDestroy) onDestroy(*this);
    }
};
SW_REFLECT(DestroyHook) {}

/// Remembers the frame time it saw in each kind of step.
class TimeProbe : public Behaviour {
    SW_COMPONENT(TimeProbe, Behaviour)
public:
    float seenInStep = 0, seenInFrame = 0;
    // Both steps read the same deltaTime field of the world; the test below relies on it changing
    // between the two kinds of step.
    void OnPhysicsStep() override { seenInStep = GetWorld().GetTime().deltaTime; }
    void OnFrame() override { seenInFrame = GetWorld().GetTime().deltaTime; }
};
SW_REFLECT(TimeProbe) {}

class Lifecycle : public Testing::EngineTest {
protected:
    // The journal outlives a single test, so lines of an earlier one must be dropped before this
    // one records.
    Lifecycle() { Journal().clear(); }
    Recorder* Add(Object* o, const std::string& label) {
        auto* r = o->AddComponent<Recorder>();
        // On a live object AddComponent has already sent Create and Enable by now, so those two
        // lines carry the default label "r". Tests that need them under their own label set it on
        // a dormant object or inside a scene builder's expected order.
        r->label = label;
        return r;
    }
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, SceneBuildCreatesEverythingBeforeAnyStart) {
    world->RegisterScene("Two", [](World& w) {
        Object* a = w.CreateObject("a");
        a->AddComponent<Recorder>()->label = "a";
        Object* b = w.CreateObject("b", a);
        b->AddComponent<Recorder>()->label = "b";
    });
    ASSERT_TRUE(world->LoadSceneNow("Two"));
    // Building the scene creates and enables each component as it is added; the starts wait for
    // the first frame and then run in the order of creation.
    EXPECT_EQ(Journal(), (Lines{"a:Create", "a:Enable", "b:Create", "b:Enable"}));
    Frames(1);
    EXPECT_EQ(Journal(),
              (Lines{"a:Create", "a:Enable", "b:Create", "b:Enable", "a:Start", "b:Start"}));
}

TEST_F(Lifecycle, FrameOrderOfOneFrame) {
    Recorder* r = Add(Make("o"), "o");
    r->logFrames = true;
    Journal().clear();
    Frames(1, 0.02f);  // exactly one physics step
    EXPECT_EQ(Journal(), (Lines{"o:Start", "o:Physics", "o:Frame", "o:Late"}));
}

TEST_F(Lifecycle, ComponentAddedDuringFrameStartsBeforeItsFirstFrameStep) {
    Object* o = Make("o");
    Recorder* late = nullptr;
    o->AddComponent<Hook>()->onFrame = [&](Hook& h) {
        Journal().push_back("adding");
        late = Add(&h.GetObject(), "late");
        late->logFrames = true;
    };
    Frames(1);
    // Created and enabled at once (under its default label); started before the late steps of
    // the same frame, and it gets no frame step in the frame that added it.
    EXPECT_EQ(Journal(), (Lines{"adding", "r:Create", "r:Enable", "late:Start", "late:Late"}));
    Journal().clear();
    Frames(1);
    // The first frame brought 1/60 s, less than one physics step. The second makes it 2/60 = 0.033
    // s, enough for one step of 0.02 s, so a single Physics line appears.
    EXPECT_EQ(Journal(), (Lines{"late:Physics", "late:Frame", "late:Late"}));
}

TEST_F(Lifecycle, SwitchingObjectsAndBehavioursOffAndOn) {
    Object* parent = Make("p");
    Object* child = Make("c", parent);
    Recorder* r = Add(child, "c");
    Frames(1);
    Journal().clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    Frames(2);
    // The one frame counted is from before the parent was switched off; the two frames after that
    // did not reach the child.
    EXPECT_EQ(r->frames, 1);
    parent->SetActive(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    // Switching the parent and switching the component itself give the same pair of notices, and
    // neither repeats Create.
    EXPECT_EQ(Journal(), (Lines{"c:Disable", "c:Enable", "c:Disable", "c:Enable"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
    // A dormant object sends no notices while it is put together, so it can be switched off before
    // Create would have run. Awaken on an inactive object still holds everything back until the
    // first activation.
    Object* o = world->CreateDormant("o");
    Add(o, "o");
    o->SetActive(false);
    world->Awaken(o);
    Frames(1);
    EXPECT_TRUE(Journal().empty());
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"o:Create", "o:Enable", "o:Start"}));
}

TEST_F(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
    Object* o = world->CreateDormant("o");
    Recorder* r = Add(o, "o");
    r->SetEnabled(false);
    world->Awaken(o);
    Frames(2);
    // Create depends on the object being active, Enable and Start on the behaviour being enabled
    // as well. So a disabled behaviour on an active object gets Create alone.
    EXPECT_EQ(Journal(), (Lines{"o:Create"}));
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"o:Create", "o:Enable", "o:Start"}));
}

TEST_F(Lifecycle, DestroyInsideFrameStepTakesEffectAtEndOfFrame) {
    Object* victim = Make("victim");
    Recorder* r = Add(victim, "v");
    r->logFrames = true;
    // A Ref reads empty once its object is gone, whereas the raw pointer would dangle, so the
    // checks after the destroy go through it.
    Ref<Object> ref = victim;
    Object* killer = Make("killer");
    killer->GetTransform().SetSiblingIndex(0);
    Frames(1);
    Journal().clear();
    killer->AddComponent<Hook>();
    Frames(1);  // the hook starts this frame
    killer->GetComponent<Hook>()->onFrame = [&](Hook& h) {
        h.GetWorld().Destroy(victim);
        Journal().push_back("destroy asked");
        EXPECT_TRUE(ref);  // still there until the end of the frame
    };
    Journal().clear();
    Frames(1);
    EXPECT_FALSE(ref);
    const Lines& j = Journal();
    // Guards the size() - 2 index below, which would wrap around on a shorter journal. Just the
    // last two lines have a fixed place, as the victim also logs its frame steps.
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[j.size() - 2], "v:Disable");
    EXPECT_EQ(j.back(), "v:Destroy");
    EXPECT_NE(std::find(j.begin(), j.end(), "destroy asked"), j.end());
}

TEST_F(Lifecycle, DelayedDestroyWaitsForItsGameTime) {
    Object* o = Make("o");
    Add(o, "o");
    Ref<Object> ref = o;
    world->Destroy(o, 0.5f);
    Frames(29);  // 0.483 s
    EXPECT_TRUE(ref);
    Frames(1);  // 0.5 s
    EXPECT_FALSE(ref);
    EXPECT_EQ(Journal().back(), "o:Destroy");
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenFirst) {
    Object* p = Make("p");
    Add(p, "p");
    Add(Make("c", p), "c");
    Frames(1);
    Journal().clear();
    world->Destroy(p);
    Frames(1);
    // Each object finishes its Disable and Destroy before its parent begins, so a child can still
    // reach its parent in its own notice.
    EXPECT_EQ(Journal(), (Lines{"c:Disable", "c:Destroy", "p:Disable", "p:Destroy"}));
    EXPECT_TRUE(world->Objects().empty());
}

TEST_F(Lifecycle, DestroyNoticesMayDestroyCreateAndAttach) {
    Object* unit = Make("unit");
    Object* bar = Make("bar");
    bar->AddComponent<DestroyHook>();
    Ref<Object> debris;
    // These calls change the world while it is carrying out a destroy. Asking again for the dying
    // object must not give a second notice, bar must go in the same frame, and whatever is
    // attached to the dying object must go with it.
    unit->AddComponent<DestroyHook>()->onDestroy = [&](DestroyHook& h) {
        World& w = h.GetWorld();
        w.Destroy(w.Find("bar"));                           // another object
        w.Destroy(&h.GetObject());                          // itself, again
        debris = w.CreateObject("debris", &h.GetObject());  // a child of the dying object
        h.GetObject().AddComponent<Recorder>();             // a component on it
    };
    Frames(1);
    Journal().clear();
    world->Destroy(unit);
    Frames(1);
    // The exact list also shows that the Recorder added to the dying object sent no Create, Enable
    // or Destroy line.
    EXPECT_EQ(Journal(), (Lines{"unit:Destroy", "bar:Destroy"}));
    EXPECT_FALSE(debris);
    EXPECT_TRUE(world->Objects().empty());
    Frames(2);  // nothing left behind in the frame lists
}

TEST_F(Lifecycle, ReparentingAroundAPendingDestroy) {
    Object* doomed = Make("doomed");
    Object* keeper = Make("keeper");
    Object* child = Make("child", doomed);
    Object* adopted = Make("adopted");
    Ref<Object> rChild = child, rAdopted = adopted;
    world->Destroy(doomed);
    // A child given to the doomed object goes with it; one taken out of it was marked with
    // it when the destroy was asked and goes too.
    adopted->GetTransform().SetParent(&doomed->GetTransform());
    child->GetTransform().SetParent(&keeper->GetTransform());
    Frames(1);
    EXPECT_FALSE(rChild);
    EXPECT_FALSE(rAdopted);
    EXPECT_TRUE(keeper->GetTransform().Children().empty());
    // An assertion that stops the test, because the next line reads the first element and needs
    // one to exist.
    ASSERT_EQ(world->Objects().size(), 1u);
    EXPECT_EQ(world->Objects().begin()->get(), keeper);
}

TEST_F(Lifecycle, SceneLoadKeepsSurvivorsAndDestroysTheRest) {
    world->RegisterScene(
        "A", [](World& w) { w.CreateObject("fromA")->AddComponent<Recorder>()->label = "a"; });
    world->RegisterScene(
        "B", [](World& w) { w.CreateObject("fromB")->AddComponent<Recorder>()->label = "b"; });
    ASSERT_TRUE(world->LoadSceneNow("A"));
    Object* keep = Make("keep");
    Add(keep, "k");
    keep->KeepOnSceneLoad();
    Ref<Object> a = world->Find("fromA");
    Frames(1);
    Journal().clear();
    world->LoadScene("B");
    EXPECT_TRUE(a);  // not before the end of the frame
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_NE(world->Find("keep"), nullptr);
    EXPECT_NE(world->Find("fromB"), nullptr);
    EXPECT_EQ(world->SceneName(), "B");
    // The old scene is torn down before the new one is built. Both happen after the steps of the
    // frame, so "b" has no Start yet, and the kept object adds no line at all.
    EXPECT_EQ(Journal(), (Lines{"a:Disable", "a:Destroy", "b:Create", "b:Enable"}));
}

TEST_F(Lifecycle, UnknownSceneKeepsTheCurrentOne) {
    world->RegisterScene("A", [](World& w) { w.CreateObject("fromA"); });
    ASSERT_TRUE(world->LoadSceneNow("A"));
    world->LoadScene("Nowhere");
    Frames(1);
    // A failed load must be noticed before anything is torn down: name and objects of scene A are
    // both still there.
    EXPECT_EQ(world->SceneName(), "A");
    EXPECT_NE(world->Find("fromA"), nullptr);
    EXPECT_TRUE(log.ContainsError("Scene \"Nowhere\" does not exist"));
}

TEST_F(Lifecycle, TimeScaleZeroStopsPhysicsButNotFrames) {
    Recorder* r = Add(Make("o"), "o");
    world->SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(r->physicsSteps, 0);
    EXPECT_EQ(r->frames, 10);
    EXPECT_EQ(r->lateSteps, 10);
    EXPECT_EQ(world->GetTime().time, 0.0);
    world->SetTimeScale(1);
    Frames(60);
    // 60 frames of 1/60 s make 1 s, which is 50 steps. A surplus here would mean that the ten
    // frames at scale zero had saved up time for later.
    EXPECT_EQ(r->physicsSteps, 50);  // 1 s at 0.02 s per step
}

TEST_F(Lifecycle, SlowFramesCannotSpiral) {
    Recorder* r = Add(Make("o"), "o");
    Frames(1, 5.0f);  // a 5 s hitch catches up at most a third of a second
    // A third of a second holds 16 whole steps of 0.02 s (0.32 s); the bound of 17 leaves room for
    // rounding. The unscaled time below still reports the full 5 s.
    EXPECT_LE(r->physicsSteps, 17);
    EXPECT_NEAR(world->GetTime().time, 1.0 / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(world->GetTime().unscaledDeltaTime, 5.0f);
}

TEST_F(Lifecycle, FrameTimeInsidePhysicsStepIsTheStep) {
    auto* p = Make("o")->AddComponent<TimeProbe>();
    Frames(3, 0.05f);
    // The world shows the step length during physics and must put the frame's own 0.05 s back
    // before the frame step reads it.
    EXPECT_FLOAT_EQ(p->seenInStep, 0.02f);
    EXPECT_FLOAT_EQ(p->seenInFrame, 0.05f);
}

TEST_F(Lifecycle, QuitKeepsTheWorstExitCode) {
    EXPECT_EQ(world->ExitCode(), 0);
    world->Quit(1);
    world->Quit(0);  // a later success does not hide the failure
    EXPECT_TRUE(world->QuitRequested());
    EXPECT_EQ(world->ExitCode(), 1);
    Frames(3);  // RunFrames stops at the quit
    EXPECT_EQ(world->GetTime().frameCount, 0u);
}

}  // namespace
