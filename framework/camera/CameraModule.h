// The orbit camera of the character framework.
#pragma once

/// Registers the camera's component types. Called once from the game's module list.
void RegisterCameraModule();
