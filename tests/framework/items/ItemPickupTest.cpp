// The pickups: an item's floating and spinning, its trigger volume (who is recorded, the
// full-inventory alerts and their cooldown, the automatic hand-over of each kind) and the
// character's contact pickup (its weapon-limit rule, instant items destroyed), on characters
// copied from the shipped template.
#include "framework/items/ItemPickup.h"

#include <memory>

#include "framework/items/AlertMessage.h"
#include "framework/items/GameManager.h"
#include "framework/items/HumanoidHealth.h"
#include "framework/items/HumanoidInventory.h"
#include "framework/items/HumanoidPickup.h"
#include "framework/weapon/WeaponBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "tests/framework/core/CharacterFixture.h"

using namespace Engine;
using Gaitwork::AlertMessage;
using Gaitwork::Core::GameManager;
using Gaitwork::Core::ItemPickup;
using Gaitwork::Core::Scriptables::InventoryDatabase;
using Gaitwork::Core::Scriptables::ItemType;
using Gaitwork::Player::HumanoidCore;
using Gaitwork::Player::HumanoidHealth;
using Gaitwork::Player::HumanoidInventory;
using Gaitwork::Player::HumanoidPickup;
using Gaitwork::Weapon::WeaponBase;

namespace {

// Compared word for word with the alert on screen, so a change to either text in the pickup must
// be repeated here.
constexpr const char* kWeaponsFull = "You have no more room for weapons...";
constexpr const char* kItemsFull = "You have no more room for items...";

// Entries of the test database.
enum Entry { kHealth, kArmor, kWeaponKind, kThing };

// Sets up a player at half health, a HUD with the alert queue and a small item database. The tests
// call the trigger handler by hand through Enter and then run frames, because recording a
// character happens in the handler while the hand-over happens in the item's frame step.
class ItemPickupTest : public Testing::CharacterTest {
protected:
    void SetUp() override {
        Floor();
        auto database = std::make_shared<InventoryDatabase>();
        // Listed in the order of Entry, whose values the tests pass as inventoryId; a new entry
        // has to go into both at the same place.
        const std::pair<const char*, ItemType> entries[] = {{"Health Pack", ItemType::Health},
                                                            {"Vest", ItemType::Armor},
                                                            {"Pistol", ItemType::Weapon},
                                                            {"Thing", ItemType::Health}};
        for (const auto& [name, kind] : entries) {
            auto item = std::make_shared<InventoryDatabase::Item>();
            item->name = name;
            item->itemType = kind;
            item->healthBoost = kind == ItemType::Health ? 25 : 0;
            database->itemDatabase.push_back(item);
        }
        // Numbers the records by their place, which makes each id equal to its Entry value.
        database->Reseed();
        Object* hud = world->CreateObject("HUD");
        manager = hud->AddComponent<GameManager>();
        alerts = hud->AddComponent<AlertMessage>();
        // The database must be in place before an item starts, as an item looks up its record then
        // and turns itself off without one.
        manager->inventoryDatabase = database;
        manager->alertMessage = alerts;
        // Far from where the helpers place their items, so that no real contact interferes with
        // the calls made by hand.
        core = Spawn(Vec3(0, 0, -5));
        ASSERT_NE(core, nullptr);
        health = core->GetComponent<HumanoidHealth>();
        inventory = core->GetComponent<HumanoidInventory>();
        ASSERT_NE(health, nullptr);
        ASSERT_NE(inventory, nullptr);
        // Half health leaves room for the boost of 25: a used health item shows as 75 and is not
        // cut off at the maximum.
        health->SetHealth(50);
    }

    // An item like the shipped ones, placed away from the character: it has started when
    // this returns.
    ItemPickup* Item(ItemPickup::PickupType type, int entry, bool automatic = true,
                     Vec3 at = Vec3(5, 0.8f, 5)) {
        Object* o = world->CreateObject("Item");
        // The character's contact pickup recognises items by this tag.
        o->SetTag("Item");
        o->GetTransform().SetPosition(at);
        auto* item = o->AddComponent<ItemPickup>();
        // All settings and components come before the frame below, in which the item starts and
        // reads them.
        item->type = type;
        item->inventoryId = entry;
        item->automaticPickup = automatic;
        item->meshRenderer = o->AddComponent<MeshRenderer>();
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        o->AddComponent<AudioSource>();
        o->AddComponent<ParticleSystem>();
        Frames(1);
        return item;
    }
    // A copy of the shipped pistol pickup, started.
    ItemPickup* WeaponPickup(const Vec3& at) {
        Object* original = Resources::LoadTemplate(*world, "Items/PistolPickup");
        if (!original) return nullptr;
        auto* item = world->Instantiate(*original, at, Identity())->GetComponent<ItemPickup>();
        // The start also finds the weapon on the copy, so weaponBase can be read once this
        // returns.
        Frames(1);
        return item;
    }
    // The character's capsule walking into the item's trigger volume.
    void Enter(ItemPickup& item, Collider* collider = nullptr) {
        // Without a collider of its own, a test enters with the character's capsule.
        item.OnTriggerEnter(collider ? *collider : *core->capsuleCollider);
    }
    // Every alert queued so far, in order, waiting or shown.
    size_t Alerts() const { return alerts->Count(); }
    static bool Taken(const ItemPickup& item) {
        // The three signs that the trigger path has handed an item over. The renderer is not among
        // them, so a test that cares about the look checks it separately.
        return !item.Enabled() && !item.boxCollider->Enabled() && !item.particleEffect->IsPlaying();
    }

    GameManager* manager = nullptr;
    AlertMessage* alerts = nullptr;
    HumanoidCore* core = nullptr;
    HumanoidHealth* health = nullptr;
    HumanoidInventory* inventory = nullptr;
};

// A distance of 0 is included as the edge case in which both ends coincide and the item must stay
// at its height.
TEST_F(ItemPickupTest, FloatsBetweenItsEndsAndSpinsAboutItsAxis) {
    for (float distance : {0.0f, 0.5f}) {
        SCOPED_TRACE(distance);
        Object* o = world->CreateObject("Bobber");
        o->GetTransform().SetPosition(Vec3(1, 1, 1));
        auto* item = o->AddComponent<ItemPickup>();
        item->distance = distance;
        // Spinning is off here and floating is off for the spinner below, so each motion is
        // measured alone.
        item->itemRotate = false;
        Frames(1);  // start, and the first float step
        EXPECT_EQ(item->Top(), Vec3(1, 1 + distance, 1));
        EXPECT_EQ(item->Bottom(), Vec3(1, 1 - distance, 1));
        // The first frame leaves it just below the top, from which it sinks.
        const float y0 = o->GetTransform().Position().y;
        // The item covers half of the way between its ends each second. With a distance of 0.5
        // that way is 1, so one step of 0.02 s lowers it from 1.5 to 1.49. Top to bottom takes 2 s
        // and a full cycle 4 s.
        EXPECT_NEAR(y0, 1 + distance - 2 * distance * kStep * 0.5f, 1e-5f);
        float lowest = y0, highest = y0;
        for (int i = 0; i < 400; ++i) {  // 8 s: two full cycles
            Frames(1);
            lowest = std::min(lowest, o->GetTransform().Position().y);
            highest = std::max(highest, o->GetTransform().Position().y);
        }
        EXPECT_NEAR(lowest, 1 - distance, 1e-4f);
        EXPECT_NEAR(highest, 1 + distance, 1e-4f);
        EXPECT_EQ(o->GetTransform().Position().x, 1.0f);
    }
    Object* o = world->CreateObject("Spinner");
    auto* item = o->AddComponent<ItemPickup>();
    item->itemFloat = false;
    Frames(50);  // 1 s after the start frame, at 25 degrees a second about -Y
    const Vec3 forward = o->GetTransform().Forward();
    // The heading is the angle of the forward vector from +Z towards +X: 25 degrees a second over
    // 50 steps of 0.02 s makes 25 degrees, negative for a turn about -Y.
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 180.0f / kPi, -25.0f * 50 * kStep, 1e-2f);
}

TEST_F(ItemPickupTest, AnInstantItemIsUsedAndStaysHiddenAndInert) {
    const struct {
        int entry;
        int health;
    } cases[] = {{kHealth, 75}, {kArmor, 50}};  // armour is used up and changes nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        health->SetHealth(50);
        ItemPickup* item = Item(ItemPickup::PickupType::InstantUseItem, c.entry);
        // Alerts add up over both passes, so each pass compares with its own starting count.
        const size_t before = Alerts();
        Enter(*item);
        // Entering only records the character; the item is used in this frame.
        Frames(1);
        EXPECT_EQ(health->GetHealth(), c.health);
        EXPECT_TRUE(Taken(*item));
        EXPECT_FALSE(item->meshRenderer->Enabled());
        EXPECT_FALSE(item->collidedObject.hasCollided);
        EXPECT_EQ(Alerts(), before + 1);  // "You picked up an item."
        EXPECT_EQ(inventory->ItemCount(), 0);
        Frames(2);
        // The trigger path leaves the object in the world, hidden, whereas the contact path
        // destroys an instant item.
        EXPECT_FALSE(item->GetObject().DestroyPending());
    }
}

TEST_F(ItemPickupTest, AFullWeaponListWarnsThoughTheItemIsTaken) {
    inventory->weaponLimit = 0;  // the weapon list counts as full
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing);
    // With no pickup message, the warning is the only alert that can be queued, which makes the
    // count of 1 exact.
    item->pickupMessage.clear();
    Enter(*item);
    ASSERT_EQ(Alerts(), 1u);
    // The warning was queued on entering, but it takes a frame to show it and to hand the item
    // over.
    Frames(1);
    EXPECT_EQ(*alerts->Showing(), kWeaponsFull);
    EXPECT_EQ(inventory->ItemCount(), 1);
    EXPECT_TRUE(Taken(*item));
}

// The same full weapon list that warns a player in the test above. The pickup message is left in
// place, so a count of zero covers both the warning and that message.
TEST_F(ItemPickupTest, AComputerControlledCharacterTakesItemsWithoutAlerts) {
    core->humanoidType = HumanoidCore::HumanoidType::Npc;
    inventory->weaponLimit = 0;
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing);
    Enter(*item);
    Frames(1);
    EXPECT_EQ(inventory->ItemCount(), 1);
    EXPECT_TRUE(Taken(*item));
    EXPECT_EQ(Alerts(), 0u);
}

TEST_F(ItemPickupTest, AFullItemListWarnsAndTheItemWaitsForRoom) {
    inventory->itemLimit = 0;
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing);
    Enter(*item);
    Frames(1);
    EXPECT_EQ(*alerts->Showing(), kItemsFull);
    EXPECT_EQ(inventory->ItemCount(), 0);
    EXPECT_TRUE(item->Enabled());
    inventory->itemLimit = 20;  // room again while still recorded
    // There is no second Enter: the record of the first one still stands, and the item tries again
    // by itself.
    Frames(1);
    EXPECT_EQ(inventory->ItemCount(), 1);
    EXPECT_TRUE(Taken(*item));
}

TEST_F(ItemPickupTest, AWeaponWaitsForRoomAndIsRetriedEveryFrame) {
    inventory->weaponLimit = 0;
    ItemPickup* item = WeaponPickup(Vec3(5, 0.8f, 5));
    ASSERT_NE(item, nullptr);
    WeaponBase* weapon = item->weaponBase.Get();
    ASSERT_NE(weapon, nullptr);  // found at start
    Enter(*item);
    Frames(1);
    EXPECT_EQ(*alerts->Showing(), kWeaponsFull);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // Asserted in each frame, so a single attempt that ignored the limit would be caught at
        // once.
        ASSERT_TRUE(item->Enabled());
        ASSERT_EQ(inventory->WeaponCount(), 0);
    }
    inventory->weaponLimit = 4;  // room again while still recorded: taken the next frame
    Frames(1);
    EXPECT_EQ(inventory->WeaponCount(), 1);
    EXPECT_FALSE(item->Enabled());
    // The weapon went through the inventory, which hangs what it holds under the aim pivot.
    EXPECT_EQ(weapon->GetTransform().Parent(), &core->aimHelper->GetTransform());
}

TEST_F(ItemPickupTest, ASecondWeaponOfAHeldNameIsMergedAndItsObjectGoes) {
    ItemPickup* first = WeaponPickup(Vec3(5, 0.8f, 5));
    ASSERT_NE(first, nullptr);
    WeaponBase* held = first->weaponBase.Get();
    Enter(*first);
    Frames(1);
    ASSERT_EQ(inventory->WeaponCount(), 1);
    const int reserve = held->reloadBullets;
    ItemPickup* second = WeaponPickup(Vec3(-5, 0.8f, 5));
    // Read before the hand-over, since the second weapon is destroyed by it. Its loaded rounds
    // count too, because all of its bullets go into the held weapon's reserve.
    const int more = second->weaponBase->reloadBullets + second->weaponBase->currentAmmo;
    // A Ref turns null once its object is destroyed, which a plain pointer could not show.
    Ref<Object> object = &second->GetObject();
    Enter(*second);
    // Enough frames for both the hand-over and the destruction that follows it.
    Frames(2);
    EXPECT_EQ(inventory->WeaponCount(), 1);
    EXPECT_EQ(held->reloadBullets, reserve + more);
    EXPECT_EQ(object.Get(), nullptr);
}

TEST_F(ItemPickupTest, ReEnteringWhileRecordedIsQuietUntilTheCooldownEnds) {
    inventory->weaponLimit = 0;
    // Automatic pickup is off so that the item is not taken, which would end the record before the
    // cooldown does.
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing, false);
    item->pickupMessageCooldown = 2.0f;
    Enter(*item);
    EXPECT_EQ(Alerts(), 1u);
    Frames(25);  // 0.5 s
    Enter(*item);
    EXPECT_EQ(Alerts(), 1u) << "no new alert while recorded";
    // 90 frames are 1.8 s, or 2.3 s since the first Enter. The record is gone by then, so the
    // second Enter did not restart the cooldown; had it done so, 0.2 s would be left.
    Frames(90);  // past the 2 s cooldown
    EXPECT_FALSE(item->collidedObject.hasCollided);
    EXPECT_EQ(item->collidedObject.gameObject.Get(), nullptr);
    EXPECT_NE(item->collidedObject.humanoidInventory.Get(), nullptr);  // kept
    // With the record cleared, entering counts as new and warns again.
    Enter(*item);
    EXPECT_EQ(Alerts(), 2u);  // the first is still on screen, the second waits
    EXPECT_TRUE(item->collidedObject.hasCollided);
    // Never taken through the trigger volume: its automatic pickup is off.
    Frames(50);
    EXPECT_EQ(inventory->ItemCount(), 0);
    EXPECT_TRUE(item->Enabled());
}

TEST_F(ItemPickupTest, ARagdollBoneRecordsTheCharacterAtItsRoot) {
    // Placed under the animated body and not directly under the core, so the item has to climb to
    // the root to find the character.
    Object* bone = world->CreateObject("Bone", &core->playerAnimator->GetObject());
    bone->SetTag("Bone");
    auto* collider = bone->AddComponent<SphereCollider>();
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing, false);
    Enter(*item, collider);
    EXPECT_TRUE(item->collidedObject.hasCollided);
    EXPECT_EQ(item->collidedObject.gameObject.Get(), &core->GetObject());
    EXPECT_EQ(item->collidedObject.humanoidCore.Get(), core);
    // Objects tagged otherwise, and roots without the three components, are not recorded.
    ItemPickup* other = Item(ItemPickup::PickupType::InventoryItem, kThing, false);
    // The collider and its place in the hierarchy stay the same, so only the tag can explain the
    // refusal. A second item is used because the first already holds a record.
    bone->SetTag("Untagged");
    Enter(*other, collider);
    EXPECT_FALSE(other->collidedObject.hasCollided);
    Object* stranger = world->CreateObject("Stranger");
    // Carries a character's tag but none of a character's components.
    stranger->SetTag("Player");
    Enter(*other, stranger->AddComponent<SphereCollider>());
    EXPECT_FALSE(other->collidedObject.hasCollided);
}

TEST_F(ItemPickupTest, AnItemOutsideTheDatabaseStaysInert) {
    // The expected error is announced first because it is logged while Item runs the starting
    // frame. The database holds only the numbers 0 to 3.
    log.Expect(LogLevel::Error, "inventoryId 9 is outside the item database");
    ItemPickup* item = Item(ItemPickup::PickupType::InstantUseItem, 9);
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(item->inventoryItem, nullptr);
}

TEST_F(ItemPickupTest, AWeaponKindCannotBeUsedAtOnce) {
    log.Expect(LogLevel::Error, "is not an item to use at once");
    ItemPickup* item = Item(ItemPickup::PickupType::InstantUseItem, kWeaponKind);
    Enter(*item);
    Frames(10);
    // The item is refused and not used up: it stays enabled over ten frames with the character
    // recorded.
    EXPECT_TRUE(item->Enabled());
    EXPECT_EQ(log.Count("is not an item to use at once"), 1u);  // said once, not each frame
}

// Adds the character's own contact pickup to the fixture. Touch plays the part of the physics step
// and only records the item; with automatic pickup off, the tests decide when PickUpItem takes it.
class HumanoidPickupTest : public ItemPickupTest {
protected:
    void SetUp() override {
        // Runs first because it spawns the core that the pickup component is added to.
        ItemPickupTest::SetUp();
        pickup = core->GetObject().AddComponent<HumanoidPickup>();
        pickup->automaticPickup = false;
        Frames(1);
    }
    // A step of the body touching the item's solid box.
    void Touch(ItemPickup& item) {
        Collision c;
        c.object = &item.GetObject();
        c.collider = item.boxCollider.Get();
        // Calling this by hand stands for one step of lasting contact, so no body has to be moved
        // against the box.
        pickup->ContactStay(c);
    }

    HumanoidPickup* pickup = nullptr;
};

TEST_F(HumanoidPickupTest, TakesATouchedItemOnlyWhenAsked) {
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing, false);
    Touch(*item);
    Frames(5);
    // Five frames with a standing record take nothing; only the explicit call below does.
    EXPECT_EQ(inventory->ItemCount(), 0);  // its automatic pickup is off
    pickup->PickUpItem();
    EXPECT_EQ(inventory->ItemCount(), 1);
    EXPECT_FALSE(item->Enabled());
    EXPECT_FALSE(item->boxCollider->Enabled());
    EXPECT_TRUE(item->meshRenderer->Enabled());  // the contact path leaves the look alone
    EXPECT_FALSE(pickup->HasCollidedWith());
    // The player gets no message on this path, unlike an item taken through its trigger volume.
    EXPECT_EQ(Alerts(), 0u);
}

// A health item needs no weapon slot, yet the contact path checks the weapon limit before it looks
// at the kind. The trigger path only warns in that case and still hands the item over.
TEST_F(HumanoidPickupTest, AFullWeaponListRefusesEveryKind) {
    inventory->weaponLimit = 0;
    ItemPickup* item = Item(ItemPickup::PickupType::InstantUseItem, kHealth, false);
    Touch(*item);
    pickup->PickUpItem();
    EXPECT_EQ(health->GetHealth(), 50);
    EXPECT_TRUE(item->Enabled());
    // The refused item stays recorded, so it can be asked for again without a new touch.
    EXPECT_TRUE(pickup->HasCollidedWith());
}

TEST_F(HumanoidPickupTest, AnInstantItemIsUsedAndDestroyed) {
    const struct {
        int entry;
        int health;
    } cases[] = {{kHealth, 75}, {kArmor, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        health->SetHealth(50);
        ItemPickup* item = Item(ItemPickup::PickupType::InstantUseItem, c.entry, false);
        Ref<Object> object = &item->GetObject();
        Touch(*item);
        pickup->PickUpItem();
        EXPECT_EQ(health->GetHealth(), c.health);
        // Destruction is only pending at this point, so the object can still be read; the frame
        // below completes it and clears the Ref.
        EXPECT_TRUE(object->DestroyPending());
        Frames(1);
        EXPECT_EQ(object.Get(), nullptr);
    }
}

TEST_F(HumanoidPickupTest, TheRecordFollowsTheContact) {
    ItemPickup* item = Item(ItemPickup::PickupType::InventoryItem, kThing, false);
    Object* wall = world->CreateObject("Wall");
    Collision c;
    c.object = wall;
    // The wall has neither the tag nor a pickup, so the contact leaves no record.
    pickup->ContactStay(c);
    EXPECT_FALSE(pickup->HasCollidedWith());  // not an item
    Touch(*item);
    EXPECT_TRUE(pickup->HasCollidedWith());
    EXPECT_EQ(pickup->collidedWith.itemPickup.Get(), item);
    // The collision passed here still names the wall, yet the item's record is cleared: the exit
    // does not compare objects.
    pickup->ContactExit(c);
    EXPECT_FALSE(pickup->HasCollidedWith());
    EXPECT_FALSE(pickup->collidedWith.isItem);
    // An "Item" without a pickup clears the record.
    Touch(*item);
    Object* bare = world->CreateObject("Bare");
    bare->SetTag("Item");
    c.object = bare;
    // The tag alone is not enough. The new contact replaces the record of the real item instead of
    // leaving it in place.
    pickup->ContactStay(c);
    EXPECT_FALSE(pickup->collidedWith.isItem);
}

}  // namespace
