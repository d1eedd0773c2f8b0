"""Jointed figures: the five zombies (Zombies/<ModelName>) and the survivor seen on
the home screen. A figure faces +Z; the spawner turns it to face the player.

Joints (animated by the root's Animator): Root_jnt at the feet (rising, falling),
Hips_jnt, Spine_jnt, Head_jnt, Jaw_jnt, Shoulder_L/R_jnt, Elbow_L/R_jnt,
Hip_L/R_jnt, Knee_L/R_jnt, and Mound_jnt (the broken ground of the rise).

A zombie also carries a far figure: a box per body segment ("Far*", a MeshRenderer
with "lod": "far") on the same joints, drawn instead of the detailed parts (marked
"lod": "near") while its LodGroup is coarse, so a crowd far off costs a few boxes
each and still moves as it did. The boxes are measured from the detailed parts.
"""

import math

from common import (box, capsule, col, cyl, euler_from_axes, euler_matrix, hold, keys, limb, mix, obj, part, r,
                    reduce_keys, shade, smooth_timeline, sphere, z_to, ik_arm, add, scale3, normalize)

JOINTS = ["Root_jnt", "Hips_jnt", "Spine_jnt", "Head_jnt", "Jaw_jnt", "Shoulder_L_jnt", "Shoulder_R_jnt",
          "Elbow_L_jnt", "Elbow_R_jnt", "Hip_L_jnt", "Hip_R_jnt", "Knee_L_jnt", "Knee_R_jnt"]

BLOOD = "#4A1210"
BLOOD_DARK = "#2A0A08"
SOCKET = "#0B0908"
BONE = "#B8AE92"


class Body:
    """Proportions of one figure (metres, before the table's scale)."""

    def __init__(self, **kw):
        self.hip_h = 0.95          # hips above the feet
        self.pelvis = (0.34, 0.2, 0.22)
        self.torso = (0.42, 0.52, 0.25)
        self.torso_taper = 0.0     # extra width at the chest (shoulder box)
        self.shoulder_w = 0.25     # shoulder joint from the centre line
        self.shoulder_h = 0.48     # above the spine joint
        self.upper_arm = 0.3
        self.forearm = 0.28
        self.arm_d = 0.1
        self.forearm_d = 0.085
        self.hand = (0.08, 0.11, 0.045)
        self.hip_w = 0.1
        self.thigh = 0.44
        self.shin = 0.43
        self.thigh_d = 0.15
        self.shin_d = 0.12
        self.foot = (0.11, 0.08, 0.25)
        self.neck_h = 0.56
        self.head = (0.23, 0.27, 0.25)
        self.head_d = 0.17         # head collider radius
        self.__dict__.update(kw)


class Look:
    """Colours and clothing of one figure."""

    def __init__(self, **kw):
        self.skin = "#7E8E68"
        self.skin_dark = "#5A664C"
        self.shirt = "#5A5E66"
        self.sleeve = None          # upper-arm cloth colour (None: shirt)
        self.torn_sleeve = "R"      # this forearm is bare
        self.pants = "#3A3D45"
        self.boots = "#2A2622"
        self.hair = "#2B2621"
        self.__dict__.update(kw)


class Gait:
    """How a figure moves."""

    def __init__(self, **kw):
        self.cycle = 1.0       # seconds per two steps
        self.pace = 1.2        # metres per second the feet carry the figure at animator speed 1
        self.hunch = 22.0      # spine lean forward, degrees
        self.reach = -78.0     # shoulder pitch of reaching arms
        self.reach_l = None    # per-arm override (None: reach)
        self.reach_r = None
        self.arm_sway = 8.0
        self.elbow = -18.0
        self.spread = 6.0      # arms out to the sides
        self.swing = 22.0      # hip swing
        self.knee = 34.0       # knee bend in the swing
        self.bob = 0.04
        self.roll = 5.0
        self.twist = 6.0
        self.head_tilt = 9.0   # head lolling to the side
        self.limp = 0.0        # 0..1: the right leg drags, the body dips on it
        self.jaw = 14.0
        self.__dict__.update(kw)


# --- building -------------------------------------------------------------------


def head_parts(body, look, extra):
    hx, hy, hz = body.head
    skull_y = 0.06 + hy / 2
    parts = [
        cyl("Neck", (0, 0.03, 0), 0.1, 0.12, look.skin_dark),
        sphere("Skull", (0, skull_y, 0.01), (hx, hy, hz), look.skin),
        # Brow ridge over deep sockets: the face reads as a skull from afar.
        box("Brow", (0, skull_y + hy * 0.12, hz * 0.4), (hx * 0.78, hy * 0.12, hz * 0.22), shade(look.skin, 0.8)),
        sphere("EyeSocket_L", (-hx * 0.22, skull_y + hy * 0.02, hz * 0.42), (hx * 0.28, hy * 0.2, hz * 0.2), SOCKET),
        sphere("EyeSocket_R", (hx * 0.22, skull_y + hy * 0.02, hz * 0.42), (hx * 0.28, hy * 0.2, hz * 0.2), SOCKET),
        sphere("Eye_L", (-hx * 0.22, skull_y + hy * 0.02, hz * 0.5), (0.022, 0.022, 0.01), "#C9C27A", emissive=True),
        sphere("Eye_R", (hx * 0.22, skull_y + hy * 0.02, hz * 0.5), (0.018, 0.018, 0.01), "#C9C27A", emissive=True),
        box("Nose", (0, skull_y - hy * 0.08, hz * 0.48), (hx * 0.14, hy * 0.14, hz * 0.12), SOCKET),
        obj("Jaw_jnt", (0, skull_y - hy * 0.2, hz * 0.08), children=[
            box("Jaw", (0, -hy * 0.12, hz * 0.22), (hx * 0.62, hy * 0.2, hz * 0.5), shade(look.skin, 0.85)),
            box("Mouth", (0, -hy * 0.05, hz * 0.44), (hx * 0.46, hy * 0.1, 0.02), BLOOD_DARK),
            box("Teeth", (0, -hy * 0.02, hz * 0.45), (hx * 0.36, hy * 0.04, 0.02), BONE),
        ]),
    ]
    return parts + extra


def arm(side, body, look, reach, gait, hand_extra=None, upper_extra=None):
    s = -1 if side == "L" else 1
    sleeve = look.sleeve or look.shirt
    bare = look.torn_sleeve in (side, "both")
    forearm_color = look.skin if bare else sleeve
    fingers = [box("Finger%d" % i, (s * (0.025 - i * 0.025) * 0.9, -body.hand[1] - 0.03, 0.006),
                   (0.016, 0.07, 0.018), shade(look.skin, 0.9), (15, 0, 0)) for i in range(3)]
    forearm_kids = [
        limb("Forearm", (0, 0, 0), (0, -body.forearm, 0), body.forearm_d, forearm_color),
        box("Hand", (0, -body.forearm - body.hand[1] / 2, 0), body.hand, look.skin, children=None),
    ] + [obj("Fingers", (0, -body.forearm, 0), children=fingers)]
    if not bare:
        # A ragged cuff: the cloth ends short of the wrist.
        forearm_kids.append(box("Cuff", (s * 0.005, -body.forearm * 0.62, 0.0),
                                (body.forearm_d * 1.15, 0.05, body.forearm_d * 1.1), shade(sleeve, 0.75), (0, 0, 8 * s)))
        forearm_kids.append(limb("Wrist", (0, -body.forearm * 0.66, 0), (0, -body.forearm, 0), body.forearm_d * 0.8,
                                 look.skin))
    else:
        forearm_kids.append(box("Wound", (0, -body.forearm * 0.4, body.forearm_d * 0.4), (0.05, 0.09, 0.02), BLOOD))
    if hand_extra:
        forearm_kids += hand_extra
    upper = [limb("UpperArm", (0, 0, 0), (0, -body.upper_arm, 0), body.arm_d, sleeve),
             obj("Elbow_%s_jnt" % side, (0, -body.upper_arm, 0), (gait.elbow, 0, 0), children=forearm_kids)]
    if upper_extra:
        upper += upper_extra
    return obj("Shoulder_%s_jnt" % side, (s * body.shoulder_w, body.shoulder_h, 0), (reach, 0, -s * gait.spread),
               children=upper)


def leg(side, body, look, leg_extra=None):
    s = -1 if side == "L" else 1
    shin_kids = [
        limb("Shin", (0, 0, 0), (0, -body.shin, 0), body.shin_d, look.pants),
        box("Boot", (0, -body.shin - body.foot[1] * 0.1, body.foot[2] * 0.22), body.foot, look.boots),
        box("Ankle", (0, -body.shin + 0.06, 0), (body.shin_d * 1.1, 0.12, body.shin_d * 1.1), look.boots),
    ]
    kids = [limb("Thigh", (0, 0, 0), (0, -body.thigh, 0), body.thigh_d, look.pants),
            obj("Knee_%s_jnt" % side, (0, -body.thigh, 0), children=shin_kids)]
    if leg_extra:
        kids += leg_extra(side)
    return obj("Hip_%s_jnt" % side, (s * body.hip_w, -0.04, 0), children=kids)


def figure(name, body, look, gait, torso_extra=(), head_extra=(), pelvis_extra=(), hand_extra=None,
           leg_extra=None, upper_extra=None, mound=True, colliders=True, animator=None, far_split=None):
    tx, ty, tz = body.torso
    head = obj("Head_jnt", (0, body.neck_h, 0.02), (-gait.hunch * 0.6, 0, 0), children=[
        obj("Head", comps=[{"type": "SphereCollider", "radius": body.head_d,
                            "center": r([0, 0.06 + body.head[1] * 0.5, 0.01])}] if colliders else None,
            children=head_parts(body, look, list(head_extra)))])
    spine = obj("Spine_jnt", (0, 0.08, 0), (gait.hunch, 0, 0), children=[
        box("Torso", (0, ty / 2, 0), body.torso, look.shirt),
        box("Chest", (0, ty * 0.78, 0), (tx + body.torso_taper, ty * 0.36, tz * 1.02), look.shirt),
        box("Collar", (0, ty - 0.01, 0), (tx * 0.45, 0.05, tz * 0.8), shade(look.skin, 0.85)),
    ] + list(torso_extra) + [
        head,
        arm("L", body, look, gait.reach_l if gait.reach_l is not None else gait.reach, gait,
            hand_extra("L") if hand_extra else None, upper_extra("L") if upper_extra else None),
        arm("R", body, look, gait.reach_r if gait.reach_r is not None else gait.reach, gait,
            hand_extra("R") if hand_extra else None, upper_extra("R") if upper_extra else None),
    ])
    hips = obj("Hips_jnt", (0, body.hip_h, 0), children=[
        box("Pelvis", (0, 0, 0), body.pelvis, look.pants),
        box("Belt", (0, body.pelvis[1] * 0.45, 0), (body.pelvis[0] * 1.04, 0.05, body.pelvis[2] * 1.06),
            shade(look.pants, 0.6)),
    ] + list(pelvis_extra) + [spine, leg("L", body, look, leg_extra), leg("R", body, look, leg_extra)])
    children = [obj("Root_jnt", children=[hips])]
    if mound:
        # Broken ground around the figure while it rises; scaled to nothing at rest.
        children.append(obj("Mound_jnt", scale=(0, 0, 0), children=[
            cyl("Dirt", (0, 0.02, 0), (1.3, 1.1), 0.06, "#3B3026"),
            cyl("Hole", (0, 0.035, 0), (0.75, 0.6), 0.05, "#1A1511"),
        ] + [box("Clod%d" % i, (math.cos(a) * 0.62, 0.06, math.sin(a) * 0.52), (0.16, 0.1, 0.12), "#4A3B2C",
                 (0, math.degrees(a) * 1.7, 12)) for i, a in enumerate([0.3, 1.4, 2.2, 3.3, 4.1, 5.2])]))
        children.append(obj("Dust", (0, 0.1, 0), comps=[{
            "type": "ParticleEmitter", "kind": "Smoke", "loop": False, "burst": 6, "rate": 9, "duration": 1.3,
            "lifetime": 1.4, "speed": 0.9, "spread": 50, "gravity": -0.2, "startSize": 0.35, "endSize": 1.1,
            "startColor": col("#5A4A3A")[:3] + [0.7], "endColor": col("#4A3E33")[:3] + [0.0]}]))
    if colliders:
        # The line trigger: TriggerCom takes the zombie off the field when it meets "CrossLine".
        children.append(obj("Trigger", (0, 0, 0.12), comps=[{
            "type": "BoxCollider", "isTrigger": True, "center": [0, 0.9, 0],
            "size": r([body.pelvis[0] + 0.2, 0.8, 0.5])}, {"type": "TriggerCom"}]))
    if colliders:
        add_far_figure(children[0], look, far_split or {})
    comps = []
    if animator:
        comps.append(animator)
        if colliders:
            comps.append({"type": "ZombieGait", "pace": gait.pace})
    if colliders:
        height = body.hip_h + body.neck_h * 0.8
        comps.append({"type": "CapsuleCollider", "radius": r(max(body.pelvis[0], body.torso[0]) * 0.62),
                      "height": r(height), "center": r([0, height / 2, 0.05])})
        # Seen small, the figure draws its far boxes instead of its parts. Under 100 px
        # tall (about 21 m) the boxes pass for the figure; by 150 px they read as boxes.
        comps.append({"type": "LodGroup", "height": r(height), "coarseBelowPixels": 100})
    # Every part of a zombie on its layer: they act on the line alone.
    return obj(name, comps=comps, children=children, layer="Zombie" if colliders else None)


# --- the far figure ---------------------------------------------------------------

# The segment box each joint carries: (name, the Look colour it is drawn in).
_SEGMENTS = {"Head_jnt": ("FarHead", "skin"), "Spine_jnt": ("FarTorso", "shirt"),
             "Shoulder_L_jnt": ("FarUpperArm_L", "sleeve"), "Shoulder_R_jnt": ("FarUpperArm_R", "sleeve"),
             "Elbow_L_jnt": ("FarForearm_L", "forearm_L"), "Elbow_R_jnt": ("FarForearm_R", "forearm_R"),
             "Hips_jnt": ("FarPelvis", "pants"), "Hip_L_jnt": ("FarThigh_L", "pants"),
             "Hip_R_jnt": ("FarThigh_R", "pants"), "Knee_L_jnt": ("FarShin_L", "pants"),
             "Knee_R_jnt": ("FarShin_R", "pants")}


def _affine(node):
    t = node.get("transform", {})
    m = euler_matrix(t.get("rotation", [0, 0, 0]))
    sc = t.get("scale", [1, 1, 1])
    return [[m[i][j] * sc[j] for j in range(3)] for i in range(3)], list(t.get("position", [0, 0, 0]))


def _then(a, b):
    """a after b: b's space into a's parent's."""
    (ma, ta), (mb, tb) = a, b
    m = [[sum(ma[i][k] * mb[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return m, [sum(ma[i][k] * tb[k] for k in range(3)) + ta[i] for i in range(3)]


def _corners(space, kind):
    """Points whose bounds are the part's own bounds in `space` (tight for round
    parts, which a box around them in their own frame would overstate once turned)."""
    m, t = space
    axis = [[m[i][j] for i in range(3)] for j in range(3)]  # the local axes in `space`
    half = [[c * 0.5 for c in a] for a in axis]

    def spread(centre, axes):
        # the bounds of the ellipse or ellipsoid with these half-axes about `centre`
        e = [math.sqrt(sum(a[i] ** 2 for a in axes)) for i in range(3)]
        return [[centre[i] + sx * e[i] for i in range(3)] for sx in (-1, 1)]
    if kind == "Box":
        return [[t[i] + sx * half[0][i] + sy * half[1][i] + sz * half[2][i] for i in range(3)]
                for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    if kind == "Sphere":
        return spread(t, half)
    # Capsule: half-spheres about y = +-0.5; Cylinder: discs at y = +-1.
    end = 0.5 if kind == "Capsule" else 1.0
    axes = half if kind == "Capsule" else [half[0], half[2]]
    out = []
    for sy in (-1, 1):
        out += spread([t[i] + sy * end * axis[1][i] for i in range(3)], axes)
    return out


def _joint_parts(joint):
    """The meshes a joint moves itself (not through a joint below it), each with its
    bounding points and its space, both in the joint's space."""
    out = []

    def walk(node, space):
        for c in node.get("children", []):
            if c["name"].endswith("_jnt"):
                continue
            sp = _then(space, _affine(c))
            for comp in c.get("components", []):
                if comp["type"] == "MeshRenderer":
                    out.append((c["name"], comp, _corners(sp, comp["kind"]), sp))
            walk(c, sp)
    walk(joint, ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0]))
    return out


def _far_part(part):
    part["components"][0]["lod"] = "far"
    return part


def _bounds(points):
    return [min(p[i] for p in points) for i in range(3)], [max(p[i] for p in points) for i in range(3)]


def _bounds_box(name, points, color):
    lo, hi = _bounds(points)
    return _far_part(box(name, [(lo[i] + hi[i]) / 2 for i in range(3)], [hi[i] - lo[i] for i in range(3)], color))


DECAL = 0.021  # a box this thin is paint on a body (a stain, a stripe, a tear)
LIFT = 0.003   # how far a decal stands off the far box it is moved onto


def _on_surface(name, space, color, lo, hi):
    """A decal's box as a quad (two triangles, not a box's twelve) moved along its thin
    axis onto the face of the box lo..hi it lies on, facing out."""
    m, t = space
    size = [math.sqrt(sum(m[i][j] ** 2 for i in range(3))) for j in range(3)]
    thin = size.index(min(size))
    axes = [[m[i][j] / size[j] for i in range(3)] for j in range(3)]
    k = max(range(3), key=lambda i: abs(axes[thin][i]))
    out = 1 if t[k] >= (lo[k] + hi[k]) / 2 else -1
    at = list(t)
    at[k] = (hi[k] if out > 0 else lo[k]) + out * LIFT
    a, b = [j for j in range(3) if j != thin]
    x, y = axes[a], axes[b]
    z = [x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]]
    if z[k] * out > 0:  # a quad faces its -Z
        x = [-c for c in x]
        z = [-c for c in z]
    return _far_part(part(name, "Quad", at, (size[a], size[b], 1), color, euler_from_axes(x, y, z)))


def _copy_box(name, space, color):
    m, t = space
    size = [math.sqrt(sum(m[i][j] ** 2 for i in range(3))) for j in range(3)]
    axes = [[m[i][j] / size[j] for i in range(3)] for j in range(3)]
    return _far_part(box(name, t, size, color, euler_from_axes(*axes)))


def add_far_figure(root, look, split):
    """Marks the detailed parts under `root` near-only and hangs a far box on each
    segment joint, the bounds of that joint's own parts in one of the figure's main
    colours. Glowing parts stay at both levels (they are what reads from afar); bone
    bits sticking out are left out of the bounds. `split` names parts that get a box
    of their own in their own colour (a hard hat, a vest, a club, a hump: a lone box
    keeps its turn, whose bounds would overstate it)."""
    palette = {"skin": look.skin, "shirt": look.shirt, "sleeve": look.sleeve or look.shirt, "pants": look.pants}
    for side in ("L", "R"):
        bare = look.torn_sleeve in (side, "both")
        palette["forearm_" + side] = look.skin if bare else palette["sleeve"]
    bone = col(BONE)

    def visit(node):
        name = node["name"]
        if name in _SEGMENTS:
            seg, colour = _SEGMENTS[name]
            side = seg[-2:] if seg.endswith(("_L", "_R")) else ""
            groups, own_colors, alone, decals, sockets = {}, {}, {}, [], []
            for part, comp, pts, space in _joint_parts(node):
                if comp.get("emissive") or comp["color"] == bone or part == "Neck":
                    continue  # glows stay at both levels; bone spikes and the neck (in the collar) add no body
                size = sorted(math.sqrt(sum(space[0][i][j] ** 2 for i in range(3))) for j in range(3))
                if part not in split and comp["kind"] == "Box" and size[0] <= DECAL and size[1] >= 3 * size[0]:
                    decals.append((part, comp, space))
                    continue
                if comp["kind"] == "Sphere" and comp["color"] == col(SOCKET):
                    sockets.extend(pts)  # the dark eyes, one band across the far face
                    continue
                key = split[part] + side if part in split else seg
                if key != seg:
                    own_colors.setdefault(key, comp["color"])
                    alone[key] = None if key in groups else (comp, space)
                groups.setdefault(key, []).extend(pts)
            band = _bounds(sockets) if sockets else None
            for key, pts in groups.items():
                if band and key != seg:
                    # Headgear sits above the eyes: a round hat's box would come down over them.
                    pts = [p if p[1] >= band[1][1] else [p[0], band[1][1], p[2]] for p in pts]
                c = own_colors.get(key) or col(palette[colour])
                if alone.get(key) and alone[key][0]["kind"] == "Box":
                    far = _copy_box(key, alone[key][1], c)
                else:
                    far = _bounds_box(key, pts, c)
                node.setdefault("children", []).append(far)
            if seg in groups:
                lo, hi = _bounds(groups[seg])
                for part, comp, space in decals:
                    node["children"].append(_on_surface("Far" + part, space, comp["color"], lo, hi))
                if band:
                    slo, shi = band
                    eyes = ([[shi[0] - slo[0], 0, 0], [0, shi[1] - slo[1], 0], [0, 0, 0.01]],
                            [(slo[0] + shi[0]) / 2, (slo[1] + shi[1]) / 2, hi[2]])
                    node["children"].append(_on_surface("FarEyes", eyes, col(SOCKET), lo, hi))
        for c in node.get("children", []):
            for comp in c.get("components", []):
                if comp["type"] == "MeshRenderer" and not comp.get("emissive") and "lod" not in comp:
                    comp["lod"] = "near"
            visit(c)
    visit(root)


# --- motion ---------------------------------------------------------------------


def walk_pose(u, body, gait):
    """Joint (position, rotation) of the shamble at normalised time u."""
    p = 2 * math.pi * u
    sp, cp = math.sin(p), math.cos(p)
    limp = gait.limp
    reach_l = gait.reach_l if gait.reach_l is not None else gait.reach
    reach_r = gait.reach_r if gait.reach_r is not None else gait.reach
    swing_l = gait.swing
    swing_r = gait.swing * (1 - 0.45 * limp)
    # Hips lowest when the legs are spread; a limp dips them further on the right leg.
    dip = gait.bob * abs(sp) + limp * 0.05 * max(0.0, -sp)
    pose = {
        "Root_jnt": ([0, 0, 0], [0, 0, 0]),
        "Hips_jnt": ([0, body.hip_h - dip, 0], [0, gait.twist * sp, gait.roll * sp + limp * 6 * max(0.0, -sp)]),
        "Spine_jnt": ([0, 0.08, 0], [gait.hunch + 3 * math.sin(2 * p), -gait.twist * 1.2 * sp, -gait.roll * 0.8 * sp]),
        "Head_jnt": ([0, body.neck_h, 0.02], [-gait.hunch * 0.6 + 4 * math.sin(2 * p + 1), 5 * sp,
                                              gait.head_tilt + 5 * math.sin(p + 0.7)]),
        "Jaw_jnt": (None, [gait.jaw * (0.5 + 0.5 * math.sin(2 * p + 0.4)), 0, 0]),
        "Shoulder_L_jnt": ([-body.shoulder_w, body.shoulder_h, 0],
                           [reach_l + gait.arm_sway * sp, 0, gait.spread + 3 * cp]),
        "Shoulder_R_jnt": ([body.shoulder_w, body.shoulder_h, 0],
                           [reach_r - gait.arm_sway * sp, 0, -gait.spread + 3 * cp]),
        "Elbow_L_jnt": ([0, -body.upper_arm, 0], [gait.elbow + 6 * sp, 0, 0]),
        "Elbow_R_jnt": ([0, -body.upper_arm, 0], [gait.elbow - 6 * sp, 0, 0]),
        "Hip_L_jnt": ([-body.hip_w, -0.04, 0], [-swing_l * sp, 0, 0]),
        "Hip_R_jnt": ([body.hip_w, -0.04, 0], [swing_r * sp, 0, 0]),
        "Knee_L_jnt": ([0, -body.thigh, 0], [6 + gait.knee * max(0.0, cp) ** 1.5, 0, 0]),
        "Knee_R_jnt": ([0, -body.thigh, 0], [6 + gait.knee * (1 - 0.8 * limp) * max(0.0, -cp) ** 1.5, 0, 0]),
    }
    return pose


ROT_TOL = 0.4    # degrees
POS_TOL = 0.002  # metres


def finish(joints, rest):
    """Reduces every track; drops position tracks that never leave the rest place."""
    out = {}
    for j, tr in joints.items():
        t = {}
        if "position" in tr:
            pos = reduce_keys(tr["position"], POS_TOL)
            if not (len(pos) == 1 and j in rest and all(abs(a - b) < 1e-6 for a, b in zip(pos[0][1], rest[j]))):
                t["position"] = pos
        if "rotation" in tr:
            t["rotation"] = reduce_keys(tr["rotation"], ROT_TOL)
        if "scale" in tr:
            t["scale"] = reduce_keys(tr["scale"], 0.002)
        out[j] = t
    return out


def rest_positions(pose):
    return {j: v[0] for j, v in pose.items() if v[0] is not None}


def tracks_from(pose_fn, duration, samples):
    """Animator joints from a pose function of normalised time."""
    joints = {}
    for j in JOINTS:
        pos = keys(lambda u: pose_fn(u)[j][0], duration, samples) if pose_fn(0)[j][0] is not None else None
        rot = keys(lambda u: pose_fn(u)[j][1], duration, samples)
        joints[j] = {"rotation": rot}
        if pos is not None:
            joints[j]["position"] = pos
    return finish(joints, rest_positions(pose_fn(0)))


def timed_tracks(frames, step=0.05, rest=None):
    """Animator joints from [(t, pose), ...] with eased in-betweens."""
    joints = {}
    for j in JOINTS:
        rots = [(t, p[j][1]) for t, p in frames]
        joints[j] = {"rotation": smooth_timeline(rots, step)}
        if frames[0][1][j][0] is not None:
            joints[j]["position"] = smooth_timeline([(t, p[j][0]) for t, p in frames], step)
    return finish(joints, rest or {})


def posed(base, **changes):
    """A copy of a pose with some joints changed: name=(pos or None to keep, rot)."""
    out = {k: (list(v[0]) if v[0] is not None else None, list(v[1])) for k, v in base.items()}
    for k, (pos, rot) in changes.items():
        p0, r0 = out[k]
        out[k] = (list(pos) if pos is not None else p0, list(rot) if rot is not None else r0)
    return out


def born_frames(body, gait):
    stand = walk_pose(0, body, gait)
    h, sh, sw = body.hip_h, body.shoulder_h, body.shoulder_w
    buried = posed(stand, Root_jnt=([0, -h - body.neck_h - 0.3, 0], [-8, 0, 0]),
                   Spine_jnt=(None, [-5, 0, 0]), Head_jnt=(None, [-25, 0, 6]),
                   Shoulder_L_jnt=(None, [-172, 0, 10]), Shoulder_R_jnt=(None, [-165, 0, -12]),
                   Elbow_L_jnt=(None, [-10, 0, 0]), Elbow_R_jnt=(None, [-25, 0, 0]),
                   Hip_L_jnt=(None, [0, 0, 0]), Hip_R_jnt=(None, [0, 0, 0]),
                   Knee_L_jnt=(None, [10, 0, 0]), Knee_R_jnt=(None, [10, 0, 0]))
    claw = posed(buried, Root_jnt=([0, -h - 0.35, 0], [-4, 0, 0]), Head_jnt=(None, [-10, 0, -8]),
                 Shoulder_L_jnt=(None, [-140, 0, 20]), Shoulder_R_jnt=(None, [-175, 0, -6]),
                 Elbow_L_jnt=(None, [-45, 0, 0]), Elbow_R_jnt=(None, [-5, 0, 0]),
                 Jaw_jnt=(None, [28, 0, 0]))
    haul = posed(claw, Root_jnt=([0, -h * 0.55, 0.05], [6, 0, 0]), Spine_jnt=(None, [45, 0, 5]),
                 Head_jnt=(None, [-30, 0, 10]),
                 Shoulder_L_jnt=(None, [-55, 0, 25]), Shoulder_R_jnt=(None, [-70, 0, -25]),
                 Elbow_L_jnt=(None, [-30, 0, 0]), Elbow_R_jnt=(None, [-20, 0, 0]),
                 Hip_L_jnt=(None, [-60, 0, 0]), Hip_R_jnt=(None, [-20, 0, 0]),
                 Knee_L_jnt=(None, [80, 0, 0]), Knee_R_jnt=(None, [60, 0, 0]), Jaw_jnt=(None, [8, 0, 0]))
    rise = posed(haul, Root_jnt=([0, -0.12, 0.02], [2, 0, 0]), Spine_jnt=(None, [gait.hunch + 18, 0, -4]),
                 Head_jnt=(None, [-gait.hunch, 0, -6]),
                 Shoulder_L_jnt=(None, [-60, 0, 12]), Shoulder_R_jnt=(None, [-50, 0, -12]),
                 Hip_L_jnt=(None, [-25, 0, 0]), Hip_R_jnt=(None, [-5, 0, 0]),
                 Knee_L_jnt=(None, [40, 0, 0]), Knee_R_jnt=(None, [22, 0, 0]), Jaw_jnt=(None, [30, 0, 0]))
    return [(0.0, buried), (0.35, claw), (0.8, haul), (1.3, rise), (1.75, stand), (1.8, stand)]


def dead_frames(body, gait, forward=False):
    stand = walk_pose(0.25, body, gait)
    sign = 1 if forward else -1
    jolt = posed(stand, Spine_jnt=(None, [gait.hunch - 25 * (-sign), 0, 8]), Head_jnt=(None, [-35 * (-sign), 0, -12]),
                 Shoulder_L_jnt=(None, [-120, 0, 30]), Shoulder_R_jnt=(None, [-95, 0, -35]),
                 Jaw_jnt=(None, [35, 0, 0]))
    buckle = posed(jolt, Root_jnt=([0, -0.22, 0], [sign * 12, 12, 0]), Hips_jnt=(None, [0, 10, 6]),
                   Knee_L_jnt=(None, [55, 0, 0]), Knee_R_jnt=(None, [35, 0, 0]),
                   Hip_L_jnt=(None, [-30, 0, 0]), Hip_R_jnt=(None, [-15, 0, 0]))
    down_y = 0.12 if not forward else 0.1
    fall = posed(buckle, Root_jnt=([0, down_y, 0], [sign * 84, 20, 0]),
                 Spine_jnt=(None, [gait.hunch * 0.3, 0, 10]), Head_jnt=(None, [10 * sign, 25, 10]),
                 Shoulder_L_jnt=(None, [-165 if not forward else -20, 0, 45]),
                 Shoulder_R_jnt=(None, [-140 if not forward else -30, 0, -50]),
                 Elbow_L_jnt=(None, [-20, 0, 0]), Elbow_R_jnt=(None, [-40, 0, 0]),
                 Knee_L_jnt=(None, [25, 0, 0]), Knee_R_jnt=(None, [10, 0, 0]),
                 Hip_L_jnt=(None, [-10, 0, 0]), Hip_R_jnt=(None, [5, 0, 0]), Jaw_jnt=(None, [40, 0, 0]))
    bounce = posed(fall, Root_jnt=([0, down_y + 0.06, 0], [sign * 78, 20, 0]))
    lie = posed(fall, Root_jnt=([0, down_y, 0], [sign * 86, 20, 0]), Head_jnt=(None, [15 * sign, 35, 14]))
    sunk = posed(lie, Root_jnt=([0, -0.55, 0], [sign * 88, 20, 0]))
    return [(0.0, stand), (0.12, jolt), (0.45, buckle), (0.95, fall), (1.1, bounce), (1.3, lie), (2.1, lie),
            (2.85, sunk)]


def zombie_animator(body, gait, fall_forward=False):
    cycle = gait.cycle
    move = {"name": "Move", "length": r(cycle), "loop": True,
            "joints": tracks_from(lambda u: walk_pose(u, body, gait), cycle, 16)}
    rest = rest_positions(walk_pose(0, body, gait))
    born = {"name": "Born", "length": 1.8, "loop": False, "joints": timed_tracks(born_frames(body, gait), rest=rest)}
    born["joints"]["Mound_jnt"] = {"scale": [[0, [1, 1, 1]], [1.35, [1, 1, 1]], [1.8, [0, 0, 0]]]}
    dead = {"name": "Dead0", "length": 2.85, "loop": False,
            "joints": timed_tracks(dead_frames(body, gait, fall_forward), rest=rest)}
    return {"type": "Animator", "defaultState": "Born", "states": [born, move, dead]}


# --- the five zombies -------------------------------------------------------------


def rag(name, pos, size, color, tilt=0):
    return box(name, pos, size, color, (tilt, 0, tilt * 0.6))


def worker():
    body = Body()
    look = Look(shirt="#5B6470", sleeve="#5B6470", pants="#3C4150", skin="#7E8E68", torn_sleeve="L",
                boots="#3A2C20")
    gait = Gait(pace=1.2, cycle=1.05, hunch=24, limp=0.8, reach=-72, reach_r=-84, head_tilt=14, roll=7, swing=25)
    tx, ty, tz = body.torso
    vest = "#A8642A"  # faded hi-vis orange
    torso = [
        box("Vest", (0, ty * 0.55, 0), (tx * 1.04, ty * 0.72, tz * 1.06), vest),
        box("VestStripe", (0, ty * 0.45, tz * 0.535), (tx * 1.05, 0.04, 0.01), "#C7C2A8"),
        box("VestStripeB", (0, ty * 0.45, -tz * 0.535), (tx * 1.05, 0.04, 0.01), "#C7C2A8"),
        box("Stain", (tx * 0.15, ty * 0.62, tz * 0.54), (0.12, 0.16, 0.01), BLOOD),
        box("Tear", (-tx * 0.2, ty * 0.25, tz * 0.54), (0.1, 0.08, 0.01), shade(look.skin, 0.7)),
        rag("Hem1", (-tx * 0.3, 0.0, tz * 0.3), (0.1, 0.1, 0.03), look.shirt, 8),
        rag("Hem2", (tx * 0.25, -0.02, tz * 0.32), (0.08, 0.14, 0.03), look.shirt, -6),
    ]
    hat = [
        sphere("HardHat", (0.02, 0.06 + body.head[1] * 0.86, 0), (0.28, 0.16, 0.3), "#B8962E", (0, 0, 14)),
        box("HatBrim", (0.02, 0.06 + body.head[1] * 0.8, 0.05), (0.3, 0.02, 0.34), "#A3842A", (0, 0, 14)),
    ]
    return "Zombie_Worker", figure("Zombie_Worker", body, look, gait, torso, hat,
                                   animator=zombie_animator(body, gait),
                                   far_split={"HardHat": "FarHat", "HatBrim": "FarHatBrim", "Vest": "FarVest"})


def soldier():
    body = Body(torso=(0.44, 0.52, 0.27), shoulder_w=0.26)
    camo = "#4D5638"
    look = Look(shirt=camo, pants="#464E35", skin="#7A8C66", boots="#24211D", torn_sleeve="R")
    gait = Gait(pace=1.55, cycle=0.95, hunch=14, reach=-82, reach_l=-88, arm_sway=10, swing=24, head_tilt=6, twist=4)
    tx, ty, tz = body.torso
    torso = [
        box("Vest", (0, ty * 0.58, 0), (tx * 1.08, ty * 0.62, tz * 1.18), "#3C4230"),
        box("Pouch1", (-tx * 0.25, ty * 0.42, tz * 0.62), (0.1, 0.1, 0.06), "#343A29"),
        box("Pouch2", (0, ty * 0.42, tz * 0.62), (0.1, 0.1, 0.06), "#343A29"),
        box("Pouch3", (tx * 0.25, ty * 0.42, tz * 0.62), (0.1, 0.1, 0.06), "#343A29"),
        box("Patch1", (-tx * 0.3, ty * 0.2, tz * 0.52), (0.12, 0.1, 0.01), "#3A4230"),
        box("Patch2", (tx * 0.2, ty * 0.12, tz * 0.52), (0.1, 0.07, 0.01), "#5C6444"),
        box("Wound", (tx * 0.12, ty * 0.78, tz * 0.6), (0.1, 0.12, 0.02), BLOOD),
        box("Pack", (0, ty * 0.55, -tz * 0.8), (tx * 0.8, ty * 0.6, 0.16), "#3A4029"),
    ]
    helmet = [
        sphere("Helmet", (0, 0.06 + body.head[1] * 0.74, -0.01), (0.3, 0.22, 0.32), "#454E33"),
        box("HelmetRim", (0, 0.06 + body.head[1] * 0.62, -0.01), (0.31, 0.03, 0.33), "#3A422B"),
        box("Strap", (0.11, 0.06 + body.head[1] * 0.3, 0.02), (0.015, 0.14, 0.02), "#2C2C24", (0, 0, -8)),
    ]
    return "Zombie_Soldier", figure("Zombie_Soldier", body, look, gait, torso, helmet,
                                    animator=zombie_animator(body, gait),
                                    far_split={"Helmet": "FarHelmet", "HelmetRim": "FarHelmetRim", "Vest": "FarVest"})


def civilian():
    body = Body(torso=(0.4, 0.5, 0.23), shoulder_w=0.24, head=(0.22, 0.26, 0.24))
    look = Look(shirt="#8E8A7C", sleeve="#8E8A7C", pants="#34486A", skin="#86927A", boots="#2E2822",
                torn_sleeve="both")
    # One arm hangs and swings; the other reaches.
    gait = Gait(pace=1.35, cycle=1.0, hunch=28, reach=-80, reach_l=-18, arm_sway=12, head_tilt=-16, roll=8, twist=9,
                spread=8, jaw=20)
    tx, ty, tz = body.torso
    torso = [
        box("Tie", (0.0, ty * 0.62, tz * 0.52), (0.05, ty * 0.5, 0.012), "#6A1E1E", (0, 0, 10)),
        box("Stain1", (-tx * 0.18, ty * 0.35, tz * 0.51), (0.16, 0.2, 0.01), BLOOD),
        box("Stain2", (tx * 0.22, ty * 0.75, tz * 0.51), (0.08, 0.08, 0.01), BLOOD_DARK),
        box("Rip", (tx * 0.1, ty * 0.15, tz * 0.51), (0.14, 0.1, 0.01), look.skin),
        box("Ribs", (tx * 0.1, ty * 0.16, tz * 0.515), (0.1, 0.015, 0.01), BONE),
        rag("Shirttail", (tx * 0.2, -0.04, tz * 0.2), (0.14, 0.12, 0.03), look.shirt, 10),
    ]
    hair = [
        sphere("Hair", (0.0, 0.06 + body.head[1] * 0.7, -0.03), (0.25, 0.2, 0.26), "#2E241C"),
        box("HairTuft", (-0.06, 0.06 + body.head[1] * 0.95, 0.02), (0.08, 0.06, 0.1), "#2E241C", (20, 0, 30)),
    ]
    return "Zombie_Civilian", figure("Zombie_Civilian", body, look, gait, torso, hair,
                                     animator=zombie_animator(body, gait),
                                     far_split={"Hair": "FarHair", "HairTuft": "FarHair"})


def brute():
    body = Body(hip_h=0.92, pelvis=(0.44, 0.24, 0.28), torso=(0.62, 0.56, 0.38), torso_taper=0.14,
                shoulder_w=0.42, shoulder_h=0.5, upper_arm=0.36, forearm=0.36, arm_d=0.19, forearm_d=0.17,
                hand=(0.14, 0.16, 0.08), hip_w=0.14, thigh_d=0.21, shin_d=0.17, foot=(0.15, 0.1, 0.3),
                neck_h=0.58, head=(0.22, 0.24, 0.24), head_d=0.16)
    look = Look(shirt="#6A765A", sleeve="#6A765A", skin="#6A765A", skin_dark="#4A553F", pants="#3D3A34",
                boots="#2A2520", torn_sleeve="both")
    gait = Gait(pace=1.05, cycle=1.15, hunch=34, reach=-58, reach_r=-66, arm_sway=14, spread=18, elbow=-30, swing=20,
                knee=30, bob=0.06, roll=8, twist=8, head_tilt=4, jaw=22)
    tx, ty, tz = body.torso
    torso = [
        # Bare chest: dark wounds and bone where it has split.
        box("Pec", (0, ty * 0.72, tz * 0.5), (tx * 0.8, ty * 0.22, 0.04), shade(look.skin, 0.9)),
        box("Gash", (-tx * 0.15, ty * 0.45, tz * 0.51), (0.2, 0.14, 0.02), BLOOD_DARK),
        box("Rib1", (-tx * 0.15, ty * 0.49, tz * 0.52), (0.16, 0.018, 0.015), BONE),
        box("Rib2", (-tx * 0.15, ty * 0.43, tz * 0.52), (0.15, 0.018, 0.015), BONE),
        box("Scar", (tx * 0.22, ty * 0.3, tz * 0.51), (0.04, 0.2, 0.01), BLOOD, (0, 0, 25)),
        box("Hump", (0, ty * 0.85, -tz * 0.35), (tx * 0.7, ty * 0.4, tz * 0.5), shade(look.skin, 0.85), (20, 0, 0)),
        box("Spike1", (-0.08, ty * 1.0, -tz * 0.5), (0.04, 0.16, 0.04), BONE, (-35, 0, 10)),
        box("Spike2", (0.09, ty * 0.92, -tz * 0.55), (0.04, 0.13, 0.04), BONE, (-40, 0, -12)),
        box("Strap", (0, ty * 0.55, 0), (tx * 1.02, 0.06, tz * 1.04), "#3D3328", (0, 0, 30)),
    ]
    pelvis = [box("Rags", (0, -0.1, tz * 0.05), (body.pelvis[0] * 1.1, 0.12, body.pelvis[2] * 1.1), "#4A4236")]
    head = [box("Scalp", (0, 0.06 + body.head[1] * 0.92, -0.01), (0.2, 0.05, 0.22), look.skin_dark)]

    def knuckles(side):
        return [box("Knuckles", (0, -body.forearm - body.hand[1] * 0.9, 0.0), (0.16, 0.06, 0.1),
                    shade(look.skin, 0.8))]
    return "Zombie_Brute", figure("Zombie_Brute", body, look, gait, torso, head, pelvis, hand_extra=knuckles,
                                  animator=zombie_animator(body, gait),
                                  far_split={"Hump": "FarHump", "Chest": "FarChest"})


def giant():
    body = Body(hip_h=1.02, pelvis=(0.52, 0.3, 0.36), torso=(0.74, 0.66, 0.5), torso_taper=0.2,
                shoulder_w=0.5, shoulder_h=0.62, upper_arm=0.42, forearm=0.46, arm_d=0.22, forearm_d=0.2,
                hand=(0.18, 0.2, 0.1), hip_w=0.17, thigh=0.48, shin=0.46, thigh_d=0.26, shin_d=0.22,
                foot=(0.2, 0.12, 0.36), neck_h=0.66, head=(0.26, 0.28, 0.28), head_d=0.19)
    look = Look(shirt="#5E6A52", sleeve="#5E6A52", skin="#5E6A52", skin_dark="#434C3A", pants="#332E2A",
                boots="#231E1A", torn_sleeve="both")
    gait = Gait(pace=0.48, cycle=2.4, hunch=30, reach=-40, reach_r=-20, arm_sway=12, spread=22, elbow=-25, swing=17,
                knee=26, bob=0.08, roll=6, twist=7, head_tilt=6, jaw=18)
    tx, ty, tz = body.torso
    glow = "#D8552A"
    torso = [
        box("Belly", (0, ty * 0.3, tz * 0.25), (tx * 0.9, ty * 0.5, tz * 0.8), shade(look.skin, 1.05)),
        box("Hump", (0, ty * 0.9, -tz * 0.3), (tx * 0.9, ty * 0.5, tz * 0.6), shade(look.skin, 0.85), (25, 0, 0)),
        # Glowing splits: the boss reads from the far end of the street.
        box("Split1", (-tx * 0.2, ty * 0.55, tz * 0.66), (0.08, 0.3, 0.02), glow, (0, 0, 12), emissive=True),
        box("Split2", (tx * 0.25, ty * 0.35, tz * 0.66), (0.06, 0.2, 0.02), glow, (0, 0, -18), emissive=True),
        box("Split3", (tx * 0.05, ty * 0.8, tz * 0.4), (0.16, 0.04, 0.02), glow, emissive=True),
        box("Chain", (0, ty * 0.6, 0), (tx * 1.05, 0.05, tz * 1.05), "#4C4C4E", (0, 0, -32)),
        box("Chain2", (0, ty * 0.35, 0), (tx * 1.05, 0.05, tz * 1.05), "#4C4C4E", (0, 0, 28)),
    ] + [box("Spine%d" % i, (0, ty * (0.55 + i * 0.16), -tz * 0.62), (0.07, 0.2, 0.07), BONE, (-45, 0, 0))
         for i in range(4)]
    pelvis = [box("Loincloth", (0, -0.16, body.pelvis[2] * 0.45), (0.3, 0.3, 0.04), "#3E342A"),
              box("Rags", (0, -0.08, 0), (body.pelvis[0] * 1.08, 0.14, body.pelvis[2] * 1.08), "#3A3128")]
    head = [
        box("Crest", (0, 0.06 + body.head[1] * 0.95, -0.03), (0.06, 0.1, 0.2), BONE),
        sphere("Glow_L", (-body.head[0] * 0.22, 0.06 + body.head[1] * 0.52, body.head[2] * 0.52), (0.05, 0.04, 0.02),
               "#FF6A2A", emissive=True),
        sphere("Glow_R", (body.head[0] * 0.22, 0.06 + body.head[1] * 0.52, body.head[2] * 0.52), (0.05, 0.04, 0.02),
               "#FF6A2A", emissive=True),
    ]

    def club(side):
        # The right arm has grown into a bony club that drags by the legs.
        if side != "R":
            return [box("Claws", (0, -body.forearm - body.hand[1], 0.03), (0.18, 0.1, 0.06), BONE)]
        return [box("Club", (0, -body.forearm - 0.12, 0), (0.36, 0.42, 0.34), shade(look.skin, 0.85), (0, 25, 10)),
                box("ClubBone1", (0.12, -body.forearm - 0.22, 0.12), (0.06, 0.22, 0.06), BONE, (30, 0, -30)),
                box("ClubBone2", (-0.1, -body.forearm - 0.26, 0.1), (0.06, 0.2, 0.06), BONE, (25, 0, 35)),
                box("ClubBone3", (0.0, -body.forearm - 0.32, -0.12), (0.06, 0.2, 0.06), BONE, (-30, 0, 0))]

    def shoulder_pad(side):
        return [box("Growth", (0, 0.05, 0), (0.34, 0.22, 0.34), shade(look.skin, 0.8), (0, 30, 20 if side == "L" else -20)),
                box("Bone", (0, 0.18, -0.04), (0.06, 0.22, 0.06), BONE, (-20, 0, 25 if side == "L" else -25))]
    return "Zombie_Giant", figure("Zombie_Giant", body, look, gait, torso, head, pelvis, hand_extra=club,
                                  upper_extra=shoulder_pad, animator=zombie_animator(body, gait, fall_forward=True),
                                  far_split={"Club": "FarClub", "Growth": "FarGrowth", "Hump": "FarHump",
                                             "Chest": "FarChest"})


ZOMBIES = [worker, soldier, civilian, brute, giant]


# --- the survivor ------------------------------------------------------------------


def survivor(rifle):
    """The standing survivor of the home screen, feet 0.4 above its root (the home
    placement puts the root at height -0.4), facing +Z, a rifle held across the body."""
    body = Body(head=(0.2, 0.24, 0.22), torso=(0.4, 0.52, 0.24), shoulder_w=0.24, head_d=0.15)
    look = Look(skin="#C08A64", skin_dark="#9A6C4E", shirt="#3A4149", sleeve="#3A4149", pants="#4A4A3C",
                boots="#2A231C", torn_sleeve="none")
    gait = Gait(hunch=2, reach=-25, spread=4, elbow=-70)
    tx, ty, tz = body.torso
    orange = "#F1AB3C"
    torso = [
        box("Jacket", (0, ty * 0.5, 0), (tx * 1.06, ty * 1.0, tz * 1.1), "#3A4149"),
        box("Zip", (0, ty * 0.5, tz * 0.56), (0.02, ty * 0.95, 0.01), "#23272C"),
        box("Vest", (0, ty * 0.6, 0), (tx * 1.12, ty * 0.55, tz * 1.22), "#2B3036"),
        box("Pouch1", (-tx * 0.22, ty * 0.5, tz * 0.64), (0.1, 0.09, 0.05), "#23272C"),
        box("Pouch2", (tx * 0.22, ty * 0.5, tz * 0.64), (0.1, 0.09, 0.05), "#23272C"),
        box("Scarf", (0, ty * 0.95, 0.02), (tx * 0.7, 0.1, tz * 1.0), orange),
        box("ScarfTail", (-tx * 0.18, ty * 0.75, tz * 0.56), (0.08, 0.2, 0.02), orange, (0, 0, -10)),
        box("Sling", (0, ty * 0.55, tz * 0.6), (0.04, ty * 1.2, 0.01), "#1E2124", (0, 0, 38)),
        box("Backpack", (0, ty * 0.55, -tz * 0.85), (tx * 0.85, ty * 0.75, 0.2), "#4A4F3A"),
        box("Bedroll", (0, ty * 1.0, -tz * 0.85), (tx * 0.95, 0.1, 0.12), "#6A5A42"),
    ]
    head = [
        sphere("Hair", (0, 0.06 + body.head[1] * 0.72, -0.02), (0.215, 0.16, 0.23), "#2A211A"),
        box("Cap", (0, 0.06 + body.head[1] * 0.9, 0.0), (0.22, 0.07, 0.23), "#4A4F3A"),
        box("CapBill", (0, 0.06 + body.head[1] * 0.86, 0.14), (0.2, 0.02, 0.1), "#40453A"),
    ]

    def holster(side):
        if side != "R":
            return []
        return [box("Holster", (0.06, -0.1, 0.02), (0.06, 0.16, 0.1), "#2A231C")]

    # The rifle rests across the body, grip at the right hip, muzzle up to the left;
    # the hands reach for the grip and the handguard.
    grip = (0.13, 0.06, 0.2)
    muzzle_dir = normalize([-0.55, 0.82, 0.12])
    rot = z_to(muzzle_dir)
    rot[2] = -70
    torso.append(obj("HeldRifle", grip, rot, children=[rifle]))
    reach = body.forearm + body.hand[1] * 0.5
    right = ik_arm([body.shoulder_w, body.shoulder_h, 0], [grip[0] + 0.03, grip[1] - 0.02, grip[2] - 0.02],
                   body.upper_arm, reach, [1, -0.6, -0.4])
    left = ik_arm([-body.shoulder_w, body.shoulder_h, 0], add(list(grip), scale3(muzzle_dir, 0.3)),
                  body.upper_arm, reach, [-1, -0.8, 0])
    gait.arms = (right, left)

    fig = figure("Survivor", body, look, gait, torso, head, leg_extra=holster,
                 mound=False, colliders=False)
    # Human faces: no sockets, real eyes, a mouth at rest.
    for_fix = fig
    _humanise(for_fix, look)
    idle = survivor_animator(body, gait)
    return obj("SA_Character_Survivor_02", rot=(0, 180, 0), comps=[idle],
               children=[obj("Body_jnt", (0, 0.4, 0), children=for_fix["children"])])


def _humanise(node, look):
    for child in node.get("children", []):
        n = child["name"]
        if n in ("EyeSocket_L", "EyeSocket_R"):
            child["components"][0]["color"] = col("#F2EEE6")
            t = child["transform"]
            t["scale"] = [0.045, 0.03, 0.02]
        elif n in ("Eye_L", "Eye_R"):
            child["components"][0]["color"] = col("#2A1E16")
            child["components"][0].pop("emissive", None)
        elif n == "Nose":
            child["components"][0]["color"] = col(look.skin_dark)
        elif n == "Mouth":
            child["components"][0]["color"] = col("#7A4A3A")
        elif n == "Teeth":
            child["components"][0]["color"] = col(look.skin_dark)
        elif n == "Brow":
            child["components"][0]["color"] = col("#2A211A")
            child["transform"]["scale"][1] *= 0.5
        _humanise(child, look)


def survivor_animator(body, gait):
    """Idle breathing: the chest lifts, weight shifts, the head looks about."""
    T = 4.0
    right, left = gait.arms

    def pose(u):
        p = 2 * math.pi * u
        b = math.sin(2 * p)  # two breaths per loop
        return {
            "Root_jnt": ([0, 0, 0], [0, 0, 0]),
            "Hips_jnt": ([0.012 * math.sin(p), body.hip_h - 0.006 * (1 + b), 0], [0, 3 * math.sin(p), 2 * math.sin(p)]),
            "Spine_jnt": ([0, 0.08, 0], [gait.hunch - 2.0 * b, -2 * math.sin(p), -1.5 * math.sin(p)]),
            "Head_jnt": ([0, body.neck_h, 0.02], [-2 + 1.5 * b, 14 * math.sin(p + 0.6), 2 * math.sin(p)]),
            "Jaw_jnt": (None, [0, 0, 0]),
            "Shoulder_L_jnt": ([-body.shoulder_w, body.shoulder_h + 0.006 * b, 0], list(left[0])),
            "Shoulder_R_jnt": ([body.shoulder_w, body.shoulder_h + 0.006 * b, 0], list(right[0])),
            "Elbow_L_jnt": ([0, -body.upper_arm, 0], list(left[1])),
            "Elbow_R_jnt": ([0, -body.upper_arm, 0], list(right[1])),
            "Hip_L_jnt": ([-body.hip_w, -0.04, 0], [-3 - 2 * math.sin(p), 0, -4]),
            "Hip_R_jnt": ([body.hip_w, -0.04, 0], [2 + 2 * math.sin(p), 0, 5]),
            "Knee_L_jnt": ([0, -body.thigh, 0], [5 + 3 * max(0, math.sin(p)), 0, 0]),
            "Knee_R_jnt": ([0, -body.thigh, 0], [3 + 3 * max(0, -math.sin(p)), 0, 0]),
        }
    return {"type": "Animator", "defaultState": "Idle",
            "states": [{"name": "Idle", "length": T, "loop": True, "joints": tracks_from(pose, T, 24)}]}
