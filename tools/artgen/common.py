"""Building blocks for the 3D templates: objects, primitive parts, limbs between two
points, keyframe tracks sampled from curves, and a compact JSON writer.

Conventions are the engine's: left-handed, Y up, +Z forward, Euler degrees applied
Z, then X, then Y. Unit primitives: Box 1x1x1, Sphere diameter 1, Capsule/Cylinder
radius 0.5 and height 2 along Y, Plane 1x1 in XZ, Quad 1x1 in XY facing -Z.
"""

import json
import math
import os


def r(v, digits=4):
    """Rounds numbers (and lists of them) so the files stay small and stable."""
    if isinstance(v, (list, tuple)):
        return [r(x, digits) for x in v]
    if isinstance(v, float):
        v = round(v, digits)
        if v == 0:
            return 0
        if v == int(v):
            return int(v)
    return v


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return [int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a]


def col(c):
    if isinstance(c, str):
        return r(hex_color(c), 3)
    c = list(c)
    if len(c) == 3:
        c.append(1.0)
    return r(c, 3)


def mix(a, b, t):
    a, b = col(a), col(b)
    return [a[i] + (b[i] - a[i]) * t for i in range(4)]


def shade(c, k):
    """Scales a colour's brightness (alpha kept)."""
    c = col(c)
    return [min(1.0, c[0] * k), min(1.0, c[1] * k), min(1.0, c[2] * k), c[3]]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, layer=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if layer is not None:
        # Physics layer; the objects below take it unless they name their own.
        o["layer"] = layer
    t = {}
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        t["position"] = r(list(pos))
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        t["rotation"] = r(list(rot), 3)
    if scale is not None and any(abs(x - 1) > 1e-9 for x in scale):
        t["scale"] = r(list(scale))
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = [c for c in children if c is not None]
    return o


def mesh(kind, color, emissive=False):
    m = {"type": "MeshRenderer", "kind": kind, "color": col(color)}
    if emissive:
        m["emissive"] = True
    return m


def part(name, kind, pos, size, color, rot=None, emissive=False, children=None, comps=None):
    """A primitive scaled to `size` (Box edges; Sphere diameters; Capsule/Cylinder
    (diameter x, height, diameter z); Plane/Quad edges)."""
    sx, sy, sz = size
    if kind in ("Capsule", "Cylinder"):
        sy = sy / 2.0
    elif kind == "Plane":
        sy = 1.0
    elif kind == "Quad":
        sz = 1.0
    return obj(name, pos, rot, (sx, sy, sz), [mesh(kind, color, emissive)] + (comps or []), children)


def box(name, pos, size, color, rot=None, **kw):
    return part(name, "Box", pos, size, color, rot, **kw)


def sphere(name, pos, size, color, rot=None, **kw):
    if isinstance(size, (int, float)):
        size = (size, size, size)
    return part(name, "Sphere", pos, size, color, rot, **kw)


def cyl(name, pos, diameter, height, color, rot=None, **kw):
    d = diameter if isinstance(diameter, (list, tuple)) else (diameter, diameter)
    return part(name, "Cylinder", pos, (d[0], height, d[1]), color, rot, **kw)


def capsule(name, pos, diameter, height, color, rot=None, **kw):
    d = diameter if isinstance(diameter, (list, tuple)) else (diameter, diameter)
    return part(name, "Capsule", pos, (d[0], height, d[1]), color, rot, **kw)


# --- orientation --------------------------------------------------------------


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def scale3(a, k):
    return [a[0] * k, a[1] * k, a[2] * k]


def length(a):
    return math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)


def y_to(d):
    """Euler angles (x, y, 0) that turn the local +Y axis onto direction d."""
    n = length(d)
    dx, dy, dz = d[0] / n, d[1] / n, d[2] / n
    x = math.degrees(math.acos(max(-1.0, min(1.0, dy))))
    y = math.degrees(math.atan2(dx, dz)) if abs(dx) + abs(dz) > 1e-9 else 0.0
    return [x, y, 0.0]


def z_to(d):
    """Euler angles (x, y, 0) that turn the local +Z axis onto direction d."""
    n = length(d)
    dx, dy, dz = d[0] / n, d[1] / n, d[2] / n
    y = math.degrees(math.atan2(dx, dz))
    x = -math.degrees(math.asin(max(-1.0, min(1.0, dy))))
    return [x, y, 0.0]


def limb(name, a, b, diameter, color, kind="Capsule", children=None):
    """A capsule or cylinder from point a to point b (in the parent's space)."""
    d = sub(b, a)
    mid = add(a, scale3(d, 0.5))
    h = length(d)
    if kind == "Capsule":
        h += diameter if not isinstance(diameter, (list, tuple)) else diameter[0]
    return part(name, kind, mid, (diameter if not isinstance(diameter, (list, tuple)) else diameter[0], h,
                                  diameter if not isinstance(diameter, (list, tuple)) else diameter[1]),
                color, y_to(d), children=children)


def beam(name, a, b, thickness, color, emissive=False):
    """A box from a to b with a square section."""
    d = sub(b, a)
    mid = add(a, scale3(d, 0.5))
    t = thickness if isinstance(thickness, (list, tuple)) else (thickness, thickness)
    return part(name, "Box", mid, (t[0], length(d), t[1]), color, y_to(d), emissive=emissive)


# --- animation ----------------------------------------------------------------


def keys(fn, duration, samples, digits=3):
    """[[t, value], ...] from a function of normalised time 0..1 (inclusive ends)."""
    out = []
    for i in range(samples + 1):
        u = i / samples
        v = fn(u)
        out.append([r(u * duration, 4), r(list(v), digits) if isinstance(v, (list, tuple)) else r(v, digits)])
    return out


def hold(value, duration=0.0):
    return [[0, r(list(value), 4)]] if duration == 0 else [[0, r(list(value), 4)], [r(duration), r(list(value), 4)]]


def timeline(points, digits=4):
    """[[t, value], ...] from (t, value) pairs."""
    return [[r(t, 4), r(list(v), digits)] for t, v in points]


def ease(u):
    return u * u * (3 - 2 * u)


def smooth_timeline(points, step=0.05, digits=3):
    """Eased interpolation between (t, value) points, sampled every `step` seconds,
    so linear keys play as smooth motion."""
    out = []
    for i in range(len(points) - 1):
        t0, v0 = points[i]
        t1, v1 = points[i + 1]
        n = max(1, int(round((t1 - t0) / step)))
        for k in range(n):
            u = ease(k / n)
            out.append([r(t0 + (t1 - t0) * k / n, 4), r([a + (b - a) * u for a, b in zip(v0, v1)], digits)])
    out.append([r(points[-1][0], 4), r(list(points[-1][1]), digits)])
    return out


# --- writing --------------------------------------------------------------------


def _is_leaf(v):
    return not isinstance(v, (dict, list)) or (
        isinstance(v, list) and all(not isinstance(x, (dict, list)) or (isinstance(x, list) and all(
            not isinstance(y, (dict, list)) or (isinstance(y, list) and all(not isinstance(z, (dict, list)) for z in y))
            for y in x)) for x in v))


def dumps(v, indent=0):
    pad = "  " * indent
    if _is_leaf(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if isinstance(v, dict):
        items = [pad + "  " + json.dumps(k) + ": " + dumps(x, indent + 1) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [pad + "  " + dumps(x, indent + 1) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def write(root_dir, resource_path, tree):
    path = os.path.join(root_dir, resource_path + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = dumps(tree) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def reduce_keys(ks, tol):
    """Drops keys that linear interpolation between their neighbours reproduces
    within `tol`; a constant track keeps one key."""
    if len(ks) <= 2:
        if len(ks) == 2 and ks[0][1] == ks[1][1]:
            return [ks[0]]
        return ks

    def val(k):
        return k[1] if isinstance(k[1], list) else [k[1]]

    out = [ks[0]]
    i = 0
    while i < len(ks) - 1:
        # Extend the segment from ks[i] as far as every skipped key stays within tol.
        j = i + 1
        while j + 1 < len(ks):
            t0, v0 = ks[i][0], val(ks[i])
            t1, v1 = ks[j + 1][0], val(ks[j + 1])
            ok = True
            for m in range(i + 1, j + 1):
                u = (ks[m][0] - t0) / (t1 - t0) if t1 > t0 else 0
                vm = val(ks[m])
                if any(abs(v0[c] + (v1[c] - v0[c]) * u - vm[c]) > tol for c in range(len(vm))):
                    ok = False
                    break
            if not ok:
                break
            j += 1
        out.append(ks[j])
        i = j
    if all(val(k) == val(out[0]) for k in out):
        return [out[0]]
    return out


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalize(a):
    n = length(a)
    return [a[0] / n, a[1] / n, a[2] / n]


def euler_from_axes(x, y, z):
    """Engine Euler angles (Z, then X, then Y) of the rotation whose columns are x, y, z."""
    sx = max(-1.0, min(1.0, -z[1]))
    ex = math.degrees(math.asin(sx))
    if abs(sx) < 0.99999:
        ey = math.degrees(math.atan2(z[0], z[2]))
        ez = math.degrees(math.atan2(x[1], y[1]))
    else:
        ey = math.degrees(math.atan2(-x[2], x[0]))
        ez = 0.0
    return [ex, ey, ez]


def ik_arm(shoulder, target, upper, lower, pole):
    """Two-bone reach: Euler angles for a shoulder joint whose limb hangs along -Y and
    an elbow joint that bends about its X axis, so the hand lands on `target`."""
    st = sub(target, shoulder)
    d = min(length(st), (upper + lower) * 0.999)
    u = normalize(st)
    p = sub(pole, scale3(u, dot(pole, u)))
    v = normalize(p)
    cos_a = max(-1.0, min(1.0, (upper * upper + d * d - lower * lower) / (2 * upper * d)))
    a = math.acos(cos_a)
    elbow = add(shoulder, add(scale3(u, upper * math.cos(a)), scale3(v, upper * math.sin(a))))
    yaxis = normalize(sub(shoulder, elbow))          # the limb runs along -Y
    fore = sub(target, elbow)
    zaxis = normalize(sub(fore, scale3(yaxis, dot(fore, yaxis))))
    xaxis = cross(yaxis, zaxis)
    bend = math.degrees(math.acos(max(-1.0, min(1.0, dot(normalize(fore), scale3(yaxis, -1.0))))))
    return euler_from_axes(xaxis, yaxis, zaxis), [-bend, 0.0, 0.0]


def euler_matrix(e):
    """Rows of the engine's rotation for Euler degrees (Z, then X, then Y)."""
    x, y, z = (math.radians(a) for a in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    return [[cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx],
            [cx * sz, cx * cz, -sx],
            [-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx]]


def rotate(e, v):
    m = euler_matrix(e)
    return [m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]]
