/*
 * Hands the framework's character, swimming, footstep and floor component types to the type
 * registry in one call.
 */
#include "framework/core/CoreModule.h"

#include "framework/core/AnimationListener.h"
#include "framework/core/FloorType.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/HumanoidFootsteps.h"
#include "framework/core/HumanoidSwim.h"
#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/SwimSplash.h"
#include "framework/core/TransformPathMaker.h"
#include "framework/core/WaterPhysics.h"

using namespace Engine;

void RegisterCoreModule() {
    using namespace Gaitwork::Player;
    // A new component type of this module needs its include and its line here.
    TypeRegistry::Register<HumanoidCore>();
    TypeRegistry::Register<RagdollHelper>();
    TypeRegistry::Register<TransformPathMaker>();
    TypeRegistry::Register<IKControl>();
    TypeRegistry::Register<AnimationListener>();
    TypeRegistry::Register<HumanoidSwim>();
    TypeRegistry::Register<HumanoidFootsteps>();
    TypeRegistry::Register<SwimSplash>();
    // FloorType and WaterPhysics are spelled in full because the using directive above opens only
    // Gaitwork::Player.
    TypeRegistry::Register<Gaitwork::Core::FloorType>();
    TypeRegistry::Register<Gaitwork::Core::Helpers::WaterPhysics>();
}
