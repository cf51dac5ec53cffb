/*
 * Enters the user-interface component classes in the type registry and gives the asset registry
 * one type-erased loader each for fonts and sprites.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/AssetRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/TouchPad.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiFlowLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace Engine {

void RegisterUiTypes() {
    TypeRegistry::Register<UiCanvas>();
    TypeRegistry::Register<UiRect>();
    TypeRegistry::Register<UiFlowLayout>();
    TypeRegistry::Register<UiImage>();
    TypeRegistry::Register<UiText>();
    TypeRegistry::Register<UiButton>();
    TypeRegistry::Register<TouchJoystick>();
    TypeRegistry::Register<TouchPad>();
    TypeRegistry::Register<TouchButton>();
    // No font is read at this point: the lambda captures nothing and holds no state, and hands the
    // caller's `error` string straight to Font::Load.
    AssetRegistry::RegisterLoader(
        Font::kAssetType, [](const std::string& file, std::string& error) {
            // The shared_ptr<void> shares ownership with the typed pointer, so the last release
            // still destroys a Font; a null result stays null. Code that casts it back must name
            // the same type, Font.
            return std::static_pointer_cast<void>(Font::Load(file, error));
        });
    AssetRegistry::RegisterLoader(
        Sprite::kAssetType, [](const std::string& file, std::string& error) {
            return std::static_pointer_cast<void>(Sprite::Load(file, error));
        });
}

}  // namespace Engine
