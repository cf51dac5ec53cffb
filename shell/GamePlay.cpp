/*
 * Runs the play scene: OnStart switches on the selected level and puts the player at its start
 * point, and the operations then answer the buttons by changing panels, control modes and scenes,
 * mostly together with a matching set of banners. Complete and Pause are sequences that show an
 * advertisement panel and an interstitial before their own panel opens. LevelSelection::Levelno
 * ties the steps together: it picks the level, decides where Next leads and names the key under
 * which a completed level is stored.
 */
#include "shell/GamePlay.h"

#include "ads/Ads.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "shell/ControlModes.h"
#include "shell/LevelSelection.h"

using namespace Engine;

SW_REFLECT(GamePlay) {
    type.Field("CompletePanel", &GamePlay::CompletePanel);
    type.Field("PausePanel", &GamePlay::PausePanel);
    type.Field("AdvertisementPanel", &GamePlay::AdvertisementPanel);
    type.Field("Setting", &GamePlay::Setting);
    type.Field("VehicleCamera", &GamePlay::VehicleCamera);
    type.Field("Steering", &GamePlay::Steering);
    type.Field("Touch", &GamePlay::Touch);
    type.Field("Gyro", &GamePlay::Gyro);
    type.Field("ManPlayer", &GamePlay::ManPlayer);
    type.Field("Levels", &GamePlay::Levels);
    type.Field("ManPosition", &GamePlay::ManPosition);
    type.Field("Horan", &GamePlay::Horan);
    // Some names differ from a field only in case: Steering, Gyro, Touch, Setting and Horan are
    // fields, while their lower-case twins are operations.
    type.Op("steering", &GamePlay::steering);
    type.Op("gyro", &GamePlay::gyro);
    type.Op("touch", &GamePlay::touch);
    type.Op("setting", &GamePlay::setting);
    type.Op("SettingBack", &GamePlay::SettingBack);
    type.Op("PausePunction", &GamePlay::PausePunction);
    type.Op("Resume", &GamePlay::Resume);
    type.Op("Home", &GamePlay::Home);
    type.Op("ReStart", &GamePlay::ReStart);
    type.Op("Next", &GamePlay::Next);
    type.Op("horan", &GamePlay::horan);
    type.Op("RightVehicle", &GamePlay::RightVehicle);
    type.Op("Complete", &GamePlay::Complete);
    type.Op("Pause", &GamePlay::Pause);
}

void GamePlay::OnStart() {
    World& world = GetWorld();
    world.SetTimeScale(1.0f);
    Ads* ads = Ads::Instance(world);
    ads->ShowSmallBanner();
    ads->HideAdaptiveBanner();
    if (Object* cam = VehicleCamera.Get())
        if (Camera* c = cam->GetComponent<Camera>()) c->SetEnabled(false);
    Engine::SetActive(ManPlayer, true);

    const int level = LevelSelection::Levelno;
    // A level needs both a root and a start point: 10 roots with 8 points give 8, so levels 0 to 7
    // are accepted.
    const int count = static_cast<int>(std::min(Levels.size(), ManPosition.size()));
    Object* root = level >= 0 && level < count ? Levels[level].Get() : nullptr;
    Object* start = level >= 0 && level < count ? ManPosition[level].Get() : nullptr;
    // Covers an index out of range as well as an empty reference at a valid one. Returning here
    // also skips ApplyStored, so control mode and markers stay as they were.
    if (!root || !start) {
        Log::Error("[GamePlay] the selected level ", level, " is not one of the scene's ", count,
                   " levels (or its root or start point is missing): nothing is built");
        return;
    }
    // Only the chosen root is switched; the others keep the state the scene gave them.
    root->SetActive(true);
    if (Object* man = ManPlayer.Get()) {
        man->GetTransform().SetPosition(start->GetTransform().Position());
        man->GetTransform().SetRotation(start->GetTransform().Rotation());
    }
    // The braces fill Markers by position, so the order must stay steering, gyro, touch; the
    // members share one type, and a swap would still compile.
    ControlModes::ApplyStored(world, {Steering, Gyro, Touch});
}

void GamePlay::steering() {
    ControlModes::Choose(GetWorld(), 2, {Steering, Gyro, Touch});
}
void GamePlay::gyro() {
    ControlModes::Choose(GetWorld(), 1, {Steering, Gyro, Touch});
}
void GamePlay::touch() {
    ControlModes::Choose(GetWorld(), 0, {Steering, Gyro, Touch});
}

void GamePlay::setting() {
    Engine::SetActive(Setting, true);
    Ads::Instance(GetWorld())->ShowPanelBanners();
}

void GamePlay::SettingBack() {
    Engine::SetActive(Setting, false);
    Ads::Instance(GetWorld())->ShowPlayingBanners();
}

void GamePlay::PausePunction() {
    StartSequence(Pause());
}

void GamePlay::Resume() {
    Engine::SetActive(PausePanel, false);
    Ads::Instance(GetWorld())->ShowPlayingBanners();
}

void GamePlay::RightVehicle() {
    // Without an active vehicle nothing is righted, but the pause panel still closes.
    if (VehicleController* v = VehicleController::ActivePlayer(GetWorld())) v->Upright();
    Resume();
}

// GetWorld is called again after LoadScene, so this counts on the object still existing when
// LoadScene returns; ReStart and Next do the same.
void GamePlay::Home() {
    GetWorld().LoadScene("MainMenu");
    Ads::Instance(GetWorld())->ShowMenuBanners();
}

// Levelno is left alone, so the reloaded scene starts with the same level selected.
void GamePlay::ReStart() {
    GetWorld().LoadScene("GamePlay");
    Ads::Instance(GetWorld())->ShowPlayingBanners();
}

void GamePlay::Next() {
    // With 10 levels the last index is 9: level 8 leads to LevelSelection, level 9 to MainMenu.
    // The cast comes before the subtraction, so an empty list gives -1 and not a huge unsigned
    // number.
    const bool more = LevelSelection::Levelno < static_cast<int>(Levels.size()) - 1;
    GetWorld().LoadScene(more ? "LevelSelection" : "MainMenu");
    Ads::Instance(GetWorld())->ShowMenuBanners();
}

void GamePlay::horan() {
    if (AudioSource* s = Horan.Get()) s->Play();
}

Sequence GamePlay::Complete() {
    // The completion brakes the player's vehicle, if one is driven.
    if (VehicleController* vehicle = VehicleController::ActivePlayer(GetWorld()))
        if (Rigidbody* body = vehicle->Body()) body->SetDrag(20.0f);
    co_await Wait{2.0f};
    Engine::SetActive(AdvertisementPanel, true);
    co_await Wait{2.0f};
    Ads::Instance(GetWorld())->ShowInterstitialOverPlay();
    co_await Wait{1.0f};
    Ads::Instance(GetWorld())->ShowPanelBanners();
    Engine::SetActive(AdvertisementPanel, false);
    Engine::SetActive(CompletePanel, true);
    // Comes last, so a sequence that ends early leaves the level unmarked. Level 3 is stored as 1
    // under "Level3".
    if (Store* store = GetWorld().GetSubsystem<Store>())
        store->SetInt("Level" + std::to_string(LevelSelection::Levelno), 1);
}

// Takes the same steps as Complete without the braking and the first wait: the advertisement panel
// shows at once, the interstitial is requested at 2.0 and the pause panel opens at 3.0.
Sequence GamePlay::Pause() {
    Engine::SetActive(AdvertisementPanel, true);
    co_await Wait{2.0f};
    Ads::Instance(GetWorld())->ShowInterstitialOverPlay();
    co_await Wait{1.0f};
    Ads::Instance(GetWorld())->ShowPanelBanners();
    Engine::SetActive(AdvertisementPanel, false);
    Engine::SetActive(PausePanel, true);
}
