/*
 * Finds a button by name, checks that a touch at its centre would land on it, and injects that
 * touch. Tap relies on Tappable and CloseAd on AdClosable, so nothing is injected unless the check
 * has passed. Both send their down and up through TapAt, which takes a new finger number for each
 * tap.
 */
#include "shell/ButtonTaps.h"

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
int64_t NextFinger() {
    // Shared by all taps: the first gets 1001, the next 1002.
    static int64_t finger = 1000;
    return ++finger;
}
void TapAt(InputService& input, const Vec2& at) {
    const int64_t finger = NextFinger();
    input.InjectTouch(finger, PointerPhase::Down, at);
    input.InjectTouch(finger, PointerPhase::Up, at);
}
}  // namespace

UiButton* ButtonTaps::Tappable(World& world, std::string_view name) {
    UiSystem* ui = UiSystem::Find(world);
    Object* o = world.Find(name);
    if (!ui || !o || ui->PointerBlock()) return nullptr;
    auto* button = o->GetComponent<UiButton>();
    const auto* rect = o->GetComponent<UiRect>();
    if (!button || !rect || !button->IsActiveAndEnabled() || !button->Interactable())
        return nullptr;
    const PixelRect r = rect->ScreenRect();
    // The hit test at the centre must return this very object, so another target lying over it
    // makes the button untappable. A rectangle at x 100, 40 wide, is tested at x 120.
    return ui->TargetAt({r.x + r.w / 2, r.y + r.h / 2}) == o ? button : nullptr;
}

bool ButtonTaps::Tap(World& world, std::string_view name) {
    InputService* input = InputService::Find(world);
    if (!input || !Tappable(world, name)) return false;
    // Needs no null checks, as Tappable has just found the object and its rectangle.
    const PixelRect r = world.Find(name)->GetComponent<UiRect>()->ScreenRect();
    TapAt(*input, {r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

bool ButtonTaps::AdClosable(World& world) {
    const MobileAds* sdk = MobileAds::Find(world);
    return sdk && sdk->Showing() && sdk->Showing()->Closable(sdk->Now());
}

bool ButtonTaps::CloseAd(World& world) {
    InputService* input = InputService::Find(world);
    if (!input || !AdClosable(world)) return false;
    const PixelRect r = MobileAds::Find(world)->CloseButtonRect();
    TapAt(*input, {r.x + r.w / 2, r.y + r.h / 2});
    return true;
}
