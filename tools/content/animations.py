"""Generates the animation clips and controllers of assets/animations as JSON, and the
humanoid mannequin template assets/resources/Characters/Mannequin.json.

The humanoid clips pose the mannequin's bones (named after the humanoid bone roles, standing on
its origin and facing +Z) by local Euler rotations in degrees (applied Z, X, Y). For a bone
that hangs down, a negative X turn swings it forward; for the spine a positive X turn leans it
forward; a positive Z turn swings a hanging bone toward +X (the mannequin's right).

After changing a clip run `make content` (or `python3 tools/content/make.py`).
"""
import math

from tools.content import scene
from tools.content.writer import generator_name

GENERATOR = generator_name(__file__)

HIPS = "Hips"
SPINE = HIPS + "/Spine"
CHEST = SPINE + "/Chest"
NECK = CHEST + "/Neck"
HEAD = NECK + "/Head"


def arm(side):
    s = CHEST + "/" + side + "Shoulder"
    ua = s + "/" + side + "UpperArm"
    la = ua + "/" + side + "LowerArm"
    return s, ua, la, la + "/" + side + "Hand"


def leg(side):
    ul = HIPS + "/" + side + "UpperLeg"
    ll = ul + "/" + side + "LowerLeg"
    f = ll + "/" + side + "Foot"
    return ul, ll, f, f + "/" + side + "Toes"


LSH, LUA, LLA, LHA = arm("Left")
RSH, RUA, RLA, RHA = arm("Right")
LUL, LLL, LFT, LTO = leg("Left")
RUL, RLL, RFT, RTO = leg("Right")
HIPS_Y = 0.95
TAU = 2.0 * math.pi


def r3(v):
    return [round(x, 4) for x in v]


class Clip:
    def __init__(self, length, loop, interpolation="smooth"):
        self.length = length
        self.loop = loop
        self.interpolation = interpolation
        self.tracks = {}
        self.curves = {}
        self.events = []

    def _track(self, path):
        return self.tracks.setdefault(path, {"path": path})

    def rot(self, path, keys):
        """keys: list of (time, (x, y, z)) Euler degrees."""
        self._track(path)["rotation"] = [[round(t, 4)] + r3(e) for t, e in keys]
        return self

    def pos(self, path, keys):
        self._track(path)["position"] = [[round(t, 4)] + r3(p) for t, p in keys]
        return self

    def scale(self, path, keys):
        self._track(path)["scale"] = [[round(t, 4)] + r3(s) for t, s in keys]
        return self

    def cyclic(self, path, fn, n=12, kind="rot"):
        """Samples fn(phase 0..1) -> vector at n + 1 keys over the clip (loops close)."""
        keys = [(self.length * i / n, fn(i / n)) for i in range(n + 1)]
        return self.rot(path, keys) if kind == "rot" else self.pos(path, keys)

    def hold(self, path, euler):
        return self.rot(path, [(0.0, euler)])

    def curve(self, name, keys):
        self.curves[name] = [[round(t, 4), round(v, 4)] for t, v in keys]
        return self

    def event(self, time, op, arg=None):
        e = {"time": round(time, 4), "op": op}
        if arg is not None:
            e["arg"] = arg
        self.events.append(e)
        return self

    def json(self):
        out = {"length": self.length, "loop": self.loop, "interpolation": self.interpolation,
               "tracks": list(self.tracks.values())}
        if self.curves:
            out["curves"] = [{"name": n, "keys": k} for n, k in self.curves.items()]
        if self.events:
            out["events"] = self.events
        return out


def foot_curves(clip, stance_left=(0.25, 0.75), duty=0.1):
    """LeftFootCurve / RightFootCurve: 1 while the foot is planted, 0 while it swings."""
    L = clip.length
    a, b = stance_left
    left = [(0, 0), (a - duty, 0), (a + duty, 1), (b - duty, 1), (b + duty, 0), (1, 0)]
    right = [(0, 1), (a - duty, 1), (a + duty, 0), (b - duty, 0), (b + duty, 1), (1, 1)]
    clip.curve("LeftFootCurve", [(t * L, v) for t, v in left])
    clip.curve("RightFootCurve", [(t * L, v) for t, v in right])


def planted(clip):
    clip.curve("LeftFootCurve", [(0, 1), (clip.length, 1)])
    clip.curve("RightFootCurve", [(0, 1), (clip.length, 1)])


def gait(clip, hip_amp, knee_peak, arm_amp, elbow, lean, bob, hips_y=HIPS_Y, sideways=False,
         arms=True, knee_base=4.0):
    """A symmetric walk-like cycle; the left leg is forward at phase 0.25."""
    def hip(ph, off):
        return -hip_amp * math.sin(TAU * (ph + off))

    def knee(ph, off):
        return knee_base + knee_peak * max(0.0, math.cos(TAU * (ph + off))) ** 2

    for side, ul, ll, ft, off in (("L", LUL, LLL, LFT, 0.0), ("R", RUL, RLL, RFT, 0.5)):
        if sideways:
            sgn = 1.0 if side == "R" else -1.0
            clip.cyclic(ul, lambda ph, o=off, s=sgn: (-10 - 0.3 * knee(ph, o), 0, s * 0.5 * hip(ph, o)))
        else:
            clip.cyclic(ul, lambda ph, o=off: (hip(ph, o) - 0.35 * knee(ph, o), 0, 0))
        clip.cyclic(ll, lambda ph, o=off: (knee(ph, o) + (10 if sideways else 0), 0, 0))
        clip.cyclic(ft, lambda ph, o=off: (-0.5 * hip(ph, o) - 0.4 * knee(ph, o), 0, 0))
    if arms:
        clip.cyclic(LUA, lambda ph: (arm_amp * math.sin(TAU * ph), 0, -6))
        clip.cyclic(RUA, lambda ph: (-arm_amp * math.sin(TAU * ph), 0, 6))
        clip.hold(LLA, (elbow, 0, 0))
        clip.hold(RLA, (elbow, 0, 0))
    clip.cyclic(SPINE, lambda ph: (lean, 4 * math.sin(TAU * ph), 0))
    clip.cyclic(HIPS, lambda ph: (0, hips_y - bob * math.sin(TAU * ph) ** 2, 0), kind="pos")


def aim_arms(clip):
    clip.hold(RUA, (-85, 0, 0)).hold(RLA, (-8, 0, 0))
    clip.hold(LUA, (-75, 0, 28)).hold(LLA, (-35, 0, 0))
    clip.hold(CHEST, (4, 0, 0))


def guard_arms(clip):
    clip.hold(LUA, (-35, 0, 22)).hold(LLA, (-110, 0, 0))
    clip.hold(RUA, (-30, 0, -22)).hold(RLA, (-115, 0, 0))


def crouch_pose(clip):
    clip.pos(HIPS, [(0, (0, 0.58, 0))])
    clip.hold(SPINE, (22, 0, 0))
    for ul, ll, ft in ((LUL, LLL, LFT), (RUL, RLL, RFT)):
        clip.hold(ul, (-70, 0, 0)).hold(ll, (110, 0, 0)).hold(ft, (-40, 0, 0))


def humanoid_clips():
    c = {}
    idle = Clip(3.0, True)
    idle.cyclic(CHEST, lambda ph: (1.5 * math.sin(TAU * ph), 0, 0), n=6)
    idle.cyclic(LUA, lambda ph: (2, 0, -5 - 1.5 * math.sin(TAU * ph)), n=6)
    idle.cyclic(RUA, lambda ph: (2, 0, 5 + 1.5 * math.sin(TAU * ph)), n=6)
    idle.hold(LLA, (-8, 0, 0)).hold(RLA, (-8, 0, 0))
    idle.cyclic(HIPS, lambda ph: (0, HIPS_Y - 0.005 * (1 - math.cos(TAU * ph)), 0), n=6, kind="pos")
    planted(idle)
    c["Idle"] = idle

    walk = Clip(1.0, True)
    gait(walk, hip_amp=24, knee_peak=40, arm_amp=20, elbow=-15, lean=3, bob=0.06)
    foot_curves(walk)
    c["Walk"] = walk

    run = Clip(0.7, True)
    gait(run, hip_amp=40, knee_peak=85, arm_amp=38, elbow=-75, lean=12, bob=0.1, hips_y=0.93)
    foot_curves(run, stance_left=(0.28, 0.6), duty=0.06)
    c["Run"] = run

    ci = Clip(2.0, True)
    crouch_pose(ci)
    ci.hold(LUA, (-20, 0, -6)).hold(RUA, (-20, 0, 6)).hold(LLA, (-30, 0, 0)).hold(RLA, (-30, 0, 0))
    planted(ci)
    c["CrouchIdle"] = ci

    cw = Clip(1.2, True)
    crouch_pose(cw)
    # Strides long enough for the feet to pass the footsteps' stride factor.
    for ul, off in ((LUL, 0.0), (RUL, 0.5)):
        cw.cyclic(ul, lambda ph, o=off: (-70 - 30 * math.sin(TAU * (ph + o)), 0, 0))
    for ll, off in ((LLL, 0.0), (RLL, 0.5)):
        cw.cyclic(ll, lambda ph, o=off: (110 + 22 * max(0.0, math.cos(TAU * (ph + o))), 0, 0))
    cw.cyclic(LUA, lambda ph: (-20 + 12 * math.sin(TAU * ph), 0, -6))
    cw.cyclic(RUA, lambda ph: (-20 - 12 * math.sin(TAU * ph), 0, 6))
    cw.hold(LLA, (-30, 0, 0)).hold(RLA, (-30, 0, 0))
    foot_curves(cw)
    c["CrouchWalk"] = cw

    ai = Clip(2.0, True)
    aim_arms(ai)
    ai.hold(LUL, (-4, 0, -4)).hold(RUL, (4, 0, 4)).hold(LLL, (6, 0, 0)).hold(RLL, (6, 0, 0))
    ai.cyclic(HIPS, lambda ph: (0, HIPS_Y - 0.01 - 0.004 * math.sin(TAU * ph), 0), n=4, kind="pos")
    planted(ai)
    c["AimIdle"] = ai
    for name, sideways, reverse in (("AimWalkForward", False, False), ("AimWalkBack", False, True),
                                    ("AimStrafeLeft", True, True), ("AimStrafeRight", True, False)):
        a = Clip(1.0, True)
        gait(a, hip_amp=(-18 if reverse else 18), knee_peak=30, arm_amp=0, elbow=0, lean=2, bob=0.04,
             sideways=sideways, arms=False)
        aim_arms(a)
        foot_curves(a)
        c[name] = a

    mi = Clip(1.6, True)
    guard_arms(mi)
    mi.hold(LUL, (-12, 0, -5)).hold(RUL, (8, 0, 5)).hold(LLL, (15, 0, 0)).hold(RLL, (12, 0, 0))
    mi.cyclic(HIPS, lambda ph: (0, HIPS_Y - 0.03 - 0.01 * math.sin(TAU * ph), 0), n=4, kind="pos")
    planted(mi)
    c["MeleeIdle"] = mi
    mw = Clip(0.9, True)
    gait(mw, hip_amp=18, knee_peak=35, arm_amp=0, elbow=0, lean=6, bob=0.05, hips_y=0.92, arms=False)
    guard_arms(mw)
    foot_curves(mw)
    c["MeleeWalk"] = mw

    js = Clip(0.9, False)
    js.pos(HIPS, [(0, (0, HIPS_Y, 0)), (0.2, (0, 0.8, 0)), (0.35, (0, HIPS_Y, 0)), (0.6, (0, 0.9, 0)),
                  (0.9, (0, HIPS_Y, 0))])
    for ul, ll, ft in ((LUL, LLL, LFT), (RUL, RLL, RFT)):
        js.rot(ul, [(0, (0, 0, 0)), (0.2, (-45, 0, 0)), (0.35, (5, 0, 0)), (0.6, (-50, 0, 0)), (0.9, (0, 0, 0))])
        js.rot(ll, [(0, (0, 0, 0)), (0.2, (80, 0, 0)), (0.35, (0, 0, 0)), (0.6, (70, 0, 0)), (0.9, (0, 0, 0))])
        js.rot(ft, [(0, (0, 0, 0)), (0.2, (-35, 0, 0)), (0.35, (30, 0, 0)), (0.6, (-20, 0, 0)), (0.9, (0, 0, 0))])
    js.rot(LUA, [(0, (0, 0, -5)), (0.2, (25, 0, -10)), (0.4, (-150, 0, -15)), (0.7, (-60, 0, -30)), (0.9, (0, 0, -5))])
    js.rot(RUA, [(0, (0, 0, 5)), (0.2, (25, 0, 10)), (0.4, (-150, 0, 15)), (0.7, (-60, 0, 30)), (0.9, (0, 0, 5))])
    js.rot(SPINE, [(0, (0, 0, 0)), (0.2, (20, 0, 0)), (0.4, (-5, 0, 0)), (0.9, (0, 0, 0))])
    c["JumpStanding"] = js

    jf = Clip(0.8, False)
    jf.rot(LUL, [(0, (-10, 0, 0)), (0.15, (-60, 0, 0)), (0.5, (-50, 0, 0)), (0.8, (-15, 0, 0))])
    jf.rot(RUL, [(0, (10, 0, 0)), (0.15, (30, 0, 0)), (0.5, (20, 0, 0)), (0.8, (10, 0, 0))])
    jf.rot(LLL, [(0, (10, 0, 0)), (0.15, (60, 0, 0)), (0.5, (30, 0, 0)), (0.8, (10, 0, 0))])
    jf.rot(RLL, [(0, (20, 0, 0)), (0.15, (70, 0, 0)), (0.5, (50, 0, 0)), (0.8, (15, 0, 0))])
    jf.rot(LUA, [(0, (20, 0, -5)), (0.15, (40, 0, -20)), (0.8, (10, 0, -10))])
    jf.rot(RUA, [(0, (-20, 0, 5)), (0.15, (-70, 0, 20)), (0.8, (-10, 0, 10))])
    jf.hold(SPINE, (10, 0, 0))
    c["JumpForward"] = jf

    fall = Clip(0.8, True)
    fall.cyclic(LUA, lambda ph: (-20 * math.sin(TAU * ph), 0, -70 - 15 * math.cos(TAU * ph)), n=8)
    fall.cyclic(RUA, lambda ph: (20 * math.sin(TAU * ph), 0, 70 + 15 * math.cos(TAU * ph)), n=8)
    fall.hold(LLA, (-30, 0, 0)).hold(RLA, (-30, 0, 0))
    fall.cyclic(LUL, lambda ph: (-30 - 15 * math.sin(TAU * ph), 0, -5), n=8)
    fall.cyclic(RUL, lambda ph: (-20 + 15 * math.sin(TAU * ph), 0, 5), n=8)
    fall.hold(LLL, (45, 0, 0)).hold(RLL, (35, 0, 0))
    fall.hold(SPINE, (-8, 0, 0))
    c["Fall"] = fall

    climb = Clip(1.8, False)
    for ua, la, s in ((LUA, LLA, -1), (RUA, RLA, 1)):
        climb.rot(ua, [(0, (-170, 0, s * 10)), (0.6, (-120, 0, s * 15)), (1.2, (-40, 0, s * 20)), (1.8, (0, 0, s * 5))])
        climb.rot(la, [(0, (-10, 0, 0)), (0.6, (-80, 0, 0)), (1.2, (-40, 0, 0)), (1.8, (-8, 0, 0))])
    climb.rot(LUL, [(0, (-10, 0, 0)), (0.6, (-30, 0, 0)), (1.0, (-95, 0, 0)), (1.4, (-40, 0, 0)), (1.8, (0, 0, 0))])
    climb.rot(LLL, [(0, (10, 0, 0)), (0.6, (40, 0, 0)), (1.0, (110, 0, 0)), (1.4, (40, 0, 0)), (1.8, (0, 0, 0))])
    climb.rot(RUL, [(0, (0, 0, 0)), (0.6, (10, 0, 0)), (1.2, (-20, 0, 0)), (1.8, (0, 0, 0))])
    climb.rot(RLL, [(0, (5, 0, 0)), (0.6, (30, 0, 0)), (1.2, (60, 0, 0)), (1.8, (0, 0, 0))])
    climb.rot(SPINE, [(0, (-5, 0, 0)), (0.6, (10, 0, 0)), (1.2, (35, 0, 0)), (1.8, (0, 0, 0))])
    # The path mover carries the body: start, then on to each of its points, then done.
    climb.event(0.0, "PlayPathMaker").event(0.6, "NextClimbState").event(1.2, "NextClimbState")
    climb.event(1.6, "NextClimbState").event(1.75, "ResetPathMaker")
    c["Climb"] = climb

    si = Clip(2.0, True)
    si.cyclic(LUA, lambda ph: (-20, 0, -60 + 25 * math.sin(TAU * ph)), n=8)
    si.cyclic(RUA, lambda ph: (-20, 0, 60 - 25 * math.sin(TAU * ph)), n=8)
    si.hold(LLA, (-40, 0, 0)).hold(RLA, (-40, 0, 0))
    si.cyclic(LUL, lambda ph: (-25 + 15 * math.sin(TAU * ph), 0, -5), n=8)
    si.cyclic(RUL, lambda ph: (-25 - 15 * math.sin(TAU * ph), 0, 5), n=8)
    si.hold(LLL, (40, 0, 0)).hold(RLL, (40, 0, 0))
    c["SwimIdle"] = si

    sw = Clip(1.2, True)
    # Lying on the water: the body floats with its model origin 1.4 m under the surface (the
    # swim check needs more than 1.25), so the hips are raised to just under it.
    sw.pos(HIPS, [(0, (0, 1.3, 0))])
    sw.hold(HIPS, (75, 0, 0)).hold(NECK, (-40, 0, 0)).hold(HEAD, (-20, 0, 0))
    sw.cyclic(LUA, lambda ph: (-360 * ph, 0, -10), n=8)
    sw.cyclic(RUA, lambda ph: (-360 * ((ph + 0.5) % 1.0), 0, 10), n=8)
    sw.hold(LLA, (-15, 0, 0)).hold(RLA, (-15, 0, 0))
    sw.cyclic(LUL, lambda ph: (15 * math.sin(2 * TAU * ph), 0, 0), n=8)
    sw.cyclic(RUL, lambda ph: (-15 * math.sin(2 * TAU * ph), 0, 0), n=8)
    sw.hold(LLL, (15, 0, 0)).hold(RLL, (15, 0, 0))
    c["Swim"] = sw

    gf = Clip(2.0, False)  # from lying face down
    gf.pos(HIPS, [(0, (0, 0.14, 0.0)), (0.6, (0, 0.3, -0.1)), (1.2, (0, 0.55, 0.05)), (2.0, (0, HIPS_Y, 0))])
    gf.rot(HIPS, [(0, (90, 0, 0)), (0.6, (60, 0, 0)), (1.2, (20, 0, 0)), (2.0, (0, 0, 0))])
    for ua, la, s in ((LUA, LLA, -1), (RUA, RLA, 1)):
        gf.rot(ua, [(0, (-90, 0, s * 20)), (0.6, (-60, 0, s * 10)), (1.2, (-20, 0, s * 5)), (2.0, (0, 0, s * 5))])
        gf.rot(la, [(0, (-90, 0, 0)), (0.6, (-10, 0, 0)), (2.0, (-8, 0, 0))])
    for ul, ll in ((LUL, LLL), (RUL, RLL)):
        gf.rot(ul, [(0, (0, 0, 0)), (0.6, (-60, 0, 0)), (1.2, (-80, 0, 0)), (2.0, (0, 0, 0))])
        gf.rot(ll, [(0, (0, 0, 0)), (0.6, (100, 0, 0)), (1.2, (110, 0, 0)), (2.0, (0, 0, 0))])
    c["GetUpFront"] = gf

    gb = Clip(2.0, False)  # from lying face up
    gb.pos(HIPS, [(0, (0, 0.12, 0.0)), (0.7, (0, 0.2, 0.1)), (1.3, (0, 0.5, 0.15)), (2.0, (0, HIPS_Y, 0))])
    gb.rot(HIPS, [(0, (-90, 0, 0)), (0.7, (-10, 0, 0)), (1.3, (25, 0, 0)), (2.0, (0, 0, 0))])
    gb.rot(SPINE, [(0, (0, 0, 0)), (0.7, (40, 0, 0)), (1.3, (20, 0, 0)), (2.0, (0, 0, 0))])
    for ua, s in ((LUA, -1), (RUA, 1)):
        gb.rot(ua, [(0, (10, 0, s * 30)), (0.7, (50, 0, s * 15)), (1.3, (-30, 0, s * 10)), (2.0, (0, 0, s * 5))])
    for ul, ll in ((LUL, LLL), (RUL, RLL)):
        gb.rot(ul, [(0, (0, 0, 0)), (0.7, (-90, 0, 0)), (1.3, (-75, 0, 0)), (2.0, (0, 0, 0))])
        gb.rot(ll, [(0, (0, 0, 0)), (0.7, (120, 0, 0)), (1.3, (105, 0, 0)), (2.0, (0, 0, 0))])
    c["GetUpBack"] = gb

    # The three-stage unarmed combo: jab, hook, kick. Each stage ends by clearing the attack
    # state; a held combo flag moves on to the next stage before that.
    a1 = Clip(0.6, False)
    guard_arms(a1)
    a1.rot(RUA, [(0, (-30, 0, -22)), (0.2, (-88, 0, -5)), (0.35, (-88, 0, -5)), (0.6, (-30, 0, -22))])
    a1.rot(RLA, [(0, (-115, 0, 0)), (0.2, (-5, 0, 0)), (0.35, (-5, 0, 0)), (0.6, (-115, 0, 0))])
    a1.rot(SPINE, [(0, (0, 0, 0)), (0.2, (5, -20, 0)), (0.6, (0, 0, 0))])
    a1.event(0.6, "ResetAttackState")
    c["Attack1"] = a1
    a2 = Clip(0.6, False)
    guard_arms(a2)
    a2.rot(LUA, [(0, (-35, 0, 22)), (0.2, (-85, 0, -35)), (0.35, (-85, 0, -40)), (0.6, (-35, 0, 22))])
    a2.rot(LLA, [(0, (-110, 0, 0)), (0.2, (-80, 0, 0)), (0.6, (-110, 0, 0))])
    a2.rot(SPINE, [(0, (0, 0, 0)), (0.2, (5, 30, 0)), (0.6, (0, 0, 0))])
    a2.event(0.6, "ResetAttackState")
    c["Attack2"] = a2
    a3 = Clip(0.9, False)
    guard_arms(a3)
    a3.rot(RUL, [(0, (0, 0, 0)), (0.3, (-95, 0, 0)), (0.5, (-95, 0, 0)), (0.9, (0, 0, 0))])
    a3.rot(RLL, [(0, (0, 0, 0)), (0.2, (90, 0, 0)), (0.35, (5, 0, 0)), (0.5, (5, 0, 0)), (0.9, (0, 0, 0))])
    a3.rot(SPINE, [(0, (0, 0, 0)), (0.3, (-15, 0, 0)), (0.9, (0, 0, 0))])
    a3.event(0.9, "ResetAttackState")
    c["Attack3"] = a3
    return c


def prop_clips():
    c = {}
    # The rock falls from 3 m above its parent (placed on the truck bed), tumbling, with a bounce.
    rock = Clip(1.2, False, "linear")
    rock.pos("", [(0, (0, 3.0, 0)), (0.2, (0, 2.8, 0)), (0.4, (0, 2.2, 0)), (0.6, (0, 1.2, 0)),
                  (0.78, (0, 0.0, 0)), (0.9, (0, 0.15, 0)), (1.0, (0, 0.0, 0)), (1.2, (0, 0.0, 0))])
    rock.rot("", [(0, (0, 0, 0)), (0.78, (160, 20, 0)), (1.0, (180, 25, 0)), (1.2, (180, 25, 0))])
    c["Props/RockDrop"] = rock
    # The truck's bed (origin on its rear hinge) tips up 50 degrees, holds, and comes down.
    tip = Clip(7.0, False)
    tip.rot("Bed", [(0, (0, 0, 0)), (1.0, (0, 0, 0)), (3.5, (-50, 0, 0)), (5.0, (-50, 0, 0)), (7.0, (0, 0, 0))])
    c["Props/TruckTip"] = tip
    # The hoist lowers its hook 4 m and winds it in again; the cable rides on the hook, so it
    # always ends there.
    lower = Clip(5.0, False)
    lower.pos("Hook", [(0, (0, 0, 0)), (4.0, (0, -4.0, 0)), (5.0, (0, -4.0, 0))])
    c["Props/HoistLower"] = lower
    lift = Clip(4.0, False)
    lift.pos("Hook", [(0, (0, -4.0, 0)), (4.0, (0, 0, 0))])
    c["Props/HoistLift"] = lift
    # The weapon model: recoil kick of the mesh, and the magazine change tilt.
    c["Weapon/Idle"] = Clip(1.0, True, "linear").pos("Mesh", [(0, (0, 0, 0))]).rot("Mesh", [(0, (0, 0, 0))])
    c["Weapon/Shoot"] = (Clip(0.15, False).pos("Mesh", [(0, (0, 0, 0)), (0.04, (0, 0.01, -0.05)), (0.15, (0, 0, 0))])
                         .rot("Mesh", [(0, (0, 0, 0)), (0.04, (-8, 0, 0)), (0.15, (0, 0, 0))]))
    c["Weapon/Reload"] = (Clip(1.5, False).pos("Mesh", [(0, (0, 0, 0)), (0.3, (0, -0.05, 0)), (1.2, (0, -0.05, 0)), (1.5, (0, 0, 0))])
                          .rot("Mesh", [(0, (0, 0, 0)), (0.3, (10, 0, 35)), (1.2, (10, 0, 35)), (1.5, (0, 0, 0))]))
    return c


def state(name, motion, transitions=(), speed=None):
    s = {"name": name, "motion": motion}
    if transitions:
        s["transitions"] = list(transitions)
    if speed is not None:
        s["speed"] = speed
    return s


def to(target, conditions=(), exit_time=None, duration=0.15):
    t = {"to": target, "duration": duration}
    if conditions:
        t["conditions"] = [dict(zip(("parameter", "mode", "threshold"), c)) for c in conditions]
    if exit_time is not None:
        t["exitTime"] = exit_time
    return t


def clip_path(name):
    return "animations/Humanoid/" + name + ".json"


def blend1d(param, children):
    return {"blend1d": param, "children": [{"threshold": th, "motion": clip_path(m) if isinstance(m, str) else m}
                                           for th, m in children]}


def humanoid_controller():
    params = [{"name": n, "type": "float"} for n in ("Move", "AxisX", "AxisY", "Speed", "State",
                                                      "LeftFootCurve", "RightFootCurve")]
    params[4]["default"] = 1
    params += [{"name": "Grounded", "type": "bool", "default": True}]
    params += [{"name": n, "type": "bool"} for n in ("HoldingWeapon", "CanAttack", "CanAttackCombo",
                                                     "CanAttackComboFinish", "Swimming")]
    params += [{"name": n, "type": "trigger"} for n in ("Climb", "Jump Forward", "Jump Standing")]
    aim = {"blend2d": ["AxisX", "AxisY"], "children": [
        {"position": [0, 0], "motion": clip_path("AimIdle")},
        {"position": [0, 1], "motion": clip_path("AimWalkForward")},
        {"position": [0, -1], "motion": clip_path("AimWalkBack")},
        {"position": [-1, 0], "motion": clip_path("AimStrafeLeft")},
        {"position": [1, 0], "motion": clip_path("AimStrafeRight")}]}
    grounded = blend1d("State", [
        (0, blend1d("Move", [(0, "CrouchIdle"), (1, "CrouchWalk")])),
        (1, blend1d("Move", [(0, "Idle"), (1, "Walk"), (2, "Run")])),
        (2, aim),
        (3, blend1d("Move", [(0, "MeleeIdle"), (1, "MeleeWalk")]))])
    back = [to("Grounded", exit_time=1.0, duration=0.2)]
    states = [
        state("Grounded", grounded, [
            to("Climb", [("Climb", "if")], duration=0.1),
            to("Jump Standing", [("Jump Standing", "if")], duration=0.1),
            to("Jump Forward", [("Jump Forward", "if")], duration=0.1),
            to("Attack1", [("CanAttack", "if"), ("HoldingWeapon", "ifNot")], duration=0.1),
            to("Fall", [("Grounded", "ifNot")], duration=0.25)]),
        state("Jump Standing", clip_path("JumpStanding"), [
            to("Grounded", [("Grounded", "if")], exit_time=0.85, duration=0.15),
            to("Fall", exit_time=1.0, duration=0.2)]),
        state("Jump Forward", clip_path("JumpForward"), [
            to("Grounded", [("Grounded", "if")], exit_time=0.8, duration=0.15),
            to("Fall", exit_time=1.0, duration=0.2)]),
        state("Fall", clip_path("Fall"), [to("Grounded", [("Grounded", "if")], duration=0.15)]),
        state("Climb", clip_path("Climb"), back),
        state("Swim", blend1d("Move", [(0, "SwimIdle"), (1, "Swim")]),
              [to("Grounded", [("Swimming", "ifNot")], duration=0.3)]),
        state("Get Up Front", clip_path("GetUpFront"), back),
        state("Get Up Back", clip_path("GetUpBack"), back),
        state("Attack1", clip_path("Attack1"), [
            to("Attack2", [("CanAttackCombo", "if")], exit_time=0.7, duration=0.1),
            to("Grounded", exit_time=1.0, duration=0.15)]),
        state("Attack2", clip_path("Attack2"), [
            to("Attack3", [("CanAttackComboFinish", "if")], exit_time=0.7, duration=0.1),
            to("Grounded", exit_time=1.0, duration=0.15)]),
        state("Attack3", clip_path("Attack3"), [to("Grounded", exit_time=1.0, duration=0.15)]),
    ]
    return {"parameters": params, "layers": [{
        "name": "Base", "ikPass": True, "defaultState": "Grounded", "states": states,
        "anyState": [to("Swim", [("Swimming", "if")], duration=0.25)]}]}


def single(states, default):
    return {"layers": [{"name": "Base", "defaultState": default, "states": states}]}


def prop_controllers():
    p = "animations/"
    return {
        "Weapon": single([
            state("Idle", p + "Weapon/Idle.json"),
            state("Shoot", p + "Weapon/Shoot.json", [to("Idle", exit_time=1.0, duration=0)]),
            state("Reload", p + "Weapon/Reload.json", [to("Idle", exit_time=1.0, duration=0)])], "Idle"),
        "RockDrop": single([state("Drop", p + "Props/RockDrop.json")], "Drop"),
        "TruckTip": single([state("Tip", p + "Props/TruckTip.json")], "Tip"),
        "Hoist": single([
            state("Lower", p + "Props/HoistLower.json", [to("Lift", exit_time=1.0, duration=0)]),
            state("Lift", p + "Props/HoistLift.json")], "Lower"),
    }


# The mannequin template (the same skeleton as BuildMannequin in
# platform/animation/content/Mannequin.cpp): name, parent index, local position, shape, size,
# shape centre, colour.
COLOURS = {"torso": "#336BBF", "limb": "#9EA3AD", "skin": "#EDC29E", "dark": "#38383F"}
BONES = [
    ("Hips", -1, (0, 0.95, 0), "Box", (0.30, 0.16, 0.18), (0, 0, 0), "dark"),
    ("Spine", 0, (0, 0.10, 0), "Box", (0.27, 0.20, 0.16), (0, 0.10, 0), "torso"),
    ("Chest", 1, (0, 0.20, 0), "Box", (0.36, 0.26, 0.20), (0, 0.12, 0), "torso"),
    ("Neck", 2, (0, 0.27, 0), "Capsule", (0.08, 0.05, 0.08), (0, 0.04, 0), "skin"),
    ("Head", 3, (0, 0.08, 0), "Sphere", (0.22, 0.24, 0.22), (0, 0.11, 0.01), "skin"),
    ("LeftShoulder", 2, (-0.07, 0.22, 0), "Sphere", (0.10, 0.10, 0.10), (-0.08, 0, 0), "torso"),
    ("LeftUpperArm", 5, (-0.12, 0, 0), "Capsule", (0.09, 0.14, 0.09), (0, -0.14, 0), "limb"),
    ("LeftLowerArm", 6, (0, -0.28, 0), "Capsule", (0.08, 0.125, 0.08), (0, -0.125, 0), "limb"),
    ("LeftHand", 7, (0, -0.25, 0), "Box", (0.06, 0.10, 0.08), (0, -0.05, 0), "skin"),
    ("RightShoulder", 2, (0.07, 0.22, 0), "Sphere", (0.10, 0.10, 0.10), (0.08, 0, 0), "torso"),
    ("RightUpperArm", 9, (0.12, 0, 0), "Capsule", (0.09, 0.14, 0.09), (0, -0.14, 0), "limb"),
    ("RightLowerArm", 10, (0, -0.28, 0), "Capsule", (0.08, 0.125, 0.08), (0, -0.125, 0), "limb"),
    ("RightHand", 11, (0, -0.25, 0), "Box", (0.06, 0.10, 0.08), (0, -0.05, 0), "skin"),
    ("LeftUpperLeg", 0, (-0.10, -0.05, 0), "Capsule", (0.13, 0.21, 0.13), (0, -0.21, 0), "limb"),
    ("LeftLowerLeg", 13, (0, -0.42, 0), "Capsule", (0.11, 0.20, 0.11), (0, -0.20, 0), "limb"),
    ("LeftFoot", 14, (0, -0.40, 0), "Box", (0.10, 0.08, 0.16), (0, -0.04, 0.03), "dark"),
    ("LeftToes", 15, (0, -0.05, 0.12), "Box", (0.10, 0.05, 0.07), (0, 0, 0.02), "dark"),
    ("RightUpperLeg", 0, (0.10, -0.05, 0), "Capsule", (0.13, 0.21, 0.13), (0, -0.21, 0), "limb"),
    ("RightLowerLeg", 17, (0, -0.42, 0), "Capsule", (0.11, 0.20, 0.11), (0, -0.20, 0), "limb"),
    ("RightFoot", 18, (0, -0.40, 0), "Box", (0.10, 0.08, 0.16), (0, -0.04, 0.03), "dark"),
    ("RightToes", 19, (0, -0.05, 0.12), "Box", (0.10, 0.05, 0.07), (0, 0, 0.02), "dark"),
]


# The ragdoll of the character template: the bones that get a rigid body (mass in kg, the
# eleven adding up to the body's 70), the collider of each bone object (a body carries the
# colliders of the objects below it that have no body of their own: chest, hands, feet) and the
# joint that binds a body to the one above it. Bodies joined by a joint do not collide; the
# others do, and none of them overlaps another at rest (the hips are narrower than the
# hanging arms' reach). Anchors sit at the bone's origin (the neck's
# at the neck bone); limbs hang along -Y, so their joints twist about -Y and the hinges of
# elbows and knees turn about X (negative swings forward: elbows bend forward, knees back).
RAGDOLL_BODIES = {
    "Hips": 11, "Spine": 19, "Head": 5,
    "LeftUpperArm": 2.5, "RightUpperArm": 2.5, "LeftLowerArm": 2, "RightLowerArm": 2,
    "LeftUpperLeg": 8, "RightUpperLeg": 8, "LeftLowerLeg": 5, "RightLowerLeg": 5,
}
RAGDOLL_COLLIDERS = {
    "Hips": ("Box", {"center": [0, 0, 0], "size": [0.28, 0.18, 0.20]}),
    "Spine": ("Box", {"center": [0, 0.10, 0], "size": [0.27, 0.20, 0.16]}),
    "Chest": ("Box", {"center": [0, 0.12, 0], "size": [0.34, 0.26, 0.20]}),
    "Head": ("Sphere", {"center": [0, 0.11, 0.01], "radius": 0.11}),
    "UpperArm": ("Capsule", {"center": [0, -0.14, 0], "radius": 0.05, "height": 0.28}),
    "LowerArm": ("Capsule", {"center": [0, -0.125, 0], "radius": 0.045, "height": 0.25}),
    "Hand": ("Box", {"center": [0, -0.05, 0], "size": [0.06, 0.10, 0.08]}),
    "UpperLeg": ("Capsule", {"center": [0, -0.21, 0], "radius": 0.07, "height": 0.42}),
    "LowerLeg": ("Capsule", {"center": [0, -0.20, 0], "radius": 0.055, "height": 0.40}),
    "Foot": ("Box", {"center": [0, -0.04, 0.03], "size": [0.10, 0.08, 0.16]}),
}


def cone(to, swing1, swing2, twist, anchor=(0, 0, 0), axis=(0, -1, 0)):
    return {"type": "ConeTwistJoint", "fields": {
        "connectedBody": {"path": "Mannequin/" + to}, "anchor": list(anchor), "axis": list(axis),
        "swingLimit1": swing1, "swingLimit2": swing2, "twistLimit": twist}}


def hinge(to, low, high):
    return {"type": "HingeJoint", "fields": {
        "connectedBody": {"path": "Mannequin/" + to}, "axis": [1, 0, 0], "useLimits": True,
        "minLimit": low, "maxLimit": high}}


RAGDOLL_JOINTS = {
    "Spine": cone("Hips", 25, 20, 15, axis=(0, 1, 0)),
    "Head": cone("Hips/Spine", 35, 35, 40, anchor=(0, -0.08, 0), axis=(0, 1, 0)),
    "LeftUpperArm": cone("Hips/Spine", 80, 80, 45),
    "RightUpperArm": cone("Hips/Spine", 80, 80, 45),
    "LeftLowerArm": hinge(LUA, -140, 0),
    "RightLowerArm": hinge(RUA, -140, 0),
    "LeftUpperLeg": cone("Hips", 60, 35, 20),
    "RightUpperLeg": cone("Hips", 60, 35, 20),
    "LeftLowerLeg": hinge(LUL, 0, 140),
    "RightLowerLeg": hinge(RUL, 0, 140),
}


def ragdoll_parts(name):
    """The physics components of one bone object of the ragdoll template, and whether it
    carries any."""
    role = name.replace("Left", "").replace("Right", "")
    parts = []
    if name in RAGDOLL_BODIES:
        parts.append({"type": "Rigidbody", "fields": {
            "mass": RAGDOLL_BODIES[name], "isKinematic": True, "angularDrag": 0.5}})
    if role in RAGDOLL_COLLIDERS:
        shape, fields = RAGDOLL_COLLIDERS[role]
        parts.append({"type": shape + "Collider", "fields": dict(fields)})
    if name in RAGDOLL_JOINTS:
        parts.append(RAGDOLL_JOINTS[name])
    return parts


# The aim pivot's place on the chest bone.
AIM_PIVOT = (0.21, 0.45, -0.07)


def mannequin_template(ragdoll=False):
    """The mannequin; with `ragdoll`, its bones on the layer "Humanoid" tagged "Bone", with
    their bodies, colliders and joints, and the aim pivot "AimHelper" that no clip moves at
    the chest (weapons hang below it)."""
    nodes = []
    for name, parent, position, shape, size, centre, colour in BONES:
        node = {"name": name, "transform": {"position": list(position)},
                "components": [{"type": "MeshRenderer", "fields": {
                    "shape": shape, "size": list(size), "offset": list(centre),
                    "color": COLOURS[colour]}}]}
        if ragdoll:
            parts = ragdoll_parts(name)
            if parts:
                node.update({"tag": "Bone", "layer": "Humanoid"})
                node["components"] += parts
        nodes.append(node)
        if parent >= 0:
            nodes[parent].setdefault("children", []).append(node)
    if ragdoll:
        chest = nodes[[b[0] for b in BONES].index("Chest")]
        # The weapons' poses are placed from the pivot as from the aiming eye: it sits at the
        # height of the eyes, above the right shoulder and a little back, where every held
        # pose (relaxed, crouched, aimed with the chest turned) keeps both grips within the
        # arms' reach.
        chest.setdefault("children", []).append(
            {"name": "AimHelper", "transform": {"position": list(AIM_PIVOT)}})
    root = {"name": "Mannequin",
            "components": [{"type": "Animator", "fields": {"controller": "animations/Humanoid.controller.json"}}],
            "children": [n for n, b in zip(nodes, BONES) if b[1] < 0]}
    return scene.scene([root])


def generate(out):
    def write(path, data):
        out.json("assets/" + path, data, GENERATOR)

    for name, clip in humanoid_clips().items():
        write("animations/Humanoid/" + name + ".json", clip.json())
    for name, clip in prop_clips().items():
        write("animations/" + name + ".json", clip.json())
    write("animations/Humanoid.controller.json", humanoid_controller())
    for name, ctl in prop_controllers().items():
        write("animations/" + name + ".controller.json", ctl)
    write("resources/Characters/Mannequin.json", mannequin_template())
    write("resources/Characters/Ragdoll.json", mannequin_template(ragdoll=True))
