// The tour's legs with the man's hands: he picks up the armoury's items and weapons, draws,
// switches and aims over each shoulder, fires and reloads each gun, fires a rocket at the
// barrels, fights an unarmed combo, and watches the patrols of the test ground's workers. Each
// is a step of the TourLegs table; they play in this order, each from where the last ended.
#pragma once

#include "bots/TourLegs.h"

namespace TourArmsLegs {

LegResult PickUpEverything(TourBot& tour);
LegResult DrawSwitchAndAim(TourBot& tour);
LegResult FireAndReload(TourBot& tour);
LegResult RocketAtTheBarrels(TourBot& tour);
LegResult MeleeCombo(TourBot& tour);
LegResult WatchThePatrols(TourBot& tour);

}  // namespace TourArmsLegs
