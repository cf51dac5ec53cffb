#include "shell/ShellModule.h"

#include "platform/assets/SettingsSchema.h"

using namespace Engine;

void RegisterShellModule() {
    // Pages opened from the main menu; the link opener accepts only web and store links.
    SettingsSchema::Declare({"developerPage", "the maker's developer page", SettingKind::Link});
    SettingsSchema::Declare(
        {"gamePage", "this game's store page, for rating it", SettingKind::Link});
    SettingsSchema::Declare({"privacyPolicyPage", "the privacy policy", SettingKind::Link});
    SettingsSchema::Declare(
        {"otherGamePage", "the store page of another game of the maker", SettingKind::Link});
}
