// Health, inventory and the item database of the character framework.
#pragma once

/// Registers the health and inventory components and the item database asset. Called once
/// from the game's module list.
void RegisterItemsModule();
