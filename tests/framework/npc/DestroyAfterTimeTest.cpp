// An object removes itself the given time after its DestroyAfterTime is created.
#include <gtest/gtest.h>

#include <limits>

#include "framework/npc/DestroyAfterTime.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Gaitwork::Core::Helpers::DestroyAfterTime;

class DestroyAfterTimeTest : public Testing::EngineTest {
protected:
    // An object whose DestroyAfterTime of `time` is created when the object is switched on.
    Ref<Object> Timed(float time) {
        Object* o = Make("Smoke");
        o->SetActive(false);
        o->AddComponent<DestroyAfterTime>()->time = time;
        o->SetActive(true);
        return o;
    }
};

TEST_F(DestroyAfterTimeTest, ZeroRemovesTheObjectAtTheEndOfItsFirstFrame) {
    const Ref<Object> o = Timed(0.0f);
    EXPECT_TRUE(o) << "still there while the frame runs";
    Frames(1);
    EXPECT_FALSE(o);
}

TEST_F(DestroyAfterTimeTest, TheObjectStaysForItsTime) {
    const Ref<Object> o = Timed(0.5f);
    Frames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(o);
    Frames(10, 0.02f);  // 0.6 s
    EXPECT_FALSE(o);
}

TEST_F(DestroyAfterTimeTest, ANegativeOrUndefinedTimeCountsAsZero) {
    for (const float time : {-3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const Ref<Object> o = Timed(time);
        Frames(1);
        EXPECT_FALSE(o) << time;
    }
}

}  // namespace
