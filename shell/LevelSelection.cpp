/*
 * Opens the buttons of levels whose stored value is 1 and leads from a press to the GamePlay
 * scene. OnStart prepares the buttons once; Button then records the number in Levelno and starts
 * loading, which shows its object, waits 4 s and changes the scene.
 */
#include "shell/LevelSelection.h"

#include "ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/ui/UiButton.h"

using namespace Engine;

// Static, so the choice outlives this component and GamePlay::OnStart can read it in the next
// scene.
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
        // A level without a stored 1 keeps the state the scene gave its button; without a store
        // that holds for the whole list.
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

void LevelSelection::Button(int Level) {
    // Set before the sequence starts, because the scene it loads reads it.
    Levelno = Level;
    StartSequence(loading());
}

void LevelSelection::Back() {
    GetWorld().LoadScene("MainMenu");
}

Sequence LevelSelection::loading() {
    if (Object* o = Loading.Get()) o->SetActive(true);
    co_await Wait{4.0f};
    GetWorld().LoadScene("GamePlay");
}

void LevelSelection::ShowInt() {
    Ads::Instance(GetWorld())->ShowInterstitial();
}
