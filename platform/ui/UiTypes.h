// Registration of the user-interface component types and asset loaders.
#pragma once

namespace Engine {

/// Registers the UI components (canvas, rectangle, image, text, button and the on-screen
/// touch controls) for scene files, and the loaders of the "Font" and "Sprite" assets.
void RegisterUiTypes();

}  // namespace Engine
