/*
 * Scales the bar's rect by elapsed time over `seconds`; OnEnable restarts the fill, and the full
 * width is read from the rect once, before the first scaling changes it.
 */
#include "shell/LoadingBar.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

SW_REFLECT(LoadingBar) {
    type.Field("seconds", &LoadingBar::seconds);
}

void LoadingBar::OnEnable() {
    elapsed_ = 0.0f;
    SetFill(0.0f);
}

void LoadingBar::OnFrame() {
    elapsed_ += GetWorld().GetTime().deltaTime;
    // A `seconds` of 0 or less fills the bar at once and avoids the division; with 4, one second
    // gives 0.25.
    SetFill(seconds > 0.0f ? std::min(1.0f, elapsed_ / seconds) : 1.0f);
}

void LoadingBar::SetFill(float fraction) {
    auto* rect = GetObject().GetComponent<UiRect>();
    if (!rect) return;
    if (fullWidth_ < 0.0f) fullWidth_ = rect->size.x;  // first use: the width the scene set
    rect->size.x = fullWidth_ * fraction;
}
