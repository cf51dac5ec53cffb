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
"""
from tools.content import scene, shell_scenes
from tools.content.scene import box_collider, component, mesh, obj
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

BURNER = (-2.5, 0, -14.5)
BURNER_SIZE = 1.6
YARD_CENTRE, YARD_SIZE = (35, -0.5, 2), (30, 1, 16)
TOWER_X, TOWER_Z, TOWER_WIDTH = 24.0, 2.0, 4.0
STEP_DEPTH, STEP_RISE, STEPS = 1.5, 1.5, 9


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
    return obj("Tour", children=[
        burner,
        block("Tour Yard", YARD_CENTRE, list(YARD_SIZE), "#A7B0A0"),
        obj("Tour Tower", children=steps),
    ])


def generate(out):
    out.json("assets/resources/Proving/Tour.json", scene.scene([tour_template()]), GENERATOR)
    out.json("assets/resources/Proving/TourPanel.json",
             scene.scene([shell_scenes.touch_panel()]), GENERATOR)
