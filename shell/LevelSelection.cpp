/*
 * Runs the level list from scene start to the change into gameplay. Stored progress opens buttons
 * once, at the start; after that each frame advances the shake and message timers, then looks for
 * taps on buttons that are still locked. Such a tap sets the text, the target and the rest offset,
 * which the later frames and the drawing pass share. Choosing an open level records its index and
 * starts the loading sequence instead.
 */
#include "shell/LevelSelection.h"

#include <algorithm>
#include <cmath>

#include "ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/store/Store.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"

using namespace Engine;

int LevelSelection::Levelno = 0;

SW_REFLECT(LevelSelection) {
    type.Field("Loading", &LevelSelection::Loading);
    type.Field("Levels", &LevelSelection::Levels);
    type.Op("Button", &LevelSelection::Button);
    type.Op("Back", &LevelSelection::Back);
    type.Op("loading", &LevelSelection::loading);
    type.Op("ShowInt", &LevelSelection::ShowInt);
}

void LevelSelection::OnStart() {
    Ads::Instance(GetWorld())->ShowAdaptiveBanner();
    GetWorld().SetTimeScale(1.0f);
    const Store* store = GetWorld().GetSubsystem<Store>();
    for (size_t i = 0; i < Levels.size(); ++i) {
        // Only a stored value of exactly 1 opens a button; without a store they all stay as the
        // scene set them.
        if (!store || store->GetInt("Level" + std::to_string(i)) != 1) continue;
        Object* level = Levels[i].Get();
        UiButton* button = level ? level->GetComponent<UiButton>() : nullptr;
        Transform* lock = level && level->GetTransform().ChildCount() > 0
                              ? level->GetTransform().Child(0)
                              : nullptr;
        if (!button || !lock) {
            Log::Error("[LevelSelection] level button ", i,
                       " needs a button and a lock overlay as its first child");
            continue;
        }
        button->SetInteractable(true);
        lock->GetObject().SetActive(false);
    }
}

void LevelSelection::OnFrame() {
    const float dt = GetWorld().GetTime().deltaTime;
    // Held at exactly zero so that the equality test below is met; the cleared text is what stops
    // OnGui from drawing.
    messageLeft_ = std::max(0.0f, messageLeft_ - dt);
    if (messageLeft_ == 0.0f) lockedMessage_.clear();
    if (Object* o = shaking_.Get()) {
        shakeTime_ += dt;
        if (UiRect* rect = o->GetComponent<UiRect>(); rect && shakeTime_ < kShakeSeconds) {
            // A few quick swings to the sides, dying away.
            const float fade = 1.0f - shakeTime_ / kShakeSeconds;
            // Seven swings a second make about three in 0.45 s. Halfway, at 0.225 s, the fade is
            // 0.5, so the button strays at most 8 units. Each offset is worked out from the saved
            // one, so errors do not add up.
            rect->offset.x = shakeFrom_.x + 16.0f * fade * std::sin(shakeTime_ * 2.0f * kPi * 7.0f);
        } else {
            StopShaking();
        }
    }

    // The UI system gives a locked button's taps to nobody: the list answers them itself,
    // unless the loading panel covers it.
    const Object* loadingPanel = Loading.Get();
    // Comes after the timers, so a running shake or message still finishes under the loading
    // panel.
    if (loadingPanel && loadingPanel->ActiveInHierarchy()) return;
    const InputService* in = InputService::Find(GetWorld());
    if (!in) return;
    for (const PointerEvent& e : in->PointerEvents()) {
        if (e.phase != PointerPhase::Down) continue;
        for (size_t i = 0; i < Levels.size(); ++i) {
            const Object* level = Levels[i].Get();
            const UiButton* button = level ? level->GetComponent<UiButton>() : nullptr;
            const UiRect* rect = level ? level->GetComponent<UiRect>() : nullptr;
            if (!button || !rect || !level->ActiveInHierarchy() || button->Interactable()) continue;
            if (rect->Contains(e.position)) Locked(i);
        }
    }
}

// The caller must have checked that the object and its UiRect exist, since neither is tested here.
// Index 1 gives "Finish Level 2 first".
void LevelSelection::Locked(size_t index) {
    // Element i of the list opens once the level with index i is completed: the level whose
    // button reads "Level i + 1".
    lockedMessage_ = "Finish Level " + std::to_string(index + 1) + " first";
    messageLeft_ = kMessageSeconds;
    // Must run before the offset is read below: on a second tap in mid-shake the displaced offset
    // would otherwise be saved as the rest position.
    StopShaking();
    Object* level = Levels[index].Get();
    // Kept apart from the shaking reference, which is cleared after 0.45 s, while the message
    // needs its button for 2.5 s.
    tapped_ = level;
    shaking_ = level;
    shakeFrom_ = level->GetComponent<UiRect>()->offset;
    shakeTime_ = 0.0f;
}

void LevelSelection::StopShaking() {
    if (Object* o = shaking_.Get())
        if (UiRect* rect = o->GetComponent<UiRect>()) rect->offset = shakeFrom_;
    shaking_ = nullptr;
}

void LevelSelection::OnGui() {
    if (lockedMessage_.empty()) return;
    // Below the tapped button (or mid-screen when it has gone), sized to the screen's
    // shorter side so that it reads on a phone held either way.
    const float w = static_cast<float>(Gui::ScreenWidth());
    const float h = static_cast<float>(Gui::ScreenHeight());
    // On a 1080 by 1920 screen the font is 43.2 pixels and the box about 562 by 73.
    const float font = std::max(16.0f, std::min(w, h) * 0.04f);
    const float boxW = std::min(w * 0.9f, font * 13.0f), boxH = font * 1.7f;
    float centre = w * 0.5f, top = h * 0.5f;
    const Object* tapped = tapped_.Get();
    if (const UiRect* rect = tapped ? tapped->GetComponent<UiRect>() : nullptr) {
        const PixelRect& r = rect->ScreenRect();
        // Where the button stands when still: the answer does not shake with it.
        const float swing = shaking_.Get() == tapped ? rect->offset.x - shakeFrom_.x : 0.0f;
        // The swing is in the rect's offset units, so the screen scale turns it into pixels before
        // it is taken off.
        centre = r.x + r.w * 0.5f - swing * rect->ScreenScale().x;
        top = r.y + r.h + font * 0.4f;
    }
    // Near a screen edge the box is pushed inwards, and under a button at the bottom it moves up
    // over the button.
    const PixelRect box{Clamp(centre - boxW * 0.5f, 0.0f, std::max(0.0f, w - boxW)),
                        std::min(top, h - boxH), boxW, boxH};
    // Full strength until 0.3 s remain; at 0.15 s it is 0.5.
    const float alpha = Clamp01(messageLeft_ / 0.3f);  // fades out in its last moments
    Gui::Box(box, {0.08f, 0.09f, 0.12f, 0.8f * alpha});
    Gui::Label(box, lockedMessage_,
               {static_cast<int>(font), TextAlignment::MiddleCenter, {1.0f, 0.86f, 0.3f, alpha}});
}

void LevelSelection::Button(int Level) {
    // Static, so the choice outlives this component when the scene changes.
    Levelno = Level;
    StartSequence(loading());
}

void LevelSelection::Back() {
    GetWorld().LoadScene("MainMenu");
}

Sequence LevelSelection::loading() {
    if (Object* o = Loading.Get()) o->SetActive(true);
    // The same 4 s as LoadingBar's default fill time; change both together, or the bar will stop
    // early or be cut off.
    co_await Wait{4.0f};
    GetWorld().LoadScene("GamePlay");
}

void LevelSelection::ShowInt() {
    Ads::Instance(GetWorld())->ShowInterstitial();
}
