#include "bots/MenuBot.h"

#include "bots/ButtonTaps.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/LinkOpener.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/UiButton.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "shell/Player.h"

using namespace Engine;

namespace {

constexpr double kPause = 0.5;      // game seconds between two steps, as a player reads
constexpr double kPatience = 20.0;  // game seconds a step may wait before the bot gives up

MenuBot::Step Tap(const std::string& button) {
    return {"tap " + button, [button](World& w, double) { return ButtonTaps::Tap(w, button); }};
}

// The ad is looked at for a moment before its close button is pressed. With advertising
// off (or no ad served) none comes, and the bot goes on after a while.
MenuBot::Step CloseAd() {
    return {"close the full-screen ad", [](World& w, double waited) {
                const MobileAds* sdk = MobileAds::Find(w);
                const FullScreenAd* ad = sdk ? sdk->Showing() : nullptr;
                if (!ad) return waited > 4.0;
                return sdk->Now() - ad->ShownAt() >= 1.5 && ButtonTaps::CloseAd(w);
            }};
}

MenuBot::Step InScene(const std::string& scene) {
    return {"reach the scene " + scene,
            [scene](World& w, double) { return w.SceneName() == scene; }};
}

MenuBot::Step Shown(const std::string& object) {
    return {"see " + object, [object](World& w, double) { return w.Find(object) != nullptr; }};
}

// A short cut through the level's missions (the level bots play them): the machine that
// carries the completion watcher is brought out and the level's marker brought to it, so
// that the completion sequence runs.
MenuBot::Step RevealMarker() {
    return {"reveal the completion marker at the watcher", [](World& w, double) {
                const GamePlay* game = w.FindObjectOfType<GamePlay>();
                if (!game) return false;
                const int level = LevelSelection::Levelno;
                if (level < 0 || level >= static_cast<int>(game->Levels.size())) return false;
                Object* root = game->Levels[level].Get();
                Player* player = root ? root->GetComponentInChildren<Player>(true) : nullptr;
                if (!player) return false;
                player->GetObject().SetActive(true);
                for (const auto& o : w.Objects()) {
                    if (o->Dormant() || o->Tag() != "Complete" || o->ActiveSelf()) continue;
                    const Transform* parent = o->GetTransform().Parent();
                    if (parent && !parent->GetObject().ActiveInHierarchy()) continue;
                    o->GetTransform().SetPosition(player->GetTransform().Position());
                    o->SetActive(true);
                    return true;
                }
                return false;
            }};
}

MenuBot::Step LevelOpen(const std::string& button) {
    return {button + " is open", [button](World& w, double) {
                const Object* o = w.Find(button);
                const auto* b = o ? o->GetComponent<UiButton>() : nullptr;
                return b && b->Interactable() && o->GetTransform().ChildCount() > 0 &&
                       !o->GetTransform().Child(0)->GetObject().ActiveSelf();
            }};
}

}  // namespace

std::vector<MenuBot::Step> MenuBot::Tour() {
    return {
        InScene("MainMenu"),
        // Settings with the three control modes.
        Tap("SettingButton"),
        Tap("GyroButton"),
        Tap("SteeringButton"),
        Tap("TouchButton"),
        Tap("SettingBackButton"),
        // The quit dialog, dismissed.
        Tap("ExitButton"),
        Tap("NoButton"),
        // The pages and the music.
        Tap("MoreGameButton"),
        Tap("RetsUsButton"),
        Tap("PpButton"),
        Tap("GameAdsButton"),
        Tap("GAmeAds2Button"),
        Tap("MusicStopButton"),
        Tap("MusicPlayButton"),
        // Play, the coming-soon mode and back, the mode selection left and entered again.
        Tap("PlayButton"),
        Tap("ConstructionButton"),
        Tap("ComingSoonBackButton"),
        CloseAd(),
        Shown("ModeSelection"),
        Tap("BackToMaineButton"),
        Tap("PlayButton"),
        // The railway mode leads to the level list; back to the menu and there again.
        Tap("ReilwayButton"),
        CloseAd(),
        InScene("LevelSelection"),
        Tap("BackButton"),
        InScene("MainMenu"),
        Tap("PlayButton"),
        Tap("ReilwayButton"),
        CloseAd(),
        InScene("LevelSelection"),
        Tap("LevelButton1"),
        InScene("GamePlay"),
        // The gameplay settings, the horn, a pause resumed and a pause that restarts.
        Tap("SettingButton"),
        Tap("GyroButton"),
        Tap("TouchButton"),
        Tap("SettingBackButton"),
        Tap("HornButton"),
        Tap("PauseButton"),
        CloseAd(),
        Tap("ResumeButton"),
        Tap("PauseButton"),
        CloseAd(),
        Tap("ReStartButton"),
        InScene("GamePlay"),
        // A pause that goes home, and back into level 0.
        Tap("PauseButton"),
        CloseAd(),
        Tap("HomeButton"),
        InScene("MainMenu"),
        Tap("PlayButton"),
        Tap("ReilwayButton"),
        CloseAd(),
        InScene("LevelSelection"),
        Tap("LevelButton1"),
        InScene("GamePlay"),
        // Level 0 completed: the next level's button opens in the level list.
        RevealMarker(),
        CloseAd(),
        Shown("CompletePanel"),
        Tap("NextButton"),
        InScene("LevelSelection"),
        LevelOpen("LevelButton2"),
        Tap("BackButton"),
        InScene("MainMenu"),
        // Quitting through the dialog.
        Tap("ExitButton"),
        Tap("YesButton"),
        {"quit", [](World& w, double) { return w.QuitRequested(); }},
    };
}

MenuBot::MenuBot() : steps_(Tour()) {
    LinkOpener::SetHandler([this](const std::string& address) {
        ++pagesOpened_;
        Log::Info("[MenuBot] the page \"", address, "\" would open");
        return true;
    });
}

MenuBot::~MenuBot() {
    LinkOpener::SetHandler({});
}

void MenuBot::FrameEnd(World& world) {
    if (next_ >= steps_.size()) return;
    const double now = world.GetTime().time;
    if (stepStarted_ < 0) stepStarted_ = now;
    if (now - lastDone_ < kPause && !world.QuitRequested()) return;
    if (steps_[next_].act(world, now - stepStarted_)) {
        Log::Info("[MenuBot] at ", now, " s: ", steps_[next_].what);
        lastDone_ = now;
        stepStarted_ = -1;
        if (++next_ == steps_.size()) {
            // The tour ends with the quit the dialog's Yes asked for.
            if (pagesOpened_ != 5) {
                Log::Error("[MenuBot] ", pagesOpened_, " pages were opened, not 5");
                world.Quit(1);
            } else {
                Log::Info("[MenuBot] tour complete");
            }
        }
        return;
    }
    if (world.QuitRequested()) {
        Log::Error("[MenuBot] the game quit at step ", next_ + 1, ": ", steps_[next_].what);
        world.Quit(1);
    } else if (now - stepStarted_ > kPatience) {
        Log::Error("[MenuBot] stuck at step ", next_ + 1, ": ", steps_[next_].what);
        world.Quit(1);
    }
}
