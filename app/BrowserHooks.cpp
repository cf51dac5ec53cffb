// What the page's tests and tools may ask the running game (web/pre.js wraps it as
// window.sitework.tapTarget): where a finger would tap a button. It only reads; every input
// still comes through the page's own events.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "app/BrowserLoop.h"
#include "bots/ButtonTaps.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

namespace {
// The button a finger could tap now that runs operation `what` ("Button 1": operation Button
// with argument 1).
UiButton* TappableByOperation(World& world, std::string_view what) {
    std::string_view op = what, arg;
    if (const size_t space = what.rfind(' '); space != std::string_view::npos) {
        op = what.substr(0, space);
        arg = what.substr(space + 1);
    }
    for (UiButton* button : world.FindObjectsOfType<UiButton>()) {
        if (button->onClick != op || (!arg.empty() && button->onClickArg != arg)) continue;
        if (ButtonTaps::Tappable(world, *button)) return button;
    }
    return nullptr;
}
}  // namespace

extern "C" {

/// The centre of a button or control in drawable pixels as "x y", when a finger could tap it
/// now; an empty text otherwise. `name` is what the button does, as the level bot names it
/// ("Play", "Button 1": the operation and its argument), else a control's object name
/// ("Gas"). The name "ad close" asks for the close button of the
/// full-screen ad shown, once it may be closed. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* sitework_tap_target(const char* name) {
    static std::string text;
    text.clear();
    World* world = BrowserWorld();
    if (!world) return text.c_str();
    Vec2 at;
    if (std::string_view(name) == "ad close") {
        if (!ButtonTaps::AdClosable(*world)) return text.c_str();
        const PixelRect r = MobileAds::Find(*world)->CloseButtonRect();
        at = {r.x + r.w / 2, r.y + r.h / 2};
    } else if (UiButton* button = TappableByOperation(*world, name)) {
        at = button->GetComponent<UiRect>()->ScreenCenter();
    } else {
        // Any other control a finger presses (a pedal, a stick), when it shows and is on top.
        const Object* control = world->Find(name);
        const UiRect* rect = control ? control->GetComponent<UiRect>() : nullptr;
        if (!rect || !ButtonTaps::Reaches(*world, *control, rect->ScreenCenter()))
            return text.c_str();
        at = rect->ScreenCenter();
    }
    text = std::to_string(at.x) + " " + std::to_string(at.y);
    return text.c_str();
}
}
