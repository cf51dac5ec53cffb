/*
 * Checks how coroutine sequences and delayed calls by name advance with the world's frames, and
 * what ends them early. A test hands a Sequence to StartSequence, steps the world, then reads what
 * the coroutine body left behind together with the world's count of running sequences. Two roles
 * matter throughout: the component whose method is the coroutine body, and the component that
 * StartSequence is called on. They are often the same object, and the tests that separate them
 * show which one decides whether the sequence lives on.
 */
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

/// Runs timed sequences and records their steps.
class Sequencer : public Behaviour {
    SW_COMPONENT(Sequencer, Behaviour)
public:
    // Filled by the coroutine bodies, so its size tells how far one got: for WaitFour, 1 means
    // still waiting and 2 means finished.
    std::vector<std::string> steps;
    int calls = 0;

    Sequence WaitFour() {
        steps.push_back("begin");
        co_await Wait(4.0f);
        steps.push_back("after 4s");
    }
    // Hides the fixture's Frames only inside this class; in the tests a bare Frames(n) steps the
    // world, while s->Frames() makes this coroutine.
    Sequence Frames() {
        steps.push_back("f0");
        co_await NextFrame();
        steps.push_back("f1");
        co_await NextFrame();
        steps.push_back("f2");
    }
    // Has no end of its own, so it leaves the running count only when the world drops it. The
    // first tick comes one frame after the start.
    Sequence Forever() {
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
    void Count() { ++calls; }
    // The coroutine keeps the reference, not a copy, so the caller's variable must outlive the
    // sequence.
    Sequence CountInto(int& ticks) {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
};
// Only operations listed here can be reached by name; the strings must match those passed to
// Invoke and InvokeOp.
SW_REFLECT(Sequencer) {
    type.Op("Count", &Sequencer::Count);
    type.Op("WaitFour", &Sequencer::WaitFour);
}

class Sequences : public Testing::EngineTest {};

TEST_F(Sequences, FirstStepsRunInsideTheStartingCall) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    s->StartSequence(s->Frames());
    EXPECT_EQ(s->steps, (std::vector<std::string>{"f0"}));
    Frames(1);
    EXPECT_EQ(s->steps.back(), "f1");
    Frames(1);
    EXPECT_EQ(s->steps.back(), "f2");
    EXPECT_EQ(world->RunningSequenceCount(), 0u);
}

TEST_F(Sequences, FourSecondWaitAtSixtyAndThirtyFramesPerSecond) {
    for (int fps : {60, 30}) {
        // A fresh world for each rate, so no object or sequence of the previous pass takes part.
        world = std::make_unique<World>(1);
        auto* s = Make("o")->AddComponent<Sequencer>();
        Frames(1, 1.0f / fps);
        const double started = world->GetTime().time;
        s->StartSequence(s->WaitFour());
        int frames = 0;
        // The cap ends the loop if the wait never finishes; the longest expected run is 240
        // frames.
        while (s->steps.size() < 2 && frames < 1000) {
            Frames(1, 1.0f / fps);
            ++frames;
        }
        // The wait must end on the exact frame: 240 at 60 fps, 120 at 30.
        EXPECT_EQ(frames, 4 * fps) << fps << " fps";
        EXPECT_NEAR(world->GetTime().time - started, 4.0, 1e-4) << fps << " fps";
    }
}

TEST_F(Sequences, SwitchingTheObjectOffStopsItForGood) {
    Object* o = Make("o");
    auto* s = o->AddComponent<Sequencer>();
    s->StartSequence(s->Forever());
    Frames(2);
    EXPECT_EQ(s->steps.size(), 2u);
    o->SetActive(false);
    Frames(1);
    // Switching back on must not revive the sequence: the step count stays at the two ticks made
    // before.
    o->SetActive(true);
    Frames(3);
    EXPECT_EQ(s->steps.size(), 2u);
    EXPECT_EQ(world->RunningSequenceCount(), 0u);
}

TEST_F(Sequences, DisablingOnlyTheComponentDoesNotStopIt) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    s->StartSequence(s->Forever());
    s->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(s->steps.size(), 3u);
}

TEST_F(Sequences, TimeScaleZeroFreezesScaledWaits) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    s->StartSequence(s->WaitFour());
    world->SetTimeScale(0);
    Frames(600);
    EXPECT_EQ(s->steps.size(), 1u);
    world->SetTimeScale(1);
    // The 600 frozen frames count for nothing, so the full four seconds are still due: 240 frames
    // at 1/60 s, plus one to spare.
    Frames(241);
    EXPECT_EQ(s->steps.size(), 2u);
}

TEST_F(Sequences, DestroyingTheCodeOwnerStopsASequenceRunByAnother) {
    auto* runner = Make("runner")->AddComponent<Sequencer>();
    Object* ownerObject = Make("owner");
    auto* owner = ownerObject->AddComponent<Sequencer>();
    runner->StartSequence(owner->Forever());  // owner's code, run by runner
    Frames(2);
    EXPECT_EQ(owner->steps.size(), 2u);
    world->Destroy(ownerObject);
    Frames(3);  // the sequence must never touch the destroyed owner again
    // Only the world is asked here, since the owner and its steps are gone by now.
    EXPECT_EQ(world->RunningSequenceCount(), 0u);
}

TEST_F(Sequences, OnlyTheRunnersObjectSwitchedOffStopsIt) {
    // Each case switches one thing off while the code owner's sequence runs on another
    // component; only the runner's object decides.
    const struct {
        const char* what;
        bool stops;
    } cases[] = {{"owner object", false},
                 {"owner component", false},
                 {"runner component", false},
                 {"runner object", true}};
    for (const auto& c : cases) {
        world = std::make_unique<World>(1);
        Object* runnerObject = Make("runner");
        auto* runner = runnerObject->AddComponent<Sequencer>();
        Object* ownerObject = Make("owner");
        auto* owner = ownerObject->AddComponent<Sequencer>();
        runner->StartSequence(owner->Forever());
        Frames(1);
        // A std::string makes the comparisons below compare text; two const char pointers would
        // compare addresses.
        const std::string what = c.what;
        if (what == "owner object") ownerObject->SetActive(false);
        if (what == "owner component") owner->SetEnabled(false);
        if (what == "runner component") runner->SetEnabled(false);
        if (what == "runner object") runnerObject->SetActive(false);
        Frames(3);
        // One tick comes before the switch; a surviving sequence adds three more, giving 4.
        EXPECT_EQ(owner->steps.size(), c.stops ? 1u : 4u) << c.what;
        EXPECT_EQ(world->RunningSequenceCount(), c.stops ? 0u : 1u) << c.what;
    }
}

TEST_F(Sequences, ADestroyedCodeOwnerIsNeverResumed) {
    // The sequence counts into a variable of the test, so the count can be read after the
    // owner is freed. Destroying the owner alone or with its object stops it at once, before
    // the end of the frame frees it.
    for (const bool wholeObject : {false, true}) {
        world = std::make_unique<World>(1);
        auto* runner = Make("runner")->AddComponent<Sequencer>();
        Object* ownerObject = Make("owner");
        auto* owner = ownerObject->AddComponent<Sequencer>();
        int ticks = 0;
        runner->StartSequence(owner->CountInto(ticks));
        Frames(2);
        ASSERT_EQ(ticks, 2);
        if (wholeObject)
            world->Destroy(ownerObject);
        else
            world->Destroy(owner);
        Frames(3);
        EXPECT_EQ(ticks, 2) << (wholeObject ? "object" : "component");
        EXPECT_EQ(world->RunningSequenceCount(), 0u);
    }
}

TEST_F(Sequences, DestroyingTheRunnerStopsIt) {
    Object* o = Make("o");
    auto* s = o->AddComponent<Sequencer>();
    s->StartSequence(s->Forever());
    // Destroys the component alone; its object stays.
    world->Destroy(s);
    Frames(2);
    EXPECT_EQ(world->RunningSequenceCount(), 0u);
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsAnError) {
    Object* o = Make("o");
    auto* s = o->AddComponent<Sequencer>();
    o->SetActive(false);
    // Making the coroutine runs none of its body, so a refused start leaves no "f0" behind. The
    // refusal is seen as a returned 0.
    EXPECT_EQ(s->StartSequence(s->Frames()), 0u);
    EXPECT_TRUE(s->steps.empty());
    EXPECT_TRUE(log.ContainsError("cannot start a sequence"));
}

TEST_F(Sequences, OperationReturningASequenceStartsWhenCalledByName) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    // Calling by name also starts the returned sequence: "begin" is recorded at once and the wait
    // is left running.
    EXPECT_TRUE(InvokeOp(s, "WaitFour"));
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(world->RunningSequenceCount(), 1u);
}

TEST_F(Sequences, DelayedCallByNameRunsOnceAfterItsDelay) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    s->Invoke("Count", 1.0f);
    EXPECT_TRUE(s->IsInvoking("Count"));
    // 59 frames of 1/60 s fall just short of the one-second delay; the 60th reaches it.
    Frames(59);
    EXPECT_EQ(s->calls, 0);
    Frames(1);
    EXPECT_EQ(s->calls, 1);
    Frames(120);
    EXPECT_EQ(s->calls, 1);
    EXPECT_FALSE(s->IsInvoking());
}

TEST_F(Sequences, DelayedCallCanBeCancelledAndUnknownNamesAreErrors) {
    auto* s = Make("o")->AddComponent<Sequencer>();
    s->Invoke("Count", 0.5f);
    s->CancelInvoke("Count");
    s->Invoke("NoSuchThing", 0.1f);
    // One second outlasts both delays, so the cancelled call would have shown by now, and the
    // error is found whether the name is looked up at once or when due.
    Frames(60);
    EXPECT_EQ(s->calls, 0);
    EXPECT_TRUE(log.ContainsError("[Sequencer] has no operation \"NoSuchThing\" to call"));
}

}  // namespace
