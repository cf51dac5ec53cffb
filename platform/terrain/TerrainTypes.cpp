/*
 * Makes Terrain known by type and loads height maps by asset name, with the pointer's type erased
 * to fit the registry's loader.
 */
#include "platform/terrain/TerrainTypes.h"

#include "platform/core/AssetRegistry.h"
#include "platform/terrain/HeightMap.h"
#include "platform/terrain/Terrain.h"

namespace Engine {

void RegisterTerrainTypes() {
    TypeRegistry::Register<Terrain>();
    AssetRegistry::RegisterLoader(
        HeightMap::kAssetType, [](const std::string& file, std::string& error) {
            return std::static_pointer_cast<void>(HeightMap::Load(file, error));
        });
}

}  // namespace Engine
