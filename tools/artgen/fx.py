"""Effects and pickups (FX/<name>).

Effects play when their object becomes active (emitters restart on OnEnable, clips
play automatically), run out by themselves and are left invisible, because pooled
effects are reactivated rather than rebuilt. Effects that the code first shows
later (hit sparks, explosions, the fire field) start inactive, so creating them
shows nothing. Pickups carry their collider on the root: the hit walk knows a drop
by the name of the object the ray meets.
"""

import math

import guns
import rig
from common import box, col, cyl, obj, r, sphere


def emitter(kind, **settings):
    out = {"type": "ParticleEmitter", "kind": kind}
    for k, v in settings.items():
        out[k] = col(v) if k.endswith("Color") and isinstance(v, str) else v
    return out


def billboard(shape, size, color, additive=True, rotation=0):
    c = col(color)
    b = {"type": "Billboard", "shape": shape, "additive": additive, "size": [size, size], "color": c}
    if rotation:
        b["rotation"] = rotation
    return b


def clip(name, length, tracks, loop=False):
    return {"type": "Animation", "clip": name, "clips": [{"name": name, "length": r(length), "loop": loop,
                                                          "tracks": tracks}]}


def track(path, prop, ks):
    return {"path": path, "property": prop, "keys": [[r(t), r(list(v), 3) if isinstance(v, (list, tuple)) else r(v, 3)]
                                                     for t, v in ks]}


def spin(path, period, axis="y", base=(0, 0, 0), steps=4):
    """A loop turning `path` once around an axis every `period` seconds."""
    i = "xyz".index(axis)
    ks = []
    for k in range(steps + 1):
        v = list(base)
        v[i] += 360.0 * k / steps
        ks.append((period * k / steps, v))
    return track(path, "rotation", ks)


# --- effects --------------------------------------------------------------------------


def muzzle_flash():
    """Put at the muzzle turned back toward the shooter (yaw 180): two crossed flash
    stars, a hot core and a warm glow, a short burst of flame forward, gone in a
    sixteenth of a second. The muzzle is under a metre from the eye, so every tenth of
    a metre here is a sixth of the screen's width: the glow stays tight around the
    stars instead of washing faintly over the lower screen."""
    return obj("MuzzleFlash", children=[
        obj("Glow", comps=[billboard("Soft", 0.24, [1, 0.55, 0.2, 0.7])]),
        obj("Star", comps=[billboard("Flash", 0.24, [1, 0.86, 0.5, 1], rotation=20)]),
        obj("Star2", comps=[billboard("Flash", 0.14, [1, 0.92, 0.7, 1], rotation=65)]),
        obj("Core", comps=[billboard("Soft", 0.1, [1, 0.97, 0.85, 1])]),
        obj("Flame", rot=(0, 180, 0), comps=[emitter("MuzzleFlash", burst=6, lifetime=0.045, speed=1.2, spread=14,
                                                     startSize=0.08, endSize=0.03)]),
    ], comps=[clip("flash", 0.06, [
        track("Glow", "alpha", [(0, 0.7), (0.05, 0)]),
        track("Star", "alpha", [(0, 1), (0.03, 0.8), (0.055, 0)]),
        track("Star", "scale", [(0, (0.7, 0.7, 0.7)), (0.02, (1.15, 1.15, 1.15)), (0.055, (0.5, 0.5, 0.5))]),
        track("Star2", "alpha", [(0, 1), (0.045, 0)]),
        track("Core", "alpha", [(0, 1), (0.035, 0.6), (0.06, 0)]),
    ])])


def sparks():
    """A hit: sparks thrown back toward the shooter, a flash and a puff of dust. The
    spark object is given the player's rotation, so its back faces the shooter."""
    return obj("Sparks", active=False, children=[
        # Sized to read at battle range (20 to 40 m), where a zombie is 60 to 120 px tall.
        obj("Burst", rot=(-15, 180, 0), comps=[emitter("Sparks", burst=16, lifetime=0.4, speed=5.0, spread=55,
                                                       gravity=-12, startSize=0.15, endSize=0.03,
                                                       startColor=[1, 0.92, 0.6, 1], endColor=[1, 0.35, 0.08, 0])]),
        obj("Glint", comps=[billboard("Flash", 0.55, [1, 0.8, 0.45, 1], rotation=15)]),
        obj("Dust", rot=(-30, 180, 0), comps=[emitter("Smoke", loop=False, rate=0, burst=5, duration=0, lifetime=0.6,
                                                      speed=1.2, spread=40, gravity=-0.5, startSize=0.14,
                                                      endSize=0.45, startColor=[0.42, 0.36, 0.32, 0.55],
                                                      endColor=[0.36, 0.32, 0.3, 0])]),
    ], comps=[clip("hit", 0.18, [track("Glint", "alpha", [(0, 1), (0.08, 0.7), (0.16, 0)]),
                                 track("Glint", "scale", [(0, (0.7, 0.7, 0.7)), (0.16, (1.3, 1.3, 1.3))])])])


def explosion():
    """Grenade and mine blast at ground level (the root's height is kept when the code
    moves it): a flash, a fireball, flying dirt, embers, a smoke column and a scorch
    mark that fades before the effect can be reused."""
    scorch_keys = [(0, (0.2, 1, 0.2)), (0.15, (1, 1, 1)), (4.0, (1, 1, 1)), (6.0, (0, 1, 0))]
    return obj("flarespikes", active=False, children=[
        obj("Flash", (0, 1.2, 0), comps=[billboard("Flash", 9, [1, 0.85, 0.55, 1])]),
        obj("Fireball", (0, 0.6, 0), rot=(-90, 0, 0), comps=[emitter(
            "Explosion", burst=50, lifetime=1.25, speed=6.5, spread=75, gravity=-1.0, startSize=1.5, endSize=3.2,
            startColor=[1, 0.78, 0.32, 1], endColor=[0.35, 0.12, 0.05, 0])]),
        obj("Core", (0, 0.8, 0), comps=[emitter("Explosion", burst=14, lifetime=0.45, speed=2.5, spread=180,
                                                gravity=0, startSize=2.2, endSize=3.4,
                                                startColor=[1, 0.95, 0.75, 1], endColor=[1, 0.5, 0.15, 0])]),
        obj("Debris", (0, 0.3, 0), rot=(-90, 0, 0), comps=[emitter(
            "Smoke", loop=False, rate=0, duration=0, burst=28, lifetime=1.3, lifetimeJitter=0.4, speed=11, spread=50,
            gravity=-16, startSize=0.22, endSize=0.16, startColor=[0.16, 0.13, 0.1, 1],
            endColor=[0.2, 0.16, 0.12, 0.8])]),
        obj("Embers", (0, 0.6, 0), rot=(-90, 0, 0), comps=[emitter(
            "Sparks", burst=40, lifetime=1.4, speed=9, spread=70, gravity=-7, startSize=0.16, endSize=0.04,
            startColor=[1, 0.8, 0.4, 1], endColor=[1, 0.3, 0.05, 0])]),
        obj("Smoke", (0, 1.0, 0), comps=[emitter(
            "Smoke", loop=False, burst=18, rate=8, duration=1.8, lifetime=3.8, speed=2.6, spread=45, gravity=0.6,
            startSize=2.0, endSize=6.0, startColor=[0.2, 0.18, 0.18, 0.8], endColor=[0.32, 0.29, 0.29, 0])]),
        obj("Scorch", (0, 0.03, 0), comps=[], children=[
            cyl("Mark", (0, 0, 0), 3.0, 0.02, "#2E2620"),
            cyl("Embers", (0, 0.012, 0), 1.6, 0.02, "#7A2A10", emissive=True),
        ]),
    ], comps=[clip("blast", 6.0, [
        track("Flash", "alpha", [(0, 1), (0.08, 0.9), (0.3, 0)]),
        track("Flash", "scale", [(0, (0.5, 0.5, 0.5)), (0.1, (1.2, 1.2, 1.2)), (0.3, (1.4, 1.4, 1.4))]),
        track("Scorch", "scale", scorch_keys),
        track("Scorch/Embers", "color", [(0, [1, 0.5, 0.15, 1]), (1.5, [0.45, 0.15, 0.05, 1]),
                                         (3.0, [0.11, 0.09, 0.08, 1])]),
    ])])


def grenade_model():
    """The thrown grenade: a bigger-than-life grenade tumbling, with a smoke trail."""
    k = 2.2
    return obj("Grenade", children=[
        obj("Body", comps=[], children=rig.grenade_parts(k)),
        obj("Trail", comps=[emitter("Smoke", rate=28, lifetime=0.6, speed=0.2, spread=30, gravity=0.2,
                                    startSize=0.12, endSize=0.4, startColor=[0.6, 0.58, 0.55, 0.5],
                                    endColor=[0.5, 0.5, 0.5, 0])]),
    ], comps=[clip("tumble", 0.6, [spin("Body", 0.6, "x")], loop=True)])


def molotov_model():
    """A bottle of fuel with a burning rag, turning end over end."""
    glass = [0.36, 0.46, 0.3, 1]
    bottle = [
        cyl("Bottle", (0, 0, 0), 0.14, 0.26, glass),
        cyl("Fuel", (0, -0.03, 0), 0.145, 0.16, "#8A6A2A"),
        cyl("Shoulder", (0, 0.15, 0), 0.1, 0.05, glass),
        cyl("Neck", (0, 0.22, 0), 0.05, 0.1, glass),
        box("Rag", (0.0, 0.29, 0), (0.09, 0.08, 0.07), "#C8B89A", (0, 0, 18)),
        box("RagTail", (0.04, 0.24, 0.0), (0.03, 0.12, 0.05), "#B8A888", (0, 0, -20)),
        box("Label", (0, 0.02, 0.072), (0.09, 0.1, 0.005), "#C8B070"),
    ]
    return obj("MolotovCocktail", children=[
        obj("Body", children=bottle + [
            obj("Flame", (0, 0.33, 0), comps=[emitter("Fire", rate=36, lifetime=0.35, speed=0.9, startSize=0.22,
                                                       endSize=0.05, spread=25)]),
            obj("Glow", (0, 0.33, 0), comps=[billboard("Soft", 0.8, [1, 0.6, 0.2, 0.5])])]),
        obj("Trail", comps=[emitter("Smoke", rate=18, lifetime=0.9, speed=0.3, spread=25, gravity=0.4,
                                    startSize=0.15, endSize=0.6, startColor=[0.18, 0.16, 0.15, 0.55],
                                    endColor=[0.25, 0.23, 0.22, 0])]),
    ], comps=[clip("tumble", 0.8, [spin("Body", 0.8, "x")], loop=True)])


def fire_ground(reach, rim, inner):
    """The ground under the fire: charred in an uneven patch, burning fuel glowing in
    pools between the inner flames and under the rim's, the hottest in the middle.
    Round parts are octagons, so one wide disc would show its straight sides up close;
    many smaller ones, turned every way, make a ragged edge. Layers stand apart in height
    so overlapping discs of different colours do not fight over depth."""
    charred, lit, hot = 0.0, 0.006, 0.012
    parts = [cyl("Burn", (0, charred, 0), (2 * reach * 0.62, 2 * reach * 0.56), 0.02, "#2A1710", rot=(0, 22, 0))]
    for k in range(5):
        a = 2 * math.pi * (k + 0.2) / 5
        d = 2 * reach * (0.42 if k % 2 == 0 else 0.36)
        parts.append(cyl("Burn%d" % k, (round(0.46 * reach * math.cos(a), 2), charred,
                                        round(0.46 * reach * math.sin(a), 2)),
                         (d, d * 0.8), 0.02, "#2A1710", rot=(0, 37 * k, 0)))
    embers = ["#C05A1A", "#96400F", "#D06A22"]
    for i, (x, z) in enumerate(inner[1:]):
        d = 1.0 + 0.25 * (i % 4)
        parts.append(cyl("Ember%d" % i, (2 * x, lit, 2 * z), (d, d * 0.7), 0.02, embers[i % 3],
                         emissive=True, rot=(0, 29 * i, 0)))
    # Under the rim's flames: pools long along the rim, their outer edge at the reach.
    across = 2.2
    for k in range(rim):
        a = 2 * math.pi * (k + 0.35) / rim
        at = reach - across / 2
        parts.append(cyl("Rim%d" % k, (round(at * math.cos(a), 2), lit, round(at * math.sin(a), 2)),
                         (across, 3.6 if k % 2 == 0 else 3.0), 0.02, embers[(k + 1) % 2], emissive=True,
                         rot=(0, round(-math.degrees(a), 1), 0)))
    parts.append(cyl("Hot", (0, hot, 0), (2 * reach * 0.18, 2 * reach * 0.15), 0.02, "#C8641E", emissive=True,
                     rot=(0, 10, 0)))
    return parts


def fire_field():
    """The molotov's fire: a pool of flames twenty metres across, so that what burns is
    what the fire reaches (ten units from its centre), burning for six seconds with a
    column of smoke, then dying down by itself. It is thrown at the reticle, mostly
    twenty to forty metres out: the field's edge burns tallest and the ground under it
    glows, so the burning area reads at that distance."""
    burn = 6.0
    reach = 10.0
    kids = []
    inner = [(0, 0), (1.4, 0.6), (-1.2, 0.9), (0.6, -1.4), (-1.5, -0.8), (2.3, -0.5), (-0.4, 2.1), (-2.4, 0.2),
             (1.0, 1.9), (0.1, -2.4)]
    spots = [(2 * x, 2 * z, False) for x, z in inner]
    # The rim: tall flames just inside the reach, close enough to read as one wall.
    rim = 14
    for k in range(rim):
        a = 2 * math.pi * (k + 0.35) / rim
        r = reach * (0.93 if k % 2 == 0 else 0.86)
        spots.append((round(r * math.cos(a), 2), round(r * math.sin(a), 2), True))
    for i, (x, z, edge) in enumerate(spots):
        big = i < 3
        if edge:
            flame = dict(rate=22, lifetime=1.0, speed=2.8, spread=12, gravity=1.2, startSize=2.0, endSize=0.35,
                         startColor=[1, 0.78, 0.3, 0.95], endColor=[0.95, 0.22, 0.05, 0])
        else:
            flame = dict(rate=30 if big else 20, lifetime=0.9 if big else 0.7, speed=1.8 if big else 1.4, spread=16,
                         startSize=1.3 if big else 1.1, endSize=0.25, startColor=[1, 0.72, 0.25, 0.9],
                         endColor=[0.9, 0.18, 0.04, 0])
        kids.append(obj("Flames%d" % i, (x, 0.1, z), comps=[emitter(
            "Fire", loop=False, duration=burn - 0.4 * (i % 3), **flame)]))
    kids.append(obj("Smoke", (0, 2.2, 0), comps=[emitter(
        "Smoke", loop=False, duration=burn - 0.8, rate=8, lifetime=3.0, speed=1.8, spread=20, gravity=0.5,
        startSize=1.4, endSize=5.0, startColor=[0.13, 0.12, 0.12, 0.65], endColor=[0.28, 0.26, 0.26, 0])]))
    kids.append(obj("Sparks", (0, 0.5, 0), comps=[emitter(
        "Sparks", loop=False, duration=burn, rate=14, burst=0, lifetime=1.2, speed=2.5, spread=35, worldUp=True,
        gravity=1.0, startSize=0.08, endSize=0.02, startColor=[1, 0.75, 0.3, 1], endColor=[1, 0.3, 0.05, 0])]))
    kids.append(obj("Glow", (0, 1.0, 0), comps=[billboard("Soft", 2 * reach, [1, 0.5, 0.15, 0.45])]))
    kids.append(obj("Pool", (0, 0.025, 0), children=fire_ground(reach, rim, inner)))
    fade = [(0, (1, 1, 1)), (burn - 0.8, (1, 1, 1)), (burn + 0.4, (0, 1, 0))]
    return obj("FireSmokeField", active=False, children=kids, comps=[clip("burn", burn + 0.5, [
        track("Glow", "alpha", [(0, 0), (0.3, 0.45), (burn - 0.6, 0.4), (burn + 0.3, 0)]),
        track("Pool", "scale", [(0, (0.3, 1, 0.3)), (0.4, (1, 1, 1))] + fade[1:]),
        track("Pool/Hot", "color", [(0, [0.8, 0.38, 0.12, 1]), (burn * 0.5, [0.62, 0.26, 0.08, 1]),
                                    (burn, [0.3, 0.1, 0.04, 1])]),
    ])])


def land_mine():
    """A disc mine on the ground with a red light that blinks while armed."""
    blink = 0.7
    lit = [1, 0.15, 0.08, 1]
    dark = [0.3, 0.05, 0.03, 1]
    return obj("LandMine", children=[
        cyl("Case", (0, 0.06, 0), 0.56, 0.12, "#4E5632"),
        cyl("Rim", (0, 0.125, 0), 0.5, 0.02, "#3A4026"),
        cyl("Plate", (0, 0.14, 0), 0.3, 0.03, "#5E6640"),
        cyl("Fuze", (0, 0.165, 0), 0.09, 0.03, "#2A2A26"),
        box("Band", (0, 0.06, 0.0), (0.58, 0.03, 0.06), "#C8A23A"),
        sphere("Led", (0.16, 0.145, 0.1), (0.05, 0.05, 0.05), lit, emissive=True),
        obj("LedGlow", (0.16, 0.2, 0.1), comps=[billboard("Flash", 0.7, [1, 0.2, 0.1, 0.9])]),
    ], comps=[clip("armed", blink, [
        track("Led", "color", [(0, lit), (blink * 0.3, lit), (blink * 0.34, dark), (blink * 0.96, dark), (blink, lit)]),
        track("LedGlow", "alpha", [(0, 0.9), (blink * 0.3, 0.9), (blink * 0.34, 0), (blink * 0.96, 0), (blink, 0.9)]),
    ], loop=True)])


# --- pickups ---------------------------------------------------------------------------


def pickup(name, collider, show, glow_color, spin_period=2.4, scale=1.0, extra=()):
    """A drop hovering over the street: the model turning, a halo, a pillar of light
    above it so it is found from the far end, and its collider on the root."""
    c = col(glow_color)
    kids = [
        obj("Model", scale=(scale, scale, scale), children=show),
        obj("Halo", comps=[billboard("Soft", 2.6, [c[0], c[1], c[2], 0.5])]),
        obj("Pillar", (0, 3.5, 0), comps=[{"type": "Billboard", "shape": "Soft", "additive": True, "size": [0.9, 8],
                                           "color": [c[0], c[1], c[2], 0.28]}]),
        obj("Twinkle", comps=[emitter("Sparks", rate=10, burst=0, loop=True, lifetime=0.8, speed=0.8, spread=180,
                                      gravity=0.8, startSize=0.1, endSize=0.02, startColor=[c[0], c[1], c[2], 1],
                                      endColor=[c[0], c[1], c[2], 0])]),
    ] + list(extra)
    return obj(name, comps=[collider, clip("hover", spin_period, [
        spin("Model", spin_period, "y"),
        track("Halo", "alpha", [(0, 0.55), (spin_period / 2, 0.3), (spin_period, 0.55)]),
    ], loop=True)], children=kids)


def red_heart():
    red = "#D9443A"
    heart = [
        sphere("LobeL", (-0.26, 0.18, 0), (0.62, 0.62, 0.42), red),
        sphere("LobeR", (0.26, 0.18, 0), (0.62, 0.62, 0.42), red),
        box("Point", (0, -0.12, 0), (0.62, 0.62, 0.4), red, (0, 0, 45)),
        sphere("Shine", (-0.3, 0.32, 0.17), (0.16, 0.12, 0.06), "#FFB0A0", emissive=True),
    ]
    return pickup("RedHeart", {"type": "SphereCollider", "radius": 0.9}, heart, "#FF5A4A", 2.0, 1.2)


def drop_grenade():
    parts = rig.grenade_parts(9.0)
    parts.append(box("Stripe", (0, 0.0, 0.0), (0.56, 0.1, 0.56), "#F1AB3C"))
    return pickup("DropGrenade", {"type": "SphereCollider", "radius": 0.9}, parts, "#F1AB3C", 2.6, 1.0)


def drop_gun(name, model, muzzle, color):
    """A borrowed gun: the model itself, three times life size, on a glowing crate lid."""
    g = guns.gun(model, muzzle)
    g["transform"] = {"position": [0, 0, -0.15 * 3], "rotation": [0, 0, 0], "scale": [3, 3, 3]}
    stand = [cyl("Disc", (0, -0.75, 0), 1.4, 0.06, col(color)[:3] + [1], emissive=True),
             cyl("DiscRim", (0, -0.76, 0), 1.6, 0.04, "#2B3036")]
    return pickup(name, {"type": "BoxCollider", "size": [1.4, 1.4, 3.0], "center": [0, 0, 0.3]}, [g], color, 3.0,
                  1.0, extra=[obj("Stand", children=stand)])


GLOWS = ["#7ADFFF", "#8AFF7A", "#FFC85A", "#FF8AE0"]


def all_fx(gun_rows, lent_guns):
    """lent_guns: [(drop template name, gun Model it lends)] from the gunbuff table."""
    muzzle = {m: mz for m, t, mz in gun_rows}
    out = {
        "FX/MuzzleFlash": muzzle_flash(),
        "FX/Sparks": sparks(),
        "FX/flarespikes": explosion(),
        "FX/Grenade": grenade_model(),
        "FX/MolotovCocktail": molotov_model(),
        "FX/FireSmokeField": fire_field(),
        "FX/LandMine": land_mine(),
        "FX/RedHeart": red_heart(),
        "FX/DropGrenade": drop_grenade(),
    }
    for i, (name, model) in enumerate(lent_guns):
        out["FX/" + name] = drop_gun(name, model, muzzle[model], GLOWS[i % len(GLOWS)])
    return out
