#!/usr/bin/env python3
"""Writes the game shell's scene files: assets/scenes/MainMenu.json, LevelSelection.json and
GamePlay.json, and the plain level roots assets/resources/Levels/Level1..5.json where none
exist yet.

The scenes are data; this script only saves typing their many panels and buttons by hand.
Run it from the source tree after changing the layout: tools/shell-scenes.py. The levels'
content belongs to the level tool (tools/levels/make_levels.py): existing level templates are
left alone, the overrides it wires into the gameplay scene's level entries are kept, and
top-level objects that other tools add to a scene stay.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LEVELS = 5

BUTTON = "ui/button.png"
GREEN = "ui/button-green.png"
RED = "ui/button-red.png"
PANEL = "ui/panel.png"


def rect(x, y, w, h):
    """A rectangle with its top-left corner at (x, y) of the 1920 x 1080 canvas."""
    return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                         "pivot": [0, 0], "offset": [x, y], "size": [w, h]}}


def full():
    return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                         "pivot": [0, 0], "offset": [0, 0], "size": [0, 0]}}


def image(color="#FFFFFF", sprite=None, pointers=True):
    f = {"color": color, "takesPointers": pointers}
    if sprite:
        f["sprite"] = sprite
    return {"type": "UiImage", "fields": f}


def text(value, size=40, color="#FFFFFF", align="MiddleCenter"):
    return {"type": "UiText", "fields": {"text": value, "fontSize": size, "color": color,
                                         "alignment": align, "wrap": True}}


def label(value, size=40, color="#FFFFFF", x=None, y=None, w=None, h=None, name="Label",
          align="MiddleCenter"):
    comps = [rect(x, y, w, h) if x is not None else full(), text(value, size, color, align)]
    return {"name": name, "components": comps}


def button(name, x, y, w, h, caption, op, target, arg="", sprite=BUTTON, interactable=True,
           size=40, first_children=()):
    fields = {"onClickObject": {"ref": target}, "onClick": op}
    if arg != "":
        fields["onClickArg"] = str(arg)
    if not interactable:
        fields["interactable"] = False
    return {"name": name,
            "components": [rect(x, y, w, h), image(sprite=sprite),
                           {"type": "UiButton", "fields": fields}],
            "children": list(first_children) + [label(caption, size)]}


def panel(name, x, y, w, h, children, active=False, color="#FFFFFF", sprite=PANEL):
    return {"name": name, "id": name, "active": active,
            "components": [rect(x, y, w, h), image(color, sprite)], "children": children}


def dialog(name, x, y, w, h, children):
    """A panel over a dim backdrop that covers the screen, so that only the dialog takes
    pointers; the backdrop is what the controller shows and hides."""
    window = panel(name + "Window", x, y, w, h, children, active=True)
    return cover(name, [window], color="#05080CA0")


def cover(name, children, color="#101820F0", active=False):
    """A panel over the whole screen that blocks what lies below."""
    return {"name": name, "id": name, "active": active,
            "components": [full(), image(color)], "children": children}


def progress_bar(x, y, w, h, seconds=4.0):
    return {"name": "ProgressBar", "components": [rect(x, y, w, h), image("#FFFFFF40")],
            "children": [{"name": "Fill",
                          "components": [rect(0, 0, w, h), image("#F2B630"),
                                         {"type": "LoadingBar", "fields": {"seconds": seconds}}]}]}


def marker(name, x, y):
    """The check mark beside a chosen control mode."""
    return {"name": name, "id": name, "active": False,
            "components": [rect(x, y, 60, 60), image("#3FBF5F", "ui/button-green.png", False)],
            "children": [label("OK", 26)]}


def control_panel(target):
    """The settings panel with the three control-mode choices and their markers."""
    x0, y0 = 560, 230
    return dialog("Setting", x0, y0, 800, 560, [
        label("Vehicle controls", 52, "#FFFFFF", 0, 30, 800, 80, "Title"),
        button("TouchButton", 180, 140, 440, 100, "Touch buttons", "touch", target),
        button("GyroButton", 180, 260, 440, 100, "Tilt", "gyro", target),
        button("SteeringButton", 180, 380, 440, 100, "Steering wheel", "steering", target),
        marker("Touch", 650, 160), marker("Gyro", 650, 280), marker("Steering", 650, 400),
        button("SettingBackButton", 700, 10, 90, 90, "X", "SettingBack", target, sprite=RED),
    ])


def camera(name, position, rotation, depth=0, extra=()):
    return {"name": name, "transform": {"position": position, "rotation": rotation},
            "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "depth": depth}},
                           *extra]}


def sun():
    return {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
            "components": [{"type": "Light", "fields": {"intensity": 1.1}}]}


def box(name, position, size, color, rotation=(0, 0, 0), collider=True, pattern=None):
    comps = [{"type": "MeshRenderer", "fields": {"shape": "Box", "size": size, "color": color}}]
    if pattern:
        comps[0]["fields"].update({"pattern": pattern, "patternColor": "#00000020",
                                   "patternScale": 1})
    if collider:
        comps.append({"type": "BoxCollider", "fields": {"size": size}})
    return {"name": name, "transform": {"position": position, "rotation": list(rotation)},
            "components": comps}


def backdrop():
    """A small building site behind the menus."""
    return [
        sun(),
        box("Ground", [0, -0.5, 0], [60, 1, 60], "#8C7A5B", collider=False, pattern="Noise"),
        box("Crate1", [-3, 0.75, 6], [1.5, 1.5, 1.5], "#C98A2E", (0, 20, 0), False),
        box("Crate2", [-1.6, 0.6, 7], [1.2, 1.2, 1.2], "#C98A2E", (0, -10, 0), False),
        box("Container", [4, 1.3, 9], [6, 2.6, 2.4], "#2E6FA8", (0, -25, 0), False, "Stripes"),
        box("Tower", [1, 5, 14], [1, 10, 1], "#E3B23C", collider=False),
        box("Boom", [3, 10, 14], [8, 0.6, 0.6], "#E3B23C", collider=False),
    ]


def key(o):
    return o.get("template") or o.get("name")


def write(path, objects):
    """Writes a scene; top-level objects that other tools added to it (not made here) stay,
    after the ones made here."""
    full_path = os.path.join(ROOT, path)
    if os.path.exists(full_path):
        made = {key(o) for o in objects}
        with open(full_path) as f:
            objects = objects + [o for o in json.load(f)["objects"] if key(o) not in made]
    with open(full_path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


def ad_startup():
    keys = ["myAdBannerID", "myAdAdaptiveBannerID", "myAdRectBannerID", "myAdIntersID",
            "myAdRewardedID"]
    return {"name": "AdsStartup", "components": [
        {"type": "InitializeAdsManager", "fields": {k: {"setting": k} for k in keys}}]}


def main_menu():
    m = "menu"
    main_panel = {"name": "MainPanel", "components": [full()], "children": [
        label("SITEWORK", 120, "#FFFFFF", 0, 190, 1920, 160, "Title"),
        label("construction vehicles", 44, "#F2D27A", 0, 330, 1920, 60, "Subtitle"),
        button("PlayButton", 760, 440, 400, 140, "PLAY", "Play", m, sprite=GREEN, size=60),
        button("SettingButton", 560, 620, 380, 110, "Settings", "setting", m),
        button("ExitButton", 980, 620, 380, 110, "Quit", "exit", m, sprite=RED),
        button("MoreGameButton", 1560, 300, 320, 90, "More games", "MoreGame", m, size=34),
        button("RetsUsButton", 1560, 410, 320, 90, "Rate us", "RetsUs", m, size=34),
        button("PpButton", 1560, 520, 320, 90, "Privacy", "Pp", m, size=34),
        button("GameAdsButton", 1560, 630, 320, 90, "Railway game", "GameAds", m, size=34),
        button("GAmeAds2Button", 1560, 740, 320, 90, "Try it free", "GAmeAds2", m, size=34),
        button("MusicPlayButton", 40, 300, 220, 90, "Music on", "MusicPlay", m, size=34),
        button("MusicStopButton", 40, 410, 220, 90, "Music off", "MusicStop", m, size=34),
    ]}
    modes = cover("ModeSelection", [
        label("Choose a site", 72, "#FFFFFF", 0, 200, 1920, 100, "Title"),
        button("ReilwayButton", 460, 360, 480, 300, "Railway site", "Reilway", m, sprite=GREEN,
               size=52),
        button("ConstructionButton", 980, 360, 480, 300, "Construction site", "Construction", m,
               size=52),
        button("BackToMaineButton", 760, 720, 400, 110, "Back", "BackToMaine", m, sprite=RED),
    ], color="#1B2A38E8")
    soon = dialog("CommingSoonPanal", 560, 300, 800, 420, [
        label("Coming soon", 64, "#FFFFFF", 0, 60, 800, 120, "Title"),
        label("This site is still being built.", 38, "#D0D8E0", 0, 180, 800, 80, "Text"),
        button("ComingSoonBackButton", 250, 290, 300, 100, "Back", "ComingSoonBack", m),
    ])
    quit_dialog = dialog("Exit", 560, 300, 800, 400, [
        label("Quit the game?", 60, "#FFFFFF", 0, 60, 800, 120, "Title"),
        button("YesButton", 110, 240, 260, 100, "Yes", "Yes", m, sprite=RED),
        button("NoButton", 430, 240, 260, 100, "No", "No", m, sprite=GREEN),
    ])
    loading = cover("Loading", [label("Loading...", 72, "#FFFFFF", 0, 440, 1920, 120)])
    loading_ad = cover("LoadingAdviesrment", [
        label("Advertisement is loading", 60, "#FFFFFF", 0, 400, 1920, 100),
        progress_bar(560, 540, 800, 40),
    ])
    canvas = {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        main_panel, control_panel(m), quit_dialog, modes, soon, loading, loading_ad]}
    menu = {"name": "Menu", "id": m, "components": [{"type": "MainMenu", "fields": {
        "Setting": {"ref": "Setting"}, "Exit": {"ref": "Exit"},
        "ModeSelection": {"ref": "ModeSelection"}, "Loading": {"ref": "Loading"},
        "LoadingAdviesrment": {"ref": "LoadingAdviesrment"},
        "CommingSoonPanal": {"ref": "CommingSoonPanal"}, "Steering": {"ref": "Steering"},
        "Touch": {"ref": "Touch"}, "Gyro": {"ref": "Gyro"}, "Music": {"ref": "music"}}}]}
    music = {"name": "Musics", "id": "music", "components": [
        {"type": "Musics"},
        {"type": "AudioSource", "fields": {"clip": "sounds/menu_music", "loop": True,
                                           "playOnAwake": True, "spatialBlend": 0,
                                           "volume": 0.6}}]}
    write("assets/scenes/MainMenu.json", [
        ad_startup(), music,
        camera("Camera", [0, 6, -8], [22, 0, 0]),
        *backdrop(), menu, canvas])


def level_selection():
    s = "list"
    buttons = []
    for i in range(LEVELS):
        x = 260 + i * 290
        lock = {"name": "Lock", "active": i != 0,
                "components": [rect(70, 60, 120, 120), image(sprite="ui/lock.png",
                                                             pointers=False)]}
        b = button(f"LevelButton{i + 1}", x, 400, 260, 260, f"Level {i + 1}", "Button", s, arg=i,
                   interactable=i == 0, size=44, first_children=[lock])
        b["id"] = f"LevelButton{i + 1}"
        # the caption sits below the lock
        b["children"][1]["components"][0] = rect(0, 180, 260, 70)
        buttons.append(b)
    canvas = {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        label("Select a level", 80, "#FFFFFF", 0, 220, 1920, 120, "Title"),
        *buttons,
        button("BackButton", 760, 760, 400, 110, "Back", "Back", s, sprite=RED),
        cover("Loading", [label("Loading...", 72, "#FFFFFF", 0, 440, 1920, 120)]),
    ]}
    ctl = {"name": "LevelList", "id": s, "components": [{"type": "LevelSelection", "fields": {
        "Loading": {"ref": "Loading"},
        # Completing level i opens the button of level i + 1; the first is open from the start.
        "Levels": [{"ref": f"LevelButton{i + 2}"} for i in range(LEVELS - 1)]}}]}
    write("assets/scenes/LevelSelection.json", [
        camera("Camera", [0, 6, -8], [22, 0, 0]), *backdrop(), ctl, canvas])


def level_template(i):
    """A level root: its ground and start point. Missions fill in the rest."""
    n = i + 1
    marker_obj = {"name": "CompleteMarker", "tag": "Complete", "active": False,
                  "transform": {"position": [0, 1, 30]},
                  "components": [
                      {"type": "MeshRenderer", "fields": {"shape": "Cylinder",
                                                          "size": [2, 0.2, 2],
                                                          "color": "#3FD46A", "unlit": True}},
                      {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2, 2, 2]}}]}
    if os.path.exists(os.path.join(ROOT, f"assets/resources/Levels/Level{n}.json")):
        return
    root = {"name": f"Level{n}", "children": [
        box("Ground", [0, -0.5, 20], [40, 1, 80], "#8C7A5B", pattern="Noise"),
        {"name": "StartPoint", "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0]}},
        marker_obj,
    ]}
    write(f"assets/resources/Levels/Level{n}.json", [root])


def gameplay():
    g = "game"
    pause_panel = dialog("PausePanel", 560, 260, 800, 520, [
        label("Paused", 72, "#FFFFFF", 0, 40, 800, 110, "Title"),
        button("ResumeButton", 200, 170, 400, 100, "Resume", "Resume", g, sprite=GREEN),
        button("ReStartButton", 200, 290, 400, 100, "Restart", "ReStart", g),
        button("HomeButton", 200, 410, 400, 100, "Home", "Home", g, sprite=RED),
    ])
    complete_panel = dialog("CompletePanel", 560, 260, 800, 520, [
        label("Level complete!", 72, "#FFFFFF", 0, 40, 800, 110, "Title"),
        button("NextButton", 200, 170, 400, 100, "Next", "Next", g, sprite=GREEN),
        button("CompleteReStartButton", 200, 290, 400, 100, "Restart", "ReStart", g),
        button("CompleteHomeButton", 200, 410, 400, 100, "Home", "Home", g, sprite=RED),
    ])
    ad_panel = cover("AdvertisementPanel", [
        label("Advertisement", 60, "#FFFFFF", 0, 400, 1920, 100),
        progress_bar(560, 540, 800, 40, 3.0),
    ])
    canvas = {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        button("PauseButton", 1740, 200, 140, 140, "II", "PausePunction", g, size=56),
        button("SettingButton", 40, 200, 140, 140, "Set", "setting", g, size=40),
        # Above the vehicle controls' pedals, in reach of the right thumb.
        button("HornButton", 1740, 380, 140, 140, "Horn", "horan", g, sprite=GREEN, size=36),
        control_panel(g), pause_panel, complete_panel, ad_panel,
    ]}
    # The level entries keep what the level tool wired into them.
    kept = {}
    path = os.path.join(ROOT, "assets/scenes/GamePlay.json")
    if os.path.exists(path):
        with open(path) as f:
            for o in json.load(f)["objects"]:
                if "template" in o:
                    kept[o["template"]] = o
    levels = []
    for i in range(LEVELS):
        entry = {"template": f"Levels/Level{i + 1}", "active": False,
                 "transform": {"position": [i * 200, 0, 0]}}
        old = kept.get(entry["template"])
        if old:
            entry["transform"] = old.get("transform", entry["transform"])
            if "overrides" in old:
                entry["overrides"] = old["overrides"]
        levels.append(entry)
    # The man: the framework's character driven by the player controller, seen through the
    # orbit camera rig that follows his body.
    man = {"template": "Characters/Humanoid", "name": "Man", "id": "man", "components": [
        {"type": "PlayerController", "fields": {"humanoidCore": {"ref": "man"}}}]}
    man_camera = {"name": "ManCamera", "id": "mancam", "components": [
        {"type": "CameraCore", "fields": {
            "target": {"path": "Man/Model"}, "targetOffset": [0.5, 1.6], "targetDistance": 4.5,
            "collisionLayers": 257, "useTargetOffset": True, "smoothCamera": True,
            "smoothCameraRate": 8,
            "cameraPivot": [{"path": "ManCamera/Yaw"}, {"path": "ManCamera/Yaw/Pitch"}]}}],
        "children": [{"name": "Yaw", "children": [{"name": "Pitch", "children": [
            camera("Camera", [0.5, 0, -4.5], [8, 0, 0], 0)]}]}]}
    vehicle_camera = camera("VehicleCamera", [0, 4, -8], [12, 0, 0], 10,
                            [{"type": "VehicleCamera"}])
    vehicle_camera["id"] = "vehiclecam"
    ctl = {"name": "Game", "id": g, "components": [
        {"type": "GamePlay", "id": "gameplay", "fields": {
            "CompletePanel": {"ref": "CompletePanel"}, "PausePanel": {"ref": "PausePanel"},
            "AdvertisementPanel": {"ref": "AdvertisementPanel"}, "Setting": {"ref": "Setting"},
            "VehicleCamera": {"ref": "vehiclecam"}, "Steering": {"ref": "Steering"},
            "Touch": {"ref": "Touch"}, "Gyro": {"ref": "Gyro"}, "ManPlayer": {"ref": "man"},
            "Levels": [{"path": f"Level{i + 1}"} for i in range(LEVELS)],
            "ManPosition": [{"path": f"Level{i + 1}/StartPoint"} for i in range(LEVELS)],
            "Horan": {"ref": "horn"}}},
        {"type": "AudioSource", "id": "horn", "fields": {"clip": "sounds/horn",
                                                         "spatialBlend": 0}}]}
    # Each level brings its own sun.
    write("assets/scenes/GamePlay.json", [
        *levels, {**man, "active": False}, man_camera, vehicle_camera, ctl, canvas])


if __name__ == "__main__":
    main_menu()
    level_selection()
    for i in range(LEVELS):
        level_template(i)
    gameplay()
