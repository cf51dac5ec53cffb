"""Writes the excavator's templates under assets/resources/Vehicles/ from the linkage figures
below: the upper body with its arm (ExcavatorUpperBody.json) and a static tracked stand for it
(ExcavatorStand.json); and the scene "ExcavatorYard" (assets/scenes/ExcavatorYard.json), where
the excavator stands with its arm panel. After changing a figure run `make content` (or
`python3 tools/content/make.py`).

Side-view points are (z, y) pairs in metres: z forward, y up, in the frame of the part named.
A joint's accumulator a turns it by (a, 0, 0); a positive turn tilts forward downward. The
hydraulic pins were chosen so that each barrel keeps pointing at its rod's pin, within a few
centimetres, over the whole travel the arm rig gives the joints (the rates and limits of
ExcivtorControllar): the shafts and holders then read as cylinders sliding in their barrels.
"""
import math

from tools.content import scene
from tools.content.scene import component, ui_rect
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

YELLOW = "#E8B020"
DARK = "#38383D"
ROCK = "#7A736B"
STEEL = "#8A8F96"
CHROME = "#D9DEE3"
GLASS = "#25364A"
BLACK = "#2A2A2C"


def mesh(shape, size, offset=(0, 0, 0), rotation=(0, 0, 0), color=YELLOW, **extra):
    fields = {"shape": shape, "size": [round(v, 4) for v in size],
              "offset": [round(v, 4) for v in offset],
              "rotation": [round(v, 4) for v in rotation], "color": color}
    fields.update(extra)
    return component("MeshRenderer", fields)


def beam(a, b, width, thick, x=0.0, color=YELLOW):
    """A box from side-view point a to b (its length along the line), width along x."""
    dz, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dz, dy)
    phi = math.degrees(math.atan2(dy, dz))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    return mesh("Box", (width, length, thick), (x, mid[1], mid[0]), (90 - phi, 0, 0), color)


def tube(start, phi, length, radius, x=0.0, color=CHROME):
    """A cylinder from side-view point start along direction phi (degrees) for length."""
    d = (math.cos(math.radians(phi)), math.sin(math.radians(phi)))
    mid = (start[0] + d[0] * length / 2, start[1] + d[1] * length / 2)
    return mesh("Cylinder", (2 * radius, length / 2, 2 * radius), (x, mid[1], mid[0]),
                (90 - phi, 0, 0), color)


def pin(at, length, radius=0.09, x=0.0, color=STEEL):
    """A pin across the arm (along x) at side-view point at."""
    return mesh("Cylinder", (2 * radius, length / 2, 2 * radius), (x, at[1], at[0]), (0, 0, 90),
                color)


def pos(p, x=0.0):
    return [round(x, 4), round(p[1], 4), round(p[0], 4)]


def polar(r, phi):
    return (r * math.cos(math.radians(phi)), r * math.sin(math.radians(phi)))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


# ---- linkage figures -------------------------------------------------------------------
ARM_X = 0.25              # the arm's plane, right of the upper body's centre
P0 = (0.9, 1.5)           # first-arm pin on the upper body
K = add((0, 0), polar(4.0, 55))     # knee of the first arm (first-arm frame)
P1 = add(K, polar(2.4, -5))          # second-arm pin at the first arm's tip
P2 = polar(2.5, 265)                 # bucket pin at the second arm's tip (second-arm frame)
TEETH = polar(1.05, 290)             # bucket teeth (bucket frame)
BACK = (-0.25, -0.55)                # the bucket's back corner

# Boom cylinders, one on each side of the first arm: barrels on the upper body, rods fixed
# to the first arm.
Q = (1.5, 1.1)            # barrel pin (upper-body frame)
R1 = (1.524, 1.130)       # rod pin (first-arm frame)
C1 = dict(barrel_dir=59.39, rod_dir=237.69, length=1.30, side=0.42)
# Second-arm cylinder on top of the first arm: barrel on the first arm, rod on the second
# arm's top lug.
H = (3.4, 3.6)            # barrel pin (first-arm frame)
S = (0.52, 0.30)          # rod pin (second-arm frame)
C2 = dict(barrel_dir=-7.62, rod_dir=174.29, length=1.17)
# Bucket cylinder beside the second arm: barrel on the second arm, rod on the bucket's lug.
G = (0.279, -0.827)       # barrel pin (second-arm frame)
L = (0.161, -0.192)       # rod pin (bucket frame)
C3 = dict(barrel_dir=-99.15, rod_dir=82.85, length=1.40, side=0.32)

# Initial accumulators of the rig (the scene pose matches them, so the first move is smooth).
FIRST_ARM, FIRST_HOLDER, BUCKET_SHAFT = -20.0, -19.0, 4.75


def upper_body():
    deck = [
        mesh("Box", (2.9, 1.0, 3.3), (0, 0.5, -0.25)),
        mesh("Box", (2.9, 0.95, 0.7), (0, 0.55, -2.1), color=BLACK),          # counterweight
        mesh("Box", (1.6, 0.35, 1.6), (0.62, 1.17, -1.1), color=YELLOW),      # engine hood
        mesh("Box", (1.0, 0.06, 0.6), (0.62, 1.37, -1.1), color=DARK),        # hood grille
        mesh("Box", (0.95, 1.2, 1.55), (-0.95, 1.6, 0.4)),                    # cab
        mesh("Box", (0.97, 0.6, 1.3), (-0.95, 1.75, 0.47), color=GLASS),      # side windows
        mesh("Box", (0.8, 0.6, 1.57), (-0.95, 1.75, 0.4), color=GLASS),       # front window
        mesh("Box", (1.05, 0.08, 1.65), (-0.95, 2.22, 0.4), color=DARK),      # cab roof
        mesh("Box", (0.08, 0.9, 0.9), (ARM_X - 0.3, 1.15, 0.95), color=DARK),  # boom foot plates
        mesh("Box", (0.08, 0.9, 0.9), (ARM_X + 0.3, 1.15, 0.95), color=DARK),
        mesh("Box", (1.25, 0.3, 0.4), (ARM_X, 1.0, 1.45), color=DARK),        # cylinder foot
    ]
    holder = {
        "name": "firstArmShaftHolder",
        "transform": {"position": pos(Q, ARM_X), "rotation": [FIRST_HOLDER, 0, 0]},
        "components": [
            tube((0, 0), C1["barrel_dir"], C1["length"], 0.13, x=s * C1["side"], color=YELLOW)
            for s in (-1, 1)] + [pin((0, 0), 1.2)],
    }
    return {
        "name": "UpperBody",
        "components": deck + [
            {"type": "AudioSource", "fields": {"spatialBlend": 0.6, "minDistance": 6}},
            {"type": "ExcivtorControllar", "fields": {
                "mainBody": {"path": "UpperBody"},
                "firstArm": {"path": "UpperBody/firstArm"},
                "firstArmShaftHolder": {"path": "UpperBody/firstArmShaftHolder"},
                "secondArm": {"path": "UpperBody/firstArm/secondArm"},
                "armShaft": {"path": "UpperBody/firstArm/secondArm/armShaft"},
                "armShaftHolder": {"path": "UpperBody/firstArm/armShaftHolder"},
                "bucket": {"path": "UpperBody/firstArm/secondArm/bucket"},
                "bucketShafit": {"path": "UpperBody/firstArm/secondArm/bucket/bucketShafit"},
                "bucketHolder": {"path": "UpperBody/firstArm/secondArm/bucketHolder"},
                "secondArmRotation": 0, "bucketRotation": 0, "speed": 3,
                "audioSource": {"path": "UpperBody"},
                "armRotateClip": "sounds/motor_hum", "endClip": "sounds/arm_end"}},
            # On a driven base: the vehicle camera's work view over the arm.
            {"type": "ArmView", "fields": {"reach": 11}},
        ],
        "children": [first_arm(), holder],
    }


def first_arm():
    u = polar(1.0, 55)
    axis_at_r1 = (u[0] * 1.8, u[1] * 1.8)
    parts = [
        beam((0, 0), K, 0.5, 0.55),
        beam(K, P1, 0.46, 0.45),
        pin(K, 0.5, radius=0.3, color=YELLOW),
        pin((0, 0), 0.75),
        pin(P1, 0.62),
        # the rods of the boom cylinders and the bracket under the arm that carries them
        beam(axis_at_r1, R1, 1.0, 0.22, color=YELLOW),
        pin(R1, 1.1),
        mesh("Box", (0.32, 0.34, 0.34), (0, (H[1] + 3.2) / 2, H[0]), color=YELLOW),
        pin(H, 0.36),
    ] + [tube(R1, C1["rod_dir"], C1["length"], 0.065, x=s * C1["side"]) for s in (-1, 1)]
    holder = {
        "name": "armShaftHolder",
        "transform": {"position": pos(H), "rotation": [0, 0, 0]},
        "components": [tube((0, 0), C2["barrel_dir"], C2["length"], 0.15, color=YELLOW)],
    }
    return {
        "name": "firstArm",
        "transform": {"position": pos(P0, ARM_X), "rotation": [FIRST_ARM, 0, 0]},
        "components": parts,
        "children": [second_arm(), holder],
    }


def second_arm():
    parts = [
        beam((0, 0), P2, 0.36, 0.4),
        beam((0, 0), S, 0.34, 0.3),
        pin((0, 0), 0.5, radius=0.2, color=YELLOW),
        pin(S, 0.4),
        pin(P2, 0.5),
        # the bracket of the bucket cylinder's barrel, on the arm's right side
        mesh("Box", (C3["side"] - 0.1, 0.25, 0.3), ((C3["side"] + 0.1) / 2, G[1], G[0] - 0.1),
             color=YELLOW),
        pin(G, 0.12, x=C3["side"]),
    ]
    rod = {
        "name": "armShaft",
        "transform": {"position": pos(S), "rotation": [0, 0, 0]},
        "components": [tube((0, 0), C2["rod_dir"], C2["length"], 0.07)],
    }
    holder = {
        "name": "bucketHolder",
        "transform": {"position": pos(G, C3["side"]), "rotation": [0, 0, 0]},
        "components": [tube((0, 0), C3["barrel_dir"], C3["length"], 0.12, color=YELLOW)],
    }
    return {
        "name": "secondArm",
        "transform": {"position": pos(P1), "rotation": [0, 0, 0]},
        "components": parts,
        "children": [rod, holder, bucket()],
    }


def bucket():
    tip_dir = math.degrees(math.atan2(TEETH[1] - BACK[1], TEETH[0] - BACK[0]))
    parts = [
        beam((-0.02, -0.02), BACK, 0.9, 0.08, color=YELLOW),
        beam(BACK, TEETH, 0.9, 0.08, color=YELLOW),
        pin((0, 0), 0.5),
    ]
    # side plates: the triangle pivot, back corner, teeth, as a plate along pivot-teeth
    for s in (-1, 1):
        parts.append(beam(((BACK[0]) / 2 + 0.02, BACK[1] / 2), add(TEETH, (-0.12, 0.1)), 0.04,
                          0.42, x=s * 0.44, color=YELLOW))
    for i in range(4):
        x = -0.33 + i * 0.22
        d = polar(0.1, tip_dir)
        parts.append(mesh("Cone", (0.1, 0.16, 0.06), (x, TEETH[1] + d[1], TEETH[0] + d[0]),
                          (90 - tip_dir, 0, 0), color=STEEL))
    # the lug that carries the bucket cylinder's rod
    parts.append(beam((0.02, -0.05), L, 0.08, 0.16, x=C3["side"], color=DARK))
    parts.append(pin(L, 0.14, x=C3["side"]))
    centre = ((0 + BACK[0] + TEETH[0]) / 3, (0 + BACK[1] + TEETH[1]) / 3)
    parts += [
        {"type": "BoxCollider", "fields": {"center": pos(centre), "size": [0.9, 0.75, 0.6],
                                            "isTrigger": True}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
    ]
    rod = {
        "name": "bucketShafit",
        "transform": {"position": pos(L, C3["side"]), "rotation": [BUCKET_SHAFT, 0, 0]},
        "components": [tube((0, 0), C3["rod_dir"], C3["length"], 0.055)],
    }
    # The rock a level's mission shows in the bucket once it is picked up.
    rock = {
        "name": "BucketRock",
        "active": False,
        "transform": {"position": pos(centre), "rotation": [20, 35, 0]},
        "components": [mesh("Sphere", (0.7, 0.5, 0.6), (0, 0.05, 0), color=ROCK)],
    }
    return {
        "name": "bucket",
        "transform": {"position": pos(P2), "rotation": [0, 0, 0]},
        "components": parts,
        "children": [rod, rock],
    }


def stand():
    """A static tracked base for the upper body, until it rides a driven one."""
    parts = []
    for s in (-1, 1):
        parts += [
            mesh("Box", (0.6, 0.8, 3.7), (s * 1.1, 0.45, 0), color=DARK, pattern="Stripes",
                 patternColor="#2A2A2E", patternScale=4),
            mesh("Cylinder", (0.8, 0.3, 0.8), (s * 1.1, 0.45, 1.55), (0, 0, 90), color=DARK),
            mesh("Cylinder", (0.8, 0.3, 0.8), (s * 1.1, 0.45, -1.55), (0, 0, 90), color=DARK),
        ]
    parts += [
        mesh("Box", (1.7, 0.5, 2.4), (0, 0.6, 0), color=BLACK),
        mesh("Cylinder", (1.7, 0.1, 1.7), (0, 1.0, 0), color=DARK),
        {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [2.8, 1.0, 3.7]}},
    ]
    return {
        "name": "Excavator",
        "components": parts,
        "children": [{"name": "UpperBodyMount", "transform": {"position": [0, 1.15, 0]},
                      "children": [{"template": "Vehicles/ExcavatorUpperBody"}]}],
    }


# ---- the yard scene ----------------------------------------------------------------------
# The arm panel: eight buttons in two rows at the bottom right, in the order of ButtonType.
BUTTONS = [
    ("baseLeft", "icon-turn-left"), ("baseRight", "icon-turn-right"),
    ("arm1up", "icon-boom-up"), ("arm1down", "icon-boom-down"),
    ("arm2up", "icon-bucket-up"), ("arm2down", "icon-bucket-down"),
    ("bucketup", "icon-stick-in"), ("bucketdown", "icon-stick-out"),
]
# Columns left to right: swing, first arm, second arm, bucket; top row the first of each pair.
LAYOUT = {"baseLeft": (0, 0), "baseRight": (0, 1), "arm1up": (1, 0), "arm1down": (1, 1),
          "bucketup": (2, 0), "bucketdown": (2, 1), "arm2up": (3, 0), "arm2down": (3, 1)}


def arm_button(kind, icon):
    col, row = LAYOUT[kind]
    return {
        "name": "Btn_" + kind,
        "components": [
            ui_rect([0, 0], [0, 0], [0, 0], [24 + col * 160, 24 + row * 160], [146, 146]),
            {"type": "UiImage", "fields": {"sprite": "ui/button.png", "takesPointers": True}},
            {"type": "UiButton", "fields": {"pressedColor": [0.55, 0.8, 0.55, 1]}},
            {"type": "ButtonsControll", "fields": {"currentBtn": kind}},
        ],
        "children": [{"name": "Icon", "components": [
            ui_rect([0, 0], [1, 1], [0.5, 0.5], [18, 18], [-36, -36]),
            {"type": "UiImage", "fields": {"sprite": "ui/%s.png" % icon, "keepAspect": True}},
        ]}],
    }


def yard():
    objects = [
        {"name": "Ground", "components": [
            mesh("Plane", (120, 1, 120), color="#8C7A5B", pattern="Noise",
                 patternColor="#7A6A4E", patternScale=0.6),
            {"type": "BoxCollider", "fields": {"center": [0, -0.5, 0], "size": [120, 1, 120]}}]},
        {"name": "Sun", "transform": {"rotation": [48, -35, 0]},
         "components": [{"type": "Light", "fields": {"intensity": 1.1, "shadowDistance": 60}}]},
        {"name": "Camera", "transform": {"position": [16.0, 5.2, 8.0], "rotation": [9, -90, 0]},
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}},
                        {"type": "AudioListener"}]},
        {"template": "Vehicles/ExcavatorStand", "name": "Excavator"},
        {"name": "EarthHeap", "transform": {"position": [-1.5, 0, 10.5]},
         "components": [mesh("Sphere", (5, 2.2, 4), color="#6E5A40", pattern="Noise",
                             patternColor="#5A4832", patternScale=2)]},
        {"name": "Rock", "transform": {"position": [1.2, 0.35, 8.2]},
         "components": [mesh("Sphere", (0.8, 0.7, 0.9), color="#7D7B78", pattern="Noise",
                             patternColor="#5F5D5A", patternScale=5)]},
    ]
    return objects + [arm_panel()]


def arm_panel():
    """The canvas of the arm panel with its controls help; the gameplay scene places a copy."""
    buttons = [arm_button(kind, icon) for kind, icon in BUTTONS]
    return {
        "name": "ArmCanvas",
        "components": [{"type": "UiCanvas"}],
        "children": [
            {"name": "ArmPanel", "id": "armPanel", "components": [
                ui_rect([1, 1], [1, 1], [1, 1], [-24, -24], [662, 342]),
                {"type": "UiImage", "fields": {"sprite": "ui/panel.png"}},
                {"type": "ArmKeyControls", "fields": {
                    "helpPanel": {"path": "ArmCanvas/ControlsHelp"},
                    "helpHint": {"path": "ArmCanvas/HelpHint"},
                    "helpText": {"path": "ArmCanvas/ControlsHelp/Text"}}},
            ], "children": buttons},
            {"name": "HelpHint", "active": False, "components": [
                ui_rect([0, 0], [0, 0], [0, 0], [30, 24], [520, 50]),
                {"type": "UiText", "fields": {"text": "H: controls help", "fontSize": 30,
                                              "color": [1, 1, 1, 0.9]}}]},
            {"name": "ControlsHelp", "active": False, "components": [
                ui_rect([0, 0], [0, 0], [0, 0], [30, 80], [1020, 330]),
                {"type": "UiImage", "fields": {"sprite": "ui/panel.png"}},
            ], "children": [{"name": "Text", "components": [
                ui_rect([0, 0], [1, 1], [0, 0], [34, 30], [-68, -60]),
                {"type": "UiText", "fields": {"fontSize": 30, "color": [1, 1, 1, 1]}}]}]},
        ],
    }


def generate(out):
    def write(path, roots):
        out.json(path, scene.scene(roots), GENERATOR)

    vehicles = "assets/resources/Vehicles/"
    write(vehicles + "ExcavatorUpperBody.json", [upper_body()])
    write(vehicles + "ExcavatorStand.json", [stand()])
    write(vehicles + "ExcavatorArmPanel.json", [arm_panel()])
    # The driven excavator: the upper body on the tracked base of the vehicle package.
    write(vehicles + "Excavator.json", [scene.template(
        "Vehicles/ExcavatorBase", name="Excavator",
        children=[scene.template("Vehicles/ExcavatorUpperBody",
                                 transform={"position": [0, 0.63, 0]})])])
    write("assets/scenes/ExcavatorYard.json", yard())
