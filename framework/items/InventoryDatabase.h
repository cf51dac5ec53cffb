// The item database: a data asset listing every kind of item of the game. Pickups find their
// record in it, and inventories hold the records themselves, shared by reference, not copies.
// Each entry's `id` is its place in the list, renumbered whenever the asset is loaded or let go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/items/ItemType.h"
#include "platform/assets/DataReader.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Sprite.h"

namespace Gaitwork::Core::Scriptables {

class InventoryDatabase {
public:
    static constexpr const char* kAssetType = "InventoryDatabase";

    /// One kind of item. Of its fields the game acts on `itemType`, `healthBoost` and the use
    /// sound; the name, description, icon and count limit are kept for display and set-up.
    struct Item {
        struct Settings {
            int maxItemCount = 0;
            void Read(Engine::DataReader& r);
        };
        /// The clip and volume played when the item is used.
        struct Sounds {
            Engine::Asset<Engine::AudioClip> useSound;
            float soundVolume = 1.0f;
            void Read(Engine::DataReader& r);
        };

        std::string name;
        /// The entry's place in the database list, given by Reseed (not read from the file).
        int id = 0;
        std::string description;
        Engine::Asset<Engine::Sprite> itemSprite;
        ItemType itemType = ItemType::Health;
        /// Hit points a `Health` item restores.
        int healthBoost = 0;
        Settings itemSettings;
        Sounds itemSounds;

        void Read(Engine::DataReader& r);
    };

    /// The entries, in list order; one record may stand in the list more than once.
    std::vector<std::shared_ptr<Item>> itemDatabase;

    /// Renumbers the entries: each gets the place of its first occurrence in the list.
    void Reseed();

    void Read(Engine::DataReader& r);
    void OnLoaded() { Reseed(); }
    void OnUnloaded() { Reseed(); }
};

}  // namespace Gaitwork::Core::Scriptables
