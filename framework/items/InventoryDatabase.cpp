/*
 * Reads the item records from their data and numbers them by position in the list.
 */
#include "framework/items/InventoryDatabase.h"

#include <algorithm>

namespace Gaitwork::Core::Scriptables {

void InventoryDatabase::Item::Settings::Read(Engine::DataReader& r) {
    r.Read("maxItemCount", maxItemCount);
}

void InventoryDatabase::Item::Sounds::Read(Engine::DataReader& r) {
    r.Read("useSound", useSound);
    r.Read("soundVolume", soundVolume);
}

void InventoryDatabase::Item::Read(Engine::DataReader& r) {
    r.Read("name", name);
    r.Read("description", description);
    r.Read("itemSprite", itemSprite);
    r.Read("itemType", itemType);
    r.Read("healthBoost", healthBoost);
    r.Read("itemSettings", itemSettings);
    r.Read("itemSounds", itemSounds);
}

void InventoryDatabase::Read(Engine::DataReader& r) {
    r.Read("itemDatabase", itemDatabase);
}

void InventoryDatabase::Reseed() {
    for (const std::shared_ptr<Item>& entry : itemDatabase) {
        // Empty entries get no id but still take up a place.
        if (!entry) continue;
        // The search compares pointers, so a shared record gets its first place however often it
        // is listed: in [A, B, A], A gets 0 both times and B gets 1.
        const auto first = std::find(itemDatabase.begin(), itemDatabase.end(), entry);
        entry->id = static_cast<int>(first - itemDatabase.begin());
    }
}

}  // namespace Gaitwork::Core::Scriptables
