"""Floor kinds of the level sites, for the man's footsteps.

The footsteps read the surface under the man from a ray that sees the "Ground" and "Water"
layers; every floor it can hit carries a FloorType that names its kind. This puts the site's
ground, ramps, plateaus and spoil heaps on "Ground" as dirt, and lays two things the man walks
over on his way from the start point to the truck: steel road plates (metal) and a walkway of
boards (wood). Called by levels.py for each level before its root is made.
"""

from tools.content import scene
from tools.content.scene import box_collider, obj

STEEL = [0.45, 0.47, 0.5]
STEEL_DARK = [0.36, 0.38, 0.4]
BOARDS = [0.62, 0.47, 0.28]
BOARDS_DARK = [0.5, 0.37, 0.21]

# Props by the start of their name, and the kind of floor they are.
DIRT_FLOORS = ("Ground", "Plateau", "SpoilHeap")


def floor_type(kind):
    return {"type": "FloorType", "fields": {"type": kind}}


def as_floor(o, kind):
    o["layer"] = "Ground"
    o.setdefault("components", []).append(floor_type(kind))


def slab(name, position, yaw, size, color, pattern_color, kind):
    """A thin walkable slab lying on the ground, drawn and collided as one box."""
    x, z = position
    return obj(name, (x, size[1] / 2, z), (0, yaw, 0), layer="Ground", components=[
        scene.mesh("Box", size, color, pattern="Stripes", pattern_color=pattern_color,
                   pattern_scale=2.0),
        box_collider(size), floor_type(kind)])


def mark(site):
    for o in site.props:
        name = o["name"]
        if name.startswith(DIRT_FLOORS):
            as_floor(o, "Dirt")
        elif name.startswith("Ramp"):
            for child in o.get("children", []):
                as_floor(child, "Dirt")
    start = next(o for o in site.mission if o["name"] == "StartPoint")
    sx, _, sz = start["transform"]["position"]
    # Beside the start, where the man's first steps go: plates on his right, boards ahead.
    site.props.append(slab("SteelPlates", (sx + 2.5, sz + 1.0), 0, [2.4, 0.03, 3.0], STEEL,
                           STEEL_DARK, "Metal"))
    site.props.append(slab("Boardwalk", (sx - 2.0, sz + 3.0), 0, [1.2, 0.04, 5.0], BOARDS,
                           BOARDS_DARK, "Wood"))
