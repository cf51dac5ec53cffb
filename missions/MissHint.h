// Tells the player who lowered the bucket beside the pick volume instead of into it: when the
// bucket (`probe`) comes down below the volume's top within `reach` metres of it without
// entering it, and rises again, the message on this object shows ("Missed...").
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Engine {
class BoxCollider;
}
class StepMessage;

class MissHint : public Engine::Behaviour {
    SW_COMPONENT(MissHint, Engine::Behaviour)
public:
    Engine::Ref<Engine::Object> volume;  // the pick volume; watched while it is on
    Engine::Ref<Engine::Object> probe;   // the bucket
    float reach = 3.0f;                  // metres beside the volume that count as a try

    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Ref<StepMessage> message_;
    Engine::Ref<Engine::BoxCollider> tip_;  // the bucket's collider, whose middle is its tip
    bool dipped_ = false;                   // down beside the volume since it last rose
    bool entered_ = false;                  // in the volume since it last rose
    bool cameDown_ = false;                 // seen above the volume's top while watching
};
