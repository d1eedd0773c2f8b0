"""The player rig (Prefabs/Player): first-person arms holding the gun, and the
standing survivor of the home screen.

    Player
      GunParent                          the gun rig; the battle controller puts it at
                                         the family's rig position (at the eye) and
                                         tilts it with the front sight
        SA_Character_Survivor_02_NoBody  the arms; Animator with the family states
          FP_Rig                         recoil, sway
            FP_Hand_R                    the shooting hand, at the gun's grip
              gunGo                      one child per gun Model, named as the table
            FP_Hand_L                    the support hand (magazines, shells, grenade)
      SA_Character_Survivor_02           the survivor, idle breathing

The arms are built in camera space (eye at the origin, looking +Z): the rig sits at
the eye, and the arms object is pitched down by the maps' camera pitch so the gun
lines up with the view.
"""

import math

import figures
import guns
from common import add, box, capsule, cyl, limb, obj, r, reduce_keys, rotate, shade, smooth_timeline, sphere

CAMERA_PITCH = 6.0  # the maps' battle pitch the arms are lined up with

SLEEVE = "#3A4149"
SLEEVE_DARK = "#2B3036"
CUFF = "#5A4632"
GLOVE = "#2A2622"
GLOVE_PAD = "#3A342E"
SKIN = "#B98662"

FAMILIES = {
    1: ("Handgun", "Character_Handgun_Idle", "Character_Handgun_Shoot", "Character_Handgun_Reload", 1.6),
    2: ("Auto", "Character_Auto_Idle", "Character_Auto_SingleShot", "Character_Auto_Reload", 2.0),
    3: ("Shotgun", "Character_Shotgun_Idle", "Character_Shotgun_Shoot", "Character_Shotgun_Reload", 1.0),
    4: ("SubMachineGun", "Character_SubMachineGun_Idle", "Character_SubMachineGun_SingleShot",
        "Character_SubMachineGun_Reload", 2.0),
}

# Where the hands rest per family, in camera space: (right pos, right rot, left pos, left rot).
# Where the hands rest per family, in camera space. The shooting hand is placed and
# the gun turned a little inward (so its right side shows); the support hand sits at
# `support` along the gun (gun space), turned with it.
GRIPS = {
    # family: (right hand, yaw, roll, support point on the gun, support roll)
    1: ((0.064, -0.165, 0.47), -13.0, 0.0, (-0.022, -0.035, 0.006), 28),
    2: ((0.082, -0.19, 0.45), -7.0, 0.0, (0.0, -0.012, 0.29), 0),
    3: ((0.082, -0.192, 0.44), -7.0, 0.0, (0.0, -0.036, 0.305), 0),
    4: ((0.076, -0.178, 0.43), -7.0, 0.0, (0.0, -0.014, 0.18), 0),
}


def _along(yaw, v):
    a = math.radians(yaw)
    return [v[0] * math.cos(a) + v[2] * math.sin(a), v[1], -v[0] * math.sin(a) + v[2] * math.cos(a)]


POSES = {}
for _f, (_rp, _yaw, _roll, _sup, _sroll) in GRIPS.items():
    _off = _along(_yaw, _sup)
    POSES[_f] = (_rp, (0, _yaw, _roll), [_rp[0] + _off[0], _rp[1] + _off[1], _rp[2] + _off[2]], (0, _yaw, _sroll))

JOINTS = ["FP_Rig", "FP_Hand_R", "FP_Hand_L", "FP_Mag", "FP_Shell", "FP_Throw"]


def right_hand():
    return [
        box("Glove", (0.019, -0.028, -0.026), (0.028, 0.07, 0.075), GLOVE, (-16, 0, 0)),
        box("Fingers", (0.0, -0.046, 0.012), (0.04, 0.062, 0.022), GLOVE_PAD, (-16, 0, 0)),
        box("Index", (0.017, -0.012, 0.024), (0.012, 0.012, 0.04), GLOVE_PAD),
        box("Thumb", (-0.019, -0.006, -0.002), (0.013, 0.014, 0.05), GLOVE_PAD, (0, -8, 0)),
        box("Knuckles", (0.021, -0.03, 0.006), (0.012, 0.06, 0.02), GLOVE, (-16, 0, 0)),
        limb("Wrist", (0.014, -0.06, -0.052), (0.03, -0.1, -0.1), 0.058, SKIN),
        limb("Forearm", (0.03, -0.1, -0.1), (0.11, -0.3, -0.36), 0.082, SLEEVE),
        limb("Cuff", (0.028, -0.095, -0.095), (0.034, -0.108, -0.11), 0.087, CUFF, kind="Cylinder"),
        limb("Elbow", (0.11, -0.3, -0.36), (0.2, -0.42, -0.5), 0.095, SLEEVE_DARK),
    ]


def left_hand():
    return [
        box("Palm", (0, -0.03, 0.0), (0.05, 0.022, 0.078), GLOVE),
        box("Fingers", (0.027, -0.008, 0.006), (0.014, 0.042, 0.07), GLOVE_PAD),
        box("Thumb", (-0.026, -0.01, 0.012), (0.013, 0.03, 0.05), GLOVE_PAD),
        limb("Wrist", (-0.012, -0.038, -0.03), (-0.06, -0.06, -0.07), 0.056, SKIN),
        limb("Forearm", (-0.06, -0.06, -0.07), (-0.32, -0.2, -0.3), 0.08, SLEEVE),
        limb("Cuff", (-0.058, -0.058, -0.068), (-0.072, -0.066, -0.08), 0.085, CUFF, kind="Cylinder"),
        limb("Elbow", (-0.32, -0.2, -0.3), (-0.44, -0.3, -0.42), 0.095, SLEEVE_DARK),
        obj("FP_Mag", (0, -0.05, 0.0), scale=(0, 0, 0), children=[
            box("SpareMag", (0, -0.03, 0.0), (0.028, 0.11, 0.042), guns.DARK, (-8, 0, 0)),
            box("SpareMagBase", (0, -0.085, 0.004), (0.031, 0.01, 0.046), "#15171A", (-8, 0, 0))]),
        obj("FP_Shell", (0.0, -0.012, 0.03), scale=(0, 0, 0), children=[
            cyl("Hull", (0, 0, 0.0), 0.022, 0.06, "#B8352A", (90, 0, 0)),
            cyl("Head", (0, 0, -0.033), 0.024, 0.012, guns.BRASS, (90, 0, 0))]),
        obj("FP_Throw", (0.0, 0.01, 0.02), scale=(0, 0, 0), children=grenade_parts(0.7)),
    ]


def grenade_parts(k=1.0):
    return [
        sphere("Body", (0, 0, 0), (0.058 * k, 0.078 * k, 0.058 * k), "#4A5232"),
        cyl("Band", (0, 0, 0), 0.06 * k, 0.012 * k, "#3A4028"),
        cyl("Fuze", (0, 0.046 * k, 0), 0.024 * k, 0.022 * k, "#6A6A60"),
        box("Spoon", (0.016 * k, 0.03 * k, 0), (0.008 * k, 0.06 * k, 0.014 * k), "#8A8A80", (0, 0, -12)),
        cyl("Ring", (-0.02 * k, 0.056 * k, 0), 0.024 * k, 0.004 * k, "#B0B0A8", (0, 0, 90)),
    ]


# --- motion ------------------------------------------------------------------------------


def rest(family):
    rp, rr, lp, lr = POSES[family]
    return {"FP_Rig": ([0, 0, 0], [0, 0, 0]), "FP_Hand_R": (list(rp), list(rr)), "FP_Hand_L": (list(lp), list(lr)),
            "FP_Mag": 0, "FP_Shell": 0, "FP_Throw": 0}


def moved(base, **kw):
    out = {k: ((list(v[0]), list(v[1])) if isinstance(v, tuple) else v) for k, v in base.items()}
    for k, v in kw.items():
        if isinstance(out[k], tuple):
            p, q = out[k]
            dp, dq = v
            out[k] = ([a + b for a, b in zip(p, dp)] if dp else p, [a + b for a, b in zip(q, dq)] if dq else q)
        else:
            out[k] = v
    return out


def state(name, length, frames, loop=False, nxt=None, step=0.03):
    joints = {}
    for j in JOINTS:
        if isinstance(frames[0][1][j], tuple):
            pos = reduce_keys(smooth_timeline([(t, f[j][0]) for t, f in frames], step, 4), 0.0008)
            rot = reduce_keys(smooth_timeline([(t, f[j][1]) for t, f in frames], step, 3), 0.2)
            joints[j] = {"position": pos, "rotation": rot}
        else:
            # Shown (1) or hidden (0), switched at once.
            ks = []
            for t, f in frames:
                s = f[j]
                if ks and ks[-1][1][0] != s:
                    ks.append([r(max(t - 0.001, ks[-1][0])), ks[-1][1]])
                ks.append([r(t), [s, s, s]])
            joints[j] = {"scale": reduce_keys(ks, 0.001)}
    st = {"name": name, "length": r(length), "loop": loop, "joints": joints}
    if nxt:
        st["next"] = nxt
        st["nextTransition"] = 0.15
    return st


def idle_state(family, name):
    base = rest(family)
    T = 2.4
    frames = []
    for i in range(9):
        u = i / 8
        p = 2 * math.pi * u
        frames.append((u * T, moved(base, FP_Rig=([0.0015 * math.sin(p), 0.0025 * math.sin(2 * p), 0],
                                                  [0.5 * math.sin(2 * p), 0.35 * math.sin(p), 0.4 * math.sin(p)]))))
    return state(name, T, frames, loop=True, step=0.15)


def fire_state(family, name, idle):
    b = rest(family)
    if family == 1:
        L = 0.24
        frames = [(0, b), (0.03, moved(b, FP_Rig=([0, 0.006, -0.03], [-7, 0, 0]), FP_Hand_R=(None, [-8, 0, 0]),
                                       FP_Hand_L=(None, [-8, 0, 0]))),
                  (0.12, moved(b, FP_Rig=([0, 0.002, -0.008], [-2, 0, 0]))), (L, b)]
    elif family == 2:
        L = 0.16
        frames = [(0, b), (0.025, moved(b, FP_Rig=([0, 0.003, -0.024], [-2.5, 0, 0.5]))),
                  (0.09, moved(b, FP_Rig=([0, 0.001, -0.006], [-0.6, 0, 0]))), (L, b)]
    elif family == 3:
        L = 0.7
        pump = [0, 0, -0.085]
        frames = [(0, b), (0.04, moved(b, FP_Rig=([0, 0.01, -0.05], [-9, 0, 1]))),
                  (0.2, moved(b, FP_Rig=([0, 0.002, -0.01], [-1.5, 0, 0]))),
                  (0.32, moved(b, FP_Hand_L=(pump, [0, 0, 0]), FP_Rig=([0, -0.004, 0], [0, 0, -1.5]))),
                  (0.42, moved(b, FP_Hand_L=(pump, [0, 0, 0]), FP_Rig=([0, -0.004, 0], [0, 0, -1.5]))),
                  (0.56, moved(b, FP_Rig=([0, 0, 0.004], [0.5, 0, 0]))), (L, b)]
    else:
        L = 0.12
        frames = [(0, b), (0.02, moved(b, FP_Rig=([0.001, 0.002, -0.018], [-2, 0.4, 0]))),
                  (0.07, moved(b, FP_Rig=([0, 0.0005, -0.004], [-0.5, 0, 0]))), (L, b)]
    return state(name, L, frames, nxt=idle, step=0.01)


def reload_state(family, name, idle, length):
    """The gun comes up and turns so its magazine well shows; the support hand drops out
    of view, returns with a fresh magazine (or shells), seats it, and takes hold again."""
    b = rest(family)
    rp, rr = b["FP_Hand_R"]
    lp = b["FP_Hand_L"][0]

    def left_at(hand_pos, hand_rot, gun_local):
        # The support hand placed at a point given in gun space, as an offset from rest.
        p = add(hand_pos, rotate(hand_rot, gun_local))
        return [p[0] - lp[0], p[1] - lp[1], p[2] - lp[2]]
    gone = [-0.06 - lp[0], -0.45 - lp[1], 0.25 - lp[2]]  # out of view below
    if family == 3:
        up = ([-0.015, 0.03, 0.0], [-8, -6, 22])
        hp = add(rp, up[0])
        hr = [rr[i] + up[1][i] for i in range(3)]
        port = left_at(hp, hr, (0.0, -0.07, 0.06))
        low = left_at(hp, hr, (0.0, -0.16, 0.04))
        tilt = moved(b, FP_Hand_R=up)
        frames = [(0, b), (0.12, moved(tilt, FP_Hand_L=(low, [25, 0, 0]))),
                  (0.2, moved(tilt, FP_Hand_L=(low, [25, 0, 0]), FP_Shell=1)),
                  (0.33, moved(tilt, FP_Hand_L=(port, [-15, 0, 0]), FP_Shell=1)),
                  (0.35, moved(tilt, FP_Hand_L=(port, [-15, 0, 0]), FP_Shell=0)),
                  (0.46, moved(tilt, FP_Hand_L=(low, [25, 0, 0]), FP_Shell=1)),
                  (0.6, moved(tilt, FP_Hand_L=(port, [-15, 0, 0]), FP_Shell=1)),
                  (0.62, moved(tilt, FP_Hand_L=(port, [-15, 0, 0]), FP_Shell=0)),
                  (0.86, b), (length, b)]
        return state(name, length, frames, nxt=idle, step=0.03)
    if family == 1:
        up = ([-0.03, 0.07, -0.03], [-24, -16, 34])
        well = (0.0, -0.09, -0.04)
    else:
        up = ([-0.035, 0.075, -0.02], [-14, -10, -26 if family == 2 else 26])
        well = (0.0, -0.07, 0.07)
    hp = add(rp, up[0])
    hr = [rr[i] + up[1][i] for i in range(3)]
    below = left_at(hp, hr, (well[0], well[1] - 0.13, well[2]))
    seated = left_at(hp, hr, (well[0], well[1] - 0.02, well[2]))
    tilt = moved(b, FP_Hand_R=up)
    out = moved(tilt, FP_Hand_L=(gone, [35, 0, 0]))
    if family == 1:
        frames = [(0, b), (0.25, moved(tilt, FP_Hand_L=([0, -0.1, -0.02], [20, 0, 0]))), (0.42, out),
                  (0.55, moved(out, FP_Mag=1)), (0.8, moved(tilt, FP_Hand_L=(below, [-10, 0, 0]), FP_Mag=1)),
                  (0.95, moved(tilt, FP_Hand_L=(seated, [-10, 0, 0]), FP_Mag=1)),
                  (0.97, moved(tilt, FP_Hand_L=(seated, [-10, 0, 0]), FP_Mag=0)),
                  (1.08, moved(tilt, FP_Hand_L=(add(seated, [0, -0.015, 0]), [-10, 0, 0]))),
                  (1.4, b), (length, b)]
    else:
        pull = moved(b, FP_Hand_L=(left_at(rp, rr, (0.0, 0.1, -0.02)), [0, 0, 40]), FP_Hand_R=([0, 0.02, 0], [-5, -4, -4]))
        pulled = moved(pull, FP_Hand_L=([0, 0, -0.08], None))
        frames = [(0, b), (0.28, moved(tilt, FP_Hand_L=([0, -0.08, -0.06], [15, 0, 0]))), (0.5, out),
                  (0.7, moved(out, FP_Mag=1)), (1.0, moved(tilt, FP_Hand_L=(below, [-5, 0, 0]), FP_Mag=1)),
                  (1.18, moved(tilt, FP_Hand_L=(seated, [-5, 0, 0]), FP_Mag=1)),
                  (1.2, moved(tilt, FP_Hand_L=(seated, [-5, 0, 0]), FP_Mag=0)),
                  (1.5, pull), (1.62, pulled), (1.7, pull), (1.95, b), (length, b)]
    return state(name, length, frames, nxt=idle, step=0.04)


def throw_state():
    b = rest(2)
    rp = b["FP_Hand_R"][0]
    lp = b["FP_Hand_L"][0]

    def at(p):
        return [p[0] - lp[0], p[1] - lp[1], p[2] - lp[2]]
    gun_down = ([0.04, -0.4, 0.05 - rp[2] + 0.2], [45, 0, 0])
    frames = [(0, b),
              (0.22, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([-0.05, -0.16, 0.3]), [-20, 20, 0]), FP_Throw=1)),
              (0.48, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([-0.12, 0.02, 0.06]), [-70, 30, 10]), FP_Throw=1)),
              (0.62, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([0.0, 0.04, 0.5]), [20, -10, 0]), FP_Throw=1)),
              (0.64, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([0.01, 0.02, 0.54]), [30, -10, 0]), FP_Throw=0)),
              (0.9, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([0.06, -0.42, 0.4]), [70, 0, 0]))),
              (1.0, moved(b, FP_Hand_R=gun_down, FP_Hand_L=(at([0.06, -0.45, 0.4]), [70, 0, 0])))]
    return state("GrenadeThrow", 1.0, frames, step=0.03)


def arms_animator():
    states = []
    for fam, (tag, idle, fire, reload_, length) in FAMILIES.items():
        states.append(idle_state(fam, idle))
        states.append(fire_state(fam, fire, idle))
        states.append(reload_state(fam, reload_, idle, length))
    states.append(throw_state())
    return {"type": "Animator", "defaultState": FAMILIES[1][1], "states": states}


def player(gun_rows):
    """gun_rows: [(model, type, muzzle)] in table order, one per model."""
    models = [guns.gun(m, mz, active=(i == 0)) for i, (m, t, mz) in enumerate(gun_rows)]
    rp, rr, lp, lr = POSES[1]
    arms = obj("SA_Character_Survivor_02_NoBody", rot=(CAMERA_PITCH, 0, 0), comps=[arms_animator()], children=[
        obj("FP_Rig", children=[
            obj("FP_Hand_R", rp, rr, children=[obj("gunGo", children=models)] + right_hand()),
            obj("FP_Hand_L", lp, lr, children=left_hand()),
        ])])
    # The survivor holds the first rifle of the table across the body.
    rifle_row = next((g for g in gun_rows if g[1] == 2), gun_rows[0])
    held = guns.gun(rifle_row[0], rifle_row[2])
    held["name"] = "Rifle"
    return obj("Player", children=[
        obj("GunParent", (0.2, 1.4, -0.2), children=[arms]),
        figures.survivor(held),
    ])
