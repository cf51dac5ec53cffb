/*
 * Registers the contact recorder with reflection, listing nothing in the body.
 */
#include "tests/platform/physics/PhysicsFixture.h"

namespace Testing {

SW_REFLECT(ContactRecorder) {}

}  // namespace Testing
