/*
 * Swaps the walking man for a vehicle when a collider enters the trigger, by switching objects on
 * and off through MissionSteps. Empty references are skipped, so a field may stay unwired. There
 * is no fired flag, so a later entry repeats the whole swap.
 */
#include "missions/ManControl.h"

#include "missions/MissionSteps.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"

using namespace Engine;

SW_REFLECT(ManControl) {
    type.Field("manControl", &ManControl::manControl, true);
    type.Field("UI", &ManControl::UI, true);
    type.Field("TouchControlPanel", &ManControl::TouchControlPanel, true);
    type.Field("Vehicle1", &ManControl::Vehicle1, true);
    type.Field("Vehicle2", &ManControl::Vehicle2, true);
    type.Field("VehicleCamera", &ManControl::VehicleCamera, true);
    type.Field("Arrow", &ManControl::Arrow, true);
    type.Field("NextArrow", &ManControl::NextArrow, true);
}

void ManControl::OnTriggerEnter(Collider&) {
    MissionSteps::Hide(manControl);
    MissionSteps::Hide(TouchControlPanel);
    MissionSteps::Show(UI);
    MissionSteps::Show(Vehicle1);
    MissionSteps::Hide(Vehicle2);
    if (Object* cameraObject = VehicleCamera.Get()) {
        // This enables the component alone; a camera object that is inactive stays inactive.
        if (Camera* camera = cameraObject->GetComponent<Camera>())
            camera->SetEnabled(true);
        else
            MissionSteps::Missing("ManControl", *cameraObject, "camera");
    }
    MissionSteps::Hide(Arrow);
    MissionSteps::Show(NextArrow);
}
