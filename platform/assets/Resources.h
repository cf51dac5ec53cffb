// Resources by path and scenes from files. Installed on a world, this subsystem
//  - resolves scene names to assets/scenes/NAME.json for World::LoadScene;
//  - loads templates ("Prefabs/Particles/BulletHole" -> assets/resources/Prefabs/Particles/
//    BulletHole.json) once into a dormant original that outlives scene loads and is copied
//    with World::Instantiate;
//  - loads data assets (records with lists, such as an item database) through the
//    AssetRegistry, shared by reference, with their load and unload notices in the log.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/DataReader.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/core/World.h"

namespace Engine {

/// A data asset class: an asset class (kAssetType) that reads itself from JSON.
template <class T>
concept DataAssetClass = AssetClass<T> && DataRecord<T> && std::is_default_constructible_v<T>;

class Resources final : public Subsystem {
public:
    /// Adds the resources subsystem and the scene-file source to `world` (once) and returns it.
    static Resources& Install(World& world);
    explicit Resources(World& world);

    /// The dormant original of the template at a resource path, loaded on first use and kept
    /// across scene loads; copy it with World::Instantiate. Null (with an error in the log)
    /// when the template is missing or invalid, or the world has no Resources installed.
    static Object* LoadTemplate(World& world, std::string_view path);
    Object* LoadTemplate(std::string_view path);

    /// The parsed template file at a resource path (cached for the run); null with `error`.
    std::shared_ptr<const SceneFile> TemplateFile(std::string_view path, std::string& error);

    /// The data asset of class T at a resource path ("Data/ItemDatabase" ->
    /// assets/resources/Data/ItemDatabase.json); null with an error in the log.
    template <AssetClass T>
    static Asset<T> Load(std::string_view path) {
        std::string error;
        Asset<T> asset = AssetRegistry::Load<T>(DataAssetPath(path), error);
        if (!asset) Log::Error("[Resources] ", error);
        return asset;
    }

    /// Makes JSON files loadable as data assets of class T. T may define OnLoaded() and
    /// OnUnloaded(), called after reading and before the last holder lets it go.
    template <DataAssetClass T>
    static void RegisterDataAsset() {
        RegisterDataLoader(T::kAssetType, [](DataReader& reader, const std::string& path) {
            auto read = std::make_unique<T>();
            if (!reader.Get(*read)) return std::shared_ptr<void>();
            if constexpr (requires { read->OnLoaded(); }) read->OnLoaded();
            std::shared_ptr<T> asset(read.release(), [path](T* p) {
                if constexpr (requires { p->OnUnloaded(); }) p->OnUnloaded();
                Log::Info("[Resources] Unloaded data asset \"", path, "\"");
                delete p;
            });
            return std::static_pointer_cast<void>(asset);
        });
    }

    /// The asset path of a data asset at a resource path: "resources/PATH.json".
    static std::string DataAssetPath(std::string_view path);
    /// True for a relative path of names that stays inside its folder.
    static bool ValidResourcePath(std::string_view path);
    /// Lets scene files name layers ("layer": "Water"); without it layers are numbers only.
    void SetLayerNames(std::function<int(std::string_view name)> nameToLayer) {
        layerNames_ = std::move(nameToLayer);
    }
    /// Resolves a scene name to its file; the World calls this through its scene source.
    bool FindScene(std::string_view name, SceneBuilder& out, std::string& error);
    /// What scene and template files draw on: templates and settings of this world.
    SceneFileContext Context();

private:
    using DataMaker = std::function<std::shared_ptr<void>(DataReader&, const std::string& path)>;
    static void RegisterDataLoader(const char* assetType, DataMaker make);

    struct Template {
        std::shared_ptr<const SceneFile> file;
        Ref<Object> original;
    };
    World& world_;
    std::function<int(std::string_view)> layerNames_;
    std::map<std::string, Template, std::less<>> templates_;
    std::vector<std::string> loading_;  // templates being parsed, to catch self-inclusion
};

}  // namespace Engine
