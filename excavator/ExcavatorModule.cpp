#include "excavator/ExcavatorModule.h"

#include <memory>

#include "excavator/ArmKeyControls.h"
#include "excavator/ArmLimitsBot.h"
#include "excavator/ArmView.h"
#include "excavator/ButtonsControll.h"
#include "excavator/ButtonsInfo.h"
#include "excavator/ExcivtorControllar.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Reflection.h"

using namespace Engine;

void RegisterExcavatorModule() {
    TypeRegistry::Register<ExcivtorControllar>();
    TypeRegistry::Register<ButtonsControll>();
    TypeRegistry::Register<ArmKeyControls>();
    TypeRegistry::Register<ArmView>();
    ProcessState::OnReset(&ButtonsInfo::ReleaseAll);  // no arm button held
    BotRegistry::Add({"ArmLimits",
                      "works the excavator's arm to the ends of its travel with keys and fingers",
                      [] { return std::make_unique<ArmLimitsBot>(); }, "ExcavatorYard"});
}
