// What the page's tests and tools may ask the running game (web/pre.js wraps these as
// window.sitework.tapTarget and storeInt): where a finger would tap a button, and a value of
// the store. They only read; every input still comes through the page's own events.
#include <emscripten.h>

#include <string>

#include "app/BrowserLoop.h"
#include "bots/ButtonTaps.h"
#include "platform/store/Store.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

extern "C" {

/// The centre of the button under `name` in drawable pixels as "x y", when a finger could tap
/// it now; an empty text otherwise. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* sitework_tap_target(const char* name) {
    static std::string text;
    text.clear();
    World* world = BrowserWorld();
    UiButton* button = world ? ButtonTaps::Tappable(*world, name) : nullptr;
    const UiRect* rect = button ? button->GetComponent<UiRect>() : nullptr;
    if (rect) {
        const Vec2 at = rect->ScreenCenter();
        text = std::to_string(at.x) + " " + std::to_string(at.y);
    }
    return text.c_str();
}

/// The store's value under `key` (`fallback` when absent or when there is no store).
EMSCRIPTEN_KEEPALIVE int sitework_store_int(const char* key, int fallback) {
    World* world = BrowserWorld();
    const Store* store = world ? world->GetSubsystem<Store>() : nullptr;
    return store ? store->GetInt(key, fallback) : fallback;
}
}
