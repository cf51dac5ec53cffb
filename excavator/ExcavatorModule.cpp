/*
 * Registers the four excavator component types by name with the type registry, and hooks the
 * clearing of the shared arm flags into the process reset, since those flags outlive scenes.
 */
#include "excavator/ExcavatorModule.h"

#include "excavator/ArmKeyControls.h"
#include "excavator/ArmView.h"
#include "excavator/ButtonsControll.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Reflection.h"

using namespace Engine;

void RegisterExcavatorModule() {
    TypeRegistry::Register<ExcivtorControllar>();
    TypeRegistry::Register<ButtonsControll>();
    TypeRegistry::Register<ArmKeyControls>();
    TypeRegistry::Register<ArmView>();
    ProcessState::OnReset(&ButtonsInfo::ReleaseAll);  // no arm button held
}
