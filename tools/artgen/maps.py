"""The three battle maps (Prefabs/Maps/<Scene>): a barricaded street, a farm yard and
a bridge, at dusk.

Every map has the camera rig Show1/CameraParent/Main Camera (the pivot's place and
yaw and the camera's pitch are the battle placement), "Warning" (shown in battle),
"Floor" (the ground the fire ray and thrown items meet, top at y = 0), "CrossLine"
(the defended line; zombies carry the trigger), a Light turned as the chapter's
LightRotation, and RenderSettings (sky, ambient, fog). Zombies spawn in the
chapter's MosterArea and walk toward -Z; the lane they walk is kept free of props.
"""

import math

from common import beam, box, col, cyl, obj, part, r, reduce_keys, shade, sphere
from props import (SAND, barrel, building, car, cone, crate, fire_barrel, glow, hay_bale, jersey_barrier,
                   picket_fence, pine, rng_for, sandbag_wall, street_lamp, tree)

FOV = 52.0


def camera_rig(pivot, pitch, yaw=0.0):
    cam = obj("Main Camera", rot=(pitch, 0, 0), comps=[{
        "type": "Camera", "fieldOfView": FOV, "nearClipPlane": 0.1, "farClipPlane": 320, "main": True}])
    return obj("Show1", children=[obj("CameraParent", pivot, (0, yaw, 0), children=[cam])])


def light(rotation, color, intensity):
    return obj("Directional Light", rot=rotation, comps=[{"type": "Light", "color": col(color)[:3],
                                                           "intensity": intensity}])


def render_settings(ambient, fog, fog_start, fog_end, top, horizon):
    return {"type": "RenderSettings", "ambientColor": col(ambient)[:3], "fog": True, "fogColor": col(fog)[:3],
            "fogStart": fog_start, "fogEnd": fog_end, "skyTopColor": col(top)[:3],
            "skyBottomColor": col(horizon)[:3]}


def floor(center_z=110, width=140, length=300):
    return obj("Floor", comps=[{"type": "BoxCollider", "center": [0, -0.5, center_z], "size": [width, 1, length]}])


def cross_line(z, width):
    """The line's collider: a wall the zombies' triggers walk into, just past the barricade."""
    return obj("CrossLine", (0, 0, z), layer="CrossLine",
               comps=[{"type": "BoxCollider", "center": [0, 1.5, 0], "size": [width, 3, 0.6]}])


def corpse(name, pos, yaw, rng):
    """A body lying on the ground in a dark pool: flat, so the walking dead pass over it."""
    cloth = ["#4A4E56", "#5A4A3A", "#3E4A3A"][rng.randrange(3)]
    return obj(name, pos, (0, yaw, 0), children=[
        cyl("Pool", (0.1, 0.012, 0.1), (1.6, 1.1), 0.01, "#2A0E0C"),
        box("Torso", (0, 0.1, 0), (0.45, 0.18, 0.6), cloth),
        sphere("Head", (0, 0.1, 0.42), (0.22, 0.18, 0.24), "#5E6A50"),
        box("LegL", (-0.12, 0.07, -0.62), (0.14, 0.13, 0.7), "#33363C", (0, -8, 0)),
        box("LegR", (0.14, 0.07, -0.6), (0.14, 0.13, 0.7), "#33363C", (0, 14, 0)),
        box("ArmL", (-0.38, 0.06, 0.25), (0.1, 0.1, 0.55), cloth, (0, 50, 0)),
        box("ArmR", (0.34, 0.06, -0.05), (0.1, 0.1, 0.5), cloth, (0, -20, 0)),
    ])


def cycle_keys(fn, period, samples=36, tol=0.01):
    """Keys over one loop of `period` seconds from a function of normalised time."""
    ks = []
    for i in range(samples + 1):
        u = i / samples
        v = fn(u)
        ks.append([r(u * period), r(list(v), 3) if isinstance(v, (list, tuple)) else r(v, 3)])
    return reduce_keys(ks, tol)


def blinker(name, pos, period=1.0, phase=0.0):
    """A red beacon that blinks (its lens and halo pulse together)."""
    on = [0.95, 0.14, 0.08, 1]
    off = [0.22, 0.05, 0.04, 1]

    def lit(u):
        return ((u + phase) % 1.0) < 0.45
    return obj(name, pos, children=[
        cyl("Post", (0, 0.25, 0), 0.06, 0.5, "#2A2A2A"),
        cyl("Housing", (0, 0.56, 0), 0.16, 0.1, "#1E1E1E"),
        sphere("Lens", (0, 0.66, 0), (0.14, 0.14, 0.14), on, emissive=True),
        obj("Halo", (0, 0.66, 0), comps=[{"type": "Billboard", "shape": "Flash", "additive": True, "size": [0.9, 0.9],
                                          "color": [1, 0.2, 0.12, 0.75]}]),
    ], comps=[{"type": "Animation", "clip": "blink", "clips": [{
        "name": "blink", "loop": True, "length": period,
        "tracks": [{"path": "Lens", "property": "color", "keys": cycle_keys(lambda u: on if lit(u) else off, period)},
                   {"path": "Halo", "property": "alpha", "keys": cycle_keys(lambda u: 0.75 if lit(u) else 0.0,
                                                                            period)}]}]}])


def warning(line_z, half_width, beacons):
    """Shown only in battle: a glowing red line where the zombies must not pass, hazard
    chevrons on the ground before it and blinking beacons on the barricade."""
    kids = [box("RedLine", (0, 0.02, line_z + 0.55), (half_width * 2, 0.02, 0.16), "#D9443A", emissive=True)]
    # Chevrons pointing at the line, two rows across the lane.
    for row, z in enumerate((line_z + 2.2, line_z + 4.6)):
        n = int(half_width // 1.6)
        for i in range(-n, n + 1):
            x = i * 1.6 + (0.8 if row % 2 else 0)
            if abs(x) > half_width - 0.6:
                continue
            for s in (-1, 1):
                kids.append(box("Chevron", (x + s * 0.28, 0.018, z), (0.14, 0.015, 0.75), "#C8432F",
                                (0, s * -38, 0)))
    for i, (x, y, z) in enumerate(beacons):
        kids.append(blinker("Beacon%d" % i, (x, y, z), 0.9, 0.5 * (i % 2)))
    pulse = cycle_keys(lambda u: [0.85 + 0.15 * math.cos(2 * math.pi * u), 0.27, 0.23, 1], 1.6, 16, 0.01)
    return obj("Warning", comps=[{"type": "Animation", "clip": "pulse", "clips": [{
        "name": "pulse", "loop": True, "length": 1.6,
        "tracks": [{"path": "RedLine", "property": "color", "keys": pulse}]}]}], children=kids)


def sky(rng, clouds, base, lit, sun_pos=None, sun_color="#FFB070", sun_size=40):
    """Streaks of cloud lit from below and a low sun: billboards far out in the haze."""
    kids = []
    b, l = col(base), col(lit)
    for i in range(clouds):
        x = rng.uniform(-260, 260)
        z = rng.uniform(220, 330)
        y = rng.uniform(35, 110)
        w = rng.uniform(70, 150)
        kids.append(obj("Cloud", (x, y, z), comps=[{"type": "Billboard", "shape": "Soft", "size": [r(w), r(w * 0.16)],
                                                    "color": [b[0], b[1], b[2], 0.55]}]))
        kids.append(obj("CloudLit", (x + rng.uniform(-8, 8), y - w * 0.03, z - 1), comps=[{
            "type": "Billboard", "shape": "Soft", "additive": True, "size": [r(w * 0.7), r(w * 0.07)],
            "color": [l[0], l[1], l[2], 0.35]}]))
    if sun_pos:
        c = col(sun_color)
        kids.append(obj("SunHalo", sun_pos, comps=[billboard_soft(sun_size * 3, [c[0], c[1], c[2], 0.35])]))
        kids.append(obj("Sun", sun_pos, comps=[billboard_soft(sun_size, [1, 0.92, 0.75, 0.95])]))
    return obj("Sky", children=kids)


def billboard_soft(size, color):
    return {"type": "Billboard", "shape": "Soft", "additive": True, "size": [size, size], "color": color}


# --- Map_Street -------------------------------------------------------------------

def map_street():
    rng = rng_for("Map_Street")
    line_z = 13.5
    lane = 6.6
    kids = []
    # Ground: road, sidewalks and curbs; markings that give the distance.
    kids.append(part("Road", "Plane", (0, 0, 95), (14.2, 1, 230), "#3B3D43"))
    for s in (-1, 1):
        kids.append(box("Sidewalk", (s * 8.6, 0.075, 95), (3.0, 0.15, 230), "#5E5C58"))
        kids.append(box("Curb", (s * 7.12, 0.09, 95), (0.14, 0.18, 230), "#76736C"))
        kids.append(part("Verge", "Plane", (s * 40, -0.01, 95), (60, 1, 230), "#2E2E30"))
        kids.append(box("EdgeLine", (s * 6.5, 0.012, 60), (0.12, 0.01, 120), "#8C8574"))
    for i in range(30):
        kids.append(box("Dash", (0, 0.012, 15 + i * 6), (0.16, 0.01, 2.6), "#9A8E6C"))
    for i in range(-5, 6):
        kids.append(box("Zebra", (i * 1.1, 0.013, 25), (0.55, 0.01, 3.2), "#8E8A80"))
    for x, z, w in ((-2.6, 31, 1.4), (3.4, 20, 0.9), (1.2, 44, 1.8), (-4.2, 47, 1.1)):
        kids.append(box("Crack", (x, 0.014, z), (0.05, 0.01, w * 2), "#23252A", (0, rng.uniform(-50, 50), 0)))
    for x, z in ((2.4, 38), (-3.0, 22)):
        kids.append(cyl("Manhole", (x, 0.01, z), 0.8, 0.02, "#2A2B2E"))
    for x, z, w in ((-1.6, 18.5, 2.2), (4.0, 33, 1.6), (-4.8, 41, 2.6)):
        kids.append(cyl("Puddle", (x, 0.011, z), (w, w * 0.55), 0.01, "#6E5A66"))
    for i in range(9):
        kids.append(box("Paper", (rng.uniform(-lane, lane), 0.016, rng.uniform(16, 52)), (0.3, 0.01, 0.42),
                        "#9C978A", (0, rng.uniform(0, 180), 0)))

    # The barricade at the line: sandbags across the road, barriers and a wreck at the ends.
    kids.append(sandbag_wall("SandbagsL", -7.0, -2.1, line_z, 3, rng))
    kids.append(sandbag_wall("SandbagsC", -2.1, 2.1, line_z + 0.1, 2, rng))
    kids.append(sandbag_wall("SandbagsR", 2.1, 7.0, line_z, 3, rng))
    kids.append(jersey_barrier("Barrier_L", (-8.0, 0.15, line_z + 0.6), 90, 3.2))
    kids.append(jersey_barrier("Barrier_R", (8.1, 0.15, line_z + 0.4), 84, 3.2))
    kids.append(car("Wreck", (-9.6, 0.15, line_z + 1.5), 78, "#5A3A34", rng, wrecked=True, burnt=True))
    kids.append(obj("Boards", (4.6, 0.8, line_z + 0.2), children=[
        beam("BoardA", (-1.0, 0.0, 0), (1.0, 1.3, 0), (0.22, 0.05), "#6E5638"),
        beam("BoardB", (-1.0, 1.3, 0), (1.0, 0.0, 0), (0.22, 0.05), "#7A6040"),
        box("PostA", (-1.05, 0.5, -0.05), (0.12, 1.4, 0.12), "#5A4630"),
        box("PostB", (1.05, 0.5, -0.05), (0.12, 1.4, 0.12), "#5A4630"),
    ]))
    kids.append(fire_barrel("FireBarrel", (-7.8, 0.15, line_z - 1.2)))
    kids.append(crate("Ammo", (6.8, 0.15, line_z - 1.0), 0.7, 20, "#4A5038"))
    kids.append(crate("Ammo2", (7.4, 0.15, line_z - 0.6), 0.6, -15, "#4A5038"))

    # The fallen of earlier nights, flat on the road.
    for x, z, yaw in ((-3.4, 21, 40), (2.2, 27.5, -70), (4.6, 17.5, 110), (-1.2, 35, 160)):
        kids.append(corpse("Body", (x, 0, z), yaw, rng))
    # Street furniture on the sidewalks, outside the lane.
    for i, z in enumerate((18, 34, 50, 66, 82, 98, 114)):
        for s in (-1, 1):
            lit = (i + (s > 0)) % 3 != 2
            kids.append(street_lamp("Lamp", s * 7.5, z + (4 if s > 0 else 0), -s, lit))
    kids.append(car("Car_L1", (-8.2, 0.15, 24), 8, "#3E4E5E", rng))
    kids.append(car("Car_R1", (8.3, 0.15, 37), -172, "#6A5A3E", rng, wrecked=True))
    kids.append(car("Car_L2", (-8.3, 0.15, 55), 186, "#5C2E2A", rng))
    kids.append(car("Car_R2", (8.2, 0.15, 64), 10, "#4A4E52", rng, burnt=True))
    for x, z in ((-8.0, 16.5), (8.4, 29), (-8.6, 42), (8.0, 48.5)):
        kids.append(barrel("Barrel", (x, 0.15, z), "#6A2A1E" if z % 2 else "#3C4A5A"))
    for x, z in ((7.8, 18), (-7.9, 33), (7.6, 21)):
        kids.append(cone("Cone", (x, 0.15, z)))
    for x, z in ((-9.2, 27), (9.3, 45), (-9.0, 60)):
        kids.append(obj("Bin", (x, 0.15, z), children=[
            box("Can", (0, 0.5, 0), (0.7, 1.0, 0.6), "#2F4A3A"), box("Lid", (0, 1.02, 0), (0.74, 0.06, 0.64), "#263C2F"),
            box("Bag", (0.55, 0.25, 0.1), (0.45, 0.5, 0.45), "#1A1C1E", (0, 30, 0))]))

    # Beyond the spawn area the street is blocked: a burning bus across the road.
    kids.append(obj("Bus", (1.5, 0, 68), (0, 62, 6), children=[
        box("Body", (0, 1.7, 0), (2.5, 2.6, 11), "#8A6A2A"),
        box("Roof", (0, 3.05, 0), (2.4, 0.12, 10.8), "#6A5020"),
        box("Windows", (0, 2.2, 0), (2.56, 0.9, 10), "#15181C"),
        box("Stripe", (0, 1.1, 0), (2.56, 0.2, 11), "#3A2A1A"),
    ] + [cyl("Wheel", (sx * 1.22, 0.5, wz), 1.0, 0.3, "#141414", (0, 0, 90)) for sx in (-1, 1) for wz in (-3.8, 3.6)]))
    kids.append(obj("BusFire", (0.6, 3.2, 67.5), comps=[{"type": "ParticleEmitter", "kind": "Fire", "rate": 40,
                                                         "lifetime": 1.1, "speed": 1.8, "startSize": 1.4,
                                                         "endSize": 0.4, "spread": 30}]))
    kids.append(obj("BusSmoke", (0.4, 5.0, 67.5), comps=[{"type": "ParticleEmitter", "kind": "Smoke", "rate": 6,
                                                          "lifetime": 5.0, "speed": 1.4, "startSize": 1.6,
                                                          "endSize": 5.5, "gravity": 0.2,
                                                          "startColor": [0.16, 0.15, 0.16, 0.6],
                                                          "endColor": [0.3, 0.27, 0.3, 0]}]))
    kids.append(glow("BusGlow", (0.6, 3.0, 66.5), 9, "#FF8A3A", 0.35))
    kids.append(jersey_barrier("FarBarrier", (-5.0, 0, 60), 30, 3.0))

    # Buildings both sides, shops at street level, lit windows here and there.
    palette = ["#5E4A40", "#4E4E54", "#6A5E50", "#4A4238", "#5A5048", "#3E434C"]
    shops = [("#D9443A", "#6A2A24"), ("#3A8AA0", "#2A4A54"), ("#F1AB3C", "#5A4424"), ("#7A9A4A", "#3A4A2A")]
    for s in (-1, 1):
        z = -6.0
        i = 0
        while z < 190:
            w = rng.uniform(8, 14)
            h = rng.uniform(7, 22) if z < 120 else rng.uniform(12, 30)
            shop = shops[rng.randrange(len(shops))] if rng.random() < 0.55 else None
            kids.append(building("Building", s * 10.1, z + w / 2, w, 10, h, -s, palette[(i * 3 + (s > 0)) % 6], rng,
                                 0.2, shop))
            z += w + rng.uniform(0.0, 1.2)
            i += 1
    # A broken overpass far down the street, and the skyline fading into the haze.
    kids.append(obj("Overpass", (0, 0, 128), children=[
        box("DeckL", (-9, 8.0, 0), (22, 1.4, 9), "#55545A"),
        box("DeckR", (11, 7.2, 0), (14, 1.4, 9), "#55545A", (0, 0, -12)),
        box("Rail", (-9, 8.9, -4.4), (22, 0.5, 0.2), "#4A494E"),
        box("PillarL", (-12, 3.6, 0), (1.4, 7.2, 1.4), "#4E4D52"),
        box("PillarR", (14, 3.6, 0), (1.4, 7.2, 1.4), "#4E4D52"),
        box("Rubble", (2.5, 0.6, 0), (4, 1.2, 3), "#47464A", (10, 20, 5)),
    ]))
    for i in range(16):
        x = (-1 if i % 2 else 1) * rng.uniform(14, 70)
        kids.append(box("Skyline", (x, 20, rng.uniform(170, 260)), (rng.uniform(10, 22), rng.uniform(25, 60),
                                                                     rng.uniform(10, 20)), "#3A3848"))
    kids.append(glow("CityFire", (-30, 6, 220), 40, "#FF7A3A", 0.22))
    kids.append(sky(rng, 10, "#5A4460", "#FF9A6A", (8, 14, 320), "#FFA060", 36))

    root = obj("Map_Street", comps=[render_settings(
        ambient="#4E4A64", fog="#8A5E66", fog_start=24, fog_end=175, top="#1E2448", horizon="#D88A66")],
        children=[
            camera_rig((0, 2.4, 10), 6.0),
            light((50, -30, 0), "#FFC08A", 0.95),
            floor(),
            cross_line(line_z + 0.75, 40),
            warning(line_z, lane, [(-1.4, 0.86, line_z + 0.2), (1.5, 0.86, line_z + 0.2)]),
            obj("Scenery", children=kids),
        ])
    return root



# --- Map_Yard ----------------------------------------------------------------------

def farmhouse(name, pos, yaw, rng):
    wall = "#8A7A62"
    roof = "#5A3A30"
    kids = [box("Walls", (0, 2.6, 0), (9, 5.2, 7), wall),
            box("RoofL", (0, 6.2, -1.9), (9.6, 0.25, 4.6), roof, (-38, 0, 0)),
            box("RoofR", (0, 6.2, 1.9), (9.6, 0.25, 4.6), roof, (38, 0, 0)),
            box("Gable", (0, 6.0, 0), (8.9, 2.0, 3.2), wall),
            box("Chimney", (2.8, 7.4, -1.0), (0.7, 2.2, 0.7), "#6A4A3A"),
            box("Porch", (0, 0.25, 4.2), (6, 0.5, 1.6), "#5E4E3A"),
            box("PorchRoof", (0, 3.0, 4.3), (6.4, 0.15, 1.9), roof, (10, 0, 0)),
            box("Door", (0, 1.4, 3.52), (1.1, 2.2, 0.06), "#3A2A1E")]
    for x in (-2.9, 2.9):
        kids.append(box("Post", (x, 1.6, 4.9), (0.16, 2.9, 0.16), "#6E5E48"))
    for x in (-3.0, 3.0):
        for y in (1.6, 4.2):
            lit = rng.random() < 0.5
            kids.append(box("Window", (x, y, 3.52), (1.1, 1.2, 0.06), "#F2B45A" if lit else "#1E2228", emissive=lit))
    return obj(name, pos, (0, yaw, 0), children=kids)


def barn(name, pos, yaw):
    red = "#6E2E24"
    return obj(name, pos, (0, yaw, 0), children=[
        box("Walls", (0, 3.5, 0), (10, 7, 14), red),
        box("RoofL", (-2.9, 8.1, 0), (6.6, 0.3, 14.6), "#3E3A38", (0, 0, 35)),
        box("RoofR", (2.9, 8.1, 0), (6.6, 0.3, 14.6), "#3E3A38", (0, 0, -35)),
        box("Gable", (0, 7.6, 0), (9.6, 2.0, 13.8), red),
        box("DoorL", (-5.02, 2.4, -1.5), (0.08, 4.6, 2.9), "#8A3A2E"),
        box("DoorR", (-5.02, 2.4, 1.5), (0.08, 4.6, 2.9), "#8A3A2E"),
        box("TrimA", (-5.06, 2.4, 0), (0.06, 4.8, 0.2), "#D8D0C0"),
        box("TrimB", (-5.06, 4.85, 0), (0.06, 0.2, 6.0), "#D8D0C0"),
        beam("CrossA", (-5.07, 0.2, -2.9), (-5.07, 4.6, 0), 0.16, "#D8D0C0"),
        beam("CrossB", (-5.07, 0.2, 2.9), (-5.07, 4.6, 0), 0.16, "#D8D0C0"),
        box("Loft", (-5.03, 6.6, 0), (0.08, 1.4, 1.6), "#2A1A14"),
    ])


def tractor(name, pos, yaw):
    body = "#3E6A3A"
    return obj(name, pos, (0, yaw, 0), children=[
        box("Hood", (0, 1.3, 0.9), (1.1, 0.9, 1.9), body),
        box("Cab", (0, 1.9, -0.7), (1.4, 1.6, 1.4), shade(body, 0.9)),
        box("CabGlass", (0, 2.2, -0.7), (1.44, 0.8, 1.3), "#1A2024"),
        cyl("Stack", (0.35, 2.3, 1.4), 0.12, 1.0, "#2A2A2A"),
        cyl("WheelBL", (-0.85, 0.8, -0.8), 1.6, 0.5, "#1A1A1A", (0, 0, 90)),
        cyl("WheelBR", (0.85, 0.8, -0.8), 1.6, 0.5, "#1A1A1A", (0, 0, 90)),
        cyl("WheelFL", (-0.7, 0.45, 1.5), 0.9, 0.3, "#1A1A1A", (0, 0, 90)),
        cyl("WheelFR", (0.7, 0.45, 1.5), 0.9, 0.3, "#1A1A1A", (0, 0, 90)),
        cyl("HubBL", (-1.11, 0.8, -0.8), 0.6, 0.04, "#B8962E", (0, 0, 90)),
        cyl("HubBR", (1.11, 0.8, -0.8), 0.6, 0.04, "#B8962E", (0, 0, 90)),
    ])


def map_yard():
    rng = rng_for("Map_Yard")
    line_z = 5.15
    lane = 8.6
    kids = []
    grass = ["#4A5432", "#525C36", "#46502E", "#57603A"]
    kids.append(part("Grass", "Plane", (0, 0, 80), (160, 1, 220), "#4C5634"))
    # Patches of darker and drier grass and a dirt track: the field has texture and depth.
    for i in range(40):
        x = rng.uniform(-30, 30)
        z = rng.uniform(6, 110)
        w = rng.uniform(2, 6)
        kids.append(cyl("Patch", (x, 0.012 + (i % 3) * 0.003, z), (w, w * rng.uniform(0.5, 0.9)), 0.01,
                        grass[i % 4] if i % 5 else "#6A6A3E"))
    # Mowing bands across the yard: the ground itself shows how far things are.
    for i in range(14):
        kids.append(part("Mow", "Plane", (0, 0.005, 9 + i * 4), (40, 1, 2), "#5C6A3A" if i % 2 else "#444F2C"))
    for i in range(30):
        kids.append(box("Hay", (rng.uniform(-lane, lane), 0.02, rng.uniform(8, 50)), (rng.uniform(0.3, 0.7), 0.02,
                        rng.uniform(0.2, 0.4)), "#A89258", (0, rng.uniform(0, 180), 0)))
    for x, z, w in ((3.5, 16, 2.4), (-4.5, 28, 3.0), (5.5, 38, 2.0)):
        kids.append(cyl("Puddle", (x, 0.018, z), (w, w * 0.6), 0.01, "#7A6A66"))
    kids.append(obj("Ladder", (4.2, 0.03, 24), (0, 28, 0), children=[
        box("RailA", (-0.22, 0, 0), (0.06, 0.05, 3.0), "#6E5A40"), box("RailB", (0.22, 0, 0), (0.06, 0.05, 3.0), "#6E5A40")]
        + [box("Rung", (0, 0, -1.3 + i * 0.37), (0.44, 0.04, 0.05), "#6E5A40") for i in range(8)]))
    for x, z, yaw in ((-2.8, 19, 60), (3.0, 31, -30)):
        kids.append(corpse("Body", (x, 0, z), yaw, rng))
    kids.append(part("Track", "Plane", (-1.5, 0.024, 40), (3.2, 1, 90), "#6A5A40"))
    kids.append(part("TrackRut", "Plane", (-2.4, 0.032, 40), (0.5, 1, 90), "#5A4A34"))
    kids.append(part("TrackRut2", "Plane", (-0.6, 0.032, 40), (0.5, 1, 90), "#5A4A34"))
    for i in range(22):
        kids.append(box("Tuft", (rng.uniform(-lane, lane), 0.08, rng.uniform(6, 50)), (0.25, 0.16, 0.2),
                        "#5E6A3A", (0, rng.uniform(0, 90), 0)))

    # The line: a picket fence reinforced with sandbags, a gate in the middle.
    kids.append(picket_fence("Fence", -11, 11, line_z + 0.55, 1.05, "#9A8E76", rng, broken=((-0.9, 0.9),)))
    kids.append(sandbag_wall("SandbagsL", -11, -1.0, line_z, 2, rng))
    kids.append(sandbag_wall("SandbagsR", 1.0, 11, line_z, 2, rng))
    kids.append(sandbag_wall("SandbagsGate", -1.0, 1.0, line_z + 0.2, 3, rng))
    kids.append(box("GatePostL", (-1.05, 0.55, line_z + 0.55), (0.14, 1.1, 0.14), "#6E5E48"))
    kids.append(box("GatePostR", (1.05, 0.55, line_z + 0.55), (0.14, 1.1, 0.14), "#6E5E48"))
    kids.append(fire_barrel("FireBarrel", (-9.0, 0, line_z - 1.0)))
    kids.append(crate("Crate", (8.5, 0, line_z - 1.2), 0.8, 15))
    kids.append(hay_bale("BaleNear", (10.6, 0, line_z + 2.0), 80))

    # The yard: hay bales, a tractor, a well, a clothesline, kept out of the lane.
    kids.append(hay_bale("Bale", (-11.5, 0, 18), 10))
    kids.append(hay_bale("Bale", (-12.6, 0, 20.5), 70))
    kids.append(hay_bale("Bale", (12.0, 0, 27), -20))
    kids.append(hay_bale("Bale", (11.2, 1.3, 27.4), 40))
    kids.append(tractor("Tractor", (-7, 0, 57), 62))
    kids.append(obj("Well", (11.5, 0, 12), children=[
        cyl("Ring", (0, 0.45, 0), 1.5, 0.9, "#6E6A62"), cyl("Water", (0, 0.85, 0), 1.2, 0.02, "#1A1E22"),
        box("PostA", (-0.7, 1.3, 0), (0.12, 1.8, 0.12), "#5A4630"), box("PostB", (0.7, 1.3, 0), (0.12, 1.8, 0.12), "#5A4630"),
        box("Roof", (0, 2.3, 0), (1.8, 0.1, 1.4), "#5A3A30", (0, 0, 0))]))
    kids.append(obj("Clothesline", (-11, 0, 8), children=[
        box("PoleA", (0, 1.1, -3), (0.08, 2.2, 0.08), "#5A4630"), box("PoleB", (0, 1.1, 3), (0.08, 2.2, 0.08), "#5A4630"),
        box("Line", (0, 2.0, 0), (0.02, 0.02, 6), "#B8B0A0"),
        box("Sheet", (0, 1.55, -1.2), (0.02, 0.9, 1.4), "#C8C0B0"), box("Shirt", (0, 1.7, 1.0), (0.02, 0.6, 0.8), "#5A6A8A")]))
    for x, z in ((-10.5, 44), (10.5, 40), (9.8, 20)):
        kids.append(barrel("Barrel", (x, 0, z), "#4A5A3A"))
    # Field fences at the sides and the far edge of the yard, open where the dead come in.
    for s in (-1, 1):
        for i in range(9):
            z = 8 + i * 6
            kids.append(box("FencePost", (s * 15, 0.6, z), (0.14, 1.2, 0.14), "#6A5A44"))
            kids.append(box("FenceRail", (s * 15, 0.9, z + 3), (0.06, 0.1, 6), "#7A6A50"))
            kids.append(box("FenceRailLow", (s * 15, 0.45, z + 3), (0.06, 0.1, 6), "#7A6A50"))
    # Past the far edge of the spawn area the farm itself closes the view.
    kids.append(farmhouse("House", (-14, 0, 70), 180, rng))
    kids.append(barn("Barn", (11, 0, 70), -90))
    kids.append(obj("Silo", (20, 0, 74), children=[cyl("Tower", (0, 7, 0), 5, 14, "#8A8A86"),
                                                   sphere("Dome", (0, 14, 0), (5, 3, 5), "#7A7A76")]))
    kids.append(obj("WaterTower", (-24, 0, 96), children=[
        cyl("Tank", (0, 13, 0), 6, 4.5, "#6E6A60"), cyl("Cap", (0, 15.6, 0), (6.4, 6.4), 0.8, "#5E5A52"),
        box("Leg1", (-2.2, 5.5, -2.2), (0.3, 11, 0.3), "#4A4640"), box("Leg2", (2.2, 5.5, -2.2), (0.3, 11, 0.3), "#4A4640"),
        box("Leg3", (-2.2, 5.5, 2.2), (0.3, 11, 0.3), "#4A4640"), box("Leg4", (2.2, 5.5, 2.2), (0.3, 11, 0.3), "#4A4640")]))
    # The field they come across, rows of dry corn beyond, a tree line in the haze.
    for i in range(10):
        z = 80 + i * 2.2
        kids.append(box("CornRow", (rng.uniform(-2, 2), 0.8 + rng.uniform(-0.1, 0.2), z), (90, 1.6, 0.8),
                        "#8A7A44" if i % 2 else "#7A6C3C"))
    for i in range(30):
        x = -80 + i * 5.5 + rng.uniform(-2, 2)
        if i % 3 == 0:
            kids.append(obj("Poplar", (x, 0, rng.uniform(104, 118)), children=[
                cyl("Trunk", (0, 1.5, 0), 0.4, 3, "#35281E"),
                sphere("Crown", (0, rng.uniform(6, 8), 0), (rng.uniform(3, 4), rng.uniform(9, 12), rng.uniform(3, 4)),
                       "#3A4428")]))
        else:
            kids.append(tree("TreeLine", (x, 0, rng.uniform(104, 120)), rng, rng.uniform(8, 13), leaf="#3E4A2C"))
    for s in (-1, 1):
        for i in range(5):
            kids.append(tree("YardTree", (s * rng.uniform(18, 26), 0, 8 + i * 12), rng, rng.uniform(5, 8),
                             leaf="#46502E", dead=(i % 3 == 1)))
    kids.append(obj("Hills", children=[sphere("Hill", (x, -8, 170), (w, 30, 60), "#3E4638")
                                       for x, w in ((-60, 110), (20, 90), (90, 120))]))
    kids.append(fire_barrel("FarFire", (6.5, 0, 56)))
    kids.append(glow("FarmLight", (-17.5, 4.2, 22), 3, LAMP_WARM, 0.45))
    kids.append(sky(rng, 12, "#7A5A6A", "#FFC080", (-22, 9, 330), "#FFB060", 46))

    root = obj("Map_Yard", comps=[render_settings(
        ambient="#565064", fog="#C08868", fog_start=30, fog_end=190, top="#283060", horizon="#F5A552")],
        children=[
            camera_rig((0, 2.5, 2), 7.0),
            light((40, 20, 0), "#FFC890", 1.0),
            floor(),
            cross_line(line_z + 0.95, 44),
            warning(line_z + 0.4, lane, [(-1.2, 0.82, line_z + 0.3), (1.25, 0.82, line_z + 0.3)]),
            obj("Scenery", children=kids),
        ])
    return root


LAMP_WARM = "#FFD08A"


# --- Map_Bridge ----------------------------------------------------------------------

def map_bridge():
    rng = rng_for("Map_Bridge")
    line_z = 17.5
    lane = 4.6
    kids = []
    deck_w = 15.0
    kids.append(part("Road", "Plane", (0, 0, 110), (deck_w, 1, 260), "#3E3E44"))
    kids.append(box("Deck", (0, -0.8, 110), (deck_w + 2, 1.6, 260), "#4A4A50"))
    for s in (-1, 1):
        kids.append(box("Walkway", (s * (deck_w / 2 + 0.6), 0.12, 110), (1.2, 0.24, 260), "#5A5A5E"))
        kids.append(box("Girder", (s * (deck_w / 2 + 1.1), -1.6, 110), (0.6, 2.2, 260), "#3A3E46"))
        kids.append(box("RailTop", (s * (deck_w / 2 + 1.15), 1.1, 110), (0.12, 0.1, 260), "#6A6E74"))
        kids.append(box("RailMid", (s * (deck_w / 2 + 1.15), 0.65, 110), (0.06, 0.06, 260), "#5A5E64"))
        for i in range(90):
            kids.append(box("Baluster", (s * (deck_w / 2 + 1.15), 0.6, -15 + i * 3), (0.08, 1.1, 0.08), "#5A5E64"))
        kids.append(box("EdgeLine", (s * (deck_w / 2 - 0.5), 0.012, 110), (0.14, 0.01, 260), "#A89C74"))
    for i in range(40):
        kids.append(box("Dash", (0, 0.012, 10 + i * 6), (0.16, 0.01, 2.8), "#B8AC80"))
    for x in (-3.6, 3.6):
        for i in range(40):
            kids.append(box("LaneDash", (x, 0.012, 12 + i * 6), (0.12, 0.01, 1.6), "#8E8A80"))
    for i in range(14):
        kids.append(box("Joint", (0, 0.011, 8 + i * 16), (deck_w, 0.01, 0.12), "#2A2A2E"))
    # Water far below, the far shore and the city on it.
    kids.append(part("Water", "Plane", (0, -26, 140), (600, 1, 500), "#2A3A48"))
    for i in range(12):
        kids.append(box("Glint", (rng.uniform(-80, 80), -25.9, rng.uniform(40, 250)), (rng.uniform(4, 14), 0.05, 0.5),
                        "#6A5A66"))
    for s in (-1, 1):
        kids.append(box("Pier", (s * 2, -13, 70), (deck_w + 6, 26, 5), "#4E4E54"))
    # Suspension towers and cables: the bridge's silhouette against the sky.
    for z in (70, 205):
        for s in (-1, 1):
            kids.append(box("Tower", (s * (deck_w / 2 + 2.2), 14, z), (2.0, 30, 2.6), "#5A4E4E"))
        kids.append(box("TowerBeam", (0, 26, z), (deck_w + 6.4, 2.0, 2.2), "#5A4E4E"))
        kids.append(box("TowerBeamLow", (0, 10.5, z), (deck_w + 6.4, 1.2, 1.8), "#5A4E4E"))
        kids.append(obj("TowerLamp", (0, 29.5, z), children=[
            sphere("Lamp", (0, 0, 0), (0.6, 0.6, 0.6), "#FF4A3A", emissive=True)],
            comps=[{"type": "Billboard", "shape": "Flash", "additive": True, "size": [3, 3], "color": [1, 0.3, 0.2, 0.7]}]))
    for s in (-1, 1):
        x = s * (deck_w / 2 + 2.2)
        kids.append(beam("MainCable", (x, 29, 70), (x, 2.5, 137), 0.35, "#6A5E5E"))
        kids.append(beam("MainCableNear", (x, 29, 70), (x, 3, -10), 0.35, "#6A5E5E"))
        kids.append(beam("MainCableFar", (x, 2.5, 137), (x, 29, 205), 0.35, "#6A5E5E"))
        for i in range(1, 12):
            z = 70 + i * 5.5
            y = 29 - (29 - 2.5) * (i / 12.2) ** 0.8
            kids.append(box("Hanger", (x, y / 2 + 0.6, z), (0.08, y, 0.08), "#6A5E5E"))
        for i in range(1, 7):
            z = 70 - i * 11
            y = 29 - (29 - 3) * (i / 7.2) ** 0.8
            kids.append(box("Hanger", (x, y / 2 + 0.6, z), (0.08, y, 0.08), "#6A5E5E"))
    for i in range(18):
        x = rng.uniform(-120, 120)
        if abs(x) < 14:
            x += 30 if x > 0 else -30
        kids.append(box("City", (x, rng.uniform(5, 20) - 26, rng.uniform(260, 320)),
                        (rng.uniform(8, 20), rng.uniform(30, 70), 12), "#3A3446"))
    kids.append(obj("Shore", children=[box("Land", (0, -24, 290), (600, 6, 60), "#2E3036")]))
    # Lamps along the railings.
    for i, z in enumerate(range(22, 200, 16)):
        for s in (-1, 1):
            kids.append(street_lamp("Lamp", s * (deck_w / 2 + 0.55), z + (8 if s > 0 else 0), -s, lit=(i % 4 != 3),
                                    height=6.0))

    # The checkpoint at the line: sandbags, barriers, a military truck, a light tower.
    kids.append(sandbag_wall("Sandbags", -deck_w / 2, deck_w / 2, line_z, 3, rng))
    kids.append(jersey_barrier("BarrierL", (-5.6, 0.0, line_z - 1.6), 80, 3.0))
    kids.append(jersey_barrier("BarrierR", (5.8, 0.0, line_z - 1.8), 100, 3.0))
    kids.append(obj("Truck", (-6.0, 0, line_z - 6.5), (0, 8, 0), children=[
        box("Cab", (0, 1.5, 2.6), (2.3, 2.2, 1.8), "#4A5236"), box("Bed", (0, 1.3, -1.0), (2.4, 1.0, 5.0), "#444C32"),
        box("Canvas", (0, 2.6, -1.0), (2.4, 1.6, 5.0), "#5A5E3E"), box("CabGlass", (0, 2.0, 3.52), (2.0, 0.7, 0.04), "#1A2024"),
    ] + [cyl("Wheel", (sx * 1.1, 0.5, wz), 1.0, 0.35, "#141414", (0, 0, 90)) for sx in (-1, 1) for wz in (-2.2, 2.4)]))
    kids.append(fire_barrel("FireBarrel", (6.6, 0.0, line_z - 1.0)))
    kids.append(crate("Ammo", (-6.2, 0, line_z - 1.0), 0.7, 10, "#4A5038"))
    # Abandoned cars beyond the line, at the railings, out of the lane.
    kids.append(car("CarA", (-6.2, 0, 28), 12, "#4A5A6A", rng))
    kids.append(car("CarB", (6.3, 0, 42), 172, "#6A4A36", rng, wrecked=True))
    kids.append(car("CarC", (-6.1, 0, 54), 195, "#5A5E62", rng, burnt=True))
    kids.append(obj("CarFire", (-6.1, 1.4, 54), comps=[{"type": "ParticleEmitter", "kind": "Fire", "rate": 30,
                                                        "lifetime": 0.9, "speed": 1.4, "startSize": 1.0,
                                                        "endSize": 0.3}]))
    kids.append(obj("CarSmoke", (-6.1, 3.0, 54), comps=[{"type": "ParticleEmitter", "kind": "Smoke", "rate": 5,
                                                         "lifetime": 5.0, "speed": 1.3, "startSize": 1.2,
                                                         "endSize": 4.5, "startColor": [0.16, 0.15, 0.16, 0.6],
                                                         "endColor": [0.3, 0.27, 0.3, 0]}]))
    kids.append(car("CarD", (2.0, 0, 63), 70, "#7A6A3A", rng, wrecked=True))
    kids.append(car("CarE", (-2.5, 0, 66), 120, "#3A4A3A", rng))
    kids.append(corpse("Body", (1.6, 0, 31), 130, rng))
    kids.append(corpse("Body", (-2.2, 0, 24), -40, rng))
    kids.append(sky(rng, 10, "#4A3458", "#FF7A5A", (0, 12, 330), "#FF8A5A", 40))
    kids.append(jersey_barrier("FarBarrier", (5.0, 0, 62), 20, 3.0))
    for x, z in ((6.0, 24), (-6.4, 36), (6.2, 50)):
        kids.append(cone("Cone", (x, 0, z)))

    root = obj("Map_Bridge", comps=[render_settings(
        ambient="#4A4460", fog="#7A5068", fog_start=28, fog_end=230, top="#1A1A3E", horizon="#D8705A")],
        children=[
            camera_rig((0, 2.4, 14), 5.5),
            light((30, -60, 0), "#FFB080", 1.05),
            floor(center_z=120),
            cross_line(line_z + 0.75, 30),
            warning(line_z, lane + 2, [(-1.4, 0.86, line_z + 0.2), (1.5, 0.86, line_z + 0.2)]),
            obj("Scenery", children=kids),
        ])
    return root


MAPS = {"Map_Street": map_street, "Map_Yard": map_yard, "Map_Bridge": map_bridge}
