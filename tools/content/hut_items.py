"""Items waiting at the doors of the levels' site huts: a health pack, a box of ammunition, a
safety vest or a first-aid kit, in turn, floating on the path a metre and a half in front of
each door, where a man walking past the hut finds it."""
import math

from tools.content import items

KINDS = ["HealthPack", "AmmunitionBox", "SafetyVest", "FirstAidKit"]
IN_FRONT = 1.5  # m from the hut's front wall


def at_hut(site, x, z, yaw, width, depth):
    """Places the next item in front of the door of the hut at (x, z) turned `yaw` degrees,
    `width` by `depth` metres; its door is a metre in from the right end of the front wall."""
    placed = getattr(site, "hut_items", 0)
    site.hut_items = placed + 1
    lx, lz = width / 2 - 1.0, depth / 2 + IN_FRONT
    a = math.radians(yaw)
    # A turn of yaw about Y takes forward (+Z) toward +X.
    wx = x + lx * math.cos(a) + lz * math.sin(a)
    wz = z - lx * math.sin(a) + lz * math.cos(a)
    kind = KINDS[placed % len(KINDS)]
    site.props.append(items.place(kind, site.uid("HutItem"), round(wx, 3), round(wz, 3),
                                  yaw=yaw))
