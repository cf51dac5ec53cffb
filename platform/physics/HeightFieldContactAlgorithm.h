// Contacts between a convex shape (box, sphere, capsule; alone or a child of a body's compound)
// and a height field. Internal to the physics module.
//
// Bullet meets a height field triangle by triangle: every triangle under the convex shape's
// bounds gets a pair algorithm of its own (GJK for a box or a capsule), although on a vehicle or
// a rock resting on the ground most of those triangles lie well clear of the shape. This
// algorithm walks the same triangles in the same order and first tests each one along the
// triangle's normal and, for a box, along the box's three axes: a triangle that one of these
// axes separates from the shape by more than the distance at which a contact is kept cannot
// give a contact, and is skipped. The triangles left are met exactly as Bullet meets them, so
// the contacts are Bullet's, point for point.
#pragma once

class btCollisionDispatcher;

namespace Engine::PhysicsDetail {

/// Makes the dispatcher meet height fields with boxes, spheres and capsules through the
/// algorithm above (both orders of the pair). The functions it installs live as long as the
/// program.
void UseHeightFieldContacts(btCollisionDispatcher& dispatcher);

}  // namespace Engine::PhysicsDetail
