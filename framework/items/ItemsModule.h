// Health, inventory and the item database, the HUD and the pickups of the character framework.
#pragma once

/// Registers the health, inventory, HUD and pickup components and the item database asset.
/// Called once from the game's module list.
void RegisterItemsModule();
