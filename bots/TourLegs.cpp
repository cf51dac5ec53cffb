#include "bots/TourLegs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bots/TourArmsLegs.h"
#include "bots/TourBot.h"
#include "framework/core/FloorType.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/HumanoidFootsteps.h"
#include "framework/core/RagdollHelper.h"
#include "framework/items/HumanoidHealth.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace Engine;
using Action = TourInput::Action;

namespace {

// The places of the test ground the legs head for (x east, z north; the ground's top is y 0).
// The man starts at the water area's west end, by its row of floor tiles; the tour comes back
// there last, from the yard by the east ground.
const Vec3 kWaterWay(19.0f, 0.0f, 8.0f), kFloorsStart(19.5f, 0.0f, 18.5f);
const Vec3 kFloorsEnd(42.0f, 0.0f, 18.5f);  // over the seven tiles, one of each kind
// Round to the pond's shallow edge, down into the water, across, up the steps and out, and
// back west along the pond's north side and down the area's west strip.
const Vec3 kPond[] = {{34.0f, 0.0f, 22.0f}, {34.0f, 0.0f, 27.5f}, {30.0f, 0.0f, 31.0f},
                      {30.0f, 0.0f, 35.0f}, {30.0f, 0.0f, 39.2f}, {19.0f, 0.0f, 39.0f},
                      {19.0f, 0.0f, 20.0f}};
const Vec3 kWalkEnd(16.0f, 0.0f, 12.0f);
const Vec3 kRunEnd(2.5f, 0.0f, 9.0f);
const Vec3 kStepsFoot(0.0f, 0.0f, 7.0f), kRampFoot(0.0f, 0.0f, -5.0f);
const Vec3 kRoofSouth(6.0f, 0.0f, -3.5f), kRoofNorth(6.0f, 0.0f, 5.5f);
const Vec3 kTrenchNorth(9.5f, 0.0f, 4.0f), kTrenchSouth(9.5f, 0.0f, -4.0f);
// z from where the man jumps going south, and the trench's north edge (the trench is z 0..0.8).
// A running jump flies about 2.7 m, so any take-off between them clears the trench; the window
// leaves room for a few presses at any frame time (a press the man does not take, while he is
// still on the ground, gets another).
constexpr float kTrenchTakeOff = 2.0f, kTrenchEdge = 0.8f, kOffTheGround = 0.05f;
constexpr float kTrenchTries = 3.0f;
// The trench's lane, the run-up and the landing (x 7.5..11.5, z -3..4.5), which the ground's
// own jumper crosses too.
constexpr float kLaneWest = 7.5f, kLaneEast = 11.5f, kLaneSouth = -3.0f, kLaneNorth = 4.5f;
const Vec3 kBurner(-2.5f, 0.0f, -14.5f), kStation(-2.5f, 0.0f, -20.0f);
// From the station north first: the hazards' ground meets the main ground only west of x 0.
const Vec3 kStationNorth(-2.5f, 0.0f, -14.0f), kClimbingWay(-3.0f, 0.0f, 16.0f);
// The climbing corner's ledges side by side (x -10..-8 1.0 m high, -7..-5 1.4 m high; z 21..24;
// the third, 1.8 m, is at the edge of the man's reach and left alone), walked at from the south,
// off their backs, and back south through the 1 m gap east of each.
struct Ledge {
    Vec3 foot, top, behind, gapNorth, gapSouth;
    float height;
};
const Ledge kLedges[] = {
    {{-9.0f, 0.0f, 19.5f},
     {-9.0f, 0.0f, 22.8f},
     {-9.0f, 0.0f, 25.5f},
     {-7.5f, 0.0f, 25.5f},
     {-7.5f, 0.0f, 19.8f},
     1.0f},
    {{-6.0f, 0.0f, 19.5f},
     {-6.0f, 0.0f, 22.8f},
     {-6.0f, 0.0f, 25.5f},
     {-4.5f, 0.0f, 25.5f},
     {-4.5f, 0.0f, 19.8f},
     1.4f},
};
const Vec3 kCornerWay(-1.0f, 0.0f, 18.0f), kEastWay(16.0f, 0.0f, 12.0f),
    kYardWay(18.5f, 0.0f, 2.0f);
// The tower of climbable steps east of the ground: nine steps 1.5 m deep and 1.5 m higher each,
// from x 24 eastward; its top is 13.5 m up, high enough for a fall off it to go limp.
const Vec3 kTowerFoot(22.5f, 0.0f, 2.0f), kTowerTop(37.0f, 0.0f, 2.0f), kOverTop(41.0f, 0.0f, 2.0f);
// Past the tower's north side (z 4) and south of the armoury's row (z 7).
const Vec3 kTowerNorthEast(41.0f, 0.0f, 5.3f), kTowerNorthWest(22.0f, 0.0f, 5.3f);
constexpr float kTowerHeight = 13.5f;

std::string Figure(const char* format, double a, double b = 0.0) {
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

Gaitwork::Player::HumanoidHealth* HealthOf(TourBot& tour) {
    return tour.Core().GetComponent<Gaitwork::Player::HumanoidHealth>();
}

// No other character in the trench's lane.
bool LaneClear(TourBot& tour) {
    for (const auto* other : tour.GetWorld().FindObjectsOfType<Gaitwork::Player::HumanoidCore>()) {
        if (other == &tour.Core() || !other->playerAnimator) continue;
        const Vec3 p = other->playerAnimator->GetTransform().Position();
        if (p.x > kLaneWest && p.x < kLaneEast && p.z > kLaneSouth && p.z < kLaneNorth)
            return false;
    }
    return true;
}

bool Limp(TourBot& tour) {
    const Gaitwork::Player::RagdollHelper* ragdoll = tour.Core().ragdollHelper.Get();
    return ragdoll && ragdoll->ragdolled();
}

// From the yard back to the water area's west end, by the east ground: first round the tower's
// north side, between it and the armoury's row (a straight way walks into the tower's side).
LegResult ToTheWaterArea(TourBot& tour) {
    const Vec3 way[] = {kTowerNorthEast, kTowerNorthWest, kWaterWay};
    const int ways = static_cast<int>(std::size(way));
    if (tour.Phase() < ways) {
        if (tour.GoTo(way[tour.Phase()], true, 0.6f)) tour.Next();
        return LegResult::Going;
    }
    return tour.GoTo(kFloorsStart) ? LegResult::Passed : LegResult::Going;
}

// Walks over the row of floor tiles and hears a step on each kind of floor.
LegResult WalkEveryFloor(TourBot& tour) {
    using Gaitwork::Core::FloorType;
    // Every kind but the water's, which the pond gives.
    uint32_t every = 0;
    for (int k = 0; k < 8; ++k)
        if (std::string(FloorType::NameOf(static_cast<FloorType::Types>(k))) != "Water")
            every |= 1u << k;
    float& heard = tour.Kept(0);
    auto bits = static_cast<uint32_t>(heard);
    if (const auto* steps = tour.Core().GetComponent<Gaitwork::Player::HumanoidFootsteps>()) {
        int kind = 0;
        if (Engine::EnumInfoOf<FloorType::Types>().Parse(steps->groundType, kind) && kind >= 0 &&
            kind < 8)
            bits |= 1u << kind;
    }
    heard = static_cast<float>(bits);
    if (!tour.GoTo(kFloorsEnd)) return LegResult::Going;
    std::string kinds;
    for (int k = 0; k < 8; ++k)
        if (bits & (1u << k))
            kinds += (kinds.empty() ? "" : ", ") +
                     std::string(FloorType::NameOf(static_cast<FloorType::Types>(k)));
    tour.Note("steps heard on " + (kinds.empty() ? std::string("nothing") : kinds));
    return (bits & every) == every ? LegResult::Passed : LegResult::Failed;
}

// Wades into the pond, swims across and climbs out up its steps.
LegResult SwimThePond(TourBot& tour) {
    const auto& core = tour.Core();
    if (core.isSwimming) tour.Kept(0) = 1.0f;
    tour.Kept(1) = std::min(tour.Kept(1), tour.At().y);
    const int index = tour.Phase();
    if (index >= static_cast<int>(std::size(kPond))) {
        tour.Note(Figure("swam, down to %.2f m, and out", tour.Kept(1)));
        return tour.Kept(0) > 0.0f && !core.isSwimming ? LegResult::Passed : LegResult::Failed;
    }
    if (tour.GoTo(kPond[index], false, 0.8f)) tour.Next();
    return LegResult::Going;
}

// Walks ahead at the walking pace.
LegResult Walk(TourBot& tour) {
    float& peak = tour.Kept(0);
    peak = std::max(peak, tour.Speed());
    if (!tour.GoTo(kWalkEnd)) return LegResult::Going;
    tour.Note(Figure("walked at up to %.1f m/s", peak));
    const float walk = tour.Core().playerSettings.walkSpeed;
    return peak > 0.5f * walk && peak < 1.3f * walk ? LegResult::Passed : LegResult::Failed;
}

// Up the steps onto the deck and down the ramp on its far side.
LegResult StepsAndRamp(TourBot& tour) {
    float& top = tour.Kept(0);
    top = std::max(top, tour.At().y);
    if (tour.Phase() == 0) {
        if (tour.GoTo(kStepsFoot)) tour.Next();
        return LegResult::Going;
    }
    if (!tour.GoTo(kRampFoot)) return LegResult::Going;
    tour.Note(Figure("up to %.2f m, down to %.2f m", top, tour.At().y));
    return top > 0.9f && tour.At().y < 0.1f ? LegResult::Passed : LegResult::Failed;
}

// Runs: faster than any walk.
LegResult Run(TourBot& tour) {
    float& peak = tour.Kept(0);
    peak = std::max(peak, tour.Speed());
    if (!tour.GoTo(kRunEnd, true)) return LegResult::Going;
    tour.Note(Figure("ran at up to %.1f m/s", peak));
    const auto& settings = tour.Core().playerSettings;
    return peak > 0.5f * (settings.walkSpeed + settings.runSpeed) ? LegResult::Passed
                                                                  : LegResult::Failed;
}

// Crouches and walks under the low roof from its south side to its north side, then stands.
LegResult CrouchUnderTheRoof(TourBot& tour) {
    auto& core = tour.Core();
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kRoofSouth)) tour.Next();
            return LegResult::Going;
        case 1:
            if (core.crouch) {
                tour.Next();
            } else if (tour.PhaseTime() > 0.5) {
                tour.Input().Tap(Action::Crouch);
                tour.Next();  // wait for the posture once
            }
            return LegResult::Going;
        case 2:
            if (!core.crouch && tour.PhaseTime() > 1.0) {
                tour.Note("the crouch button did not crouch the man");
                return LegResult::Failed;
            }
            if (core.crouch) tour.Next();
            return LegResult::Going;
        case 3: {
            const Vec3 at = tour.At();
            if (at.z > -0.9f && at.z < 2.9f && !core.crouch) {
                tour.Note("stood up under the roof");
                return LegResult::Failed;
            }
            if (tour.GoTo(kRoofNorth)) tour.Next();
            return LegResult::Going;
        }
        default:
            if (!core.crouch) {
                tour.Note("through under the roof crouched, and up again");
                return LegResult::Passed;
            }
            if (tour.PhaseTime() > 0.3 && static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0)
                tour.Input().Tap(Action::Crouch);
            return LegResult::Going;
    }
}

// Runs at the trench and jumps it.
LegResult JumpTheTrench(TourBot& tour) {
    const Vec3 at = tour.At();
    if (at.y < -0.4f) {
        tour.Note("fell into the trench");
        return LegResult::Failed;
    }
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kTrenchNorth)) tour.Next();
            return LegResult::Going;
        case 1:
            // Faces the trench and waits for its lane to be clear: someone in front turns the
            // man's jump into a standing one.
            if (!tour.Face(kTrenchSouth - at) || !LaneClear(tour)) tour.GoPhase(1);
            if (tour.PhaseTime() > 0.5) tour.Next();
            return LegResult::Going;
        case 2:
            // Jump past the take-off mark, pressed again while the man is still on the ground:
            // timed by where he is and whether he stands, never by frames or seconds.
            tour.GoTo(kTrenchSouth, true);
            if (at.z >= kTrenchTakeOff) return LegResult::Going;
            // Off the ground by where he is: the ground check may still report ground while he
            // rises, and a press then would start the jump over.
            if (!tour.Core().grounded || at.y > kOffTheGround) {
                tour.Next();
            } else if (at.z < kTrenchEdge) {
                tour.Note("did not take off before the edge");
                return LegResult::Failed;
            } else {
                tour.Input().Tap(Action::Jump);
            }
            return LegResult::Going;
        default:
            tour.Kept(0) = std::max(tour.Kept(0), at.y);
            // Down again short of the edge (a jump that did not carry him on): back to the
            // run-up for another try.
            if (tour.PhaseTime() > 0.2 && tour.Core().grounded && at.y < kOffTheGround &&
                at.z > kTrenchEdge + 0.1f) {
                if (++tour.Kept(1) > kTrenchTries) {
                    tour.Note("every jump came down short of the trench");
                    return LegResult::Failed;
                }
                tour.GoPhase(0);
                return LegResult::Going;
            }
            if (!tour.GoTo(kTrenchSouth, true)) return LegResult::Going;
            tour.Note(Figure("over the trench, %.2f m up at the highest", tour.Kept(0)));
            return tour.Kept(0) > 0.15f ? LegResult::Passed : LegResult::Failed;
    }
}

// Climbs a ledge of the climbing corner: walks at it until the man climbs and stands on top,
// then off its back and round to the south again through the gap beside it.
LegResult ClimbLedge(TourBot& tour, const Ledge& ledge) {
    auto& core = tour.Core();
    const Vec3 at = tour.At();
    float& climbed = tour.Kept(1);
    float& top = tour.Kept(2);
    if (core.isClimbing) climbed = 1.0f;
    top = std::max(top, at.y);
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(ledge.foot, false, 0.3f)) tour.Next();
            return LegResult::Going;
        case 1:
            if (tour.Face(ledge.top - at) && tour.PhaseTime() > 0.3) tour.Next();
            return LegResult::Going;
        case 2:
            tour.GoTo(ledge.top, false, 0.3f);
            if (climbed > 0.0f && !core.isClimbing && at.y > ledge.height - 0.1f) tour.Next();
            return LegResult::Going;
        case 3:
            if (tour.GoTo(ledge.behind, false, 0.4f)) tour.Next();
            return LegResult::Going;
        case 4:
            if (tour.GoTo(ledge.gapNorth, false, 0.4f)) tour.Next();
            return LegResult::Going;
        default:
            if (!tour.GoTo(ledge.gapSouth, false, 0.4f)) return LegResult::Going;
            tour.Note(Figure("climbed onto the %.1f m ledge (%.2f m up)", ledge.height, top));
            return LegResult::Passed;
    }
}

LegResult ToTheClimbingCorner(TourBot& tour) {
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kStationNorth)) tour.Next();
            return LegResult::Going;
        default:
            if (!tour.GoTo(kClimbingWay, true)) return LegResult::Going;
            return LegResult::Passed;
    }
}

LegResult ClimbTheLowLedge(TourBot& tour) {
    return ClimbLedge(tour, kLedges[0]);
}
LegResult ClimbTheMiddleLedge(TourBot& tour) {
    return ClimbLedge(tour, kLedges[1]);
}

// Walks through the burning patch and loses health, then heals whole at the station.
LegResult DamageAndHeal(TourBot& tour) {
    auto* health = HealthOf(tour);
    if (!health) {
        tour.Note("the man has no health");
        return LegResult::Failed;
    }
    float& lowest = tour.Kept(0);
    if (tour.Phase() == 0) lowest = static_cast<float>(health->GetHealth());
    lowest = std::min(lowest, static_cast<float>(health->GetHealth()));
    if (health->IsDead()) {
        tour.Note("the man died");
        return LegResult::Failed;
    }
    switch (tour.Phase()) {
        case 0:
            tour.Next();
            return LegResult::Going;
        case 1:
            tour.Next();
            return LegResult::Going;
        case 2:
            if (tour.GoTo(kBurner, false, 0.3f)) tour.Next();
            return LegResult::Going;
        case 3:
            // Stands in it until hurt.
            if (health->GetHealth() < health->maxHealth) tour.Next();
            return LegResult::Going;
        case 4:
            if (tour.GoTo(kStation, false, 0.3f)) tour.Next();
            return LegResult::Going;
        default:
            if (health->GetHealth() < health->maxHealth) return LegResult::Going;
            tour.Note(Figure("hurt down to %.0f, healed to %.0f", lowest, health->GetHealth()));
            return LegResult::Passed;
    }
}

// Climbs the tower east of the ground, step after step.
LegResult ClimbTheTower(TourBot& tour) {
    auto& core = tour.Core();
    float& climbs = tour.Kept(0);
    float& climbing = tour.Kept(1);
    if (core.isClimbing && climbing == 0.0f) ++climbs;
    climbing = core.isClimbing ? 1.0f : 0.0f;
    switch (tour.Phase()) {
        case 0:
            if (tour.GoTo(kCornerWay, true)) tour.Next();
            return LegResult::Going;
        case 1:
            if (tour.GoTo(kEastWay, true)) tour.Next();
            return LegResult::Going;
        case 2:
            if (tour.GoTo(kYardWay, true)) tour.Next();
            return LegResult::Going;
        case 3:
            if (tour.GoTo(kTowerFoot)) tour.Next();
            return LegResult::Going;
        default:
            if (tour.At().y > kTowerHeight - 0.1f && !core.isClimbing) {
                tour.Input().Move(Vec2(0.0f));
                tour.Note(Figure("%.0f climbs up to %.1f m", climbs, tour.At().y));
                return LegResult::Passed;
            }
            tour.GoTo(kTowerTop, false, 0.2f);
            return LegResult::Going;
    }
}

// Walks off the top of the tower, falls limp onto the yard and gets up where he lies.
LegResult FallLimpAndGetUp(TourBot& tour) {
    float& fell = tour.Kept(0);
    switch (tour.Phase()) {
        case 0:
            if (Limp(tour)) {
                tour.Input().Move(Vec2(0.0f));
                tour.Next();
                return LegResult::Going;
            }
            tour.GoTo(kOverTop);
            return LegResult::Going;
        case 1:
            // Lies a moment, then asks to stand (the jump button stands a limp man up).
            if (tour.PhaseTime() > 2.0) {
                fell = tour.At().y;
                tour.Next();
            }
            return LegResult::Going;
        case 2:
            if (!Limp(tour)) {
                tour.Next();
                return LegResult::Going;
            }
            if (static_cast<int>(tour.PhaseTime() * 2.0) % 2 == 0) tour.Input().Tap(Action::Jump);
            return LegResult::Going;
        default:
            // Up again, he stays up on the ground he lay on.
            if (Limp(tour) || std::fabs(tour.At().y - fell) > 0.5f) {
                tour.Note(Figure("got up at %.2f m but did not stay there (now %.2f m)", fell,
                                 tour.At().y));
                return LegResult::Failed;
            }
            if (tour.PhaseTime() < 1.0) return LegResult::Going;
            tour.Note(Figure("fell %.1f m, went limp and got up", kTowerHeight - fell));
            return LegResult::Passed;
    }
}

}  // namespace

const std::vector<TourLeg>& TourLegs() {
    static const std::vector<TourLeg> legs = {
        {"walk", 30.0, Walk},
        {"run", 30.0, Run},
        {"steps and ramp", 40.0, StepsAndRamp},
        {"crouch under the roof", 60.0, CrouchUnderTheRoof},
        {"jump the trench", 40.0, JumpTheTrench},
        {"damage and heal", 120.0, DamageAndHeal},
        {"to the climbing corner", 60.0, ToTheClimbingCorner},
        {"climb the 1.0 m ledge", 60.0, ClimbTheLowLedge},
        {"climb the 1.4 m ledge", 60.0, ClimbTheMiddleLedge},
        {"climb the tower", 150.0, ClimbTheTower},
        {"fall limp and get up", 30.0, FallLimpAndGetUp},
        {"to the water area", 60.0, ToTheWaterArea},
        {"walk every floor", 40.0, WalkEveryFloor},
        {"swim the pond", 120.0, SwimThePond},
        {"pick up every item and weapon", 60.0, TourArmsLegs::PickUpEverything},
        {"draw, switch and aim on each shoulder", 30.0, TourArmsLegs::DrawSwitchAndAim},
        {"fire and reload every gun", 60.0, TourArmsLegs::FireAndReload},
        {"fire a rocket at the barrels", 60.0, TourArmsLegs::RocketAtTheBarrels},
        {"fight a melee combo", 20.0, TourArmsLegs::MeleeCombo},
        {"watch the NPC patrols", 120.0, TourArmsLegs::WatchThePatrols},
    };
    return legs;
}
