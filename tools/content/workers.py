"""Computer-controlled site workers: the worker template (the walking man's character in a
hard hat and a high-visibility vest, patrolling with a navigation agent), the routes the
workers patrol in each level, and the patrol test area of the ProvingGround.

The worker is written out in full from the hand-authored man (Characters/Humanoid.json) and the
generated mannequin, because its hat sits on the head bone and its agent on the model object,
which a template copy cannot add to.
"""
import copy
import json
import os

from tools.content import animations
from tools.content.scene import mesh, obj, scene, template
from tools.content.writer import ROOT, generator_name

GENERATOR = generator_name(__file__)

HAT_YELLOW = "#F2C200"
VEST_ORANGE = "#FF7A1A"
GUARD_BLUE = "#2B3A67"
GUARD_HELMET = "#E8E8E8"

# The worker jogs: the core's run speed and the agent's top speed agree, so the body keeps up
# with where the agent would be.
WORKER_SPEED = 3.2


def humanoid():
    with open(os.path.join(ROOT, "assets/resources/Characters/Humanoid.json")) as f:
        return json.load(f)["objects"][0]


def repath(node, old, new):
    """Points every `path` reference from the root `old` to the root `new`."""
    if isinstance(node, dict):
        return {k: (new + v[len(old):] if k == "path" and isinstance(v, str)
                    and (v == old or v.startswith(old + "/")) else repath(v, old, new))
                for k, v in node.items()}
    if isinstance(node, list):
        return [repath(v, old, new) for v in node]
    return node


def find(node, name):
    if node["name"] == name:
        return node
    for child in node.get("children", []):
        hit = find(child, name)
        if hit:
            return hit
    return None


def character(name, vest, helmet, extra=(), weapons=()):
    """The man as a computer-controlled character named `name`, with the `extra` components
    on its root and carrying the named `weapons` (slot 0 first), which he starts with holstered."""
    man = repath(copy.deepcopy(humanoid()), "Humanoid", name)
    man["name"] = name
    man["tag"] = "Npc"
    core = man["components"][0]
    core["fields"]["humanoidType"] = "Npc"
    core["fields"]["playerSettings"] = {"runSpeed": WORKER_SPEED}
    man["components"] += [{"type": "NpcBehaviour", "fields": {"humanoidCore": {"path": name}}},
                           {"type": "GiveWay"}] + list(extra)

    model = man["children"][0]
    # The man's model is a copy of the generated mannequin, with or without its ragdoll bones.
    kind = model.get("template")
    assert kind in ("Characters/Mannequin", "Characters/Ragdoll"), kind
    skeleton = animations.mannequin_template(ragdoll=kind == "Characters/Ragdoll")["objects"][0]
    skeleton = repath(skeleton, skeleton["name"], name + "/Model")
    del model["template"]
    model["tag"] = "Npc"
    model["components"] = skeleton["components"] + model["components"] + [
        {"type": "NavMeshAgent", "fields": {
            "speed": WORKER_SPEED, "acceleration": 8, "stoppingDistance": 0.3,
            "radius": 0.4, "height": 1.8}}]
    model["children"] = skeleton["children"] + model.get("children", [])
    for bone in ("Spine", "Chest"):
        find(model, bone)["components"][0]["fields"]["color"] = vest
    find(model, "Head")["children"] = [obj("HardHat", (0, 0.17, 0.01), components=[
        mesh("Sphere", [0.25, 0.15, 0.27], helmet),
        mesh("Cylinder", [0.31, 0.008, 0.33], helmet, offset=[0, -0.02, 0.01])])]
    if weapons:
        # Each weapon is a copy of its template below the root; the start-up puts it into the
        # inventory, which hides it under the aim pivot.
        man["children"] += [template(f"Weapons/{w}", name=w) for w in weapons]
        man["components"].append({"type": "StartingWeapons", "fields": {
            "weapons": [{"path": f"{name}/{w}"} for w in weapons]}})
    return scene([man])


# ---- the routes in the levels ----

# For each level, the corners of the workers' round (x, z in the level's coordinates): beside
# the huts and containers, clear of the way from the start to the first machine.
LEVEL_ROUTES = {
    "Level1": [(-10.5, 1), (-10.5, 15), (-12, 22), (-17, 8)],
    "Level2": [(2.5, 26), (2.5, 46), (-16, 44), (-16, 28)],
    "Level3": [(-12.5, -2.5), (-12.5, 9.5), (-20, 9.5), (-20, -2.5)],
    "Level4": [(-17, 1.5), (-17, 12), (-11, 12), (-11.5, 4.5)],
    "Level5": [(-32.5, -0.5), (-32.5, 16.5), (-39.5, 16.5), (-39.5, -0.5)],
}


def route(name, points, base):
    """A waypoint group: its children W1, W2, ... at `points`. The group's list is written out
    (`base` is the path of the group's parent), so that the characters starting with the scene
    find it filled: the group's own upkeep first runs in its first frame, after their set-up."""
    names = [f"W{i + 1}" for i in range(len(points))]
    return obj(name, components=[{"type": "WaypointGroup", "fields": {
        "waypoints": [{"path": f"{base}/{name}/{n}"} for n in names]}}], children=[
        obj(n, (x, 0.0, z), components=[{"type": "Waypoint"}])
        for n, (x, z) in zip(names, points)])


def worker(name, x, z, yaw, kind="Characters/Worker"):
    return template(kind, name=name, transform={"position": [x, 0.3, z], "rotation": [0, yaw, 0]})


def level_workers(level):
    """The objects a level's root gains: its workers' round and two workers on it."""
    points = LEVEL_ROUTES[level]
    (ax, az), (bx, bz) = points[0], points[2]
    return [route("WorkerRound", points, level), worker("Worker1", ax, az, 0),
            worker("Worker2", bx, bz, 180)]


# ---- the patrol area of the ProvingGround (x -48..-20, z -24..24) ----

def patrol_area():
    ground = obj("Patrol Ground", (-34, -0.5, 0), layer="Ground", components=[
        mesh("Box", [28, 1, 48], [0.45, 0.5, 0.42], pattern="Checker",
             pattern_color=[0.4, 0.44, 0.38], pattern_scale=0.5),
        {"type": "BoxCollider", "fields": {"size": [28, 1, 48]}}])
    props = [ground]
    # Two sheds and a container the rounds go about, and an island the rounds cannot reach.
    for name, (x, z), size in [("Patrol Shed 1", (-30, -12), (4, 2.6, 3)),
                               ("Patrol Shed 2", (-40, 6), (3, 2.6, 5)),
                               ("Patrol Container", (-28, 10), (6, 2.6, 2.4))]:
        w, h, d = size
        props.append(obj(name, (x, 0, z), components=[
            mesh("Box", [w, h, d], [0.75, 0.78, 0.8], offset=[0, h / 2, 0]),
            {"type": "BoxCollider", "fields": {"size": [w, h, d], "center": [0, h / 2, 0]}}]))
    rounds = [
        # The workers' round about the sheds.
        route("Patrol Round", [(-24, -20), (-24, -4), (-36, -4), (-36, -20)], "Patrol"),
        # The guards' round past the container and the second shed.
        route("Guard Round", [(-23, 20), (-34, 20), (-45, 14), (-45, 0), (-34, 14)], "Patrol"),
    ]
    people = [
        worker("Patrol Worker 1", -24, -20, 0),
        worker("Patrol Worker 2", -36, -4, 180),
        worker("Guard 1", -23, 20, 270, kind="Characters/Guard"),
        worker("Guard 2", -45, 0, 0, kind="Characters/Guard"),
    ]
    root = obj("Patrol", components=[{"type": "NavMeshSettings", "fields": {
        "agentRadius": 0.4, "agentHeight": 1.8, "agentClimb": 0.4, "maxSlope": 40,
        "cellSize": 0.3, "cellHeight": 0.2}}], children=props + rounds + people)
    return scene([root])


def generate(out):
    out.json("assets/resources/Characters/Worker.json",
             character("Worker", VEST_ORANGE, HAT_YELLOW), GENERATOR)
    out.json("assets/resources/Characters/Guard.json",
             character("Guard", GUARD_BLUE, GUARD_HELMET, [{"type": "AlertOnDamage"}],
                       weapons=["Rifle"]),
             GENERATOR)
    out.json("assets/resources/Proving/Patrol.json", patrol_area(), GENERATOR)
