// The soak's checks of a frame: each fault named with the object's path, a sound world passing.
#include <cmath>
#include <limits>
#include <string>

#include "bots/SoakChecks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/GameTest.h"

using namespace Engine;

namespace {

// The fixture opens a world for each test and the tests hand it to SoakChecks::Check, which
// answers with a text: empty when nothing is wrong, else the fault. Faults are set up directly, by
// placing a crate, giving its body a velocity or writing an error line.
class SoakChecksTest : public Testing::GameTest {
protected:
    void SetUp() override { ASSERT_TRUE(world.Open()); }
    // A crate with a body, below a parent, at `at`.
    Rigidbody* Crate(const Vec3& at) {
        // The parent is there for the path: a fault has to say "Yard/Crate", not just "Crate".
        Object* yard = world->CreateObject("Yard");
        Object* crate = world->CreateObject("Crate", yard);
        crate->GetTransform().SetPosition(at);
        return crate->AddComponent<Rigidbody>();
    }
};

TEST_F(SoakChecksTest, EachFaultIsNamedWithTheObjectsPath) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 velocity;
        const char* named;  // empty: no fault
    };
    const Case cases[] = {
        {"on the ground", {0, 0.5f, 0}, {1, 0, 0}, ""},
        {"just above the floor of the world",
         {0, SoakChecks::kBelowWorld + 0.1f, 0},
         {0, 0, 0},
         ""},
        {"below the world",
         {0, SoakChecks::kBelowWorld - 1.0f, 0},
         {0, 0, 0},
         "\"Yard/Crate\" fell below the world"},
        {"a non-finite place", {nan, 0, 0}, {0, 0, 0}, "\"Yard/Crate\" has a non-finite pose"},
        {"a non-finite velocity",
         {0, 0.5f, 0},
         {0, nan, 0},
         "the body of \"Yard/Crate\" has a non-finite velocity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world.Open());
        Rigidbody* body = Crate(c.at);
        body->SetVelocity(c.velocity);
        SoakChecks checks;
        // No frame runs between placing the crate and this check, so gravity cannot shift the
        // heights, which lie only 0.1 above and 1.0 below the limit.
        const std::string fault = checks.Check(*world);
        // A fault is matched by a part of its text. An empty part would be found in any text, so
        // the sound cases need the exact comparison.
        if (std::string(c.named).empty())
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.named), std::string::npos) << fault;
    }
}

TEST_F(SoakChecksTest, AnErrorLineFailsTheNextCheckAndTheMemoryIsRead) {
    SoakChecks checks;
    // The sound answer first shows that the later fault comes from the error line alone.
    EXPECT_EQ(checks.Check(*world), "");
    log.Expect(LogLevel::Error, "[Crate] cracked");
    Log::Error("[Crate] cracked");
    EXPECT_NE(checks.Check(*world).find("an error line in the log: [Crate] cracked"),
              std::string::npos);
    EXPECT_GT(SoakChecks::ResidentBytes(), 0u);
    EXPECT_GT(checks.PeakBytes(), 0u);
    EXPECT_EQ(checks.CycleBytes(), 0u);  // no cycle ended yet
    checks.CycleEnded();
    EXPECT_EQ(checks.CycleBytes(), 0u);  // still warming up: the baseline comes after the second
    checks.CycleEnded();
    EXPECT_EQ(checks.CycleBytes(), checks.PeakBytes());
    // The warm-up cycle's peak is kept in the list too, though it gives no baseline.
    EXPECT_EQ(checks.CyclePeaks().size(), 2u);
}

}  // namespace
