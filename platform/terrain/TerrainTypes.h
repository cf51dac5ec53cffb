// Registers the terrain component and the height-map loader for scene files.
#pragma once

namespace Engine {

void RegisterTerrainTypes();

}  // namespace Engine
