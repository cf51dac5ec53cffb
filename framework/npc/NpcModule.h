// The computer-controlled characters of the character framework: their behaviour, the
// waypoints and waypoint groups they patrol, and the timed self-removal helper.
#pragma once

/// Registers the module's component types. Called once from the game's module list.
void RegisterNpcModule();
