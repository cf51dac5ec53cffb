"""Writes the game shell's scene files: assets/scenes/MainMenu.json, LevelSelection.json and
GamePlay.json.

The scenes are data; this tool only saves typing their many panels and buttons by hand.
After changing the layout run `make content` (or `python3 tools/content/make.py`). The
levels belong to the level tool (tools/content/levels.py), which gives the gameplay scene its
level entries with the overrides that wire them into the scene.
"""
from tools.content import hud, items, levels, scene, weapons
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)
LEVELS = len(levels.LEVELS)

BUTTON = "ui/button.png"
GREEN = "ui/button-green.png"
RED = "ui/button-red.png"
PANEL = "ui/panel.png"


# Layout. Every canvas scales with the screen's shorter side: it is 1080 units high in
# landscape and 1440 (4:3) to 2520 (21:9) units wide, so screens are laid out from their edges
# and centre, never from a fixed 1920-unit width. Top-level controls keep to the safe area.
# The banners take fixed room in these units (one dp is two units): the small banner 640 x 100
# at the top centre, the adaptive banner the full width and 162 high below it when both show
# (262 together), the rectangle banner 600 x 500 at the bottom left. Dialogs sit in the room
# right of the rectangle banner and below the top banners, so no banner covers them. Touch
# controls are at least THUMB units on each side (about 7 mm on a phone held sideways, whose
# 1080 units span some 68 mm).
THUMB = 110
DIALOG_AREA = (620, 282, 20, 20)  # left, top, right, bottom margins of the room for dialogs
# On screens narrower than this for their height the game asks to turn the phone sideways;
# from here on (1372 units wide) a dialog of DIALOG_WIDTH fits right of the rectangle banner.
DIALOG_WIDTH = 740
PORTRAIT_ASPECT = 1.27


def rect(x, y, w, h):
    """A rectangle with its top-left corner at (x, y) of its parent."""
    return scene.ui_rect([0, 0], [0, 0], [0, 0], [x, y], [w, h])


def at(ax, ay, x, y, w, h, safe=True):
    """A rectangle whose corner or edge (ax, ay) of the screen, in fractions, sits at (x, y)
    from the same point of its parent, kept to the safe area: (1, 0) is the top-right corner,
    (0.5, 1) the middle of the bottom edge."""
    return scene.ui_rect([ax, ay], [ax, ay], [ax, ay], [x, y], [w, h], safe)


def inset(left, top, right, bottom, safe=True):
    """A rectangle filling its parent less margins."""
    return scene.ui_rect([0, 0], [1, 1], [0, 0], [left, top], [-left - right, -top - bottom],
                         safe)


def canvas(name, children, order=0, **extra):
    return {"name": name, **extra, "components": [
        {"type": "UiCanvas", "fields": {"shorterSide": True, "drawOrder": order}}],
        "children": children}


def full():
    return scene.ui_rect([0, 0], [1, 1], [0, 0], [0, 0], [0, 0])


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
           size=40, first_children=(), place=None):
    """A button at (x, y) of its parent, or where `place` (a UiRect) puts it. An empty `op`
    binds nothing."""
    fields = {}
    if op:
        fields = {"onClickObject": {"ref": target}, "onClick": op}
    if arg != "":
        fields["onClickArg"] = str(arg)
    if not interactable:
        fields["interactable"] = False
    return {"name": name,
            "components": [place or rect(x, y, w, h), image(sprite=sprite),
                           {"type": "UiButton", "fields": fields}],
            "children": list(first_children) + [label(caption, size)]}


def panel(name, x, y, w, h, children, active=False, color="#FFFFFF", sprite=PANEL):
    return {"name": name, "id": name, "active": active,
            "components": [rect(x, y, w, h), image(color, sprite)], "children": children}


def dialog(name, w, h, children):
    """A panel over a dim backdrop that covers the screen, so that only the dialog takes
    pointers; the backdrop is what the controller shows and hides. The panel is centred in the
    room the banners leave for dialogs."""
    left, top, right, bottom = DIALOG_AREA
    window = panel(name + "Window", 0, 0, w, h, children, active=True)
    window["components"][0] = scene.ui_rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5],
                                            [(left - right) / 2, (top - bottom) / 2], [w, h],
                                            safe=True)
    return cover(name, [window], color="#05080CA0")


def cover(name, children, color="#101820F0", active=False):
    """A panel over the whole screen that blocks what lies below."""
    return {"name": name, "id": name, "active": active,
            "components": [full(), image(color)], "children": children}


def centred(name, value, size, y, w, h):
    """A label centred across the screen, `y` units from the middle."""
    return {"name": name, "components": [at(0.5, 0.5, 0, y, w, h, safe=False),
                                         text(value, size)]}


def progress_bar(w, h, seconds=4.0):
    """A bar centred on the screen, just below the middle."""
    return {"name": "ProgressBar", "components": [at(0.5, 0.5, 0, 60, w, h, safe=False),
                                                  image("#FFFFFF40")],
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
    return dialog("Setting", DIALOG_WIDTH, 550, [
        label("Vehicle controls", 52, "#FFFFFF", 100, 24, 500, 90, "Title"),
        button("TouchButton", 130, 140, 440, THUMB, "Touch buttons", "touch", target),
        button("GyroButton", 130, 270, 440, THUMB, "Tilt", "gyro", target),
        button("SteeringButton", 130, 400, 440, THUMB, "Steering wheel", "steering", target),
        marker("Touch", 590, 165), marker("Gyro", 590, 295), marker("Steering", 590, 425),
        button("SettingBackButton", 616, 14, THUMB, THUMB, "X", "SettingBack", target,
               sprite=RED),
    ])


def turn_phone():
    """Asks to turn the phone sideways on tall screens, over everything and taking every
    pointer; on landscape screens it is not laid out at all."""
    prompt = {"name": "TurnPhone", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                      "size": [0, 0], "maxAspect": PORTRAIT_ASPECT}},
        image("#101820")], "children": [
        {"name": "Icon", "components": [at(0.5, 0.5, 0, -160, 220, 220, safe=False),
                                        image(sprite="ui/icon-turn-right.png", pointers=False)]},
        centred("Text", "Please turn your phone sideways", 60, 80, 900, 220),
    ]}
    return canvas("TurnPhoneCanvas", [prompt], order=100)


def camera(name, position, rotation, depth=0, extra=()):
    return {"name": name, "transform": {"position": position, "rotation": rotation},
            "components": [{"type": "Camera", "fields": {"fieldOfView": 55, "depth": depth}},
                           *extra]}


def sun():
    return {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
            "components": [{"type": "Light", "fields": {"intensity": 1.1}}]}


def box(name, position, size, color, rotation=(0, 0, 0), collider=True, pattern=None):
    comps = [scene.mesh("Box", size, color, pattern=pattern, pattern_color="#00000020",
                        pattern_scale=1)]
    if collider:
        comps.append(scene.box_collider(size))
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


def write(out, path, objects):
    out.json(path, scene.scene(objects), GENERATOR)


def ad_startup():
    keys = ["myAdBannerID", "myAdAdaptiveBannerID", "myAdRectBannerID", "myAdIntersID",
            "myAdRewardedID"]
    return {"name": "AdsStartup", "components": [
        {"type": "InitializeAdsManager", "fields": {k: {"setting": k} for k in keys}}]}


def main_menu(out):
    m = "menu"
    # Below the adaptive banner: the title, PLAY and the two dialogs' buttons in the middle,
    # the music buttons at the left edge and the page buttons at the right edge.
    pages = [("MoreGameButton", "More games", "MoreGame"), ("RetsUsButton", "Rate us", "RetsUs"),
             ("PpButton", "Privacy", "Pp"), ("GameAdsButton", "Railway game", "GameAds"),
             ("GAmeAds2Button", "Try it free", "GAmeAds2")]
    main_panel = {"name": "MainPanel", "components": [full()], "children": [
        {"name": "Title", "components": [at(0.5, 0, 0, 180, 700, 130), text("SITEWORK", 110)]},
        {"name": "Subtitle", "components": [at(0.5, 0, 0, 310, 700, 60),
                                            text("construction vehicles", 40, "#F2D27A")]},
        button("PlayButton", 0, 0, 0, 0, "PLAY", "Play", m, sprite=GREEN, size=60,
               place=at(0.5, 0, 0, 400, 400, 140)),
        button("SettingButton", 0, 0, 0, 0, "Settings", "setting", m,
               place=at(0.5, 0, -170, 580, 320, THUMB)),
        button("ExitButton", 0, 0, 0, 0, "Quit", "exit", m, sprite=RED,
               place=at(0.5, 0, 170, 580, 320, THUMB)),
        *[button(name, 0, 0, 0, 0, caption, op, m, size=34,
                 place=at(1, 0, -40, 200 + i * (THUMB + 16), 300, THUMB))
          for i, (name, caption, op) in enumerate(pages)],
        button("MusicPlayButton", 0, 0, 0, 0, "Music on", "MusicPlay", m, size=34,
               place=at(0, 0, 40, 200, 220, THUMB)),
        button("MusicStopButton", 0, 0, 0, 0, "Music off", "MusicStop", m, size=34,
               place=at(0, 0, 40, 200 + THUMB + 16, 220, THUMB)),
    ]}
    modes = cover("ModeSelection", [
        {"name": "Title", "components": [at(0.5, 0, 0, 190, 900, 100), text("Choose a site", 72)]},
        button("ReilwayButton", 0, 0, 0, 0, "Railway site", "Reilway", m, sprite=GREEN, size=52,
               place=at(0.5, 0, -260, 330, 480, 300)),
        button("ConstructionButton", 0, 0, 0, 0, "Construction site", "Construction", m, size=52,
               place=at(0.5, 0, 260, 330, 480, 300)),
        button("BackToMaineButton", 0, 0, 0, 0, "Back", "BackToMaine", m, sprite=RED,
               place=at(0.5, 0, 0, 700, 400, THUMB)),
    ], color="#1B2A38E8")
    soon = dialog("CommingSoonPanal", DIALOG_WIDTH, 420, [
        label("Coming soon", 64, "#FFFFFF", 0, 50, DIALOG_WIDTH, 110, "Title"),
        label("This site is still being built.", 38, "#D0D8E0", 0, 170, DIALOG_WIDTH, 80, "Text"),
        button("ComingSoonBackButton", 220, 280, 300, THUMB, "Back", "ComingSoonBack", m),
    ])
    quit_dialog = dialog("Exit", DIALOG_WIDTH, 400, [
        label("Quit the game?", 60, "#FFFFFF", 0, 50, DIALOG_WIDTH, 120, "Title"),
        button("YesButton", 90, 240, 260, THUMB, "Yes", "Yes", m, sprite=RED),
        button("NoButton", 390, 240, 260, THUMB, "No", "No", m, sprite=GREEN),
    ])
    loading = cover("Loading", [centred("Label", "Loading...", 72, 0, 900, 120)])
    loading_ad = cover("LoadingAdviesrment", [
        centred("Label", "Advertisement is loading", 60, -70, 1200, 100),
        progress_bar(800, 40),
    ])
    ui = canvas("Canvas", [main_panel, control_panel(m), quit_dialog, modes, soon, loading,
                           loading_ad])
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
    write(out, "assets/scenes/MainMenu.json", [
        ad_startup(), music,
        camera("Camera", [0, 6, -8], [22, 0, 0]),
        *backdrop(), menu, ui, turn_phone()])


def level_selection(out):
    s = "list"
    buttons = []
    for i in range(LEVELS):
        lock = {"name": "Lock", "active": i != 0,
                "components": [rect(70, 50, 120, 120), image(sprite="ui/lock.png",
                                                             pointers=False)]}
        b = button(f"LevelButton{i + 1}", 0, 0, 260, 260, f"Level {i + 1}", "Button", s, arg=i,
                   interactable=i == 0, size=44, first_children=[lock])
        b["id"] = f"LevelButton{i + 1}"
        # the caption sits below the lock
        b["children"][1]["components"][0] = rect(0, 180, 260, 70)
        buttons.append(b)
    # The buttons wrap into rows (and shrink if they must) between the title and Back.
    row = {"name": "LevelRow", "components": [
        inset(40, 310, 40, 170), {"type": "UiFlowLayout", "fields": {"spacing": [30, 30]}}],
        "children": buttons}
    ui = canvas("Canvas", [
        {"name": "Title", "components": [at(0.5, 0, 0, 180, 1000, 110),
                                         text("Select a level", 80)]},
        row,
        button("BackButton", 0, 0, 0, 0, "Back", "Back", s, sprite=RED,
               place=at(0.5, 1, 0, -40, 400, THUMB)),
        cover("Loading", [centred("Label", "Loading...", 72, 0, 900, 120)]),
    ])
    ctl = {"name": "LevelList", "id": s, "components": [{"type": "LevelSelection", "fields": {
        "Loading": {"ref": "Loading"},
        # Completing level i opens the button of level i + 1; the first is open from the start.
        "Levels": [{"ref": f"LevelButton{i + 2}"} for i in range(LEVELS - 1)]}}]}
    write(out, "assets/scenes/LevelSelection.json", [
        camera("Camera", [0, 6, -8], [22, 0, 0]), *backdrop(), ctl, ui, turn_phone()])


def touch_panel():
    """The man's on-screen controls: the look pad over the right of the view, the joystick at
    the bottom-left corner, jump, run, crouch, aim and the shoulder switch in reach of the
    right thumb."""
    def key_button(name, key, caption, x, y):
        return {"name": name, "components": [
            at(1, 1, x, y, 150, 150), image("#FFFFFFD0", "ui/button.png"),
            {"type": "TouchButton", "fields": {"key": key}}],
            "children": [{"name": "Label", "components": [full(), text(caption, 34)]}]}
    weapon_buttons, weapon_shower = weapons.touch_buttons(key_button)
    panel = canvas("TouchControlPanel", [
        {"name": "LookPad", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0.45, 0.2], "anchorMax": [1, 0.85],
                                          "offset": [0, 0], "size": [0, 0]}},
            image("#FFFFFF00"),
            {"type": "TouchPad", "fields": {"horizontalAxis": "Mouse X",
                                            "verticalAxis": "Mouse Y", "sensitivity": 0.15}}]},
        {"name": "Joystick", "components": [
            at(0, 1, 60, -60, 300, 300), image("#FFFFFFC0", "ui/joystick-base.png"),
            {"type": "TouchJoystick", "fields": {
                "horizontalAxis": "Horizontal", "verticalAxis": "Vertical",
                "knob": {"path": "TouchControlPanel/Joystick/Knob"}}}],
         "children": [{"name": "Knob", "components": [
             # Centred on the base: the stick moves it from there.
             at(0.5, 0.5, 0, 0, 130, 130, safe=False),
             image("#FFFFFFE0", "ui/joystick-knob.png", False)]}]},
        key_button("JumpButton", "Space", "Jump", -250, -80),
        key_button("RunButton", "LeftShift", "Run", -430, -50),
        key_button("CrouchButton", "C", "Crouch", -250, -260),
        # Aim is held like the right mouse button; Side moves the camera to the other shoulder.
        key_button("AimButton", "Mouse1", "Aim", -430, -230),
        key_button("SideButton", "T", "Side", -250, -440),
        *weapon_buttons,
        *hud.readouts(),
    ], order=-1, id="touchpanel")
    panel["components"].append(weapon_shower)
    return panel


def transition_panel():
    """The shade while control passes from one machine to another, over the whole interface
    (the HUD included), so nothing is tapped in between."""
    return canvas("TransitionPanel", [
        {"name": "Shade", "components": [full(), image("#101418E6")], "children": [
            {"name": "Text", "components": [at(0.5, 0.5, 0, 0, 1000, 120, safe=False),
                                            text("Changing machines...", 64, "#F2B81A")]}]},
    ], order=20, id="transition", active=False)


def rect_fields(ax, ay, x, y, w, h):
    return {"anchorMin": [ax, ay], "anchorMax": [ax, ay], "pivot": [ax, ay], "offset": [x, y],
            "size": [w, h]}


def set_rect(path, fields):
    return {"path": path, "component": "UiRect", "fields": fields}


# The layouts of the vehicles' on-screen controls, one per control mode.
MODE_LAYOUTS = ["Touch", "Gyro", "SteeringWheel", "Joystick"]


def vehicle_controls(layout_overrides=(), **entry):
    """A copy of the vehicles' on-screen controls scaled like the rest of the interface, each
    mode's layout kept to the safe area."""
    return {"template": "Vehicles/VehicleControls", **entry, "overrides": [
        {"component": "UiCanvas", "fields": {"shorterSide": True}},
        *[set_rect(m, {"safeArea": True}) for m in MODE_LAYOUTS],
        set_rect("View", {"safeArea": True}),
        *layout_overrides]}


def drive_controls():
    """The excavator's drive controls beside its arm panel: the whole set at the left, the
    pedals above the steering (buttons, tilt hint or wheel), so the arm panel keeps the bottom
    right to itself."""
    pedals = []
    for layout in ["Touch", "Gyro", "SteeringWheel"]:
        pedals.append(set_rect(layout + "/Brake", rect_fields(0, 1, 60, -380, 210, 210)))
        pedals.append(set_rect(layout + "/Gas", rect_fields(0, 1, 300, -380, 210, 260)))
    return vehicle_controls([
        *pedals,
        set_rect("SteeringWheel/Wheel", rect_fields(0, 1, 60, -60, 300, 300)),
        set_rect("SteeringWheel/Wheel/Wheel Image", {"size": [280, 280]}),
    ], name="DriveControls")


def arm_panel():
    """The excavator's arm panel at the bottom right with its drive controls; the keyboard
    hint above the panel, the controls help across the top of the view."""
    return {"template": "Vehicles/ExcavatorArmPanel", "id": "armpanel", "active": False,
            "overrides": [
                {"component": "UiCanvas", "fields": {"shorterSide": True}},
                set_rect("ArmPanel", {"safeArea": True}),
                set_rect("HelpHint", {**rect_fields(1, 1, -24, -374, 440, 44),
                                      "safeArea": True}),
                {"path": "HelpHint", "component": "UiText",
                 "fields": {"fontSize": 26, "alignment": "MiddleRight"}},
                set_rect("ControlsHelp", {**rect_fields(0.5, 0, 0, 120, 1000, 310),
                                          "safeArea": True}),
                set_rect("ControlsHelp/Text", {"offset": [24, 20], "size": [-48, -40]}),
                {"path": "ControlsHelp/Text", "component": "UiText", "fields": {"fontSize": 24}},
            ],
            "children": [drive_controls()]}


def gameplay(out):
    g = "game"
    pause_panel = dialog("PausePanel", DIALOG_WIDTH, 440, [
        label("Paused", 72, "#FFFFFF", 0, 30, DIALOG_WIDTH, 100, "Title"),
        button("ResumeButton", 30, 150, 330, THUMB, "Resume", "Resume", g, sprite=GREEN),
        button("RightVehicleButton", 380, 150, 330, THUMB, "Right the vehicle", "RightVehicle",
               g, size=34),
        button("ReStartButton", 30, 290, 330, THUMB, "Restart", "ReStart", g),
        button("HomeButton", 380, 290, 330, THUMB, "Home", "Home", g, sprite=RED),
    ])
    complete_panel = dialog("CompletePanel", DIALOG_WIDTH, 440, [
        label("Level complete!", 72, "#FFFFFF", 0, 30, DIALOG_WIDTH, 100, "Title"),
        button("NextButton", 30, 150, 680, THUMB, "Next", "Next", g, sprite=GREEN),
        button("CompleteReStartButton", 30, 290, 330, THUMB, "Restart", "ReStart", g),
        button("CompleteHomeButton", 380, 290, 330, THUMB, "Home", "Home", g, sprite=RED),
    ])
    ad_panel = cover("AdvertisementPanel", [
        centred("Label", "Advertisement", 60, -70, 900, 100),
        progress_bar(800, 40, 3.0),
    ])
    # Over the machines' controls, so that an open dialog is never covered by them.
    ui = canvas("Canvas", [
        button("SettingButton", 0, 0, 0, 0, "Set", "setting", g, size=40,
               place=at(0, 0, 40, 40, 140, 140)),
        # Below the vehicles' view button, above their pedals, in reach of the right thumb.
        button("PauseButton", 0, 0, 0, 0, "II", "PausePunction", g, size=56,
               place=at(1, 0, -40, 210, 140, 140)),
        button("HornButton", 0, 0, 0, 0, "Horn", "horan", g, sprite=GREEN, size=36,
               place=at(1, 0, -40, 370, 140, 140)),
        control_panel(g), pause_panel, complete_panel, ad_panel,
    ], order=10)
    # The man: the framework's character driven by the player controller, seen through the
    # orbit camera rig that follows his body.
    man = {"template": "Characters/Humanoid", "name": "Man", "id": "man", "components": [
        {"type": "HumanoidPickup"},
        {"type": "PlayerController", "fields": {"humanoidCore": {"ref": "man"},
                                                "humanoidPickup": {"ref": "man"}}}]}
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
    write(out, "assets/scenes/GamePlay.json", [
        *levels.scene_entries(), {**man, "active": False}, man_camera, vehicle_camera, ctl, ui,
        hud.manager(scene.ref("man"), "TouchControlPanel", items.DATABASE),
        vehicle_controls(id="vehiclecontrols", name="VehicleControls", active=False),
        touch_panel(), arm_panel(), transition_panel(), turn_phone()])


def generate(out):
    main_menu(out)
    level_selection(out)
    gameplay(out)
