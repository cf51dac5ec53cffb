#include "AnimTestSupport.h"

#include "platform/core/Object.h"

namespace AnimTest {

SW_REFLECT(EventRecorder) {
    type.Op("Step", &EventRecorder::Step);
    type.Op("Count", &EventRecorder::Count);
    type.Op("Say", &EventRecorder::Say);
    type.Op("StopAnimator", &EventRecorder::StopAnimator);
}

void EventRecorder::StopAnimator() {
    calls.push_back("StopAnimator");
    GetComponent<Engine::Animator>()->SetEnabled(false);
}

SW_REFLECT(IKProbe) {}

void IKProbe::OnIK(int layer) {
    ++passes;
    if (onIK) onIK(*GetComponent<Engine::Animator>(), layer);
}

}  // namespace AnimTest
