"""Writes the world items the player can take (assets/resources/Items/*.json) and the test
area of the pickups (assets/resources/Proving/Pickups.json).

An item is one object tagged "Item": its `ItemPickup`, the box that notices the player (a
trigger volume; a solid box for an item taken on contact), its audio source for the pickup
sound, a few sparkles, and its model built of primitives on the same object, so that hiding
the model hides every part. Items float 0.1 m up and down about their place and spin.
"""
from tools.content import hud, scene
from tools.content.scene import component, mesh, obj, ref, template
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

# Entries of the item database (assets/resources/Data/ItemDatabase.json) the items stand for.
HEALTH_PACK, FIRST_AID_KIT, SAFETY_VEST, AMMUNITION_BOX = 0, 1, 2, 6
DATABASE = "resources/Data/ItemDatabase.json"

WHITE, RED = [0.95, 0.95, 0.93], [0.85, 0.12, 0.1]
HI_VIS, SILVER = [0.98, 0.78, 0.05], [0.82, 0.84, 0.86]
OLIVE, DARK_OLIVE, STENCIL = [0.33, 0.38, 0.2], [0.22, 0.26, 0.13], [0.95, 0.8, 0.2]
DARK = [0.12, 0.12, 0.13]

# The trigger volume around a floating item: from 0.1 m above the ground to 1.5 m, wide
# enough that a man walking past within half a metre takes it.
TRIGGER_SIZE, TRIGGER_CENTER = [1.2, 1.4, 1.2], [0, 0, 0]
FLOAT_HEIGHT = 0.8  # m above the ground an item is placed at


def sparkles(color):
    return component("ParticleSystem", {
        "emissionRate": 5, "maxParticles": 20, "lifetime": 1.2, "speed": 0.25,
        "emitShape": "Sphere", "radius": 0.35, "gravity": -0.02, "startSize": 0.07,
        "endSize": 0.02, "startColor": color + [0.9], "endColor": color + [0.0],
        "additive": True})


def item(name, kind, entry, message, parts, sparkle=(1.0, 0.9, 0.5)):
    """An item template: `parts` are its mesh renderers, the first one the body the pickup
    names (and the size of the solid box of an item taken on contact)."""
    body = dict(parts[0], id="body")
    return scene.scene([obj(name, tag="Item", components=[
        component("ItemPickup", {
            "type": kind, "inventoryId": entry, "distance": 0.1, "automaticPickup": True,
            "meshRenderer": ref("body"), "pickupMessage": message,
            "pickupSound": "sounds/pickup_chime"}),
        component("BoxCollider", {"size": TRIGGER_SIZE, "center": TRIGGER_CENTER,
                                  "isTrigger": True}),
        component("AudioSource", {"spatialBlend": 1, "minDistance": 2, "maxDistance": 30,
                                  "volume": 0.9}),
        sparkles(list(sparkle)),
        body, *parts[1:]])])


def health_pack(boost, big):
    """A white case with a red cross on both faces; the first-aid kit is larger, with a
    handle."""
    w, h, d = (0.5, 0.36, 0.2) if big else (0.4, 0.28, 0.16)
    parts = [mesh("Box", [w, h, d], WHITE)]
    for z in (d / 2 + 0.005, -d / 2 - 0.005):
        parts += [mesh("Box", [w * 0.16, h * 0.62, 0.01], RED, offset=[0, 0, z]),
                  mesh("Box", [h * 0.62, w * 0.16, 0.01], RED, offset=[0, 0, z])]
    if big:
        parts.append(mesh("Box", [w * 0.4, 0.04, 0.05], DARK, offset=[0, h / 2 + 0.04, 0]))
    name = "FirstAidKit" if big else "HealthPack"
    what = "first-aid kit" if big else "health pack"
    return name, item(name, "InstantUseItem", FIRST_AID_KIT if big else HEALTH_PACK,
                      f"You used a {what}: +{boost} health.", parts, (1.0, 0.5, 0.45))


def safety_vest():
    """A hi-vis vest: the torso panel with two reflective bands and the dark neck opening."""
    parts = [mesh("Box", [0.46, 0.56, 0.12], HI_VIS)]
    for y in (-0.12, 0.06):
        parts.append(mesh("Box", [0.47, 0.05, 0.125], SILVER, offset=[0, y, 0]))
    parts.append(mesh("Box", [0.16, 0.12, 0.13], DARK, offset=[0, 0.23, 0]))
    return "SafetyVest", item("SafetyVest", "InstantUseItem", SAFETY_VEST,
                              "You put on a safety vest.", parts, (1.0, 0.85, 0.2))


def ammunition_box():
    """A metal ammunition can: olive body, darker lid, a carrying handle and a yellow band."""
    parts = [mesh("Box", [0.48, 0.26, 0.22], OLIVE),
             mesh("Box", [0.5, 0.06, 0.24], DARK_OLIVE, offset=[0, 0.15, 0]),
             mesh("Box", [0.2, 0.03, 0.04], DARK, offset=[0, 0.2, 0]),
             mesh("Box", [0.49, 0.04, 0.225], STENCIL, offset=[0, -0.05, 0])]
    return "AmmunitionBox", item("AmmunitionBox", "InventoryItem", AMMUNITION_BOX,
                                 "You picked up a box of ammunition.", parts,
                                 (0.9, 0.95, 0.6))


def items():
    return [health_pack(25, False), health_pack(60, True), safety_vest(), ammunition_box()]


# The weapons lying in the world: a copy of the weapon's own template (tools/content/weapons.py)
# that floats and spins and hands itself over on the way in. The weapon's body is kinematic
# while it lies there; the inventory takes it over from then on.
WEAPONS = [("Pistol", 3, "a pistol"), ("Rifle", 4, "a rifle"),
           ("RocketLauncher", 5, "a rocket launcher")]


def weapon_pickup(weapon, entry, what):
    return scene.scene([template("Weapons/" + weapon, name=weapon + "Pickup", overrides=[
        {"component": "Rigidbody", "fields": {"isKinematic": True}}], components=[
        component("ItemPickup", {
            "type": "WeaponItem", "inventoryId": entry, "distance": 0.1,
            "automaticPickup": True, "pickupMessage": f"You picked up {what}.",
            "pickupSound": "sounds/pickup_chime"}),
        component("BoxCollider", {"size": TRIGGER_SIZE, "center": TRIGGER_CENTER,
                                  "isTrigger": True}),
        sparkles([0.7, 0.85, 1.0])])])


def solid_size(kind):
    """The box of an item taken on contact: the size of its model's body."""
    data = dict(items())[kind]
    return data["objects"][0]["components"][4]["fields"]["size"]


def place(kind, name, x, z, ground=0.0, yaw=0.0, contact=False):
    """A copy of the item `kind` floating above (x, ground, z). A contact item is left to the
    character's pickup: its box is solid, the size of the item, and it does not hand itself
    over."""
    overrides = []
    if contact:
        overrides = [
            {"component": "ItemPickup", "fields": {"automaticPickup": False}},
            {"component": "BoxCollider", "fields": {"isTrigger": False, "size": solid_size(kind),
                                                    "center": [0, 0, 0]}}]
    entry = template("Items/" + kind, name=name,
                     transform={"position": [x, ground + FLOAT_HEIGHT, z],
                                "rotation": [0, yaw, 0]})
    if overrides:
        entry["overrides"] = overrides
    return entry


# The test area: x 30..46, z -10..10.
AREA_X, AREA_Z = (30.0, 46.0), (-10.0, 10.0)


def pickups_area():
    """A paved yard with a row of items taken by walking through them, a row taken on
    contact, a picker who walks both rows and the HUD that shows the picker's health and the
    alerts."""
    cx, cz = sum(AREA_X) / 2, sum(AREA_Z) / 2
    w, d = AREA_X[1] - AREA_X[0], AREA_Z[1] - AREA_Z[0]
    ground = obj("Pickups Ground", (cx, -0.5, cz), layer="Default", components=[
        mesh("Box", [w, 1, d], [0.52, 0.54, 0.5], pattern="Checker",
             pattern_color=[0.46, 0.48, 0.45], pattern_scale=1.0),
        scene.box_collider([w, 1, d])])
    kinds = ["HealthPack", "FirstAidKit", "SafetyVest", "AmmunitionBox"]
    walk_through = [place(k, k + " (walk)", 34 + 2.5 * i, -4) for i, k in enumerate(kinds)]
    on_contact = [place(k, k + " (touch)", 34 + 2.5 * i, 3, contact=True)
                  for i, k in enumerate(kinds)]
    picker = template("Characters/Humanoid", name="Picker", id="picker",
                      transform={"position": [32, 0, -4], "rotation": [0, 90, 0]},
                      components=[
                          component("HumanoidPickup"),
                          component("LocomotionTestDriver", {
                              "route": [[44, 0, -4], [44, 0, 3], [32, 0, 3], [32, 0, -4]],
                              "gaits": ["Walk", "Walk", "Walk", "Walk"], "pause": 1.0})])
    hud_canvas = hud_panel()
    return scene.scene([obj("Pickups", components=[], children=[
        ground, *walk_through, *on_contact, picker, hud_canvas,
        hud.manager(ref("picker"), "Pickups/HUD", DATABASE, at="Pickups/")])])


def hud_panel():
    return {"name": "HUD", "components": [
        component("UiCanvas", {"shorterSide": True, "drawOrder": 5})],
        "children": hud.readouts()}


def pickup_test():
    """The scene "PickupTest": the man with his on-screen controls and HUD on a yard, items
    on the way ahead of him (x = 0) and beside it, for trying the pickups by hand and for the
    pickup bot."""
    from tools.content import shell_scenes  # (shell_scenes reaches this module through levels)
    # He starts hurt, so that the health items show on the HUD.
    man = template("Characters/Humanoid", name="Player", id="player",
                   transform={"position": [0, 0, 0], "rotation": [0, 0, 0]},
                   overrides=[{"component": "HumanoidHealth", "fields": {"health": 40}}],
                   components=[
                       component("HumanoidPickup"),
                       component("PlayerController", {"humanoidCore": ref("player"),
                                                      "humanoidPickup": ref("player")})])
    rig = {"name": "CameraRig", "components": [component("CameraCore", {
        "target": scene.path("Player/Model"), "targetOffset": [0.5, 1.6], "targetDistance": 4.5,
        "collisionLayers": 257, "useTargetOffset": True, "smoothCamera": True,
        "smoothCameraRate": 8,
        "cameraPivot": [scene.path("CameraRig/Yaw"), scene.path("CameraRig/Yaw/Pitch")]})],
        "children": [{"name": "Yaw", "children": [{"name": "Pitch", "children": [
            obj("Main Camera", (0.5, 0, -4.5), (8, 0, 0),
                components=[component("Camera", {"fieldOfView": 60})])]}]}]}
    ground = obj("Ground", (0, -0.5, 10), layer="Ground", components=[
        mesh("Box", [30, 1, 40], [0.64, 0.68, 0.61], pattern="Checker",
             pattern_color=[0.54, 0.58, 0.52]),
        scene.box_collider([30, 1, 40])])
    # On the man's way straight ahead; the last one is taken on contact.
    ahead = [place("HealthPack", "Health Pack", 0, 3), place("SafetyVest", "Vest", 0, 5.5),
             place("AmmunitionBox", "Ammunition", 0, 8),
             place("FirstAidKit", "First Aid Kit", 0, 11, contact=True),
             place("PistolPickup", "Pistol", 0, 13.5)]
    # Beside the way, in view of the camera: one of each, left where they are.
    beside = [place(kind, kind + " (beside)", 2.2, 4 + 2.2 * i)
              for i, kind in enumerate(["HealthPack", "SafetyVest", "AmmunitionBox",
                                        "FirstAidKit"])]
    return scene.scene([
        obj("Sun", rotation=(50, -30, 0), components=[component("Light")]), ground, man, rig,
        *ahead, *beside, shell_scenes.touch_panel(),
        hud.manager(ref("player"), "TouchControlPanel", DATABASE, show_fps=True)])


def generate(out):
    for name, data in items():
        out.json(f"assets/resources/Items/{name}.json", data, GENERATOR)
    for weapon, entry, what in WEAPONS:
        out.json(f"assets/resources/Items/{weapon}Pickup.json", weapon_pickup(weapon, entry, what),
                 GENERATOR)
    out.json("assets/resources/Proving/Pickups.json", pickups_area(), GENERATOR)
    out.json("assets/scenes/PickupTest.json", pickup_test(), GENERATOR)
