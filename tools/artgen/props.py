"""Scenery pieces shared by the maps: sandbag walls, lamps, cars, buildings, barrels,
fences, trees. Scenery never carries colliders: the fire ray must meet only the
floor, the line, zombies and drops."""

import math
import random

from common import beam, box, col, cyl, mix, obj, part, shade, sphere

SAND = ["#8C7C5A", "#7F7052", "#968766", "#857657", "#7A6B4E"]
LAMP = "#FFD58A"


def glow(name, pos, size, color, alpha=0.55):
    """A soft additive halo (lamp light in the dusk haze)."""
    c = col(color)
    return obj(name, pos, comps=[{"type": "Billboard", "shape": "Soft", "additive": True, "size": [size, size],
                                  "color": [c[0], c[1], c[2], alpha]}])


def sandbag_wall(name, x0, x1, z, rows, rng, depth=0.44, gap_every=0):
    """Staggered rows of sandbags from x0 to x1, the face toward -Z at z."""
    bags = []
    bag_w, bag_h = 0.66, 0.27
    for row in range(rows):
        y = bag_h * (row + 0.5) - 0.01 * row
        offset = (bag_w * 0.5) if row % 2 else 0.0
        x = x0 + offset
        i = 0
        while x + bag_w * 0.5 <= x1 + 0.01:
            c = SAND[rng.randrange(len(SAND))]
            jitter = (rng.uniform(-0.02, 0.02), 0, rng.uniform(-0.03, 0.03))
            bags.append(box("Bag", (x + bag_w * 0.5 + jitter[0], y, z + depth * 0.5 + jitter[2]),
                            (bag_w * 0.97, bag_h * (0.92 + rng.uniform(0, 0.1)), depth), c,
                            (rng.uniform(-3, 3), rng.uniform(-6, 6), rng.uniform(-3, 3))))
            # A tied end and a seam make each bag read as a sack.
            if i % 2 == 0:
                bags.append(box("Tie", (x + bag_w * 0.92, y, z + depth * 0.5), (0.06, bag_h * 0.7, depth * 0.7),
                                shade(c, 0.8)))
            x += bag_w
            i += 1
    return obj(name, children=bags)


def street_lamp(name, x, z, facing, lit=True, height=5.2):
    """A pole at (x, z) whose arm reaches toward `facing` (+1: +X, -1: -X)."""
    s = facing
    kids = [
        cyl("Pole", (0, height / 2, 0), 0.14, height, "#2A2D31"),
        cyl("Base", (0, 0.3, 0), 0.26, 0.6, "#25282B"),
        box("Arm", (s * 0.6, height - 0.05, 0), (1.3, 0.08, 0.08), "#2A2D31"),
        box("Head", (s * 1.2, height - 0.15, 0), (0.5, 0.14, 0.26), "#2A2D31"),
        box("Lens", (s * 1.2, height - 0.24, 0), (0.42, 0.04, 0.2), LAMP if lit else "#3A3A36", emissive=lit),
    ]
    if lit:
        kids.append(glow("Glow", (s * 1.2, height - 0.4, 0), 2.4, LAMP, 0.42))
        kids.append(box("Pool", (s * 1.1, 0.012, 0), (3.0, 0.01, 3.0), "#6A5E4A"))
    return obj(name, (x, 0, z), children=kids)


def car(name, pos, yaw, color, rng, wrecked=False, burnt=False):
    body = shade(color, 0.35) if burnt else color
    glass = "#1C2127" if not burnt else "#101010"
    kids = [
        box("Body", (0, 0.55, 0), (1.8, 0.62, 4.2), body),
        box("Hood", (0, 0.88, 1.35), (1.7, 0.06, 1.3), shade(body, 0.95), (-4, 0, 0)),
        box("Cabin", (0, 1.12, -0.25), (1.6, 0.56, 2.1), shade(body, 0.9)),
        box("Windshield", (0, 1.12, 0.83), (1.5, 0.48, 0.06), glass, (-28, 0, 0)),
        box("RearGlass", (0, 1.12, -1.33), (1.5, 0.46, 0.06), glass, (30, 0, 0)),
        box("SideGlassL", (-0.81, 1.14, -0.25), (0.04, 0.38, 1.8), glass),
        box("SideGlassR", (0.81, 1.14, -0.25), (0.04, 0.38, 1.8), glass),
        box("BumperF", (0, 0.35, 2.12), (1.84, 0.2, 0.12), "#2A2A2A"),
        box("BumperB", (0, 0.35, -2.12), (1.84, 0.2, 0.12), "#2A2A2A"),
        box("LightF_L", (-0.62, 0.62, 2.11), (0.3, 0.12, 0.04), "#D8D0B0" if not burnt else "#202020"),
        box("LightF_R", (0.62, 0.62, 2.11), (0.3, 0.12, 0.04), "#D8D0B0" if not burnt else "#202020"),
        box("LightB_L", (-0.65, 0.66, -2.11), (0.26, 0.1, 0.04), "#7A1A14"),
        box("LightB_R", (0.65, 0.66, -2.11), (0.26, 0.1, 0.04), "#7A1A14"),
    ]
    for wx in (-0.82, 0.82):
        for wz in (-1.35, 1.35):
            kids.append(cyl("Wheel", (wx, 0.33, wz), 0.66, 0.24, "#161616", (0, 0, 90)))
    if wrecked:
        kids.append(box("Dent", (0.4, 0.95, 1.6), (0.8, 0.1, 0.7), shade(body, 0.7), (10, 0, 12)))
        kids.append(box("DoorOpen", (-1.2, 0.75, 0.2), (0.06, 0.7, 1.1), shade(body, 0.9), (0, -40, 0)))
    tilt = (rng.uniform(-2, 2), yaw, rng.uniform(-3, 3) if not wrecked else 8)
    return obj(name, pos, tilt, children=kids)


def barrel(name, pos, color="#6A2A1E", rust=True):
    kids = [cyl("Drum", (0, 0.45, 0), 0.58, 0.9, color),
            cyl("RimTop", (0, 0.88, 0), 0.6, 0.04, shade(color, 0.7)),
            cyl("Hoop", (0, 0.3, 0), 0.6, 0.04, shade(color, 0.7)),
            cyl("Hoop2", (0, 0.6, 0), 0.6, 0.04, shade(color, 0.7))]
    if rust:
        kids.append(box("Rust", (0.2, 0.5, -0.22), (0.2, 0.3, 0.02), "#5A3A22", (0, 40, 0)))
    return obj(name, pos, children=kids)


def fire_barrel(name, pos):
    kids = barrel("Drum", (0, 0, 0), "#3A2A22").get("children")
    kids += [
        obj("Flames", (0, 0.95, 0), comps=[{"type": "ParticleEmitter", "kind": "Fire", "rate": 26, "lifetime": 0.7,
                                           "speed": 1.1, "startSize": 0.45, "endSize": 0.12}]),
        obj("Smoke", (0, 1.6, 0), comps=[{"type": "ParticleEmitter", "kind": "Smoke", "rate": 5, "lifetime": 3.0,
                                          "startSize": 0.4, "endSize": 1.6,
                                          "startColor": [0.2, 0.19, 0.2, 0.5], "endColor": [0.25, 0.24, 0.25, 0]}]),
        glow("Glow", (0, 1.1, 0), 2.6, "#FF9A40", 0.5),
        cyl("Embers", (0, 0.91, 0), 0.5, 0.02, "#FF7A2A", emissive=True),
    ]
    return obj(name, pos, children=kids)


def crate(name, pos, size=0.9, yaw=0, color="#6E5434"):
    return obj(name, pos, (0, yaw, 0), children=[
        box("Box", (0, size / 2, 0), (size, size, size), color),
        box("SlatA", (0, size / 2, size * 0.505), (size * 0.9, size * 0.12, 0.02), shade(color, 0.8)),
        box("SlatB", (0, size / 2, -size * 0.505), (size * 0.9, size * 0.12, 0.02), shade(color, 0.8)),
        box("SlatC", (size * 0.505, size / 2, 0), (0.02, size * 0.12, size * 0.9), shade(color, 0.8)),
        box("SlatD", (-size * 0.505, size / 2, 0), (0.02, size * 0.12, size * 0.9), shade(color, 0.8)),
    ])


def cone(name, pos):
    return obj(name, pos, children=[
        box("Foot", (0, 0.02, 0), (0.36, 0.04, 0.36), "#222222"),
        cyl("Cone", (0, 0.3, 0), (0.24, 0.24), 0.56, "#D2642A"),
        cyl("Band", (0, 0.34, 0), 0.25, 0.1, "#DDDDD0"),
    ])


def jersey_barrier(name, pos, yaw=0, length=3.0):
    return obj(name, pos, (0, yaw, 0), children=[
        box("Base", (0, 0.2, 0), (0.6, 0.4, length), "#8A8780"),
        box("Top", (0, 0.6, 0), (0.3, 0.45, length), "#928F88"),
        box("Stripe", (0, 0.62, 0), (0.31, 0.12, length * 0.3), "#C8A23A"),
    ])


def building(name, x, z, width, depth, height, facing, color, rng, lit_ratio=0.18, shop=None):
    """A block whose street face (at x, facing +X when facing=1) carries windows."""
    s = facing
    kids = [box("Block", (-s * depth / 2, height / 2, 0), (depth, height, width), color),
            box("Parapet", (-s * depth / 2, height + 0.2, 0), (depth + 0.2, 0.4, width + 0.2), shade(color, 0.8))]
    floors = int(height // 3.2)
    # A ledge per floor instead of a sill per window: the same lines for a fraction of the meshes.
    for f in range(1 if shop else 0, floors):
        y = 1.9 + f * 3.2 - 0.85
        if y < height - 1.5:
            kids.append(box("Ledge", (s * 0.06, y, 0), (0.12, 0.1, width * 0.98), shade(color, 0.75)))
    cols = max(1, int(width // 2.2))
    for f in range(1 if shop else 0, floors):
        y = 1.9 + f * 3.2
        if y > height - 1.0:
            break
        for c in range(cols):
            wz = -width / 2 + (c + 0.5) * width / cols
            lit = rng.random() < lit_ratio
            wc = mix("#F2B45A", "#FFD98A", rng.random()) if lit else mix("#1A1D22", "#2A3038", rng.random())
            kids.append(box("Window", (s * 0.03, y, wz), (0.08, 1.5, 1.1), wc, emissive=lit))
    if shop:
        sign_color, awning = shop
        kids.append(box("ShopGlass", (s * 0.04, 1.5, 0), (0.08, 2.4, width * 0.8), "#15191E"))
        kids.append(box("Awning", (s * 0.7, 3.0, 0), (1.4, 0.12, width * 0.85), awning, (0, 0, s * -14)))
        kids.append(box("Sign", (s * 0.1, 3.6, 0), (0.12, 0.6, width * 0.6), sign_color,
                        emissive=rng.random() < 0.5))
    if rng.random() < 0.35 and height > 8:
        kids.append(cyl("Tank", (-s * depth * 0.4, height + 1.4, width * 0.2), 1.6, 2.0, "#4A3A2C"))
        kids.append(box("TankLegs", (-s * depth * 0.4, height + 0.3, width * 0.2), (1.2, 0.6, 1.2), "#2A2622"))
    return obj(name, (x, 0, z), children=kids)


def tree(name, pos, rng, height=None, leaf="#3E4A2C", trunk="#3A2C20", dead=False):
    h = height or rng.uniform(4.0, 6.5)
    kids = [cyl("Trunk", (0, h * 0.35, 0), 0.3, h * 0.7, trunk)]
    if dead:
        for i in range(4):
            a = i * 1.7 + rng.uniform(0, 0.6)
            kids.append(beam("Branch", (0, h * (0.45 + 0.1 * i), 0),
                             (math.cos(a) * 1.3, h * (0.65 + 0.1 * i), math.sin(a) * 1.3), 0.1, trunk))
    else:
        for i in range(4):
            a = i * 1.9 + rng.uniform(0, 0.8)
            rr = rng.uniform(0.4, 1.0)
            kids.append(sphere("Leaves", (math.cos(a) * rr, h * rng.uniform(0.72, 0.95), math.sin(a) * rr),
                               (rng.uniform(1.8, 2.6), rng.uniform(1.5, 2.2), rng.uniform(1.8, 2.6)),
                               shade(leaf, rng.uniform(0.8, 1.15))))
    return obj(name, pos, (0, rng.uniform(0, 360), 0), children=kids)


def pine(name, pos, rng, height=None, color="#2E3A2A"):
    h = height or rng.uniform(6, 10)
    kids = [cyl("Trunk", (0, h * 0.2, 0), 0.3, h * 0.4, "#35281E")]
    for i in range(3):
        w = (1 - i * 0.28) * h * 0.38
        kids.append(cyl("Tier", (0, h * (0.35 + i * 0.22), 0), (w, w), h * 0.3, shade(color, 1 + i * 0.06)))
    return obj(name, pos, (0, rng.uniform(0, 360), 0), children=kids)


def picket_fence(name, x0, x1, z, height=1.1, color="#8A7E6A", rng=None, broken=()):
    kids = [box("RailLow", ((x0 + x1) / 2, height * 0.3, z), (x1 - x0, 0.08, 0.05), shade(color, 0.85)),
            box("RailHigh", ((x0 + x1) / 2, height * 0.75, z), (x1 - x0, 0.08, 0.05), shade(color, 0.85))]
    x = x0 + 0.08
    i = 0
    while x < x1:
        if not any(a <= x <= b for a, b in broken):
            h = height * (1 + (rng.uniform(-0.06, 0.04) if rng else 0))
            kids.append(box("Picket", (x, h / 2, z + 0.04), (0.09, h, 0.03), color,
                            (0, 0, rng.uniform(-3, 3) if rng else 0)))
        x += 0.16
        i += 1
    return obj(name, children=kids)


def hay_bale(name, pos, yaw=0):
    return obj(name, pos, (0, yaw, 0), children=[
        cyl("Bale", (0, 0.7, 0), 1.4, 1.2, "#A88E52", (0, 0, 90)),
        cyl("Face", (0.61, 0.7, 0), 1.25, 0.02, "#927A44", (0, 0, 90)),
        cyl("Face2", (-0.61, 0.7, 0), 1.25, 0.02, "#927A44", (0, 0, 90)),
    ])


def rng_for(name):
    return random.Random(sum(ord(c) * (i + 1) for i, c in enumerate(name)))
