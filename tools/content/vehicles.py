"""Writes the vehicle templates under assets/resources/Vehicles/ and the steering wheel
picture assets/ui/steering-wheel.png, and the scene "VehicleYard". The machines are built
from primitive shapes with the proportions of real site machines; after changing a figure
here run `make content` (or `python3 tools/content/make.py`).
"""
import math
import struct
import zlib

from tools.content import scene
from tools.content.scene import component
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

YELLOW = "#F2B705"
YELLOW_DARK = "#C99300"
CHASSIS = "#333337"
TYRE = "#1B1B1C"
HUB = "#9A9CA0"
GLASS = "#4E6A7C"
STEEL = "#6E7074"
LIGHT = "#FFF3C4"
BEACON = "#FF7A00"
RED = "#C62828"
WHITE = "#EDEDED"


def box(name, pos, size, color, rot=(0, 0, 0), shape="Box", **extra):
    fields = {"shape": shape, "size": list(size), "color": color}
    if any(rot):
        fields["rotation"] = list(rot)
    fields.update(extra)
    return {"name": name, "transform": {"position": list(pos)},
            "components": [component("MeshRenderer", fields)]}


def cyl_x(name, pos, radius, width, color):
    """A cylinder whose axis runs along X (wheels, axles, rollers)."""
    return box(name, pos, (radius * 2, width / 2, radius * 2), color, rot=(0, 0, 90),
               shape="Cylinder")


def wheel(name, pos, radius, width, steered, driven, rest, travel, stiffness, damping,
          grip=1.1, sideways=1.0, twin=False, tracked=False):
    """A WheelCollider on a mount point, with its model as the first child."""
    model_children = [cyl_x("Tyre", (0, 0, 0), radius, width, TYRE)]
    if not tracked:
        side = 1 if pos[0] > 0 else -1
        model_children.append(cyl_x("Hub", (side * (width / 2 + 0.005), 0, 0), radius * 0.55,
                                    0.04, HUB))
        # A spoke mark so that the wheel is seen turning.
        model_children.append(box("Nut", (side * (width / 2 + 0.03), radius * 0.3, 0),
                                  (0.04, radius * 0.18, radius * 0.18), CHASSIS))
    else:
        model_children = [cyl_x("Roller", (0, 0, 0), radius, width * 0.8, STEEL),
                          box("Mark", (0, radius * 0.6, 0), (width * 0.82, radius * 0.3,
                                                             radius * 0.3), CHASSIS)]
    if twin:
        side = 1 if pos[0] > 0 else -1
        model_children.append(cyl_x("Inner Tyre", (-side * (width + 0.04), 0, 0), radius, width,
                                    TYRE))
    return {
        "name": name,
        "transform": {"position": list(pos)},
        "components": [{"type": "WheelCollider", "fields": {
            "radius": radius, "suspensionRestLength": rest, "suspensionTravel": travel,
            "suspensionStiffness": stiffness, "suspensionDamping": damping,
            "frictionSlip": grip, "sidewaysGrip": sideways,
            "steered": steered, "driven": driven, "braked": True}}],
        "children": [{"name": "Model", "transform": {"position": [0, -rest, 0]},
                      "children": model_children}],
    }


def vehicle_root(name, mass, collider_center, collider_size, controller, extra_components=()):
    controller = dict(controller)
    controller["engineSound"] = {"path": name}
    comps = [
        {"type": "Rigidbody", "fields": {"mass": mass, "drag": 0.01, "angularDrag": 0.3,
                                         "sleepThreshold": 0.05}},
        {"type": "BoxCollider", "fields": {"center": list(collider_center),
                                           "size": list(collider_size)}},
        {"type": "VehicleController", "fields": controller},
    ]
    comps.append({"type": "AudioSource", "fields": {
        "clip": "sounds/diesel_engine", "loop": True, "spatialBlend": 0.8, "minDistance": 6.0,
        "maxDistance": 120.0, "volume": 0.6}})
    comps.extend(extra_components)
    return {"name": name, "components": comps, "children": []}


def cab(x_half, z_front, length, floor, height, color=YELLOW):
    """A truck cab: box body, windscreen, side windows, roof lights, mirrors, bumper."""
    zc = z_front - length / 2
    yc = floor + height / 2
    parts = [
        box("Cab Body", (0, yc, zc), (x_half * 2, height, length), color),
        box("Windscreen", (0, floor + height * 0.68, z_front + 0.01),
            (x_half * 1.8, height * 0.42, 0.04), GLASS),
        box("Window L", (-x_half - 0.01, floor + height * 0.68, zc + 0.15),
            (0.04, height * 0.38, length * 0.55), GLASS),
        box("Window R", (x_half + 0.01, floor + height * 0.68, zc + 0.15),
            (0.04, height * 0.38, length * 0.55), GLASS),
        box("Grille", (0, floor + height * 0.25, z_front + 0.02), (x_half * 1.2, height * 0.3, 0.04),
            CHASSIS),
        box("Bumper", (0, floor + 0.05, z_front + 0.12), (x_half * 2.02, 0.3, 0.25), CHASSIS),
        box("Headlight L", (-x_half * 0.78, floor + 0.18, z_front + 0.25), (0.32, 0.16, 0.03),
            LIGHT, unlit=True),
        box("Headlight R", (x_half * 0.78, floor + 0.18, z_front + 0.25), (0.32, 0.16, 0.03),
            LIGHT, unlit=True),
        box("Mirror L", (-x_half - 0.25, floor + height * 0.7, z_front - 0.1), (0.08, 0.45, 0.2),
            CHASSIS),
        box("Mirror R", (x_half + 0.25, floor + height * 0.7, z_front - 0.1), (0.08, 0.45, 0.2),
            CHASSIS),
        box("Beacon", (0, floor + height + 0.08, zc), (0.22, 0.16, 0.22), BEACON, unlit=True),
        box("Step L", (-x_half + 0.05, floor - 0.25, z_front - length * 0.5), (0.25, 0.08, 0.5),
            CHASSIS),
        box("Step R", (x_half - 0.05, floor - 0.25, z_front - length * 0.5), (0.25, 0.08, 0.5),
            CHASSIS),
    ]
    return {"name": "Cab", "children": parts}


def write(out, name, root):
    out.json(f"assets/resources/Vehicles/{name}.json", scene.scene([root]), GENERATOR)


# ---- dump truck: three axles, 12 t empty, 8.5 m long, 2.55 m wide, wheelbase 4.5 m ----------
def dump_truck():
    r = 0.53   # 315/80 R22.5
    ride = 0.95  # origin above the ground (about the centre of mass of the empty truck)
    rest, travel = 0.5, 0.2
    k, c = 260000, 22000  # per wheel: 12 t on six wheels sinks about 0.08 m
    mount_y = r + rest - 0.08 - ride  # mount height that leaves the origin `ride` up
    root = vehicle_root("DumpTruck", 12000, (0, 0.95, 0.1), (2.5, 2.3, 8.3), {
        "peakTorque": 2100, "topSpeed": 45, "cabEye": [-0.55, 1.75, 4.32],
        "chaseDistance": 12, "chaseHeight": 5, "maxSteerAngle": 32},
        [{"type": "Animator", "enabled": False,
          "fields": {"controller": "animations/TruckTip.controller.json"}}])
    ch = root["children"]
    ch.append(box("Frame", (0, -0.05, -0.3), (0.95, 0.3, 7.6), CHASSIS))
    ch.append(box("Fuel Tank", (-0.95, -0.05, 1.0), (0.5, 0.5, 1.0), STEEL, shape="Cylinder",
                  rot=(90, 0, 0)))
    ch.append(box("Mudguard FL", (-1.1, 0.55, 2.9), (0.4, 0.06, 1.3), CHASSIS))
    ch.append(box("Mudguard FR", (1.1, 0.55, 2.9), (0.4, 0.06, 1.3), CHASSIS))
    ch.append(cab(1.25, 4.2, 1.9, 0.15, 2.05))
    # The tipping bed: its origin is the rear hinge; the front rises when it tips.
    bed_len, bed_w, bed_h = 5.6, 2.45, 1.25
    hinge = (0, 0.35, -3.95)
    bed_parts = [
        box("Floor", (0, 0.1, bed_len / 2), (bed_w, 0.2, bed_len), YELLOW_DARK),
        box("Side L", (-bed_w / 2 + 0.05, 0.1 + bed_h / 2, bed_len / 2), (0.1, bed_h, bed_len),
            YELLOW),
        box("Side R", (bed_w / 2 - 0.05, 0.1 + bed_h / 2, bed_len / 2), (0.1, bed_h, bed_len),
            YELLOW),
        box("Headboard", (0, 0.1 + bed_h * 0.6, bed_len - 0.05), (bed_w, bed_h * 1.2, 0.1),
            YELLOW),
        box("Canopy", (0, 0.1 + bed_h * 1.2, bed_len + 0.35), (bed_w, 0.08, 0.8), YELLOW),
        box("Tailgate", (0, 0.1 + bed_h * 0.45, 0.05), (bed_w, bed_h * 0.9, 0.1), YELLOW_DARK),
        box("Rib L", (-bed_w / 2 - 0.02, 0.1 + bed_h / 2, bed_len * 0.5), (0.06, bed_h, 0.12),
            YELLOW_DARK),
        box("Rib R", (bed_w / 2 + 0.02, 0.1 + bed_h / 2, bed_len * 0.5), (0.06, bed_h, 0.12),
            YELLOW_DARK),
        box("Load Point", (0, 0.2, bed_len / 2), (0.01, 0.01, 0.01), YELLOW_DARK),
    ]
    ch.append({"name": "Bed", "transform": {"position": list(hinge)}, "children": bed_parts})
    ch.append(box("Rear Lights", (0, -0.05, -4.05), (2.3, 0.15, 0.05), RED, unlit=True))
    for z, steer, drive, name in [(2.9, True, False, "Front"), (-1.0, False, True, "Middle"),
                                  (-2.35, False, True, "Rear")]:
        for side, s in [(-1, "L"), (1, "R")]:
            ch.append(wheel(f"Wheel {name} {s}", (side * 1.0, mount_y, z), r, 0.32, steer, drive,
                            rest, travel, k, c, twin=not steer))
    return root


# ---- flatbed truck: two axles, 8 t empty, 9 m long, wheelbase 5.2 m ----------------------
def flatbed_truck():
    r = 0.5
    ride = 0.9
    rest, travel = 0.45, 0.2
    k, c = 200000, 16000  # 8 t on four wheels
    mount_y = r + rest - 0.1 - ride
    root = vehicle_root("FlatbedTruck", 8000, (0, 0.75, 0.0), (2.5, 1.9, 8.8), {
        "peakTorque": 1600, "topSpeed": 55, "cabEye": [-0.55, 1.6, 4.57],
        "chaseDistance": 12, "chaseHeight": 4.5, "maxSteerAngle": 34})
    ch = root["children"]
    ch.append(box("Frame", (0, -0.05, -0.3), (0.95, 0.3, 8.2), CHASSIS))
    ch.append(cab(1.25, 4.45, 2.0, 0.12, 2.0, color=WHITE))
    ch.append(box("Stripe L", (-1.26, 0.65, 3.45), (0.02, 0.2, 2.0), YELLOW))
    ch.append(box("Stripe R", (1.26, 0.65, 3.45), (0.02, 0.2, 2.0), YELLOW))
    ch.append(box("Deck", (0, 0.35, -1.1), (2.5, 0.18, 6.2), STEEL, pattern="Stripes",
                  patternColor="#5E6064", patternScale=3.0))
    ch.append(box("Headboard", (0, 1.0, 2.05), (2.5, 1.2, 0.12), CHASSIS))
    for z in (-3.9, -2.1, -0.3, 1.5):
        for side in (-1, 1):
            ch.append(box("Stake", (side * 1.2, 0.65, z), (0.08, 0.45, 0.08), YELLOW))
    ch.append(box("Rear Lights", (0, 0.1, -4.25), (2.3, 0.15, 0.05), RED, unlit=True))
    for z, steer, drive, name in [(3.4, True, False, "Front"), (-1.8, False, True, "Rear")]:
        for side, s in [(-1, "L"), (1, "R")]:
            ch.append(wheel(f"Wheel {name} {s}", (side * 1.0, mount_y, z), r, 0.32, steer, drive,
                            rest, travel, k, c, twin=not steer))
    return root


# ---- excavator base: tracks 3.7 m on the ground, 0.7 m shoes, 3.0 m wide, 21 t machine ------
def excavator_base():
    r = 0.3
    ride = 0.7
    rest, travel = 0.45, 0.15
    n = 6
    mass = 21000
    k = 280000  # per roller: 21 t on twelve rollers sinks about 0.06 m
    c = 26000
    mount_y = r + rest - 0.06 - ride
    root = vehicle_root("ExcavatorBase", mass, (0, 0.05, 0), (3.0, 1.0, 4.6), {
        "tracked": True, "peakTorque": 3000, "topSpeed": 8, "reverseTopSpeed": 6,
        "gearRatios": [12.0], "reverseRatio": 12.0, "finalDrive": 4.0,
        "cabEye": [-0.8, 2.4, 0.6], "chaseDistance": 13, "chaseHeight": 6,
        "workDistance": 13, "workHeight": 7,
        "brakeTorque": 30000, "holdBrake": 0.6})
    ch = root["children"]
    gauge = 1.15
    track_len = 4.4
    for side, s in [(-1, "L"), (1, "R")]:
        x = side * gauge
        ch.append({"name": f"Track {s}", "children": [
            box("Upper Run", (x, 0.35, 0), (0.7, 0.12, track_len - 0.6), CHASSIS,
                pattern="Stripes", patternColor="#1E1E20", patternScale=4.0),
            box("Lower Run", (x, -0.62, 0), (0.7, 0.12, track_len - 0.9), CHASSIS,
                pattern="Stripes", patternColor="#1E1E20", patternScale=4.0),
            cyl_x("Sprocket", (x, -0.12, -track_len / 2 + 0.4), 0.45, 0.7, CHASSIS),
            cyl_x("Idler", (x, -0.12, track_len / 2 - 0.4), 0.45, 0.7, CHASSIS),
            box("Side Frame", (x - side * 0.05, -0.12, 0), (0.45, 0.55, track_len - 1.0),
                YELLOW_DARK),
        ]})
        for i in range(n):
            z = -1.65 + i * (3.3 / (n - 1))
            ch.append(wheel(f"Roller {s}{i + 1}", (x, mount_y, z), r, 0.6, False, True, rest,
                            travel, k, c, grip=0.9, sideways=0.45, tracked=True))
    ch.append(box("Car Body", (0, 0.15, 0), (1.3, 0.6, 2.6), CHASSIS))
    ch.append(box("Slewing Ring", (0, 0.55, 0), (1.6, 0.08, 1.6), STEEL, shape="Cylinder"))
    ch.append({"name": "UpperBodyMount", "transform": {"position": [0, 0.63, 0]}})
    return root


# ---- mobile crane: four axles, 12.5 m, 36 t, with a hoist (Hook and Cable) ------------------
def mobile_crane():
    r = 0.6
    ride = 1.1
    rest, travel = 0.5, 0.2
    k, c = 380000, 32000
    mount_y = r + rest - 0.08 - ride
    root = vehicle_root("MobileCrane", 36000, (0, 0.75, 0), (2.55, 1.9, 12.3), {
        "peakTorque": 3000, "topSpeed": 40, "cabEye": [0.55, 1.6, 6.15],
        "chaseDistance": 16, "chaseHeight": 6, "maxSteerAngle": 28},
        [{"type": "Animator", "enabled": False,
          "fields": {"controller": "animations/Hoist.controller.json"}}])
    ch = root["children"]
    ch.append(box("Carrier", (0, 0.35, 0), (2.55, 0.9, 12.2), YELLOW))
    ch.append(box("Deck Stripe", (0, 0.81, 0), (2.56, 0.04, 12.2), CHASSIS))
    ch.append(box("Cab", (0.55, 1.3, 5.3), (1.2, 1.4, 1.5), YELLOW))
    ch.append(box("Windscreen", (0.55, 1.55, 6.06), (1.1, 0.7, 0.04), GLASS))
    for z in (-5.4, 4.2):
        for side in (-1, 1):
            ch.append(box("Outrigger", (side * 1.45, -0.05, z), (0.35, 0.25, 0.5), CHASSIS))
    # Superstructure with the boom pointing forward over the cab.
    ch.append(box("Turntable", (0, 0.9, -3.0), (2.2, 0.3, 2.2), STEEL, shape="Cylinder"))
    ch.append(box("Crane Cab", (-0.9, 1.9, -2.5), (0.9, 1.5, 1.6), YELLOW))
    ch.append(box("Counterweight", (0, 1.7, -4.6), (2.4, 1.2, 1.2), CHASSIS))
    boom_pitch = -12.0
    boom = {"name": "Boom", "transform": {"position": [0, 2.1, -3.2], "rotation": [boom_pitch, 0, 0]},
            "children": [
                box("Base Section", (0, 0, 5.0), (0.9, 0.9, 10.0), YELLOW),
                box("Fly Section", (0, 0, 10.5), (0.65, 0.65, 3.5), YELLOW_DARK),
                box("Head", (0, 0, 12.3), (0.5, 0.7, 0.4), CHASSIS),
            ]}
    ch.append(boom)
    # The hoist hangs from the boom head: Cable is a 1 m unit hung from its top.
    head_z = -3.2 + 12.3 * math.cos(math.radians(-boom_pitch))
    head_y = 2.1 + 12.3 * math.sin(math.radians(-boom_pitch))
    ch.append({"name": "Cable", "transform": {"position": [0, head_y - 0.3, head_z]},
               "children": [box("Rope", (0, -0.5, 0), (0.05, 1.0, 0.05), CHASSIS)]})
    ch.append({"name": "Hook", "transform": {"position": [0, head_y - 1.3, head_z]},
               "children": [box("Block", (0, 0, 0), (0.45, 0.5, 0.3), BEACON),
                            box("Hook Tip", (0, -0.4, 0), (0.12, 0.35, 0.12), STEEL)]})
    for z, steer, name in [(4.6, True, "1"), (3.0, True, "2"), (-1.6, False, "3"),
                           (-3.2, False, "4")]:
        for side, s in [(-1, "L"), (1, "R")]:
            ch.append(wheel(f"Wheel {name} {s}", (side * 1.0, mount_y, z), r, 0.45, steer,
                            not steer, rest, travel, k, c))
    return root


def vehicle_camera():
    return {"name": "VehicleCamera", "components": [
        {"type": "Camera", "fields": {"fieldOfView": 55, "depth": 10, "farPlane": 800}},
        {"type": "VehicleCamera"},
    ]}


def ui(name, anchor, pivot, offset, size, sprite=None, color=None, extra=(), children=()):
    comps = [scene.ui_rect(anchor, anchor, pivot, offset, size)]
    img = {}
    if sprite:
        img["sprite"] = sprite
    if color:
        img["color"] = color
    if sprite or color:
        comps.append({"type": "UiImage", "fields": img})
    comps.extend(extra)
    return {"name": name, "components": comps, "children": list(children)}


def key_button(name, anchor, pivot, offset, size, key, base, icon, tint=None):
    return ui(name, anchor, pivot, offset, size, sprite=base, color=tint,
              extra=[{"type": "TouchButton", "fields": {"key": key}}],
              children=[ui("Icon", (0.5, 0.5), (0.5, 0.5), (0, 0), (size[0] * 0.55, size[1] * 0.55),
                           sprite=icon, extra=[])])


def pedals():
    return [
        key_button("Brake", (1, 1), (1, 1), (-300, -60), (210, 210), "DownArrow",
                   "ui/button-red.png", "ui/arrow-down.png"),
        key_button("Gas", (1, 1), (1, 1), (-60, -60), (210, 260), "UpArrow",
                   "ui/button-green.png", "ui/arrow-up.png"),
    ]


def no_pointers(node):
    for c in node["components"]:
        if c["type"] == "UiImage":
            c["fields"]["takesPointers"] = False
    return node


def vehicle_controls():
    touch = {"name": "Touch", "components": [{"type": "UiRect", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}], "children": [
        key_button("Left", (0, 1), (0, 1), (60, -60), (210, 210), "LeftArrow", "ui/button.png",
                   "ui/arrow-left.png"),
        key_button("Right", (0, 1), (0, 1), (300, -60), (210, 210), "RightArrow", "ui/button.png",
                   "ui/arrow-right.png"),
    ] + pedals()}
    gyro = {"name": "Gyro", "components": touch["components"], "children": [
        no_pointers(ui("Tilt Hint", (0, 1), (0, 1), (60, -60), (240, 240),
                       sprite="ui/steering-wheel.png", color=[1, 1, 1, 0.45])),
    ] + pedals()}
    wheel_img = no_pointers(ui("Wheel Image", (0.5, 0.5), (0.5, 0.5), (0, 0), (360, 360),
                               sprite="ui/steering-wheel.png"))
    wheel_img["id"] = "wheelImage"
    steering = {"name": "SteeringWheel", "components": touch["components"], "children": [
        ui("Wheel", (0, 1), (0, 1), (50, -40), (380, 380), color=[1, 1, 1, 0.0],
           extra=[{"type": "SteeringWheelControl",
                   "fields": {"wheelImage": {"ref": "wheelImage"}}}],
           children=[wheel_img]),
    ] + pedals()}
    knob = no_pointers(ui("Knob", (0.5, 0.5), (0.5, 0.5), (0, 0), (140, 140),
                          sprite="ui/joystick-knob.png"))
    knob["id"] = "stickKnob"
    joystick = {"name": "Joystick", "components": touch["components"], "children": [
        ui("Stick", (0, 1), (0, 1), (60, -60), (340, 340), sprite="ui/joystick-base.png",
           extra=[{"type": "TouchJoystick", "fields": {
               "horizontalAxis": "VehicleSteer", "verticalAxis": "VehicleDrive",
               "knob": {"ref": "stickKnob"}}}],
           children=[knob]),
    ]}
    view = key_button("View", (1, 0), (1, 0), (-40, 40), (150, 150), "C", "ui/button.png",
                      "ui/icon-turn-right.png")
    return {"name": "VehicleControls", "components": [
        {"type": "UiCanvas", "fields": {"referenceSize": [1920, 1080], "drawOrder": 5}},
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"type": "VehicleControls", "fields": {
            "touchLayout": {"path": "VehicleControls/Touch"},
            "gyroLayout": {"path": "VehicleControls/Gyro"},
            "steeringWheelLayout": {"path": "VehicleControls/SteeringWheel"},
            "joystickLayout": {"path": "VehicleControls/Joystick"}}},
    ], "children": [touch, gyro, steering, joystick, view]}


def yard_scene(out):
    """A fenced test yard with every machine, for driving them and for screenshots."""
    objs = [
        {"name": "Sun", "transform": {"rotation": [48, -28, 0]}, "components": [
            {"type": "Light"}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]}, "components": [
            {"type": "BoxCollider", "fields": {"size": [300, 1, 300]}},
            {"type": "MeshRenderer", "fields": {"size": [300, 1, 300], "color": "#C9B48A",
                                                "pattern": "Noise", "patternColor": "#B09A70",
                                                "patternScale": 0.35}}]},
        {"name": "Haul Road", "transform": {"position": [0, 0.01, 20]}, "components": [
            {"type": "MeshRenderer", "fields": {"size": [6, 0.02, 80], "color": "#8C8C88",
                                                "pattern": "Noise", "patternColor": "#7A7A76"}}]},
    ]
    # A ramp of 1 in 8 up to a 2.5 m platform.
    objs.append({"name": "Ramp", "transform": {"position": [14, 1.25, 10], "rotation": [-7.1, 0, 0]},
                 "components": [
                     {"type": "BoxCollider", "fields": {"size": [6, 0.4, 20.3]}},
                     {"type": "MeshRenderer", "fields": {"size": [6, 0.4, 20.3], "color": "#9A8F80",
                                                         "pattern": "Checker",
                                                         "patternColor": "#8A8070"}}]})
    objs.append({"name": "Platform", "transform": {"position": [14, 1.25, 30]}, "components": [
        {"type": "BoxCollider", "fields": {"size": [12, 2.5, 20]}},
        {"type": "MeshRenderer", "fields": {"size": [12, 2.5, 20], "color": "#9A8F80"}}]})
    for i, (x, z) in enumerate([(-4, 6), (4, 6), (-4, 18), (4, 18), (-4, 30), (4, 30)]):
        objs.append({"name": f"Cone {i + 1}", "transform": {"position": [x, 0, z]}, "children": [
            box("Body", (0, 0.37, 0), (0.45, 0.7, 0.45), BEACON, shape="Cone"),
            box("Band", (0, 0.42, 0), (0.29, 0.05, 0.29), WHITE, shape="Cylinder")]})
    for i, x in enumerate(range(-40, 41, 10)):
        objs.append({"name": f"Fence {i + 1}", "transform": {"position": [x, 0, 45]},
                     "children": [box("Panel", (0, 1.0, 0), (9.6, 2.0, 0.05), "#B0B4B8",
                                      pattern="Checker", patternColor="#8F9397",
                                      patternScale=4.0)]})
    objs.append({"name": "Site Cabin", "transform": {"position": [-20, 0, 34], "rotation": [0, 90, 0]},
                 "children": [box("Walls", (0, 1.3, 0), (6, 2.6, 2.5), WHITE),
                              box("Door", (1.5, 1.0, -1.26), (0.9, 2.0, 0.04), "#3A62A0"),
                              box("Window", (-1.2, 1.5, -1.26), (1.4, 0.8, 0.04), GLASS)]})
    objs.append({"name": "Spoil Heap", "transform": {"position": [-34, 0, 22]}, "children": [
        box("Heap", (0, 1.2, 0), (7, 2.4, 7), "#8A6E4B", shape="Cone", pattern="Noise",
            patternColor="#6E5638")]})
    # Parked in a row, each with room to drive on and turn right.
    objs.append({"template": "Vehicles/MobileCrane", "transform": {"position": [-30, 1.1, -4]}})
    objs.append({"template": "Vehicles/ExcavatorBase", "transform": {"position": [-19, 0.7, -6]}})
    objs.append({"template": "Vehicles/FlatbedTruck", "transform": {"position": [-9, 0.9, -4]}})
    objs.append({"template": "Vehicles/DumpTruck", "transform": {"position": [0, 0.95, 0]}})
    objs.append({"template": "Vehicles/VehicleCamera", "transform": {"position": [0, 5, -12]}})
    objs.append({"template": "Vehicles/VehicleControls"})
    objs.append({"name": "Yard", "components": [{"type": "VehicleSwitcher"}]})
    out.json("assets/scenes/VehicleYard.json", scene.scene(objs), GENERATOR)


def png(w, h, pixel):
    """The bytes of an RGBA picture of w x h pixels, `pixel(x, y)` giving each."""
    rows = b""
    for y in range(h):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(
        ">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    return data + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def steering_wheel_png(out):
    n = 128
    c = (n - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        a = 255
        rim = 50 <= d <= 62
        hub = d <= 16
        # Three spokes: left, right and down; a yellow mark at the top of the rim.
        spoke = (abs(dy) <= 5 and d <= 52) or (dy > 0 and abs(dx) <= 5 and d <= 52)
        mark = rim and dy < 0 and abs(dx) <= 6
        edge = 62 < d <= 63.5 or 48.5 <= d < 50
        if mark:
            return (242, 183, 5, a)
        if rim or hub or spoke:
            shade = 40 + int(20 * (1 - d / 64))
            return (shade, shade, shade + 4, a)
        if edge:
            return (20, 20, 22, 160)
        return (0, 0, 0, 0)

    out.bytes("assets/ui/steering-wheel.png", png(n, n, pixel), GENERATOR)


def generate(out):
    write(out, "DumpTruck", dump_truck())
    write(out, "FlatbedTruck", flatbed_truck())
    write(out, "ExcavatorBase", excavator_base())
    write(out, "MobileCrane", mobile_crane())
    write(out, "VehicleCamera", vehicle_camera())
    write(out, "VehicleControls", vehicle_controls())
    steering_wheel_png(out)
    yard_scene(out)
