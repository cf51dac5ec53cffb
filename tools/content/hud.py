"""The player's heads-up display as the scenes carry it: the readouts that go into the
player's on-screen control canvas (so that they hide with it when the player leaves the man
for a machine), and the object holding the HUD manager and its alert queue.

Layout, in the units of a canvas that scales with the screen's shorter side (1080 units
high): the readouts stand in a column at the left edge below the settings button (40..180)
and above the joystick (from 720), clear of the small banner at the top centre on every
screen shape from 4:3 to 21:9; the crosshair sits in the middle, taking no pointers, so the
look pad below it keeps working.
"""
from tools.content import scene

FRAME = "ui/hud-frame.png"
HEALTH_MARK = "ui/hud-health.png"
CROSSHAIR = "ui/crosshair.png"

LEFT = 40
HEALTH_TOP, HEALTH_SIZE = 210, (250, 96)
WEAPON_TOP, WEAPON_SIZE = 326, (380, 120)
# Drawn at 300 units and scaled by the HUD to 0.3 at rest (90 units), wider with recoil.
CROSSHAIR_SIZE = 300


def corner(x, y, w, h):
    """A rectangle whose top-left corner sits at (x, y) from the canvas's, in the safe area."""
    return scene.ui_rect([0, 0], [0, 0], [0, 0], [x, y], [w, h], safe=True)


def inside(x, y, w, h):
    """A rectangle at (x, y) of its parent's top-left corner."""
    return scene.ui_rect([0, 0], [0, 0], [0, 0], [x, y], [w, h])


def image(sprite, color="#FFFFFF", enabled=True, keep_aspect=False):
    fields = {"color": color, "takesPointers": False}
    if sprite:
        fields["sprite"] = sprite
    if keep_aspect:
        fields["keepAspect"] = True
    c = scene.component("UiImage", fields)
    if not enabled:
        c["enabled"] = False
    return c


def text(value, size, align="MiddleLeft", color="#FFF4D2"):
    return scene.component("UiText", {"text": value, "fontSize": size, "color": color,
                                      "alignment": align})


def readouts():
    """The HUD's elements, children of a canvas: the health number, the weapon panel (hidden
    until a weapon is drawn) and the crosshair (off until the player aims with one)."""
    w, h = HEALTH_SIZE
    health = {"name": "Health", "components": [corner(LEFT, HEALTH_TOP, w, h), image(FRAME)],
              "children": [
                  {"name": "Mark", "components": [inside(18, 18, 60, 60), image(HEALTH_MARK)]},
                  {"name": "Text", "components": [inside(96, 8, w - 110, h - 16),
                                                  text("100", 56)]}]}
    w, h = WEAPON_SIZE
    weapon = {"name": "WeaponInfo", "active": False,
              "components": [corner(LEFT, WEAPON_TOP, w, h), image(FRAME)],
              "children": [
                  {"name": "Icon", "components": [inside(16, 14, 130, h - 28),
                                                  image(None, enabled=False, keep_aspect=True)]},
                  {"name": "Ammo", "components": [inside(156, 10, w - 170, h - 20),
                                                  text("0 / 0", 40, "MiddleCenter")]}]}
    cross = {"name": "CenterCross", "transform": {"scale": [0.3, 0.3, 1]}, "components": [
        scene.ui_rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0],
                      [CROSSHAIR_SIZE, CROSSHAIR_SIZE]),
        image(CROSSHAIR, enabled=False)]}
    return [health, weapon, cross]


# The HUD's picture of each weapon (the item icons of the item database).
WEAPON_ICONS = {"Pistol": "ui/icon-item-pistol.png", "Rifle": "ui/icon-item-rifle.png",
                "RocketLauncher": "ui/icon-item-launcher.png"}


def weapon_pictures(weapon):
    """The WeaponBase fields of the pictures the HUD shows for `weapon`: its icon on the weapon
    panel and the crosshair."""
    return {"icon": WEAPON_ICONS[weapon], "centerCross": CROSSHAIR}


def manager(player, canvas, database, name="GameManager", at="", show_fps=False):
    """The HUD manager with its alert queue. `player` refers to the player (its core and its
    health), `canvas`
    is the path of the canvas holding the readouts, `database` the item database asset, `at`
    the path of the manager's parent (with its slash) inside a template."""
    fields = {
        "humanoidCore": player,
        "humanoidHealth": player,
        "healthText": scene.path(canvas + "/Health/Text"),
        "weaponInfo": scene.path(canvas + "/WeaponInfo"),
        "weaponAmmo": scene.path(canvas + "/WeaponInfo/Ammo"),
        "weaponIcon": scene.path(canvas + "/WeaponInfo/Icon"),
        "centerCross": scene.path(canvas + "/CenterCross"),
        "alertMessage": scene.path(at + name),
        "showFPS": show_fps}
    if database:
        fields["inventoryDatabase"] = database
    return {"name": name, "components": [scene.component("GameManager", fields),
                                         scene.component("AlertMessage")]}
