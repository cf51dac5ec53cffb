// Registration of the items, health and HUD part of the character framework.
#pragma once

void RegisterItemsModule();
