/*
 * Applies a vehicle drag of 1.0 and swaps the two referenced objects, whichever collider enters.
 */
#include "missions/L4.h"

#include "missions/MissionSteps.h"

using namespace Engine;

SW_REFLECT(L4) {
    type.Field("palan1", &L4::palan1, true);
    type.Field("Rock", &L4::Rock, true);
}

void L4::OnTriggerEnter(Collider&) {
    MissionSteps::VehicleDrag(GetWorld(), 1.0f, "L4");
    MissionSteps::Hide(Rock);
    MissionSteps::Show(palan1);
}
