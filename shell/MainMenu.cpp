/*
 * Drives the main menu by switching panels on and off and by running timed sequences between them.
 * Play leads through a loading panel to the mode selection; from there one choice leads past an
 * interstitial to the level list, the other to the coming-soon panel, whose way back also passes
 * an interstitial. The sequences run on this component and the delayed interstitial is started by
 * its registered name, so that name and the string given to Invoke must stay equal.
 */
#include "shell/MainMenu.h"

#include "ads/Ads.h"
#include "platform/assets/AppSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/LinkOpener.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "shell/ControlModes.h"
#include "shell/Musics.h"

using namespace Engine;

SW_REFLECT(MainMenu) {
    type.Field("Setting", &MainMenu::Setting);
    type.Field("Exit", &MainMenu::Exit);
    type.Field("ModeSelection", &MainMenu::ModeSelection);
    type.Field("Loading", &MainMenu::Loading);
    type.Field("LoadingAdviesrment", &MainMenu::LoadingAdviesrment);
    type.Field("CommingSoonPanal", &MainMenu::CommingSoonPanal);
    type.Field("Steering", &MainMenu::Steering);
    type.Field("Touch", &MainMenu::Touch);
    type.Field("Gyro", &MainMenu::Gyro);
    type.Field("Music", &MainMenu::Music);
    type.Op("steering", &MainMenu::steering);
    type.Op("gyro", &MainMenu::gyro);
    type.Op("touch", &MainMenu::touch);
    type.Op("setting", &MainMenu::setting);
    type.Op("SettingBack", &MainMenu::SettingBack);
    type.Op("Play", &MainMenu::Play);
    type.Op("exit", &MainMenu::exit);
    type.Op("No", &MainMenu::No);
    type.Op("Yes", &MainMenu::Yes);
    type.Op("MoreGame", &MainMenu::MoreGame);
    type.Op("RetsUs", &MainMenu::RetsUs);
    type.Op("Pp", &MainMenu::Pp);
    type.Op("GameAds", &MainMenu::GameAds);
    type.Op("GAmeAds2", &MainMenu::GAmeAds2);
    type.Op("Reilway", &MainMenu::Reilway);
    type.Op("Construction", &MainMenu::Construction);
    type.Op("ComingSoonBack", &MainMenu::ComingSoonBack);
    type.Op("BackToMaine", &MainMenu::BackToMaine);
    type.Op("MusicPlay", &MainMenu::MusicPlay);
    type.Op("MusicStop", &MainMenu::MusicStop);
    type.Op("loading", &MainMenu::loading);
    type.Op("loadingAds", &MainMenu::loadingAds);
    type.Op("loadingScenChange", &MainMenu::loadingScenChange);
    // Started by name from the advertisement sequences.
    type.Op("ShowInt", &MainMenu::ShowInt);
}

void MainMenu::OnStart() {
    Ads::Instance(GetWorld())->ShowAdaptiveBanner();
    GetWorld().SetTimeScale(1.0f);
    ControlModes::ApplyStored(GetWorld(), {Steering, Gyro, Touch});
}

// The mode numbers run against the order of the marker list: steering is 2 but stands first, tilt
// is 1, touch is 0 and stands last. Keep the list order the same in each call, ApplyStored
// included.
void MainMenu::steering() {
    ControlModes::Choose(GetWorld(), 2, {Steering, Gyro, Touch});
}
void MainMenu::gyro() {
    ControlModes::Choose(GetWorld(), 1, {Steering, Gyro, Touch});
}
void MainMenu::touch() {
    ControlModes::Choose(GetWorld(), 0, {Steering, Gyro, Touch});
}

void MainMenu::setting() {
    Engine::SetActive(Setting, true);
    Ads::Instance(GetWorld())->ShowRectangleBanner();
}

// The settings and quit panels share the one rectangle banner, so each closing operation has to
// hide what its opening one showed.
void MainMenu::SettingBack() {
    Engine::SetActive(Setting, false);
    Ads::Instance(GetWorld())->HideRectangleBanner();
}

void MainMenu::Play() {
    StartSequence(loading());
}

void MainMenu::exit() {
    Engine::SetActive(Exit, true);
    Ads::Instance(GetWorld())->ShowRectangleBanner();
}

void MainMenu::No() {
    Engine::SetActive(Exit, false);
    Ads::Instance(GetWorld())->HideRectangleBanner();
}

void MainMenu::Yes() {
    Log::Info("[MainMenu] quitting");
    GetWorld().Quit(0);
}

// The key must be one that RegisterShellModule declares. With no settings subsystem or no value
// under the key, an error is logged and nothing opens.
void MainMenu::OpenPage(const char* key) {
    const auto* settings = GetWorld().GetSubsystem<AppSettings>();
    const std::string* page = settings ? settings->Values().Find(key) : nullptr;
    if (!page) {
        Log::Error("[MainMenu] no page is set under \"", key, "\"");
        return;
    }
    LinkOpener::Open(*page);
}

void MainMenu::MoreGame() {
    OpenPage("developerPage");
}
void MainMenu::RetsUs() {
    OpenPage("gamePage");
}
void MainMenu::Pp() {
    OpenPage("privacyPolicyPage");
}
void MainMenu::GameAds() {
    OpenPage("otherGamePage");
}
// Shares its key with GameAds, so changing that setting moves both buttons.
void MainMenu::GAmeAds2() {
    OpenPage("otherGamePage");
}

void MainMenu::Reilway() {
    StartSequence(loadingScenChange());
}
// The mode selection is not switched off here, so it stays active behind this panel.
void MainMenu::Construction() {
    Engine::SetActive(CommingSoonPanal, true);
}
void MainMenu::ComingSoonBack() {
    StartSequence(loadingAds());
}
void MainMenu::BackToMaine() {
    Engine::SetActive(ModeSelection, false);
}

AudioSource* MainMenu::MusicSource() const {
    AudioSource* source = Music.Get();
    // When the player returns to the menu, Musics switches off and destroys the scene's new copy.
    // The reference may still resolve while that destruction is pending, hence both tests; play
    // and stop then reach the registered object that is really sounding. Null if there is neither.
    if (source && !source->DestroyPending() && source->GetObject().ActiveInHierarchy())
        return source;
    const Musics* music = Musics::Instsnce();
    return music ? music->GetObject().GetComponent<AudioSource>() : nullptr;
}

void MainMenu::MusicPlay() {
    if (AudioSource* s = MusicSource()) s->Play();
}

void MainMenu::MusicStop() {
    if (AudioSource* s = MusicSource()) s->Stop();
}

void MainMenu::ShowInt() {
    Ads::Instance(GetWorld())->ShowInterstitial();
}

Sequence MainMenu::loading() {
    Engine::SetActive(Loading, true);
    co_await Wait{4.0f};
    Engine::SetActive(Loading, false);
    Engine::SetActive(ModeSelection, true);
}

Sequence MainMenu::loadingAds() {
    Engine::SetActive(LoadingAdviesrment, true);
    Engine::SetActive(CommingSoonPanal, false);
    // Runs apart from this sequence, which goes on at 4 s without asking whether an interstitial
    // was shown.
    Invoke("ShowInt", 2.0f);
    co_await Wait{4.0f};
    Engine::SetActive(LoadingAdviesrment, false);
    Engine::SetActive(ModeSelection, true);
}

Sequence MainMenu::loadingScenChange() {
    Engine::SetActive(LoadingAdviesrment, true);
    // The delay must stay below the wait: at 2 s the interstitial still comes before the scene
    // change at 4 s.
    Invoke("ShowInt", 2.0f);
    co_await Wait{4.0f};
    GetWorld().LoadScene("LevelSelection");
}
