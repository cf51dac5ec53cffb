"""Writes what the tour bot (`--bot tour`) brings into the character test area "ProvingGround"
when it starts: the template "Proving/TourPanel", the man's touch panel as the gameplay scene
has it, and the template "Proving/Tour", the places only the tour needs. Neither is part of
the scene file. After changing a figure here run `make content` (or
`python3 tools/content/make.py`).

"Tour Burner" lies on the way to the hazards' healing station, at (-2.5, -14.5): a 1.6 m patch
that takes 10 hit points every 0.5 s. East of the ground, "Tour Yard" (x 20..50, z -6..10, its
top at 0) carries "Tour Tower": nine steps tagged "Climbable", each 1.5 m deep and 1.5 m higher
than the one before, from x 24 eastward (its top 13.5 m up: a fall off it is fast enough to
go limp).

On the yard, north of the tower, "Tour Armoury" lays a row along z 7 from x 22 eastward, one
every 2 m: each item of the pickups (a health pack, a first-aid kit, a safety vest, an
ammunition box) and each weapon (the pistol, the rifle, the rocket launcher), each handing
itself over to the man who walks through it. East of the yard "Tour Strip" (x 50..90, z 3..11)
runs on to "Tour Barrels" standing against "Tour Backstop", a wall at its far end that a rocket
fired down the strip from the yard's east end hits. The strip keeps the blast clear of the
ground's crowd of colliders (a blast handles a limited number) and the man out of its reach.

"Proving/TowerSteps" is part of the scene itself (its entry follows the climbing corner's):
"Tower Steps", six "Climbable" blocks 1.5 m deep and 4/3 m higher each, from the climbing
corner's 8 m drop tower eastward (x 7.5..16.5, z 18.5..21.5; the first, 1.33 m high, at the
east end). The walk bot climbs them from the water area's west ground to the tower's top and
walks off its north side, a fall fast enough to go limp.
"""
from tools.content import items, scene, shell_scenes
from tools.content.scene import box_collider, component, mesh, obj
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

BURNER = (-2.5, 0, -14.5)
BURNER_SIZE = 1.6
YARD_CENTRE, YARD_SIZE = (35, -0.5, 2), (30, 1, 16)
TOWER_X, TOWER_Z, TOWER_WIDTH = 24.0, 2.0, 4.0
STEP_DEPTH, STEP_RISE, STEPS = 1.5, 1.5, 9
ARMOURY_X, ARMOURY_Z, ARMOURY_GAP = 22.0, 7.0, 2.0
ARMOURY = ["HealthPack", "FirstAidKit", "SafetyVest", "AmmunitionBox", "PistolPickup",
           "RiflePickup", "RocketLauncherPickup"]
STRIP_CENTRE, STRIP_SIZE = (70, -0.5, 7), (40, 1, 8)
BACKSTOP = (88.5, 2.0, 7.0)
BACKSTOP_SIZE = [0.6, 4.0, 8.0]
# The barrels just west of the backstop, around its middle (x, z).
BARRELS = [(87.6, 6.4), (87.6, 7.6), (87.0, 7.0), (87.7, 7.0)]
BARREL_HEIGHT = 0.9
# The steps up the drop tower (x 4.5..7.5, z 18.5..21.5, 8 m high), from its east face eastward.
DROP_TOWER_EAST, DROP_TOWER_Z, DROP_TOWER_WIDTH, DROP_TOWER_HEIGHT = 7.5, 20.0, 3.0, 8.0
DROP_STEPS, DROP_STEP_DEPTH = 6, 1.5


def block(name, position, size, color, tag=None):
    return obj(name, position, components=[mesh("Box", size, color), box_collider(size)],
               tag=tag, layer="Ground")


def tour_template():
    burner = obj("Tour Burner", BURNER, children=[
        obj("Glow", (0, 0.02, 0), components=[mesh("Box", [BURNER_SIZE, 0.04, BURNER_SIZE],
                                                   "#D9542B")]),
        obj("Burn Volume", (0, 1, 0), components=[
            box_collider([BURNER_SIZE, 2, BURNER_SIZE], trigger=True),
            component("HealthZone", {"damage": 10, "interval": 0.5})]),
    ])
    steps = []
    for k in range(1, STEPS + 1):
        height = STEP_RISE * k
        steps.append(block("Tower Step %d" % k,
                           (TOWER_X + STEP_DEPTH * (k - 0.5), height / 2, TOWER_Z),
                           [STEP_DEPTH, height, TOWER_WIDTH],
                           "#B59A6A" if k % 2 else "#9C8458", tag="Climbable"))
    armoury = [items.place(kind, "Tour " + kind, ARMOURY_X + ARMOURY_GAP * i, ARMOURY_Z)
               for i, kind in enumerate(ARMOURY)]
    return obj("Tour", children=[
        burner,
        block("Tour Yard", YARD_CENTRE, list(YARD_SIZE), "#A7B0A0"),
        obj("Tour Tower", children=steps),
        obj("Tour Armoury", children=armoury),
        block("Tour Strip", STRIP_CENTRE, list(STRIP_SIZE), "#98A294"),
        block("Tour Backstop", BACKSTOP, BACKSTOP_SIZE, "#7C7466"),
        obj("Tour Barrels", children=[barrel("Tour Barrel %d" % (k + 1), x, z)
                                      for k, (x, z) in enumerate(BARRELS)]),
    ])


def barrel(name, x, z):
    """A red steel drum standing free: a rigid body a blast throws."""
    return obj(name, (x, BARREL_HEIGHT / 2, z), components=[
        mesh("Cylinder", [0.58, BARREL_HEIGHT / 2, 0.58], "#B8321F"),
        component("Rigidbody", {"mass": 25, "angularDrag": 0.2}),
        box_collider([0.55, BARREL_HEIGHT, 0.55])],
        children=[obj("Band", (0, 0.2, 0), components=[
            mesh("Cylinder", [0.6, 0.02, 0.6], "#3A3A3A")])])


def tower_steps_template():
    steps = []
    for k in range(1, DROP_STEPS + 1):
        height = DROP_TOWER_HEIGHT * k / DROP_STEPS
        x = DROP_TOWER_EAST + DROP_STEP_DEPTH * (DROP_STEPS - k + 0.5)
        steps.append(block("Tower Step %d" % k, (x, height / 2, DROP_TOWER_Z),
                           [DROP_STEP_DEPTH, height, DROP_TOWER_WIDTH],
                           "#A39A86" if k % 2 else "#8E8673", tag="Climbable"))
    return obj("Tower Steps", children=steps)


def generate(out):
    out.json("assets/resources/Proving/Tour.json", scene.scene([tour_template()]), GENERATOR)
    out.json("assets/resources/Proving/TowerSteps.json", scene.scene([tower_steps_template()]),
             GENERATOR)
    out.json("assets/resources/Proving/TourPanel.json",
             scene.scene([shell_scenes.touch_panel()]), GENERATOR)
