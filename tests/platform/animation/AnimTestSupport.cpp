/*
 * Lets animation events reach the recorder's methods by name, and gives tests a hook into the IK
 * pass. The methods append to one call list, and two of them then change the Animator on the same
 * object. IKProbe registers no operations, so events pass it by.
 */
#include "AnimTestSupport.h"

#include "platform/core/Object.h"

namespace AnimTest {

SW_REFLECT(EventRecorder) {
    type.Op("Step", &EventRecorder::Step);
    type.Op("Count", &EventRecorder::Count);
    type.Op("Say", &EventRecorder::Say);
    type.Op("StopAnimator", &EventRecorder::StopAnimator);
    type.Op("PlayPathMaker", &EventRecorder::PlayPathMaker);
    type.Op("ResetPathMaker", &EventRecorder::ResetPathMaker);
    type.Op("NextClimbState", &EventRecorder::NextClimbState);
    type.Op("ResetAttackState", &EventRecorder::ResetAttackState);
}

void EventRecorder::StopAnimator() {
    calls.push_back("StopAnimator");
    GetComponent<Engine::Animator>()->SetEnabled(false);
}

void EventRecorder::ResetAttackState() {
    calls.push_back("ResetAttackState");
    auto* a = GetComponent<Engine::Animator>();
    for (const char* p : {"CanAttack", "CanAttackCombo", "CanAttackComboFinish"})
        a->SetBool(Engine::Animator::StringToHash(p), false);
}

SW_REFLECT(IKProbe) {}

void IKProbe::OnIK(int layer) {
    // Counted before the callback is tested, so passes can be checked with no callback set.
    ++passes;
    if (onIK) onIK(*GetComponent<Engine::Animator>(), layer);
}

}  // namespace AnimTest
