/*
 * Turns a button, given by name or as an object, into an injected touch after asking the interface
 * whether a finger there would hit it. Both forms of Tap go through Tappable and Reaches and
 * inject nothing when a test fails; CloseAd relies on AdClosable instead. All taps draw their
 * finger ids from one static counter.
 */
#include "bots/ButtonTaps.h"

#include "platform/ads/FullScreenAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

using namespace Engine;

namespace {
// Fingers of taps; numbered high so they never meet a real finger.
constexpr int64_t kFingersAfter = 1000;
int64_t lastFinger = kFingersAfter;
int64_t NextFinger() {
    // Incremented before use, so the first tap gets 1001, and ids do not repeat until
    // ResetFingers.
    return ++lastFinger;
}
void TapAt(InputService& input, const Vec2& at) {
    const int64_t finger = NextFinger();
    input.InjectTouch(finger, PointerPhase::Down, at);
    input.InjectTouch(finger, PointerPhase::Up, at);
}
}  // namespace

bool ButtonTaps::Reaches(World& world, const Object& widget, const Vec2& at) {
    UiSystem* ui = UiSystem::Find(world);
    // TargetAt must return this very object; another object on top, or no target at all, gives
    // false.
    return ui && !ui->PointerBlock() && widget.ActiveInHierarchy() && ui->TargetAt(at) == &widget;
}

bool ButtonTaps::Tappable(World& world, const UiButton& button) {
    const auto* rect = button.GetComponent<UiRect>();
    return rect && button.IsActiveAndEnabled() && button.Interactable() &&
           Reaches(world, button.GetObject(), rect->ScreenCenter());
}

UiButton* ButtonTaps::Tappable(World& world, std::string_view name) {
    Object* o = world.Find(name);
    auto* button = o ? o->GetComponent<UiButton>() : nullptr;
    return button && Tappable(world, *button) ? button : nullptr;
}

bool ButtonTaps::Tap(World& world, const UiButton& button) {
    InputService* input = InputService::Find(world);
    if (!input || !Tappable(world, button)) return false;
    // Tappable has already established that the UiRect exists, so the pointer is used without a
    // test.
    TapAt(*input, button.GetComponent<UiRect>()->ScreenCenter());
    return true;
}

bool ButtonTaps::Tap(World& world, std::string_view name) {
    const UiButton* button = Tappable(world, name);
    return button && Tap(world, *button);
}

bool ButtonTaps::AdClosable(World& world) {
    const MobileAds* sdk = MobileAds::Find(world);
    return sdk && sdk->Showing() && sdk->Showing()->Closable(sdk->Now());
}

bool ButtonTaps::CloseAd(World& world) {
    InputService* input = InputService::Find(world);
    if (!input || !AdClosable(world)) return false;
    // AdClosable has just found the ads object, so the result of Find needs no null test here.
    const PixelRect r = MobileAds::Find(world)->CloseButtonRect();
    TapAt(*input, {r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

void ButtonTaps::ResetFingers() {
    lastFinger = kFingersAfter;
}
