#include "missions/L2Trigger.h"

#include "missions/MissionSteps.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

using namespace Engine;

SW_REFLECT(L2Trigger) {
    type.Field("UI", &L2Trigger::UI, true);
    type.Field("CraneControlPanel", &L2Trigger::CraneControlPanel, true);
    type.Field("VehicleActivePlayer", &L2Trigger::VehicleActivePlayer, true);
    type.Field("VehicleInactivePlayer", &L2Trigger::VehicleInactivePlayer, true);
    type.Field("Truck", &L2Trigger::Truck, true);
    type.Field("TruckF", &L2Trigger::TruckF, true);
    type.Field("Arrow", &L2Trigger::Arrow, true);
    type.Field("TransitionPanel", &L2Trigger::TransitionPanel, true);
    type.Field("RockPickTrigger", &L2Trigger::RockPickTrigger, true);
}

void L2Trigger::OnTriggerEnter(Collider&) {
    // The object goes at the end of the hand-over; a second contact during the wait (another
    // wheel, another collider of the same vehicle) must not start a second hand-over.
    if (fired_) return;
    fired_ = true;
    StartSequence(HandOver());
}

Sequence L2Trigger::HandOver() {
    MissionSteps::VehicleDrag(GetWorld(), 20.0f, "L2Trigger");
    MissionSteps::Hide(UI);
    MissionSteps::Hide(VehicleInactivePlayer);
    MissionSteps::Hide(Arrow);
    MissionSteps::Show(TransitionPanel);
    co_await Wait(2.5f);
    MissionSteps::Show(TruckF);
    MissionSteps::Hide(Truck);
    MissionSteps::Show(CraneControlPanel);
    MissionSteps::Show(VehicleActivePlayer);
    MissionSteps::Hide(TransitionPanel);
    MissionSteps::Show(RockPickTrigger);
    GetWorld().Destroy(&GetObject());
}
