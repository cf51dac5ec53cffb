// Assets by path: clips, meshes, animation controllers, sprites, sounds and data records are
// loaded through a loader registered for their asset class, and shared by reference. A loaded
// asset stays cached while anything holds it; loading the same path again returns the same
// object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"

namespace Engine::AssetRegistry {

/// Loads one asset from a file (absolute path). On failure returns null and sets `error`
/// with the file and the place in it.
using Loader = std::function<std::shared_ptr<void>(const std::string& file, std::string& error)>;

/// Registers the loader of an asset class (its kAssetType).
void RegisterLoader(std::string_view assetType, Loader loader);
bool HasLoader(std::string_view assetType);
/// The folder asset paths are relative to (default: assets/ of the source tree or the
/// folder named by $SW_ASSETS_DIR).
void SetRoot(std::string root);
const std::string& Root();
/// The file for an asset path: "sounds/horn.wav" -> ROOT/sounds/horn.wav.
std::string FileFor(std::string_view path);

/// Loads (or returns the cached) asset of `assetType` at `path`; null with `error` set on
/// failure.
std::shared_ptr<void> LoadUntyped(std::string_view assetType, std::string_view path,
                                  std::string& error);

template <AssetClass T>
Asset<T> Load(std::string_view path, std::string& error) {
    return std::static_pointer_cast<T>(LoadUntyped(T::kAssetType, path, error));
}

/// Puts an asset made in code under a path, so that scene files can refer to it.
void Put(std::string_view assetType, std::string_view path, std::shared_ptr<void> asset);

/// The path an asset was loaded or put under, or empty.
std::string PathOf(const void* asset);

/// Forgets every cached asset (objects still holding assets keep them).
void Clear();

}  // namespace Engine::AssetRegistry
