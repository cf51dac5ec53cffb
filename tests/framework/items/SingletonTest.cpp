// The scene singleton's lookup, on the orbit camera (a singleton of the framework): found
// lazily and cached, duplicates destroyed with one error, none found logged on every access,
// and a new search once the cached instance is gone.
#include "app/Facilities.h"
#include "framework/camera/CameraCore.h"
#include "platform/core/Object.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Gaitwork::Camera::CameraCore;

namespace {

constexpr const char* kSeveral = "there should never be more than 1 singleton in the scene!";
constexpr const char* kNone = "specified Singleton does not found!";

class SingletonTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        ASSERT_FALSE(CameraCore::IsInitialized(*world));
    }
    CameraCore* Rig(const char* name) { return Make(name)->AddComponent<CameraCore>(); }
};

TEST_F(SingletonTest, OneInstanceIsFoundQuietlyAndCached) {
    CameraCore* only = Rig("Rig");
    EXPECT_FALSE(CameraCore::IsInitialized(*world));  // asking whether never searches
    EXPECT_EQ(CameraCore::Instance(*world), only);
    EXPECT_TRUE(CameraCore::IsInitialized(*world));
    // A second one appearing later is not looked for while the first lives.
    Rig("Late");
    EXPECT_EQ(CameraCore::Instance(*world), only);
    Frames(1);
    EXPECT_EQ(CameraCore::Instance(*world), only);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(SingletonTest, TwoInstancesKeepTheFirstAndDestroyTheOther) {
    CameraCore* first = Rig("First");
    Ref<CameraCore> second = Rig("Second");
    EXPECT_EQ(CameraCore::Instance(*world), first);
    EXPECT_EQ(log.Count(kSeveral), 1u);
    Frames(1);  // destroys happen at the end of the frame
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_NE(world->Find("Second"), nullptr);  // the component goes, its object stays
    EXPECT_EQ(CameraCore::Instance(*world), first);
    EXPECT_EQ(log.Count(kSeveral), 1u);
    EXPECT_EQ(log.ErrorCount(), 1u);
}

TEST_F(SingletonTest, NoInstanceIsAnErrorOnEveryAccess) {
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(CameraCore::Instance(*world), nullptr);
        EXPECT_EQ(log.Count(kNone), static_cast<size_t>(i));
    }
    EXPECT_FALSE(CameraCore::IsInitialized(*world));
}

TEST_F(SingletonTest, InactiveInstancesAreNotFound) {
    CameraCore* hidden = Rig("Hidden");
    hidden->GetObject().SetActive(false);
    EXPECT_EQ(CameraCore::Instance(*world), nullptr);
    EXPECT_EQ(log.Count(kNone), 1u);
}

TEST_F(SingletonTest, DestroyedInstanceEmptiesTheCacheAndTheNextAccessSearches) {
    CameraCore* old = Rig("Old");
    ASSERT_EQ(CameraCore::Instance(*world), old);
    world->Destroy(&old->GetObject());
    Frames(1);
    EXPECT_FALSE(CameraCore::IsInitialized(*world));
    EXPECT_EQ(CameraCore::Instance(*world), nullptr);
    EXPECT_EQ(log.Count(kNone), 1u);
    CameraCore* fresh = Rig("Fresh");
    EXPECT_EQ(CameraCore::Instance(*world), fresh);
    EXPECT_TRUE(CameraCore::IsInitialized(*world));
    EXPECT_EQ(log.ErrorCount(), 1u);
}

TEST_F(SingletonTest, EachWorldFindsItsOwnInstance) {
    World other(2);
    CameraCore* mine = Rig("Mine");
    CameraCore* theirs = other.CreateObject("Theirs")->AddComponent<CameraCore>();
    EXPECT_EQ(CameraCore::Instance(*world), mine);
    EXPECT_FALSE(CameraCore::IsInitialized(other));  // a cache of one world is not the other's
    EXPECT_EQ(CameraCore::Instance(other), theirs);
    EXPECT_EQ(CameraCore::Instance(*world), mine);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
