"""Writes the weapon templates under assets/resources/Weapons/ (a pistol, a rifle and a rocket
launcher built from primitive shapes, their shells, magazines, the rocket with its trail and
the explosion) and the bullet hole "Prefabs/Particles/BulletHole". After changing a figure
here run `make content` (or `python3 tools/content/make.py`).

Every weapon is a root tagged "Weapon" with its WeaponBase, rigid body, box collider and audio
source; its first child "Model" carries the animator (animations/Weapon.controller.json: the
states "Shoot" and "Reload" move "Mesh") and the children "Mesh", "Barrel", "LeftHand" and
"RightHand". The weapon's z axis points out of the muzzle.
"""
from tools.content import hud, scene
from tools.content.scene import component, mesh, obj, path
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

GUNMETAL = "#2B2D31"
STEEL = "#5C6066"
POLYMER = "#1E1F22"
OLIVE = "#4B5320"
BRASS = "#C9A23A"
WOOD = "#7A4A26"
WARHEAD = "#6B6F4A"

SOUNDS = {
    "shotAudio": "sounds/shot",
    "noAmmoAudio": "sounds/empty_click",
    "reloadAudio": "sounds/reload",
    "aimAudio": "sounds/aim_click",
    "switchAudio": "sounds/weapon_switch",
    "pickUpAudio": "sounds/pickup_chime",
}


def part(name, pos, size, color, shape="Box", rot=None, children=None):
    return obj(name, pos, components=[mesh(shape, list(size), color, rotation=rot)],
               children=children)


def along_z(name, pos, radius, length, color, shape="Cylinder"):
    """A cylinder (or cone) lying along the weapon's z axis."""
    return part(name, pos, (radius * 2, length / 2, radius * 2), color, shape, rot=[90, 0, 0])


def burst(name, pos, count, lifetime, speed, size, colors, additive=False, angle=15,
          gravity=0.0):
    """A particle effect that plays once, on request (the weapon plays it per shot)."""
    return obj(name, pos, components=[component("ParticleSystem", {
        "playOnStart": False, "looping": False, "duration": 0.05, "emissionRate": 0,
        "bursts": [[0, count]], "maxParticles": count * 4, "lifetime": lifetime,
        "lifetimeRandom": 0.3, "speed": speed, "speedRandom": 0.3, "angle": angle,
        "radius": 0.01, "gravity": gravity, "startSize": size[0], "endSize": size[1],
        "startColor": colors[0], "endColor": colors[1], "additive": additive})])


def muzzle_effects(name):
    """Flash, smoke and tracer at the muzzle, all pointing along the barrel."""
    return [
        burst("MuzzleFlash", (0, 0, 0.01), 6, 0.06, 1.5, (0.10, 0.22),
              ["#FFD27AFF", "#FF7A1A00"], additive=True, angle=30),
        burst("MuzzleSmoke", (0, 0, 0.02), 5, 0.9, 0.6, (0.06, 0.35),
              ["#B8B8B8A0", "#80808000"], angle=25, gravity=-0.05),
        burst("Tracer", (0, 0, 0.03), 1, 0.08, 160, (0.03, 0.03),
              ["#FFF0B0FF", "#FFC04000"], additive=True, angle=0),
    ]


def weapon(name, fields, box_size, box_centre, mesh_parts, barrel, left, right, shell_port,
           mass, model_at=(0, 0, 0)):
    """A weapon root; `fields` are its WeaponBase fields beyond the shared ones. The model (and
    the box collider with it) sits `model_at` from the root: the root is the point the held
    poses place, and the offset brings the grips within the holder's reach in each of them."""
    base = dict(SOUNDS)
    base.update({
        "weapon": name,
        "barrel": path(f"{name}/Model/Barrel"),
        "leftHand": path(f"{name}/Model/LeftHand"),
        "rightHand": path(f"{name}/Model/RightHand"),
        "muzzleFlashFX": path(f"{name}/Model/Barrel/MuzzleFlash"),
        "muzzleSmokeFX": path(f"{name}/Model/Barrel/MuzzleSmoke"),
        "bulletTracerFX": path(f"{name}/Model/Barrel/Tracer"),
        "emptyShellPosRot": path(f"{name}/Model/ShellPort"),
        "updatePreset": True,
    })
    base.update(hud.weapon_pictures(name))
    base.update(fields)
    return obj(name, tag="Weapon", components=[
        component("WeaponBase", base),
        component("Rigidbody", {"mass": mass, "angularDrag": 0.3}),
        scene.box_collider(list(box_size), [c + o for c, o in zip(box_centre, model_at)]),
        component("AudioSource", {"spatialBlend": 0.8, "minDistance": 2, "maxDistance": 60}),
    ], children=[obj("Model", model_at, components=[
        component("Animator", {"controller": "animations/Weapon.controller.json"})],
        children=[
            obj("Mesh", children=mesh_parts),
            obj("Barrel", barrel, children=muzzle_effects(name)),
            obj("LeftHand", left[0], left[1]),
            obj("RightHand", right[0], right[1]),
            # Shells leave to the right, slightly up and back.
            obj("ShellPort", shell_port, (0, 70, 0)),
        ])])


def pistol():
    mag = part("Magazine", (0, -0.045, -0.045), (0.024, 0.1, 0.034), POLYMER, rot=[-12, 0, 0])
    return weapon("Pistol", {
        "useShellEjection": True, "shellCount": 1, "emptyShell": "Weapons/PistolShell",
        "shellEjectPosition": [0, 1.2, 0.2],
        "useMagEjection": True, "emptyMag": "Weapons/PistolMagazine",
        "currentMag": path("Pistol/Model/Mesh/Magazine"),
        "damage": 25, "maxInClipBullets": 12, "reloadBullets": 36, "fireRate": 0.25,
        "recoil": 0.04, "reloadTime": 1.2, "positioningPreset": "PistolPreset",
        "useLeftHand": "No",
    }, (0.04, 0.15, 0.22), (0, 0, 0.03), [
        part("Slide", (0, 0.035, 0.035), (0.034, 0.038, 0.2), GUNMETAL),
        part("Frame", (0, 0.008, 0.04), (0.03, 0.02, 0.17), POLYMER),
        part("Grip", (0, -0.04, -0.04), (0.03, 0.11, 0.046), POLYMER, rot=[-12, 0, 0]),
        part("Guard", (0, -0.012, 0.02), (0.008, 0.02, 0.05), POLYMER),
        mag,
    ], (0, 0.035, 0.14), ((-0.03, -0.035, -0.03), (0, 0, -20)),
        ((0, -0.03, -0.045), (0, 0, 0)), (0.02, 0.05, 0.02), 0.9, model_at=(-0.02, 0, -0.09))


def rifle():
    mag = part("Magazine", (0, -0.085, 0.1), (0.035, 0.15, 0.07), GUNMETAL, rot=[12, 0, 0])
    return weapon("Rifle", {
        "useShellEjection": True, "shellCount": 1, "emptyShell": "Weapons/RifleShell",
        "shellEjectPosition": [0, 1.5, 0.3],
        "useMagEjection": True, "emptyMag": "Weapons/RifleMagazine",
        "currentMag": path("Rifle/Model/Mesh/Magazine"),
        "damage": 20, "maxInClipBullets": 30, "reloadBullets": 90, "fireRate": 0.1,
        "recoil": 0.06, "reloadTime": 2.0, "positioningPreset": "RiflePreset",
    }, (0.06, 0.2, 0.9), (0, 0, 0.15), [
        part("Receiver", (0, 0.02, 0.08), (0.05, 0.08, 0.4), OLIVE),
        along_z("BarrelTube", (0, 0.035, 0.42), 0.012, 0.3, STEEL),
        part("Handguard", (0, 0.03, 0.36), (0.045, 0.05, 0.2), POLYMER),
        part("Stock", (0, 0.0, -0.22), (0.04, 0.09, 0.22), POLYMER),
        part("Grip", (0, -0.055, -0.04), (0.03, 0.09, 0.04), POLYMER, rot=[-15, 0, 0]),
        part("Sight", (0, 0.075, 0.05), (0.02, 0.03, 0.08), GUNMETAL),
        mag,
    ], (0, 0.035, 0.58), ((0, -0.02, 0.1), (0, 0, 0)),
        ((0, -0.04, -0.045), (0, 0, 0)), (0.03, 0.05, 0.1), 3.2, model_at=(-0.08, -0.04, 0))


def rocket_launcher():
    return weapon("RocketLauncher", {
        "shootingMode": "Projectile", "projectile": "Weapons/Rocket",
        "maxInClipBullets": 1, "reloadBullets": 4, "fireRate": 1.0, "recoil": 0.5,
        "reloadTime": 2.5, "positioningPreset": "RpgPreset",
        "useMuzzleEffects": True,
    }, (0.14, 0.2, 1.1), (0, 0.0, 0.05), [
        along_z("Tube", (0, 0.05, 0.05), 0.055, 1.0, OLIVE),
        along_z("Warhead", (0, 0.05, 0.62), 0.05, 0.16, WARHEAD, shape="Cone"),
        part("Grip", (0, -0.05, -0.2), (0.03, 0.1, 0.04), POLYMER, rot=[-10, 0, 0]),
        part("FrontGrip", (0, -0.05, 0.0), (0.03, 0.09, 0.04), POLYMER),
        part("Sight", (-0.07, 0.1, 0.15), (0.02, 0.05, 0.06), GUNMETAL),
    ], (0, 0.05, 0.72), ((0, -0.06, 0.0), (0, 0, 0)),
        ((0, -0.05, -0.2), (0, 0, 0)), (0, 0.05, -0.45), 6.0, model_at=(-0.06, 0, -0.1))


def loose(name, size, color, mass, shape="Box", rot=None):
    """A loose physical part (shell, magazine) that falls where it was dropped."""
    fields_size = list(size)
    return obj(name, components=[
        component("Rigidbody", {"mass": mass, "drag": 0.05, "angularDrag": 0.2}),
        scene.box_collider(fields_size),
        mesh(shape, fields_size if shape == "Box" else [size[0], size[1] / 2, size[2]], color,
             rotation=rot),
    ])


def rocket():
    trail = obj("Trail", (0, 0, -0.3), (0, 180, 0), components=[component("ParticleSystem", {
        "playOnStart": True, "looping": True, "duration": 1, "emissionRate": 80,
        "maxParticles": 240, "lifetime": 1.2, "lifetimeRandom": 0.3, "speed": 1.0,
        "speedRandom": 0.5, "angle": 20, "radius": 0.03, "gravity": -0.05, "drag": 0.5,
        "startSize": 0.12, "endSize": 0.6, "startColor": "#FFE0A0E0", "endColor": "#9A9A9A00"})])
    return obj("Rocket", components=[
        # A blast of 6 m: within it a crowd of characters (a dozen colliders each) still fits
        # the 50 colliders a blast considers.
        component("ProjectileBase", {"explosionRadius": 6, "particle": "Weapons/Explosion",
                                     "trail": path("Rocket/Trail")}),
        component("Rigidbody", {"mass": 2.0, "useGravity": False, "drag": 0, "angularDrag": 0}),
        scene.box_collider([0.1, 0.1, 0.45]),
    ], children=[
        along_z("Body", (0, 0, 0), 0.045, 0.35, WARHEAD),
        along_z("Nose", (0, 0, 0.25), 0.045, 0.12, STEEL, shape="Cone"),
        trail,
    ])


def explosion():
    def cloud(name, count, lifetime, speed, size, colors, additive=False, gravity=0.0):
        return obj(name, components=[component("ParticleSystem", {
            "playOnStart": True, "looping": False, "duration": 0.1, "emissionRate": 0,
            "bursts": [[0, count]], "maxParticles": count, "lifetime": lifetime,
            "lifetimeRandom": 0.3, "speed": speed, "speedRandom": 0.5, "emitShape": "Sphere",
            "radius": 0.3, "gravity": gravity, "drag": 1.5, "startSize": size[0],
            "endSize": size[1], "startColor": colors[0], "endColor": colors[1],
            "additive": additive})])
    return obj("Explosion", components=[
        component("AudioSource", {"clip": "sounds/explosion", "playOnAwake": True,
                                  "spatialBlend": 0.7, "minDistance": 5, "maxDistance": 150}),
    ], children=[
        cloud("Fireball", 40, 0.6, 6, (0.8, 2.4), ["#FFD070FF", "#FF400000"], additive=True),
        cloud("Smoke", 30, 3.0, 3, (1.0, 4.0), ["#505050C0", "#30303000"], gravity=-0.08),
        cloud("Debris", 24, 1.4, 9, (0.12, 0.08), ["#3A3026FF", "#3A302600"], gravity=1.0),
    ])


def bullet_hole():
    # The weapon scales the hole by (s, 1, s), s in 0.1..0.2, and lifts it 2 cm off the
    # surface: a dark disc of 5 to 10 cm with a lighter rim.
    return obj("BulletHole", components=[
        mesh("Cylinder", [0.5, 0.002, 0.5], "#141414", shadows=False)], children=[
        obj("Rim", (0, -0.001, 0), components=[
            mesh("Cylinder", [0.8, 0.001, 0.8], "#5A554E", shadows=False)])])


def generate(out):
    def write(resource, root):
        out.json(f"assets/resources/{resource}.json", scene.scene([root]), GENERATOR)

    write("Weapons/Pistol", pistol())
    write("Weapons/Rifle", rifle())
    write("Weapons/RocketLauncher", rocket_launcher())
    write("Weapons/PistolShell", loose("PistolShell", (0.01, 0.018, 0.01), BRASS, 0.008,
                                       shape="Cylinder"))
    write("Weapons/RifleShell", loose("RifleShell", (0.011, 0.045, 0.011), BRASS, 0.012,
                                      shape="Cylinder"))
    write("Weapons/PistolMagazine", loose("PistolMagazine", (0.024, 0.1, 0.034), POLYMER, 0.1))
    write("Weapons/RifleMagazine", loose("RifleMagazine", (0.035, 0.15, 0.07), GUNMETAL, 0.3))
    write("Weapons/Rocket", rocket())
    write("Weapons/Explosion", explosion())
    write("Prefabs/Particles/BulletHole", bullet_hole())


def touch_buttons(key_button, panel="TouchControlPanel"):
    """The weapon buttons of the man's touch panel, in a column at the right edge and above
    the aim button, and the component that shows each only while the man can use it. Fire and
    melee act as the shoot key, the rest as reload, draw and the slot keys; the panel's own
    Aim button serves armed and unarmed aiming alike. `key_button(name, key, caption, x, y)`
    builds one button."""
    buttons = [
        key_button("FireButton", "Mouse0", "Fire", -60, -80),
        key_button("MeleeButton", "Mouse0", "Punch", -60, -80),
        key_button("ReloadButton", "R", "Reload", -60, -260),
        key_button("EquipButton", "Tab", "Draw", -60, -440),
        key_button("NextButton", "Digit2", "Next", -430, -410),
    ]
    for b in buttons:
        b["active"] = False  # shown by WeaponTouchButtons when they can be used
    fields = {f: path(f"{panel}/{n}") for f, n in [
        ("fireButton", "FireButton"), ("meleeButton", "MeleeButton"),
        ("reloadButton", "ReloadButton"), ("equipButton", "EquipButton"),
        ("nextButton", "NextButton")]}
    fields["equipLabel"] = path(f"{panel}/EquipButton/Label")
    return buttons, component("WeaponTouchButtons", fields)
