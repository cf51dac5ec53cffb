"""Writes the shooting range of the character test area, the template "Proving/Range" (its
own ground, target boards, barrels that a blast throws and the three weapons laid out on a
table, with dummies tagged "Npc" beside it that take damage and fall limp), and the scene "WeaponRange": the
range with the player's man, who starts with the three weapons in his inventory, the orbit
camera and the man's touch panel with its weapon buttons. After changing a figure here run
`make content` (or `python3 tools/content/make.py`).

The dummies are not part of the template: a weapon finds a character at the root of what it
hit, so they are entries of their own right after the range's (`dummies()`), in "WeaponRange"
and, copied by hand, in "ProvingGround".

The range lies in the test area's region x 8..44, z -48..-14, its root at (26, 0, -31); the
firing line is at its south end (z = -45), the targets face it from the north.
"""
from tools.content import hud, items, scene, shell_scenes
from tools.content.scene import box_collider, component, mesh, obj, path, template
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

ROOT = (26, 0, -31)
SIZE = (36, 34)
SAND = "#C8B58A"
BOARD = "#EDE6D3"
RING = "#B3261E"
POST = "#6B4F2E"
BARREL = "#B8321F"
TABLE = "#7A6A55"
CONCRETE = "#9A9A96"

# Local places (x, z) below the range's root: the firing line at z = -14.
TARGETS = [(-10.5, 12), (-4, 14), (2.5, 12), (9, 14)]
BARRELS = [(-7, 4), (-6.2, 4.8), (-6.4, 3.3), (6, 6), (6.8, 5.4)]
# The second dummy stands on the line the start view looks along.
DUMMIES = [(-1.0, 2), (0.5, 4), (4, 1)]
WALL_Z = 16.5


def target(i, x, z):
    """A board on two posts, with rings painted on the side facing the firing line."""
    rings = [obj(f"Ring{k}", (0, 0, -0.055 - 0.001 * k), components=[
        mesh("Cylinder", [r, 0.001, r], c, rotation=[90, 0, 0], shadows=False)])
        for k, (r, c) in enumerate([(0.9, RING), (0.6, BOARD), (0.3, RING)])]
    return obj(f"Target{i + 1}", (x, 0, z), children=[
        obj("Board", (0, 1.4, 0), components=[mesh("Box", [1.2, 1.2, 0.1], BOARD),
                                               box_collider([1.2, 1.2, 0.1])], children=rings),
        obj("PostLeft", (-0.5, 0.4, 0), components=[mesh("Box", [0.08, 0.8, 0.08], POST),
                                                    box_collider([0.08, 0.8, 0.08])]),
        obj("PostRight", (0.5, 0.4, 0), components=[mesh("Box", [0.08, 0.8, 0.08], POST),
                                                    box_collider([0.08, 0.8, 0.08])]),
    ])


def barrel(i, x, z):
    return obj(f"Barrel{i + 1}", (x, 0.45, z), components=[
        mesh("Cylinder", [0.58, 0.45, 0.58], BARREL),
        component("Rigidbody", {"mass": 25, "angularDrag": 0.2}),
        box_collider([0.55, 0.9, 0.55]),
    ], children=[obj("Band", (0, 0.2, 0), components=[
        mesh("Cylinder", [0.6, 0.02, 0.6], "#3A3A3A")])])


def dummy(i, x, z, origin=(0, 0, 0)):
    """A character from the template that stands still, tagged "Npc" (its root and its
    model, whose capsule the rays hit) so that shots damage it. A weapon finds the character
    at the root of what it hit, so dummies are roots of the scene, placed after the range
    (`origin` is the range's place)."""
    x, z = x + origin[0], z + origin[2]
    return template("Characters/Humanoid", name=f"Dummy{i + 1}", tag="Npc",
                    transform={"position": [x, 0, z], "rotation": [0, 0, 0]},
                    overrides=[
                        {"path": "Model", "tag": "Npc"},
                        {"component": "HumanoidCore", "fields": {"humanoidType": "Npc"}},
                    ])


def laid_out(name, x, z, turn):
    return template(f"Weapons/{name}", name=name,
                    transform={"position": [x, 1.0, z], "rotation": [0, turn, 90]})


def range_template():
    w, d = SIZE
    ground = obj("Ground", (0, -0.5, 0), components=[
        mesh("Box", [w, 1, d], SAND, pattern="Checker", pattern_color=[0.74, 0.66, 0.5]),
        box_collider([w, 1, d])], layer="Ground")
    backstop = obj("Backstop", (0, 2, WALL_Z), components=[
        mesh("Box", [w - 2, 4, 1], CONCRETE), box_collider([w - 2, 4, 1])])
    table = obj("Table", (-5, 0.45, -15), components=[
        mesh("Box", [3, 0.9, 0.8], TABLE), box_collider([3, 0.9, 0.8])])
    line = obj("FiringLine", (0, 0.005, -13.8), components=[
        mesh("Box", [w - 4, 0.01, 0.12], "#F2F2F2", shadows=False)])
    return obj("Range", components=None, children=[
        ground, backstop, line, table,
        *[target(i, x, z) for i, (x, z) in enumerate(TARGETS)],
        *[barrel(i, x, z) for i, (x, z) in enumerate(BARRELS)],
        laid_out("Pistol", -6.0, -15, 0), laid_out("Rifle", -5.0, -15, 0),
        laid_out("RocketLauncher", -4.0, -15, 0),
    ])


STARTING_WEAPONS = component("StartingWeapons", {"weapons": [
    path("Player Pistol"), path("Player Rifle"), path("Player RocketLauncher")]})


def dummies(origin=(0, 0, 0)):
    """The dummies of the range placed at `origin`: scene entries that follow the range's."""
    return [dummy(i, x, z, origin) for i, (x, z) in enumerate(DUMMIES)]


def weapon_range_scene():
    """The range with the player's man on the firing line, armed through his inventory."""
    man = template("Characters/Humanoid", name="Player",
                   transform={"position": [0, 0, -15.5], "rotation": [0, 0, 0]},
                   components=[
                       component("PlayerController", {"humanoidCore": path("Player")}),
                       STARTING_WEAPONS,
                   ])
    carried = [template(f"Weapons/{n}", name=f"Player {n}",
                        transform={"position": [0, -20, 0]}) for n in
               ["Pistol", "Rifle", "RocketLauncher"]]
    rig = obj("CameraRig", components=[component("CameraCore", {
        "target": path("Player/Model"),
        "cameraPivot": [path("CameraRig/Yaw"), path("CameraRig/Yaw/Pitch")],
        # Well over the right shoulder, so that the held weapon shows beside the man.
        "collisionLayers": 257, "useTargetOffset": True, "targetDistance": 2.5,
        "targetOffset": [1.0, 1.5]})],
        children=[obj("Yaw", children=[obj("Pitch", children=[
            obj("Main Camera", (0, 0, -2.5), components=[
                component("Camera", {"fieldOfView": 60})])])])])
    return scene.scene([
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [component("Light")]},
        template("Proving/Range", transform={"position": [0, 0, 0]}),
        *dummies(),
        man, *carried, rig, shell_scenes.touch_panel(),
        hud.manager(path("Player"), "TouchControlPanel", items.DATABASE),
    ])


def generate(out):
    out.json("assets/resources/Proving/Range.json", scene.scene([range_template()]), GENERATOR)
    out.json("assets/scenes/WeaponRange.json", weapon_range_scene(), GENERATOR)
