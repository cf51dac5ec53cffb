// Which vehicle the player drives, what hiding one releases, the stored mode.
#include "tests/platform/vehicle/VehicleFixture.h"
