// Footsteps: the stride detection and its re-arm distance, the floor under each step with its
// log lines and clips, the states that make no steps, and every walking gait of the shipped
// clips stepping with the template's stride factor.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/FloorType.h"
#include "framework/core/HumanoidFootsteps.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Core::FloorType;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidFootsteps;

namespace {

class FootstepsTest : public Testing::CharacterTest {
protected:
    /// A character standing on `floor`, its footsteps reading two free markers instead of its
    /// animated feet, so each test sets the distance between the feet by hand.
    HumanoidFootsteps* Standing(Object* floor, bool typed = true) {
        if (typed && !floor->GetComponent<FloorType>()) floor->AddComponent<FloorType>();
        core = Spawn(Vec3(0.0f));
        Frames(30);
        EXPECT_TRUE(core->grounded);
        steps = core->GetObject().GetComponent<HumanoidFootsteps>();
        steps->factor = 0.65f;
        left = world->CreateObject("LeftMarker");
        right = world->CreateObject("RightMarker");
        steps->leftFoot = left;
        steps->rightFoot = right;
        Apart(0.0f);
        Frames(1);
        log.Clear();
        return steps;
    }
    void Apart(float d) {
        left->GetTransform().SetPosition(Vec3(-d / 2, 0.1f, 0));
        right->GetTransform().SetPosition(Vec3(d / 2, 0.1f, 0));
    }
    /// The feet at each distance for one frame; returns the steps heard.
    size_t Walk(const std::vector<float>& distances) {
        const size_t before = log.Count("Played Footstep ");
        for (float d : distances) {
            Apart(d);
            Frames(1);
        }
        return log.Count("Played Footstep ") - before;
    }
    const AudioClip* LastOneShot() const {
        const auto& shots = core->audioSource->OneShots();
        return shots.empty() ? nullptr : shots.back().clip.get();
    }

    HumanoidCore* core = nullptr;
    HumanoidFootsteps* steps = nullptr;
    Object* left = nullptr;
    Object* right = nullptr;
};

TEST(HumanoidFootstepsDefaults, ConstructionDefaults) {
    HumanoidFootsteps f;
    EXPECT_STREQ(HumanoidFootsteps::Version, "1.0.0");
    EXPECT_EQ(f.groundType, "Default");
    EXPECT_EQ(f.distance, 0.0f);
    EXPECT_EQ(f.factor, 0.65f);
    EXPECT_FALSE(f.LeftCanStep());
    EXPECT_EQ(FloorType().type, FloorType::Types::Default);
    EXPECT_EQ(static_cast<int>(FloorType::Types::Water), 7);
}

TEST_F(FootstepsTest, OneStepEachTimeTheFeetComeTogetherAfterBeingApart) {
    Standing(Floor());
    struct Case {
        std::vector<float> distances;
        size_t steps;
    };
    const Case cases[] = {
        {{0.7f, 0.6f}, 1},
        {{0.7f, 0.6f, 0.6f, 0.6f}, 1},   // staying together: no further step
        {{0.7f, 0.6f, 0.65f, 0.6f}, 1},  // exactly the factor does not re-arm
        {{0.7f, 0.6f, 0.66f, 0.6f}, 2},  // apart again: a second step
        {{0.6f, 0.5f, 0.3f}, 0},         // never apart
        {{0.7f, 0.65f, 0.65f}, 0},       // exactly the factor is not together either
        {{0.7f, 0.8f, 0.9f, 0.1f}, 1},
    };
    for (const Case& c : cases) {
        Walk({0.0f});
        // Disarm whatever the previous case left.
        while (steps->LeftCanStep()) Walk({0.0f});
        EXPECT_EQ(Walk(c.distances), c.steps) << "case of " << c.distances.size() << " frames";
    }
}

TEST_F(FootstepsTest, TheFloorUnderTheStepChoosesTheClipAndTheLogLines) {
    const int ground = PhysicsLayers::NameToLayer("Ground");
    const int water = PhysicsLayers::NameToLayer("Water");
    const int other = PhysicsLayers::kDefault;
    struct Case {
        int layer;
        FloorType::Types type;
        const char* name;  // the groundType of the step
        bool confirmed;    // "Floor Type Confirmed: " is written
    };
    const Case cases[] = {
        {ground, FloorType::Types::Snow, "Snow", true},
        {ground, FloorType::Types::Metal, "Metal", true},
        {water, FloorType::Types::Water, "Water", true},    // wading: the water's top
        {other, FloorType::Types::Wood, "Default", false},  // another layer: default
    };
    Object* floor = Floor();
    Standing(floor);
    core->detectableLayers |= 1 << other;
    // A thin sheet over the floor takes each case's layer; its top is what the sensor sees.
    // On the "Water" layer it is shallow water the character wades through.
    Object* sheet = Box(Vec3(0, 0.1f, 0), Vec3(6, 0.2f, 6));
    auto* marker = sheet->AddComponent<FloorType>();
    for (const Case& c : cases) {
        sheet->SetLayer(c.layer);
        marker->type = c.type;
        Walk({0.0f, 0.0f});
        log.Clear();
        ASSERT_EQ(Walk({0.7f, 0.6f}), 1u) << c.name;
        const auto& lines = log.Lines();
        ASSERT_EQ(lines.size(), c.confirmed ? 3u : 2u) << c.name;
        EXPECT_EQ(lines[0].text, "Hit: " + std::to_string(c.layer));
        if (c.confirmed) {
            EXPECT_EQ(lines[1].text, std::string("Floor Type Confirmed: ") + c.name);
        }
        EXPECT_EQ(lines.back().text, std::string("Played Footstep ") + c.name);
        EXPECT_EQ(steps->groundType, c.name);
        const auto& clips = steps->audioClips;
        const AudioClip* expected = c.type == FloorType::Types::Snow    ? clips.snowAudioClip.get()
                                    : c.type == FloorType::Types::Metal ? clips.metalAudioClip.get()
                                    : c.type == FloorType::Types::Water
                                        ? clips.waterAudioClip.get()
                                        : clips.defaultAudioClip.get();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(LastOneShot(), expected) << c.name;
    }
}

TEST_F(FootstepsTest, AFloorWithoutItsTypePlaysTheDefaultAndSaysSoOnce) {
    Object* floor = Floor();
    floor->SetName("BareFloor");
    Standing(floor, false);
    EXPECT_EQ(Walk({0.7f, 0.6f, 0.7f, 0.6f}), 2u);
    EXPECT_EQ(log.Count("Played Footstep Default"), 2u);
    EXPECT_EQ(log.Count("[HumanoidFootsteps] \"BareFloor\" on layer \"Ground\" has no FloorType; "
                        "its steps play the default sound"),
              1u);
    EXPECT_EQ(LastOneShot(), steps->audioClips.defaultAudioClip.get());
}

TEST_F(FootstepsTest, NoStepsWhileSwimmingClimbingOrAirborne) {
    Object* floor = Floor();
    floor->AddComponent<FloorType>()->type = FloorType::Types::Dirt;
    Standing(floor);
    EXPECT_EQ(Walk({0.7f, 0.6f}), 1u);
    // The core is switched off so that its own checks do not rewrite the states set here.
    core->SetEnabled(false);
    // Apart before each state begins: the stride state freezes through it and the step
    // sounds only once the character is back on its feet.
    struct State {
        const char* name;
        bool HumanoidCore::*flag;
        bool value;
    };
    for (const State& st : {State{"climbing", &HumanoidCore::isClimbing, true},
                            State{"swimming", &HumanoidCore::isSwimming, true},
                            State{"airborne", &HumanoidCore::grounded, false}}) {
        Walk({0.7f});
        core->*st.flag = st.value;
        EXPECT_EQ(Walk({0.6f, 0.7f, 0.6f}), 0u) << st.name;
        core->*st.flag = !st.value;
        EXPECT_EQ(Walk({0.6f}), 1u) << st.name;
    }
}

// The walking clips as the animator plays them: every walking gait must step with the
// template's stride factor, and each stride sounds once (two steps per clip cycle).
TEST_F(FootstepsTest, EveryWalkingGaitSteps) {
    Floor()->AddComponent<FloorType>()->type = FloorType::Types::Stone;
    struct Gait {
        const char* name;
        bool crouch, aiming, weapon, run;
        float cycle;  // s, the clip's length: two strides
    };
    const Gait gaits[] = {
        {"walk", false, false, false, false, 1.0f},
        {"run", false, false, false, true, 0.7f},
        {"crouch walk", true, false, false, false, 1.2f},
        {"melee walk", false, true, false, false, 0.9f},
        {"aim walk", false, true, true, false, 1.0f},
    };
    float x = -15.0f;
    for (const Gait& g : gaits) {
        HumanoidCore* c = Spawn(Vec3(x, 0, -15));
        x += 6.0f;
        auto* f = c->GetObject().GetComponent<HumanoidFootsteps>();
        Frames(30);
        c->crouch = g.crouch;
        c->isAiming = g.aiming;
        c->equippedWeapon = g.weapon;
        c->PlayerRun(g.run);
        c->moveAxis = Vec3(0, 0, 1);
        c->SetYAxis(1);
        Frames(60);
        float lo = 10.0f, hi = 0.0f;
        const size_t before = log.Count("Played Footstep Stone");
        for (int i = 0; i < 150; ++i) {
            Frames(1);
            lo = std::min(lo, f->distance);
            hi = std::max(hi, f->distance);
        }
        const size_t heard = log.Count("Played Footstep Stone") - before;
        const float strides = 2.0f * 3.0f / g.cycle;
        EXPECT_NEAR(static_cast<float>(heard), strides, 1.01f)
            << g.name << ": feet " << lo << " to " << hi << " apart";
        world->Destroy(&c->GetObject());
        Frames(1);
    }
}

// The shipped floors the man walks on: every collider on "Ground" or "Water" in the levels and
// in the water area of "ProvingGround" names its kind, and the levels have each kind they
// promise (dirt, metal plates, wood boards).
TEST_F(FootstepsTest, ShippedFloorsCarryTheirType) {
    struct Case {
        const char* scene;
        const char* under;  // only objects below this root count; empty: all
        std::vector<FloorType::Types> kinds;
    };
    using T = FloorType::Types;
    const Case cases[] = {
        {"GamePlay", "", {T::Dirt, T::Metal, T::Wood}},
        {"ProvingGround",
         "Water Area",
         {T::Default, T::Dirt, T::Grass, T::Wood, T::Stone, T::Metal, T::Snow, T::Water}},
    };
    const int ground = PhysicsLayers::NameToLayer("Ground");
    const int water = PhysicsLayers::NameToLayer("Water");
    for (const Case& c : cases) {
        ASSERT_TRUE(world->LoadSceneNow(c.scene)) << c.scene;
        std::vector<bool> seen(8, false);
        size_t floors = 0;
        for (const auto& held : world->Objects()) {
            const Object* o = held.get();
            if (!o || (o->Layer() != ground && o->Layer() != water)) continue;
            if (!o->GetComponent<Collider>()) continue;
            if (*c.under) {
                const Transform* t = &o->GetTransform();
                while (t->Parent()) t = t->Parent();
                if (t->GetObject().Name() != c.under) continue;
            }
            ++floors;
            const auto* type = o->GetComponent<FloorType>();
            EXPECT_NE(type, nullptr) << c.scene << ": " << o->Name();
            if (type) seen[static_cast<size_t>(type->type)] = true;
        }
        EXPECT_GT(floors, 0u) << c.scene;
        for (T kind : c.kinds)
            EXPECT_TRUE(seen[static_cast<size_t>(kind)])
                << c.scene << ": " << FloorType::NameOf(kind);
    }
}

}  // namespace
