// The pickups played as a player plays them: the pickup bot walks the man of the pickup test
// scene through the items on his way with the W key, then draws and aims the pistol he took.
// The items taken by walking through their trigger volumes and the one taken on contact all
// end in the man's health and inventory, each trigger item with its alert; the items beside
// the way stay; the HUD shows the aimed pistol.
#include <cmath>
#include <memory>

#include "bots/PickupBot.h"
#include "framework/items/AlertMessage.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/ItemPickup.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "tests/support/GameWorld.h"

using namespace Engine;
using Gaitwork::Core::GameManager;
using Gaitwork::Core::ItemPickup;
using Gaitwork::Player::HumanoidHealth;
using Gaitwork::Player::HumanoidInventory;

namespace {

TEST(PickupBot, WalksTheManThroughTheItemsOnHisWay) {
    Testing::CheckedLog log;
    Testing::GameWorld game;
    ASSERT_TRUE(game.Open());
    World& world = *game;
    world.AddSubsystem(std::make_unique<PickupBot>());
    ASSERT_TRUE(world.LoadSceneNow("PickupTest"));
    Object* man = world.Find("Player");
    ASSERT_NE(man, nullptr);
    size_t alerts = 0;
    for (int i = 0; i < 30 * 15 && !world.QuitRequested(); ++i) {
        world.RunFrames(1, 1.0f / 30.0f);
        alerts = std::max(alerts, GameManager::Instance(world)->alertMessage->Count());
    }
    ASSERT_TRUE(world.QuitRequested());
    EXPECT_EQ(world.ExitCode(), 0);
    // 40 at the start, +25 from the health pack, +60 from the first-aid kit, up to 100; the
    // vest is used up; the ammunition is kept.
    EXPECT_EQ(man->GetComponent<HumanoidHealth>()->GetHealth(), 100);
    ASSERT_EQ(man->GetComponent<HumanoidInventory>()->ItemCount(), 1);
    EXPECT_EQ(man->GetComponent<HumanoidInventory>()->items[0]->name, "Ammunition Box");
    EXPECT_GE(alerts, 2u);  // the messages of the three trigger items queue up behind each other
    EXPECT_EQ(world.Find("First Aid Kit"), nullptr);  // taken on contact: destroyed
    int beside = 0;
    for (const ItemPickup* item : world.FindObjectsOfType<ItemPickup>())
        if (std::fabs(item->GetTransform().Position().x) > 1.0f) {
            EXPECT_TRUE(item->Enabled()) << item->GetObject().Name();
            ++beside;
        }
    EXPECT_EQ(beside, 4);
    // The pistol taken last is drawn and aimed: the HUD shows its panel and the crosshair.
    EXPECT_EQ(man->GetComponent<HumanoidInventory>()->WeaponCount(), 1);
    const GameManager* hud = GameManager::Instance(world);
    EXPECT_TRUE(hud->weaponInfo->ActiveSelf());
    EXPECT_TRUE(hud->weaponIcon->Enabled());
    EXPECT_TRUE(hud->centerCross->Enabled());
    EXPECT_FALSE(hud->weaponAmmo->text.empty());
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
