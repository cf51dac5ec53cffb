// The excavator as the game ships it: the yard scene's machine, its joints and bucket
// collider in the engine as the executable builds it, and the arm bot played end to end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "app/Facilities.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Counts the trigger contacts of its object's volume.
class TriggerCounter : public Behaviour {
    SW_COMPONENT(TriggerCounter, Behaviour)
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

}  // namespace

// The unnamed namespace is closed before this line and opened again after it, so the macro expands
// at global scope.
SW_REFLECT(TriggerCounter) {}

namespace {

// The fixture loads the yard scene headless with the engine's facilities installed and keeps the
// excavator's rig. Its tests set the arm flags in ButtonsInfo directly and step the world at 60
// frames a second to see the arm move. The bot run at the end does not use it: it starts the
// executable as a process of its own.
class YardTest : public ::testing::Test {
protected:
    YardTest() {
        ButtonsInfo::ReleaseAll();
        RegisterEngineTypes();
        AppOptions options;
        options.headless = true;
        Facilities facilities;
        std::string error;
        EXPECT_TRUE(InstallFacilities(world, options, dataDir.Path(), facilities, error)) << error;
        EXPECT_TRUE(world.LoadSceneNow("ExcavatorYard"));
        // Null when the scene has no rig. The expectations in this constructor do not stop a test,
        // so each one asserts the rig before using it.
        rig = world.FindObjectOfType<ExcivtorControllar>();
    }
    ~YardTest() override { ButtonsInfo::ReleaseAll(); }
    // Adding 0.5 rounds to the nearest whole frame instead of cutting off: 4 seconds are 240
    // frames.
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60.0f); }

    Testing::CheckedLog log;
    Testing::TempDir dataDir;
    // Declared after the log and the data directory, so it is destroyed before them and they last
    // as long as it does.
    World world{3};
    ExcivtorControllar* rig = nullptr;
};

TEST_F(YardTest, TheMachineNamesEveryJointAndStandsInTheRigsStartingPose) {
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_GT(rig->speed, 0);
    EXPECT_TRUE(rig->audioSource);
    EXPECT_TRUE(rig->armRotateClip && rig->endClip);
    // Pairs each joint with its object name and the angle about X, in degrees, that the rig gives
    // it at the start.
    const struct {
        const Ref<Object>& joint;
        const char* name;
        float start;
    } joints[] = {
        {rig->firstArm, "firstArm", rig->FirstArmRotation()},
        {rig->firstArmShaftHolder, "firstArmShaftHolder", rig->FirstArmShaftHolderRotation()},
        {rig->secondArm, "secondArm", rig->secondArmRotation},
        {rig->armShaft, "armShaft", rig->ArmShaftRotation()},
        {rig->armShaftHolder, "armShaftHolder", rig->ArmShaftHolderRotation()},
        {rig->bucket, "bucket", rig->bucketRotation},
        {rig->bucketShafit, "bucketShafit", rig->BucketShafitRotation()},
        {rig->bucketHolder, "bucketHolder", rig->BucketHolderRotation()},
    };
    for (const auto& j : joints) {
        ASSERT_TRUE(j.joint) << j.name;
        EXPECT_EQ(j.joint->Name(), j.name);
        // The scene pose is the rig's first written pose, so the first move does not jump.
        EXPECT_LT(Angle(j.joint->GetTransform().LocalRotation(), Euler(j.start, 0, 0)), 1e-3f)
            << j.name;
    }
    ASSERT_TRUE(rig->mainBody);
    EXPECT_EQ(rig->mainBody->Name(), "UpperBody");
}

TEST_F(YardTest, TheBucketColliderFollowsTheArmIntoATrigger) {
    ASSERT_NE(rig, nullptr);
    const BoxCollider* bucketBox = rig->bucket->GetComponent<BoxCollider>();
    ASSERT_NE(bucketBox, nullptr);
    // Worked out anew on each call, as the box's centre is an offset in the bucket's own space and
    // moves with the arm.
    const auto bucketCentre = [&] {
        return rig->bucket->GetTransform().TransformPoint(bucketBox->center);
    };
    // Lower the arm to find where the bucket digs, then raise it again.
    ButtonsInfo::arm1downPressing = ButtonsInfo::bucketdownPressing = true;
    Seconds(4);
    // The spot is measured from the moving arm, so the same flags held for the same time bring the
    // bucket back to it.
    const Vec3 low = bucketCentre();
    ButtonsInfo::ReleaseAll();
    ButtonsInfo::arm1upPressing = ButtonsInfo::bucketupPressing = true;
    Seconds(4);
    ButtonsInfo::ReleaseAll();
    // The trigger made next reaches 0.6 from its centre along each axis. With the bucket more than
    // 3 away, it should not start out touching it.
    ASSERT_GT(Length(bucketCentre() - low), 3.0f);

    Object* volume = world.CreateObject("PickTrigger");
    volume->GetTransform().SetPosition(low);
    auto* box = volume->AddComponent<BoxCollider>();
    box->size = Vec3(1.2f);
    box->SetTrigger(true);
    auto* counter = volume->AddComponent<TriggerCounter>();
    Seconds(1);
    EXPECT_EQ(counter->enters, 0);
    ButtonsInfo::arm1downPressing = ButtonsInfo::bucketdownPressing = true;
    Seconds(4);
    // Exactly one entry: the bucket arrives once and does not leave and come in again while it
    // settles.
    EXPECT_EQ(counter->enters, 1);
}

TEST(YardRun, TheArmBotReachesEveryLimitWithKeysAndFingers) {
    Testing::TempDir dir;
    const std::string cmd = std::string(SW_SITEWORK_EXE) +
                            " --headless --scene ExcavatorYard --bot ArmLimits --data-dir " +
                            dir.Path() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code; the code may be read from it only when
    // the process ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
