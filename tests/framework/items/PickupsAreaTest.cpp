// The pickups' test area of "ProvingGround" played headless: the picker, who stands inside the
// area's group, walks the row of items taken by walking through them and the row taken on
// contact, and takes every one.
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/ItemPickup.h"
#include "platform/core/Object.h"
#include "tests/support/GameWorld.h"

using namespace Engine;
using Gaitwork::Core::ItemPickup;
using Gaitwork::Player::HumanoidInventory;

namespace {

// The area's items: those lying in x 30..46.
std::vector<ItemPickup*> AreaItems(World& world) {
    std::vector<ItemPickup*> found;
    for (ItemPickup* item : world.FindObjectsOfType<ItemPickup>()) {
        const Vec3 p = item->GetTransform().Position();
        if (p.x > 30 && p.x < 46 && p.z > -10 && p.z < 10) found.push_back(item);
    }
    return found;
}

TEST(PickupsArea, ThePickerTakesBothRows) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Start("ProvingGround"));
    World& world = *game;
    ASSERT_EQ(AreaItems(world).size(), 8u);
    Object* picker = world.Find("Picker");
    ASSERT_NE(picker, nullptr);
    world.RunFrames(30 * 40, 1.0f / 30.0f);
    // The instant items of the contact row are destroyed; the rest stay, inert.
    for (ItemPickup* item : AreaItems(world))
        EXPECT_FALSE(item->Enabled()) << item->GetObject().Name();
    EXPECT_EQ(AreaItems(world).size(), 5u);
    // One box of ammunition from each row.
    EXPECT_EQ(picker->GetComponent<HumanoidInventory>()->ItemCount(), 2);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
