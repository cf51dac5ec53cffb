#include "framework/core/CoreModule.h"

#include "framework/core/AnimationListener.h"
#include "framework/core/HumanoidCore.h"
#include "framework/core/IKControl.h"
#include "framework/core/RagdollHelper.h"
#include "framework/core/TransformPathMaker.h"

using namespace Engine;

void RegisterCoreModule() {
    using namespace Gaitwork::Player;
    TypeRegistry::Register<HumanoidCore>();
    TypeRegistry::Register<RagdollHelper>();
    TypeRegistry::Register<TransformPathMaker>();
    TypeRegistry::Register<IKControl>();
    TypeRegistry::Register<AnimationListener>();
}
