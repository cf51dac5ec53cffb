#include "shell/ShellModule.h"

#include "platform/assets/SettingsSchema.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Reflection.h"
#include "shell/GamePlay.h"
#include "shell/LevelSelection.h"
#include "shell/LoadingBar.h"
#include "shell/MainMenu.h"
#include "shell/Musics.h"
#include "shell/Player.h"

using namespace Engine;

void RegisterShellModule() {
    TypeRegistry::Register<MainMenu>();
    TypeRegistry::Register<Musics>();
    TypeRegistry::Register<LevelSelection>();
    TypeRegistry::Register<GamePlay>();
    TypeRegistry::Register<Player>();
    TypeRegistry::Register<LoadingBar>();
    // The selected level and the registered music object, as at the start of the app.
    ProcessState::OnReset([] {
        LevelSelection::Levelno = 0;
        Musics::ResetProcessState();
    });
    // Pages opened from the main menu; the link opener accepts only web and store links.
    SettingsSchema::Declare({"developerPage", "the maker's developer page", SettingKind::Link});
    SettingsSchema::Declare(
        {"gamePage", "this game's store page, for rating it", SettingKind::Link});
    SettingsSchema::Declare({"privacyPolicyPage", "the privacy policy", SettingKind::Link});
    SettingsSchema::Declare(
        {"otherGamePage", "the store page of another game of the maker", SettingKind::Link});
}
