// Registers the navigation component types.
#pragma once

namespace Engine {

void RegisterNavigationTypes();

}  // namespace Engine
