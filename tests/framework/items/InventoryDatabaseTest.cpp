// The item database: entries numbered by their first place in the list, and the shipped
// database with every record's icon and sound.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "framework/items/InventoryDatabase.h"
#include "platform/assets/Resources.h"
#include "tests/support/GameTest.h"

using namespace Engine;
using Gaitwork::Core::Scriptables::InventoryDatabase;
using Gaitwork::Core::Scriptables::ItemType;

namespace {

using Item = InventoryDatabase::Item;

// The records are shared pointers, so a, b and c show the numbers that Reseed writes through the
// list.
TEST(InventoryDatabaseTest, ReseedNumbersEntriesByTheirFirstPlace) {
    InventoryDatabase database;
    EXPECT_TRUE(database.itemDatabase.empty());
    auto a = std::make_shared<Item>(), b = std::make_shared<Item>(), c = std::make_shared<Item>();
    database.itemDatabase = {a, b, c};
    database.Reseed();
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(c->id, 2);
    // Reordered, the same records are renumbered.
    database.itemDatabase = {c, a, b};
    database.Reseed();
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    // A record standing twice keeps the place where it first stands; an empty slot is skipped.
    database.itemDatabase = {b, nullptr, a, b};
    database.Reseed();
    // The empty slot is skipped but still counts as a place, so a at index 2 gets 2. The second b,
    // at index 3, does not overwrite the 0 from its first place.
    EXPECT_EQ(b->id, 0);
    EXPECT_EQ(a->id, 2);
}

// A default record is of the Health kind with a boost of 0, a pair that the check of the shipped
// database below rejects.
TEST(InventoryDatabaseTest, ItemDefaults) {
    const Item item;
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.itemType, ItemType::Health);
    EXPECT_EQ(item.healthBoost, 0);
    EXPECT_EQ(item.itemSettings.maxItemCount, 0);
    EXPECT_EQ(item.itemSounds.useSound, nullptr);
    EXPECT_EQ(item.itemSounds.soundVolume, 1.0f);
    EXPECT_EQ(item.itemSprite, nullptr);
}

using ShippedDatabaseTest = Testing::GameTest;

TEST_F(ShippedDatabaseTest, EveryRecordIsNumberedWithItsIconAndSound) {
    ASSERT_TRUE(world.Open());
    const auto database = Resources::Load<InventoryDatabase>("Data/ItemDatabase");
    ASSERT_TRUE(database);
    std::set<std::string> names;
    std::set<ItemType> types;
    for (size_t k = 0; k < database->itemDatabase.size(); ++k) {
        const Item& item = *database->itemDatabase[k];
        SCOPED_TRACE(item.name);
        // The stored number must equal the index, so a record listed twice would fail at its
        // second place.
        EXPECT_EQ(item.id, static_cast<int>(k));
        EXPECT_TRUE(names.insert(item.name).second) << "two records of one name";
        types.insert(item.itemType);
        EXPECT_FALSE(item.description.empty());
        // An assertion, since the next line reads through the sprite.
        ASSERT_TRUE(item.itemSprite);
        EXPECT_GT(item.itemSprite->width, 0);
        EXPECT_TRUE(item.itemSounds.useSound);
        EXPECT_GT(item.itemSettings.maxItemCount, 0);
        // Comparing the two conditions checks both directions: a health item must heal, and no
        // other kind may carry a boost.
        EXPECT_EQ(item.healthBoost > 0, item.itemType == ItemType::Health);
    }
    // This also catches an empty database, for which the loop above would check nothing.
    EXPECT_EQ(types.size(), 3u) << "health, armour and weapons";
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
