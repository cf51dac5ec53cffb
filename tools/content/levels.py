"""Writes the game's level templates, assets/resources/Levels/LevelN.json, and gives the
gameplay scene (tools/content/shell_scenes.py) its level entries.

Each level is a building site of its own: ground with hills and ramps, fences, huts, cones,
spoil heaps and machines, and a mission wired from the trigger components. The files are
plain scene-format templates; this tool only saves hand-placing hundreds of props. After
changing a layout run `make content` (or `python3 tools/content/make.py`).

Positions are metres in the level root's space: X right, Y up, Z forward (the man starts
near the origin and the site lies ahead of him).
"""

import functools
import math
import random

from tools.content import floors, hut_items, scene, workers
from tools.content.scene import box_collider, obj, ref, sphere_collider, template
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

# Templates the levels place, from the vehicle package and the excavator.
TRUCK = "Vehicles/DumpTruck"
EXCAVATOR = "Vehicles/Excavator"

# Site colours.
YELLOW = [0.95, 0.72, 0.1]
ORANGE = [1.0, 0.42, 0.05]
WHITE = [0.95, 0.95, 0.93]
GREY = [0.55, 0.55, 0.55]
DARK = [0.2, 0.2, 0.22]
DIRT = [0.52, 0.4, 0.27]
GRAVEL = [0.62, 0.58, 0.52]
ROCK = [0.5, 0.47, 0.44]
GREEN = [0.15, 0.85, 0.25]
BLUE = [0.2, 0.4, 0.8]
RED = [0.8, 0.15, 0.1]
WOOD = [0.6, 0.45, 0.25]


def mesh(shape, size, color, **keys):
    """A mesh whose cylinder sizes give the height itself (the shared builder takes half)."""
    if shape == "Cylinder":
        size = [size[0], size[1] / 2, size[2]]
    return scene.mesh(shape, size, color, **keys)


class Site:
    """Collects the objects of one level and hands out unique ids."""

    def __init__(self, index, seed):
        self.index = index
        self.rng = random.Random(seed)
        self.props = []
        self.mission = []
        self.count = {}

    def uid(self, base):
        n = self.count.get(base, 0) + 1
        self.count[base] = n
        return f"{base}{n}" if n > 1 else base

    # ---- ground and scenery ----

    def ground(self, size, color=DIRT):
        self.props.append(obj("Ground", (0, -0.5, size[1] / 2 - 20), components=[
            mesh("Box", [size[0], 1, size[1]], color, pattern="Noise", pattern_color=GRAVEL,
                 pattern_scale=0.6),
            box_collider([size[0], 1, size[1]])]))

    def terrain(self, size, centre, features, seed=None):
        """The ground: a terrain of the given extent centred on `centre` (x, z); `features`
        are its recipe in the level's own coordinates, moved here into the terrain's."""
        cx, cz = centre
        moved = []
        for f in features:
            kind, *v = f.split()
            v = [float(x) for x in v]
            if kind == "hill":
                v[0] -= cx; v[1] -= cz
            elif kind == "pad":
                v[0] -= cx; v[1] -= cz
            elif kind == "slope":
                v[0] -= cx; v[1] -= cz; v[3] -= cx; v[4] -= cz
            moved.append(" ".join([kind] + [f"{x:g}" for x in v]))
        self.props.append(obj("Ground", (cx, 0, cz), components=[
            {"type": "Terrain", "fields": {
                "size": list(size), "resolution": int(size[0]) + 1,
                "seed": self.index * 7 + 3 if seed is None else seed, "features": moved}}]))

    def road(self, start, end, width=7.0):
        dx, dz = end[0] - start[0], end[1] - start[1]
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        mid = ((start[0] + end[0]) / 2, 0.01, (start[1] + end[1]) / 2)
        self.props.append(obj(self.uid("Road"), mid, (0, yaw, 0), components=[
            mesh("Box", [width, 0.02, length], GRAVEL, pattern="Noise", pattern_color=GREY,
                 pattern_scale=1.5, shadows=False)]))

    def ramp(self, position, yaw, length=10.0, width=6.0, height=2.0, color=DIRT):
        """A wedge that rises along its forward axis, with a flat top pad behind it."""
        self.props.append(obj(self.uid("Ramp"), (position[0], 0, position[1]), (0, yaw, 0),
                              components=[
            mesh("Wedge", [width, height, length], color, offset=[0, height / 2, 0],
                 rotation=[0, 180, 0],
                 pattern="Noise", pattern_color=GRAVEL, pattern_scale=0.8)],
            children=[obj("Slope", (0, height / 2, 0),
                          (-math.degrees(math.atan2(height, length)), 0, 0),
                          components=[box_collider(
                              [width, 0.4, math.hypot(height, length)], [0, -0.2, 0])])]))

    def plateau(self, position, size, height, color=DIRT):
        self.props.append(obj(self.uid("Plateau"), (position[0], height / 2, position[1]),
                              components=[
            mesh("Box", [size[0], height, size[1]], color, pattern="Noise",
                 pattern_color=GRAVEL, pattern_scale=0.6),
            box_collider([size[0], height, size[1]])]))

    def heap(self, position, radius=4.0, rise=1.6, color=DIRT):
        """A spoil heap: the cap of a buried sphere, drawn and collided as the same sphere."""
        sink = radius - rise
        self.props.append(obj(self.uid("SpoilHeap"), (position[0], -sink, position[1]),
                              components=[
            mesh("Sphere", [2 * radius] * 3, color, pattern="Noise", pattern_color=ROCK,
                 pattern_scale=0.8),
            sphere_collider(radius)]))

    def cone(self, x, z):
        self.props.append(obj(self.uid("Cone"), (x, 0, z), (0, self.rng.uniform(0, 90), 0),
                              components=[
            mesh("Cone", [0.4, 0.75, 0.4], ORANGE, offset=[0, 0.4, 0], pattern="Stripes",
                 pattern_color=WHITE, pattern_scale=3.0),
            mesh("Box", [0.5, 0.05, 0.5], DARK, offset=[0, 0.025, 0]),
            box_collider([0.45, 0.8, 0.45], [0, 0.4, 0])]))

    def cones(self, start, end, count):
        for i in range(count):
            t = i / max(count - 1, 1)
            self.cone(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)

    def fence(self, start, end, color=GREY):
        dx, dz = end[0] - start[0], end[1] - start[1]
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        posts = []
        n = max(int(length / 3.0), 1)
        for i in range(n + 1):
            posts.append(mesh("Cylinder", [0.08, 2.0, 0.08], GREY,
                              offset=[0, 1.0, -length / 2 + i * length / n]))
        self.props.append(obj(self.uid("Fence"), ((start[0] + end[0]) / 2, 0,
                                                  (start[1] + end[1]) / 2), (0, yaw, 0),
                              components=posts + [
            mesh("Box", [0.03, 1.8, length], color, offset=[0, 1.0, 0], pattern="Checker",
                 pattern_color=[0.35, 0.38, 0.36], pattern_scale=6.0),
            mesh("Box", [0.5, 0.15, length], [0.9, 0.3, 0.1], offset=[0, 0.08, 0]),
            box_collider([0.3, 2.0, length], [0, 1.0, 0])]))

    def hut(self, x, z, yaw, color=WHITE, size=(6.0, 2.6, 2.5)):
        w, h, d = size
        self.props.append(obj(self.uid("SiteHut"), (x, 0, z), (0, yaw, 0), components=[
            mesh("Box", [w, h, d], color, offset=[0, h / 2 + 0.2, 0]),
            mesh("Box", [w + 0.2, 0.15, d + 0.2], DARK, offset=[0, h + 0.27, 0]),
            mesh("Box", [w + 0.1, 0.2, d + 0.1], DARK, offset=[0, 0.1, 0]),
            mesh("Box", [0.9, 2.0, 0.05], BLUE, offset=[w / 2 - 1.0, 1.2, d / 2 + 0.01]),
            mesh("Box", [1.4, 0.8, 0.05], [0.55, 0.75, 0.9], offset=[-w / 4, 1.7, d / 2 + 0.01]),
            mesh("Box", [1.4, 0.8, 0.05], [0.55, 0.75, 0.9], offset=[0.3, 1.7, d / 2 + 0.01]),
            box_collider([w, h + 0.4, d], [0, (h + 0.4) / 2, 0])]))
        hut_items.at_hut(self, x, z, yaw, w, d)

    def container(self, x, z, yaw, color=BLUE):
        self.props.append(obj(self.uid("Container"), (x, 0, z), (0, yaw, 0), components=[
            mesh("Box", [6.0, 2.6, 2.4], color, offset=[0, 1.3, 0], pattern="Stripes",
                 pattern_color=[c * 0.8 for c in color], pattern_scale=4.0),
            box_collider([6.0, 2.6, 2.4], [0, 1.3, 0])]))

    def pipes(self, x, z, yaw):
        parts = []
        for i, (px, py) in enumerate([(-0.9, 0.45), (0, 0.45), (0.9, 0.45), (-0.45, 1.2),
                                      (0.45, 1.2)]):
            parts.append(mesh("Cylinder", [0.85, 5.0, 0.85], [0.35, 0.35, 0.38],
                              offset=[px, py, 0], rotation=[90, 0, 0]))
        self.props.append(obj(self.uid("Pipes"), (x, 0, z), (0, yaw, 0), components=parts + [
            box_collider([2.7, 1.7, 5.0], [0, 0.85, 0])]))

    def barrels(self, x, z):
        parts = []
        for i in range(4):
            parts.append(mesh("Cylinder", [0.6, 0.9, 0.6], RED if i % 2 else BLUE,
                              offset=[(i % 2) * 0.7, 0.45, (i // 2) * 0.7]))
        self.props.append(obj(self.uid("Barrels"), (x, 0, z), components=parts + [
            box_collider([1.4, 0.9, 1.4], [0.35, 0.45, 0.35])]))

    def pallets(self, x, z, yaw):
        self.props.append(obj(self.uid("Bricks"), (x, 0, z), (0, yaw, 0), components=[
            mesh("Box", [1.2, 0.15, 1.0], WOOD, offset=[0, 0.075, 0]),
            mesh("Box", [1.1, 0.8, 0.9], [0.7, 0.3, 0.2], offset=[0, 0.55, 0],
                 pattern="Checker", pattern_color=[0.6, 0.25, 0.18], pattern_scale=5.0),
            box_collider([1.2, 0.95, 1.0], [0, 0.475, 0])]))

    def light_tower(self, x, z):
        self.props.append(obj(self.uid("LightTower"), (x, 0, z), components=[
            mesh("Box", [1.2, 0.8, 2.0], YELLOW, offset=[0, 0.6, 0]),
            mesh("Cylinder", [0.15, 6.0, 0.15], GREY, offset=[0, 4.0, 0]),
            mesh("Box", [1.6, 0.6, 0.3], WHITE, offset=[0, 7.0, 0], unlit=True),
            box_collider([1.2, 1.2, 2.0], [0, 0.6, 0])]))

    def toilet(self, x, z, yaw):
        self.props.append(obj(self.uid("Toilet"), (x, 0, z), (0, yaw, 0), components=[
            mesh("Box", [1.1, 2.3, 1.1], [0.2, 0.5, 0.9], offset=[0, 1.15, 0]),
            mesh("Box", [1.2, 0.1, 1.2], WHITE, offset=[0, 2.35, 0]),
            box_collider([1.1, 2.4, 1.1], [0, 1.2, 0])]))

    def boulder(self, x, z, r=0.8):
        self.props.append(obj(self.uid("Boulder"), (x, r * 0.55, z),
                              (self.rng.uniform(0, 40), self.rng.uniform(0, 360), 0),
                              components=[
            mesh("Sphere", [r * 2.2, r * 1.5, r * 1.9], ROCK, pattern="Noise",
                 pattern_color=DARK, pattern_scale=2.0),
            sphere_collider(r * 0.8)]))

    def crane(self, x, z, yaw, hoist_id, rock_id, start_id):
        """A tower crane: the mast, the jib, and its hoist that lifts a rock when started."""
        mast = [mesh("Box", [1.6, 28, 1.6], YELLOW, offset=[0, 14, 0], pattern="Checker",
                     pattern_color=[0.5, 0.4, 0.05], pattern_scale=1.2),
                mesh("Box", [4, 1, 4], GREY, offset=[0, 0.5, 0]),
                mesh("Box", [1.4, 1.2, 22], YELLOW, offset=[0, 28.6, 6]),
                mesh("Box", [2.2, 2.2, 3.0], DARK, offset=[0, 28.6, -5]),
                mesh("Box", [2.0, 2.0, 2.0], [0.9, 0.9, 0.85], offset=[0, 26.5, 0.5]),
                box_collider([4, 28, 4], [0, 14, 0])]
        # The hoist hangs from the jib; its clip lowers the hook four metres and lifts it
        # back. The hook carries its own stretch of cable, which ends on top of the hook and
        # runs up into the cable from the jib however far the hook is down.
        hoist = obj("Hoist", (0, 6.5, 12), active=False, oid=hoist_id, components=[
            {"type": "Animator", "enabled": False,
             "fields": {"controller": "animations/Hoist.controller.json"}}],
            children=[
                obj("TopCable", components=[
                    mesh("Cylinder", [0.06, 21.5, 0.06], DARK, offset=[0, 10.75, 0])]),
                obj("Hook", components=[
                    mesh("Box", [0.8, 0.4, 0.8], ORANGE, offset=[0, -1.2, 0]),
                    mesh("Sphere", [1.6, 1.2, 1.4], ROCK, offset=[0, -2.2, 0],
                         pattern="Noise", pattern_color=DARK, pattern_scale=2.0)],
                    children=[obj("Cable", components=[
                        mesh("Cylinder", [0.06, 6.0, 0.06], DARK, offset=[0, 2.0, 0])])])])
        self.props.append(obj(self.uid("TowerCrane"), (x, 0, z), (0, yaw, 0),
                              components=mast, children=[hoist]))
        # The rock it lifts, lying under the hook until the hoist takes it.
        wx = x + 12 * math.sin(math.radians(yaw))
        wz = z + 12 * math.cos(math.radians(yaw))
        self.props.append(obj("CraneRock", (wx, 0.6, wz), oid=rock_id, components=[
            mesh("Sphere", [1.6, 1.2, 1.4], ROCK, pattern="Noise", pattern_color=DARK,
                 pattern_scale=2.0)]))
        return (wx, wz)

    # ---- the level root ----

    def root(self, name, position, light, goals, active):
        # The level's goals, and the navigation mesh that walkers on the site find their way on.
        root = obj(name, components=[{"type": "LevelGoals",
                                      "fields": {"goals": [ref(g) for g in goals]}},
                                     {"type": "NavMeshSettings", "fields": {
                                         "agentRadius": 0.4, "agentHeight": 1.8,
                                         "agentClimb": 0.4, "maxSlope": 40, "cellSize": 0.3,
                                         "cellHeight": 0.2}}],
                   children=[obj("Sun", (0, 30, 0), light["rotation"], components=[
                       {"type": "Light", "fields": {
                           "color": light["color"], "intensity": light["intensity"],
                           "ambientColor": light["ambient"], "ambientIntensity": 0.45,
                           "shadows": True, "shadowDistance": 90}}])]
                   + self.props + self.mission)
        root["transform"]["position"] = list(position)
        if not active:
            root["active"] = False
        return root


# ---- the mission ----

def ring(position, diameter, target, extra=()):
    """A yellow ring on the ground that breathes while its target is on."""
    return obj("Ring", position, components=[
        mesh("Cylinder", [diameter, 0.04, diameter], [1.0, 0.85, 0.1], unlit=True,
             shadows=False),
        {"type": "MarkerRing", "fields": {"target": ref(target)}}] + list(extra))


def message(text, seconds=3.0, when_on=True):
    """A short message on screen, shown when its object is switched on (or when asked)."""
    fields = {"text": text, "seconds": seconds}
    if not when_on:
        fields["showWhenOn"] = False
    return {"type": "StepMessage", "fields": fields}


def trigger_volume(name, oid, position, size, component, fields, active=True, marker=True,
                   yaw=0.0, ground=0.0, ring_target=None, extra=(), layer=None):
    """A trigger volume carrying a mission component, with a ring on the ground so that a
    player sees where it is (drawn while `ring_target`, the volume itself unless given, is on);
    `extra` components join the mission component."""
    children = []
    if marker:
        children.append(ring((0, ground - position[1] + 0.03, 0), max(size[0], size[2]) * 0.9,
                             ring_target or oid))
    return obj(name, position, (0, yaw, 0), oid=oid, active=active, layer=layer, components=[
        box_collider(size, trigger=True), {"type": component, "fields": fields}] + list(extra),
        children=children)


def arrow(name, oid, target, route=(), active=True, color=GREEN, height=5.0):
    """A big floating guide arrow pointing down at its target."""
    return obj(name, oid=oid, active=active, components=[
        mesh("Cone", [1.4, 1.6, 1.4], color, offset=[0, 0.8, 0], rotation=[180, 0, 0],
             unlit=True, shadows=False),
        mesh("Cylinder", [0.6, 1.6, 0.6], color, offset=[0, 2.4, 0], unlit=True,
             shadows=False),
        {"type": "GuideArrow", "fields": {"target": ref(target),
                                          "route": [ref(r) for r in route],
                                          "height": height}}])


def waypoint(site, x, z, yaw, ground=0.0, into=None):
    """A way point of a route, marked by a flat chevron on the road at the ground's height;
    `into` is the list of objects it joins (the site's props unless given)."""
    oid = site.uid("Way")
    (site.props if into is None else into).append(obj(oid, (x, ground + 0.03, z), (0, yaw, 0),
                                                      oid=oid,
                                                      components=[
        mesh("Wedge", [1.6, 0.03, 1.4], GREEN, rotation=[0, 180, 0], unlit=True,
             shadows=False)]))
    return oid


def direction_near(points, place):
    """The direction (x, z) of the segment of a polyline that passes nearest to a place."""
    best, direction = None, (0.0, 1.0)
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        dx, dz = bx - ax, bz - az
        length2 = dx * dx + dz * dz
        if length2 == 0:
            continue
        t = max(0.0, min(1.0, ((place[0] - ax) * dx + (place[1] - az) * dz) / length2))
        d = math.hypot(ax + t * dx - place[0], az + t * dz - place[1])
        if best is None or d < best:
            best, direction = d, (dx / math.sqrt(length2), dz / math.sqrt(length2))
    return direction


# A machine that stands until the mission hands it to the player.
PARKED = {"component": "VehicleController", "fields": {"canControl": False}}


def machine(kind, oid, position, yaw, active=True, **keys):
    """A copy of a machine template under the id and name `oid`, turned `yaw` degrees."""
    entry = template(kind, id=oid, name=oid)
    if not active:
        entry["active"] = False
    entry["transform"] = {"position": list(position), "rotation": [0, yaw, 0]}
    entry.update(keys)
    return entry


def build_mission(site, m):
    """Places the machines and wires the triggers of one level.

    m: start (x, z, yaw) of the man; truck (x, z, yaw) where the truck is parked; route: way
    points of the drive to the loading bay; bay (x, z, yaw) the loading bay, where the truck
    is swapped for the standing one; excavator (x, z, yaw); picks: list of (x, z) pick
    places; finish (x, z) the completion marker; crane: optional (x, z, yaw) of a tower
    crane whose hoist the truck passes under on its way."""
    L = site.mission
    sx, sz, syaw = m["start"]
    L.append(obj("StartPoint", (sx, 0.05, sz), (0, syaw, 0), oid="StartPoint"))

    tx, tz, tyaw = m["truck"]
    # The truck that stands parked until the man climbs in, and the one he then drives.
    L.append(machine(TRUCK, "ParkedTruck", (tx, 1.0, tz), tyaw, overrides=[PARKED]))
    L.append(machine(TRUCK, "DumpTruck", (tx, 1.0, tz), tyaw, active=False))
    # The hand-over volume beside the cab door (left side of the truck's front).
    ry = math.radians(tyaw)
    # A wide ring, clear of the truck's side, that breathes until the man has boarded; near
    # it a prompt says what to do. Its volume lies on the layer that the machines (on the
    # default layer) pass through, so that only the man on foot sets it off.
    hx = tx + (-3.1) * math.cos(ry) + 2.2 * math.sin(ry)
    hz = tz - (-3.1) * math.sin(ry) + 2.2 * math.cos(ry)
    L.append(trigger_volume("HandOverTrigger", "HandOverTrigger", (hx, 1.0, hz), [3.0, 2, 3.0],
                            "ManControl", {
        "manControl": None, "UI": None, "TouchControlPanel": None, "VehicleCamera": None,
        "Vehicle1": ref("DumpTruck"), "Vehicle2": ref("ParkedTruck"),
        "Arrow": ref("ArrowToTruck"), "NextArrow": ref("TruckStage")},
        ring_target="ArrowToTruck", extra=[{"type": "GoalPrompt", "fields": {
            "text": "Walk into the yellow ring to drive the truck", "subject": None,
            "radius": 7.0}}], layer="ManTrigger"))
    # The man's way to the cab door: along the truck's left side from behind it.
    behind = waypoint(site, hx - 8.7 * math.sin(ry), hz - 8.7 * math.cos(ry), tyaw)
    to_truck = arrow("ArrowToTruck", "ArrowToTruck", "HandOverTrigger", [behind], height=3.5)
    to_truck["components"].append(message("Walk to the yellow truck: follow the green arrow",
                                           4.0))
    L.append(to_truck)

    y0 = m.get("floor", 0.0)  # height of the work area's ground
    bx, bz, byaw = m["bay"]
    # What only the truck may meet comes with the hand-over to it: the route's chevrons, the
    # arrow to the bay, the bay itself and the volumes along the way. The man on foot never
    # finds them switched on, so walking ahead cannot start a step meant for a machine.
    S = []
    stage = obj("TruckStage", oid="TruckStage", active=False, components=[
        message("Drive to the loading bay: follow the green arrows")])
    stage["children"] = S
    L.append(stage)
    # A way point is (x, z, yaw), with the ground's height after them where it is not 0.
    route = [waypoint(site, *p, into=S) for p in m["route"]]
    S.append(arrow("ArrowToBay", "ArrowToBay", "LoadingBayTrigger", route))
    # The standing truck that takes the driven one's place in the bay, with the rocks it
    # will carry (one per pick), each dropping in with the rock-drop clip when shown.
    L.append(machine(TRUCK, "LoadingTruck", (bx, y0 + 1.0, bz), byaw, active=False,
                     overrides=[PARKED]))
    by = math.radians(byaw)
    bed = (bx - 1.15 * math.sin(by), bz - 1.15 * math.cos(by))  # the middle of the bed
    picks = m["picks"]
    for i in range(len(picks)):
        off = (i - (len(picks) - 1) / 2) * 1.1
        L.append(obj(f"BedRock{i + 1}", (bed[0] - off * math.sin(by), y0 + 1.7,
                                         bed[1] - off * math.cos(by)),
                     (0, 30 * i, 0), oid=f"BedRock{i + 1}", active=False, components=[
            message("Rock loaded!" if len(picks) == 1 else
                    f"Rock {i + 1} of {len(picks)} loaded!")], children=[
            obj("Rock", components=[
                {"type": "Animator", "enabled": False,
                 "fields": {"controller": "animations/RockDrop.controller.json"}},
                mesh("Sphere", [1.2, 0.8, 1.0], ROCK, pattern="Noise", pattern_color=DARK,
                     pattern_scale=2.0)])]))
    S.append(trigger_volume("LoadingBayTrigger", "LoadingBayTrigger", (bx, y0 + 1.5, bz),
                            [4.0, 3.0, 6.0], "L2Trigger", {
        "UI": None, "CraneControlPanel": None, "TransitionPanel": None,
        "VehicleActivePlayer": ref("Excavator"), "VehicleInactivePlayer": ref("DumpTruck"),
        "Truck": ref("DumpTruck"), "TruckF": ref("LoadingTruck"), "Arrow": ref("ArrowToBay"),
        "RockPickTrigger": ref("PickTrigger1")}, yaw=byaw, ground=y0))

    ex, ez, eyaw = m["excavator"]
    # The excavator carries the completion watcher: it is the machine that reaches the marker.
    L.append(machine(EXCAVATOR, "Excavator", (ex, y0 + 1.0, ez), eyaw, active=False,
                     components=[{"type": "Player", "fields": {"Manager": None}},
                                 message("Dip the bucket into the yellow ring at the rock pile",
                                         4.0)]))

    # The pile the rocks come from; each pick takes one rock off it. Its markers (a ring and
    # an arrow at each pick place, an arrow over the bed for each drop) hang below the rubble
    # left of the pile, so that they go with it after the last rock.
    goals = ["ArrowToTruck", "ArrowToBay"]
    rx, rz = picks[-1][0] + 1.5, picks[-1][1] + 1.2
    pile = (rx, y0 - 1.4, rz)
    pile_markers = []
    bucket = {"path": "./" + BUCKET_ROCK.rsplit("/", 1)[0]}
    for i, (px, pz) in enumerate(picks):
        pile_markers.append(ring((px - rx, 1.43, pz - rz), 2.2, f"PickTrigger{i + 1}", [
            {"type": "MissHint", "fields": {"volume": ref(f"PickTrigger{i + 1}"),
                                            "probe": bucket}},
            message("Missed: lower the bucket into the yellow ring", when_on=False)]))
        pile_markers.append(arrow(f"ArrowToPick{i + 1}", f"ArrowToPick{i + 1}",
                                  f"PickTrigger{i + 1}", height=2.0))
        pile_markers.append(arrow(f"ArrowToBed{i + 1}", f"ArrowToBed{i + 1}",
                                  f"DropTrigger{i + 1}", height=1.5))
    pile_markers.append(arrow("ArrowToLastDrop", "ArrowToLastDrop", "FinalDropTrigger",
                              height=1.5))
    for i, (px, pz) in enumerate(picks):
        n = i + 1
        L.append(obj(f"PileRock{n}", (px, y0 + 0.5, pz), (0, 40 * i, 0), oid=f"PileRock{n}",
                     components=[
            {"type": "Animator", "enabled": False,
             "fields": {"controller": "animations/RockTaken.controller.json"}},
            mesh("Sphere", [1.3, 1.0, 1.2], ROCK, pattern="Noise", pattern_color=DARK,
                 pattern_scale=2.0)]))
        last = n == len(picks)
        L.append(trigger_volume(f"PickTrigger{n}", f"PickTrigger{n}", (px, y0 + 1.0, pz),
                                [2.4, 2.0, 2.4], "RockPick", {
            "PickAnimation": ref(f"PileRock{n}"), "Rock": {"path": "./" + BUCKET_ROCK},
            "NextTrigger": ref(f"DropTrigger{n}"), "pTrigger": ref(f"PickTrigger{n}")},
            active=False, marker=False))
        L.append(trigger_volume(f"DropTrigger{n}", f"DropTrigger{n}", (bed[0], y0 + 4.5, bed[1]),
                                [3.0, 2.4, 3.6], "RockDropAnimation", {
            "AnimationTrue": {"path": f"./BedRock{n}/Rock"}, "Animationoff": ref("DustPuff"),
            "RockDrop": ref(f"BedRock{n}"), "LodRock": {"path": "./" + BUCKET_ROCK},
            "NextTrigger": ref("FinalDropTrigger" if last else f"PickTrigger{n + 1}")},
            active=False, marker=False, yaw=byaw,
            extra=[message("Rock picked up: swing it over the truck's bed")]))
        goals += [f"PickTrigger{n}", f"DropTrigger{n}"]
    L.append(obj("DustPuff", (bed[0], y0 + 2.2, bed[1]), oid="DustPuff", components=[
        {"type": "Animator", "enabled": False,
         "fields": {"controller": "animations/DustPuff.controller.json"}}],
        children=[obj("Cloud", scale=[0.01, 0.01, 0.01], components=[
            mesh("Sphere", [2.5, 1.2, 2.5], [0.75, 0.68, 0.55], shadows=False)])]))
    L.append(trigger_volume("FinalDropTrigger", "FinalDropTrigger", (bed[0], y0 + 4.5, bed[1]),
                            [3.0, 2.4, 3.6], "DropRock", {
        "RockAnimation": ref("Barrier"), "Rock": ref("RockPile"),
        "pTrigger": ref("PickTrigger1"), "CompleteTrigger": ref("CompleteMarker"),
        "AganePickTrigger": ref(f"PickTrigger{len(picks)}")}, active=False, marker=False,
        yaw=byaw))
    goals.append("FinalDropTrigger")
    # The rubble left of the pile until the last rock is loaded, with the pile's markers.
    L.append(obj("RockPile", pile, oid="RockPile", components=[
        mesh("Sphere", [4.0, 3.6, 3.4], ROCK, pattern="Noise", pattern_color=DIRT,
             pattern_scale=1.5)], children=pile_markers))

    # The gate to the finish opens when the last rock is in.
    fx, fz = m["finish"]
    _, gz, gyaw = m["gate"]
    gx = fx - 4.5  # the post stands clear of the way to the marker; the arm spans it
    L.append(obj("BarrierPost", (gx, y0, gz), (0, gyaw, 0), components=[
        mesh("Box", [0.5, 1.2, 0.5], RED, offset=[0, 0.6, 0]),
        box_collider([0.5, 1.2, 0.5], [0, 0.6, 0])], children=[
        obj("Barrier", (0, 1.1, 0), oid="Barrier", components=[
            {"type": "Animator", "enabled": False,
             "fields": {"controller": "animations/BarrierOpen.controller.json"}}],
            children=[obj("Arm", components=[
                mesh("Box", [5.5, 0.15, 0.15], WHITE, offset=[2.9, 0, 0], pattern="Stripes",
                     pattern_color=RED, pattern_scale=1.2)])])]))
    L.append(obj("CompleteMarker", (fx, y0 + 1.5, fz), oid="CompleteMarker", tag="Complete",
                 active=False, components=[
                     box_collider([4.0, 3.0, 4.0], trigger=True),
                     message("All rocks loaded! The gate is open: drive to the flag", 4.0)],
                 children=[
        obj("Flag", (0, -1.5, 0), components=[
            mesh("Cylinder", [0.12, 5.0, 0.12], WHITE, offset=[0, 2.5, 0]),
            mesh("Box", [1.6, 1.0, 0.04], WHITE, offset=[0.85, 4.4, 0], pattern="Checker",
                 pattern_color=DARK, pattern_scale=2.5),
            mesh("Cylinder", [4.0, 0.05, 4.0], GREEN, offset=[0, 0.03, 0], unlit=True,
                 shadows=False)])]))
    goals.append("CompleteMarker")
    # Drawn from the moment the marker shows.
    L.append(arrow("ArrowToFinish", "ArrowToFinish", "CompleteMarker"))

    if "crane" in m:
        cx, cz, cyaw = m["crane"]
        hx, hz = site.crane(cx, cz, cyaw, "Hoist", "CraneRock", "HoistStart")
        # Driving under the hook slows the truck while the hoist takes the rock, and a little
        # further on along the truck's way the hoist starts to lift it.
        drive = [(tx, tz)] + [(p[0], p[1]) for p in m["route"]] + [(bx, bz)]
        dx, dz = direction_near(drive, (hx, hz))
        along = math.degrees(math.atan2(dx, dz))
        S.append(trigger_volume("HoistTrigger", "HoistTrigger", (hx, 1.5, hz), [7, 3, 4],
                                "L4", {"palan1": ref("Hoist"), "Rock": ref("CraneRock")},
                                marker=False, yaw=along))
        S.append(trigger_volume("HoistStartTrigger", "HoistStartTrigger",
                                (hx + 6 * dx, 1.5, hz + 6 * dz), [7, 3, 3], "AnimationEnable",
                                {"ObJect": ref("Hoist")}, marker=False, yaw=along))
    return goals


# Path of the rock carried in the excavator's bucket, inside a level's excavator copy.
BUCKET_ROCK = "Excavator/UpperBody/firstArm/secondArm/bucket/BucketRock"


# ---- the five sites ----

def site_fence(site, x0, x1, z0, z1, gap=None):
    """A fence round the plot; `gap` (x0, x1) leaves the gate open on the far side."""
    site.fence((x0, z0), (x1, z0))
    site.fence((x0, z0), (x0, z1))
    site.fence((x1, z0), (x1, z1))
    if gap:
        site.fence((x0, z1), (gap[0], z1))
        site.fence((gap[1], z1), (x1, z1))
    else:
        site.fence((x0, z1), (x1, z1))


def level1():
    """The yard: a short straight drive, one rock."""
    s = Site(1, 11)
    s.terrain((180, 200), (2, 50), [
        "noise 0.9 22", "hill -60 20 30 9", "hill 60 100 35 11", "hill -55 120 28 7",
        "pad 2 53 88 134 0 6"])
    site_fence(s, -40, 45, -12, 118, gap=(-6, 10))
    s.road((8, 0), (8, 110))
    s.hut(-14, 4, 90)
    s.hut(-14, 12, 90, color=[0.9, 0.9, 0.7])
    s.toilet(-10, -4, 0)
    s.container(24, 6, 0)
    s.pallets(-6, 24, 10)
    s.pallets(-7.5, 26, 40)
    s.pipes(26, 40, 0)
    s.barrels(-8, 40)
    s.light_tower(16, 56)
    s.light_tower(-16, 80)
    s.cones((12.5, 20), (12.5, 52), 9)
    s.cones((3.5, 22), (3.5, 48), 7)
    s.heap((-22, 70), 6, 2.5)
    s.heap((-26, 90), 7, 3.0)
    s.heap((28, 84), 5, 2.0)
    for x, z in [(-12, 64), (-10, 76), (16, 96)]:
        s.boulder(x, z)
    goals = build_mission(s, {
        "start": (0, 0, 0), "truck": (8, 14, 0), "route": [(8, 36, 0)],
        "bay": (8, 62, 0), "excavator": (1, 66, 90), "picks": [(-5, 70)],
        "finish": (2, 96), "gate": (-1, 86, 0)})
    return s, goals, {"rotation": [50, 30, 0], "color": [1.0, 0.96, 0.88], "intensity": 1.1,
                      "ambient": [0.55, 0.62, 0.75]}


def level2():
    """Two loads, round the huts: the road turns twice."""
    s = Site(2, 22)
    s.terrain((200, 220), (2, 58), [
        "noise 1.0 20", "hill 70 20 30 10", "hill -70 110 40 12", "hill 75 140 30 8",
        "pad 2.5 59 108 146 0 6"])
    site_fence(s, -50, 55, -12, 130, gap=(14, 30))
    s.road((-12, 10), (22, 12))
    s.road((22, 12), (22, 110))
    for z in (28, 36, 44):
        s.hut(6, z, 90, color=[0.85, 0.88, 0.95])
    s.container(-20, 30, 90, color=[0.8, 0.3, 0.1])
    s.container(-20, 40, 90)
    s.pipes(36, 30, 90)
    s.barrels(12, 60)
    s.cones((17.5, 20), (17.5, 58), 10)
    s.cones((26.5, 20), (26.5, 58), 10)
    s.light_tower(34, 64)
    s.heap((-10, 80), 6, 2.5)
    s.heap((40, 96), 6, 2.4)
    s.heap((-24, 100), 8, 3.0)
    s.pallets(30, 4, 0)
    s.toilet(-30, 0, 90)
    goals = build_mission(s, {
        # The man starts facing the site, as the orbit camera does.
        "start": (-20, 2, 0), "truck": (-12, 10, 90), "route": [(14, 12, 90), (22, 30, 0)],
        "bay": (22, 78, 0), "excavator": (15, 82, 90), "picks": [(9, 86), (10.5, 84.5)],
        "finish": (16, 118), "gate": (14, 106, 0)})
    return s, goals, {"rotation": [35, -40, 0], "color": [1.0, 0.88, 0.7], "intensity": 1.0,
                      "ambient": [0.6, 0.58, 0.65]}


def level3():
    """The crane yard: the truck passes under the tower crane's hoist."""
    s = Site(3, 33)
    s.terrain((200, 230), (2, 64), [
        "noise 1.1 24", "hill -65 40 30 10", "hill 65 10 30 8", "hill 60 140 35 12",
        "pad 2.5 64 98 156 0 6"])
    site_fence(s, -45, 50, -12, 140, gap=(-4, 12))
    s.road((6, 0), (6, 130))
    s.hut(-16, 2, 90)
    s.hut(-16, 2 + 2.7, 90, color=[0.9, 0.9, 0.7])
    s.container(22, 4, 0)
    s.pallets(-6, 56, 0)
    s.pallets(-6, 58, 20)
    s.pipes(24, 70, 0)
    s.barrels(-10, 90)
    s.cones((1.5, 20), (1.5, 70), 11)
    s.cones((10.5, 20), (10.5, 70), 11)
    s.light_tower(-14, 100)
    s.heap((30, 104), 7, 3.0)
    s.heap((-28, 70), 6, 2.5)
    goals = build_mission(s, {
        "start": (-4, 0, 0), "truck": (6, 14, 0), "route": [(6, 34, 0), (6, 60, 0)],
        "bay": (6, 94, 0), "excavator": (-1, 98, 90), "picks": [(-7, 102), (-5.5, 103.5)],
        "finish": (0, 128), "gate": (-3, 118, 0), "crane": (-8, 46, 90)})
    return s, goals, {"rotation": [60, 120, 0], "color": [1.0, 0.98, 0.92], "intensity": 1.15,
                      "ambient": [0.5, 0.6, 0.78]}


def level4():
    """The hillside: the work area lies on a terrace up a ramp."""
    s = Site(4, 44)
    # The work area lies on a terrace two metres up, reached by a ramp of one in eight.
    s.terrain((200, 240), (2, 70), [
        "noise 1.0 22", "hill -70 60 35 12", "hill 70 120 35 14", "hill -65 170 30 9",
        "pad 2.5 20 98 72 0 4", "slope 0 40 0 0 56 2", "pad 2.5 103 98 94 2 4"])
    site_fence(s, -45, 50, -12, 150, gap=(-6, 10))
    s.road((4, 0), (4, 40))
    s.hut(-14, 6, 90)
    s.toilet(-10, -2, 0)
    s.container(20, 10, 0, color=[0.2, 0.6, 0.3])
    s.cones((-0.5, 20), (-0.5, 38), 5)
    s.cones((8.5, 20), (8.5, 38), 5)
    s.heap((-22, 30), 6, 2.5)
    s.heap((28, 40), 6, 2.5)
    s.barrels(-12, 24)
    s.pipes(22, 28, 90)
    s.light_tower(-20, 60)
    goals = build_mission(s, {
        "start": (-4, 0, 0), "truck": (4, 14, 0), "route": [(4, 38, 0), (4, 62, 0, 2.0)],
        "bay": (4, 84, 0), "excavator": (-3, 88, 90), "picks": [(-9, 92), (-7.5, 93.5)],
        "finish": (2, 124), "gate": (-1, 114, 0), "floor": 2.0})
    return s, goals, {"rotation": [42, 200, 0], "color": [1.0, 0.9, 0.78], "intensity": 1.05,
                      "ambient": [0.58, 0.6, 0.7]}


def level5():
    """The big dig: a long route over a hill and through a narrow gate, three rocks."""
    s = Site(5, 55)
    # The haul road climbs over a spoil mound two metres high, one in eight each way.
    s.terrain((220, 280), (2, 90), [
        "noise 1.1 22", "hill -80 60 40 12", "hill 80 160 40 14", "hill -70 200 30 10",
        "pad 2.5 89 114 200 0 6", "pad -20 66 14 20 2 16"])
    site_fence(s, -55, 60, -12, 190, gap=(-4, 14))
    s.road((-20, 8), (-20, 40))
    s.road((-20, 92), (20, 110))
    s.road((20, 110), (20, 160))
    s.fence((-6, 120), (16, 120))
    s.fence((24, 120), (46, 120))
    s.cones((16.5, 116), (16.5, 124), 3)
    s.cones((23.5, 116), (23.5, 124), 3)
    s.hut(-36, 4, 90)
    s.hut(-36, 4 + 2.7, 90, color=[0.9, 0.9, 0.7])
    s.hut(-36, 12, 90)
    s.container(0, 20, 0)
    s.container(0, 28, 0, color=[0.8, 0.3, 0.1])
    s.pipes(-4, 60, 0)
    s.barrels(10, 90)
    s.pallets(30, 96, 0)
    s.light_tower(-36, 100)
    s.light_tower(36, 140)
    for x, z, r, h in [(10, 50, 7, 3), (-44, 60, 8, 3.5), (40, 70, 6, 2.5), (-30, 140, 8, 3),
                       (44, 170, 7, 3)]:
        s.heap((x, z), r, h)
    for x, z in [(-42, 110), (40, 124), (-30, 168), (38, 60)]:
        s.boulder(x, z, 1.0)
    goals = build_mission(s, {
        "start": (-30, 0, 0), "truck": (-20, 10, 0),
        "route": [(-20, 40, 0), (-20, 66, 0), (-20, 92, 90), (12, 108, 70), (20, 120, 0)],
        "bay": (20, 146, 0), "excavator": (13, 150, 90),
        "picks": [(7, 154), (8.5, 155.5), (6.0, 152.5)],
        "finish": (14, 180), "gate": (11, 170, 0)})
    return s, goals, {"rotation": [25, 70, 0], "color": [1.0, 0.8, 0.6], "intensity": 0.95,
                      "ambient": [0.6, 0.55, 0.6]}


LEVELS = [level1, level2, level3, level4, level5]

# Fields that refer to objects of the gameplay scene outside the level, by component type,
# and the ids of those objects there. Template files cannot name them, so the gameplay
# scene sets them through overrides of its level entries.
SCENE_REFS = {
    "ManControl": {"manControl": "man", "UI": "vehiclecontrols",
                   "TouchControlPanel": "touchpanel", "VehicleCamera": "vehiclecam"},
    "L2Trigger": {"UI": "vehiclecontrols", "CraneControlPanel": "armpanel",
                  "TransitionPanel": "transition"},
    "Player": {"Manager": "gameplay"},
    # The man's body, which walks (his root stays where the level put him).
    "GoalPrompt": {"subject": "Man/Model"},
}


def path_to(root, target):
    """The path of an object below the root, by child names."""
    def walk(node, trail):
        if node is target:
            return trail
        for child in node.get("children", []):
            found = walk(child, trail + [child["name"]])
            if found is not None:
                return found
        return None
    return "/".join(walk(root, []))


def external_overrides(root):
    """Takes the fields that name scene objects out of the level's components and returns
    the overrides that set them from the gameplay scene."""
    overrides = []

    def walk(node):
        for comp in node.get("components", []):
            wanted = SCENE_REFS.get(comp["type"])
            if not wanted:
                continue
            fields = comp.setdefault("fields", {})
            scene = {}
            for field, scene_id in wanted.items():
                if field in fields and fields[field] is None:
                    del fields[field]
                    scene[field] = {"path": scene_id} if "/" in scene_id else {"ref": scene_id}
            if scene:
                overrides.append({"path": path_to(root, node), "component": comp["type"],
                                  "fields": scene})
        for child in node.get("children", []):
            walk(child)
    walk(root)
    return overrides


def localise(node, root_name):
    """Points the level's "./" paths into its root."""
    if isinstance(node, dict):
        return {k: (root_name + "/" + v[2:] if k == "path" and isinstance(v, str)
                    and v.startswith("./") else localise(v, root_name))
                for k, v in node.items()}
    if isinstance(node, list):
        return [localise(v, root_name) for v in node]
    return node


@functools.lru_cache(maxsize=None)
def build():
    """The levels: for each its name, its root object and the overrides through which the
    gameplay scene sets the fields that name scene objects."""
    levels = []
    for make in LEVELS:
        site, goals, light = make()
        floors.mark(site)
        name = f"Level{len(levels) + 1}"
        root = localise(site.root(name, (0.0, 0.0, 0.0), light, goals, active=True), name)
        root["children"] += workers.level_workers(name)  # site workers on their rounds
        levels.append((name, root, external_overrides(root)))
    return levels


def scene_entries():
    """The gameplay scene's copies of the levels, side by side and switched off, each with the
    overrides its scene references need."""
    return [template("Levels/" + name, active=False, transform={"position": [i * 200, 0, 0]},
                     overrides=overrides)
            for i, (name, _, overrides) in enumerate(build())]


def generate(out):
    workers.generate(out)
    for name, root, _ in build():
        out.json(f"assets/resources/Levels/{name}.json", scene.scene([root]), GENERATOR)


