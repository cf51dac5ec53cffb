// The inventory on characters copied from the shipped template: new weapons go hidden under
// the aim pivot into the next slot, a second weapon of a held name gives up its bullets and
// goes, and nothing is ever refused.
#include <memory>

#include "framework/items/HumanoidInventory.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::Core::Scriptables::InventoryDatabase;
using Gaitwork::Core::Scriptables::ItemType;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidInventory;
using Gaitwork::Weapon::WeaponBase;

namespace {

class InventoryTest : public Testing::CharacterTest {
protected:
    void SetUp() override {
        Floor();
        core = Spawn(Vec3(0, 0, 0));
        ASSERT_NE(core, nullptr);
        inventory = core->GetObject().GetComponent<HumanoidInventory>();
        ASSERT_NE(inventory, nullptr);
    }

    // A weapon lying in the world: a body, a box and a model with its parts.
    WeaponBase* Weapon(const char* name, int loaded, int reserve, const Vec3& at = {2, 0.5f, 0}) {
        Object* root = world->CreateObject(name);
        root->GetTransform().SetPosition(at);
        Object* model = world->CreateObject("Model");
        model->GetTransform().SetParent(&root->GetTransform(), false);
        for (const char* part : {"Mesh", "Barrel", "LeftHand", "RightHand"})
            world->CreateObject(part)->GetTransform().SetParent(&model->GetTransform(), false);
        root->AddComponent<Rigidbody>();
        root->AddComponent<BoxCollider>();
        auto* weapon = root->AddComponent<WeaponBase>();
        weapon->weapon = name;
        weapon->currentAmmo = loaded;
        weapon->reloadBullets = reserve;
        return weapon;
    }

    HumanoidCore* core = nullptr;
    HumanoidInventory* inventory = nullptr;
};

TEST(HumanoidInventoryDefaults, ConstructionDefaults) {
    HumanoidInventory inventory;
    EXPECT_STREQ(HumanoidInventory::Version, "0.1.0");
    EXPECT_EQ(inventory.weaponLimit, 4);
    EXPECT_EQ(inventory.itemLimit, 20);
    EXPECT_EQ(inventory.WeaponCount(), 0);
    EXPECT_EQ(inventory.ItemCount(), 0);
}

TEST_F(InventoryTest, TheCoreFindsItsInventoryAtStartUp) {
    EXPECT_EQ(core->humanoidInventory.Get(), inventory);
    EXPECT_EQ(inventory->humanoidCore.Get(), core);
}

TEST_F(InventoryTest, ANewWeaponGoesHiddenUnderTheAimPivotIntoTheNextSlot) {
    WeaponBase* pistol = Weapon("Pistol", 12, 24);
    WeaponBase* rifle = Weapon("Rifle", 30, 60);
    inventory->AddWeapon(pistol);
    inventory->AddWeapon(rifle);
    ASSERT_EQ(inventory->WeaponCount(), 2);
    EXPECT_EQ(inventory->weapons[0].Get(), pistol);
    EXPECT_EQ(inventory->weapons[1].Get(), rifle);
    Transform& pivot = core->aimHelper->GetTransform();
    for (WeaponBase* weapon : {pistol, rifle}) {
        SCOPED_TRACE(weapon->weapon);
        EXPECT_EQ(weapon->GetTransform().Parent(), &pivot);
        EXPECT_EQ(weapon->humanoidCore.Get(), core);
        EXPECT_FALSE(weapon->Mesh()->ActiveSelf());
        EXPECT_EQ(weapon->rb.Get(), nullptr);
        EXPECT_EQ(weapon->GetObject().GetComponent<Rigidbody>(), nullptr);
        EXPECT_FALSE(weapon->bc->Enabled());
        EXPECT_EQ(weapon->GetTransform().LocalPosition(), weapon->inventoryPos);
        EXPECT_EQ(weapon->GetTransform().LocalRotation(), Normalized(weapon->inventoryRot));
    }
    // Held weapons stay with the character through the frames that follow.
    Frames(5);
    EXPECT_EQ(pistol->GetTransform().Parent(), &pivot);
    EXPECT_LT(Length(pistol->GetTransform().LocalPosition() - pistol->inventoryPos), 1e-5f);
}

TEST_F(InventoryTest, ASecondWeaponOfAHeldNameGivesItsBulletsAndGoes) {
    WeaponBase* held = Weapon("Pistol", 12, 24);
    inventory->AddWeapon(held);
    WeaponBase* second = Weapon("Pistol", 7, 5, Vec3(4, 0.5f, 0));
    Object& secondObject = second->GetObject();
    inventory->AddWeapon(second);
    EXPECT_EQ(inventory->WeaponCount(), 1);
    EXPECT_EQ(held->reloadBullets, 24 + 5 + 7);
    EXPECT_EQ(held->currentAmmo, 12);
    EXPECT_TRUE(secondObject.DestroyPending());
    // Names are compared exactly: another spelling is another weapon.
    inventory->AddWeapon(Weapon("pistol", 1, 1));
    EXPECT_EQ(inventory->WeaponCount(), 2);
    Frames(1);
    EXPECT_EQ(inventory->weapons[0].Get(), held);
}

TEST_F(InventoryTest, TheSameWeaponHandedOverTwiceStaysHeld) {
    WeaponBase* pistol = Weapon("Pistol", 12, 24);
    inventory->AddWeapon(pistol);
    inventory->AddWeapon(pistol);
    inventory->AddWeapon(nullptr);
    Frames(1);
    ASSERT_EQ(inventory->WeaponCount(), 1);
    EXPECT_EQ(inventory->weapons[0].Get(), pistol);
    EXPECT_EQ(pistol->reloadBullets, 24);
    EXPECT_FALSE(pistol->GetObject().DestroyPending());
}

// The limits are the callers' checks: adding never refuses, and one record may be held many
// times, shared with the database rather than copied.
TEST_F(InventoryTest, AddingNeverRefuses) {
    inventory->weaponLimit = 1;
    inventory->itemLimit = 2;
    inventory->AddWeapon(Weapon("Pistol", 1, 0));
    inventory->AddWeapon(Weapon("Rifle", 1, 0));
    EXPECT_EQ(inventory->WeaponCount(), 2);
    auto pack = std::make_shared<InventoryDatabase::Item>();
    pack->itemType = ItemType::Health;
    for (int i = 0; i < 3; ++i) inventory->AddItem(pack);
    EXPECT_EQ(inventory->ItemCount(), 3);
    EXPECT_EQ(inventory->items[2].get(), pack.get());
}

}  // namespace
