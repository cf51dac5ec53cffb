// The advertising module: its settings (the ad unit identifiers) and, as they come, its
// component types. Called once from the game's module list (app/GameModules.cpp).
#pragma once

void RegisterAdsModule();
