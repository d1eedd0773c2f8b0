"""Gun models, one per gunconfig Model. A gun's origin is where the shooting hand
grips it (the top of the pistol grip), +Z runs down the barrel, and the muzzle sits
exactly at the table's MuzzleFlash_LocalPos, where the flash is put."""

import math

from common import beam, box, col, cyl, mix, obj, part, shade, sphere

STEEL = "#5A636E"
BLUED = "#3E454E"
DARK = "#2C3137"
POLY = "#26292D"
GUNMETAL = "#48505A"
CHROME = "#9BA3AC"
WOOD = "#6E4426"
WOOD_L = "#8A5A32"
TAN = "#A88F66"
OLIVE = "#4E5738"
BRASS = "#C89A40"
ORANGE = "#F1AB3C"


def zcyl(name, z0, z1, y, d, color, x=0.0, emissive=False):
    """A cylinder along the barrel axis from z0 to z1."""
    return cyl(name, (x, y, (z0 + z1) / 2), d, z1 - z0, color, (90, 0, 0), emissive=emissive)


def zbox(name, z0, z1, y0, y1, w, color, x=0.0, rot=None):
    return box(name, (x, (y0 + y1) / 2, (z0 + z1) / 2), (w, y1 - y0, z1 - z0), color, rot)


def grip(name, color, top=(0.0, -0.005, -0.012), length=0.1, angle=-16, w=0.03, d=0.045):
    """A pistol grip hanging down and back from its top."""
    a = math.radians(angle)
    c = (top[0], top[1] - math.cos(a) * length / 2, top[2] + math.sin(a) * length / 2)
    return box(name, c, (w, length, d), color, (angle, 0, 0))


def trigger(guard_z=0.02, y=0.0, color=DARK):
    return [zbox("TriggerGuard", guard_z - 0.03, guard_z + 0.03, y - 0.032, y - 0.026, 0.012, color),
            box("GuardFront", (0, y - 0.016, guard_z + 0.028), (0.012, 0.03, 0.008), color),
            box("Trigger", (0, y - 0.014, guard_z - 0.006), (0.006, 0.022, 0.006), "#15171A", (10, 0, 0))]


def sights(z_front, z_rear, y_top, color="#15171A", dots=True):
    k = [box("FrontSight", (0, y_top + 0.006, z_front), (0.005, 0.012, 0.008), color),
         box("RearSight", (0, y_top + 0.006, z_rear), (0.02, 0.012, 0.008), color)]
    if dots:
        k.append(box("SightDot", (0, y_top + 0.011, z_front - 0.004), (0.004, 0.004, 0.002), ORANGE, emissive=True))
    return k


def muzzle_cap(m, d, color="#0E0F10"):
    """A dark bore at the muzzle."""
    return zcyl("Bore", m[2] - 0.004, m[2] + 0.001, m[1], d * 0.55, color)


# --- handguns (muzzle 0, 0.05, 0.22) ------------------------------------------------


def pistol(slide, frame, grip_color, m, scale=1.0, tall=0.036, detail=None):
    top = m[1] + tall * 0.55
    parts = [
        zbox("Slide", -0.055 * scale, m[2] - 0.004, m[1] - tall * 0.45, top, 0.03 * scale, slide),
        zbox("SlideSerrations", -0.05 * scale, -0.02, m[1] - tall * 0.3, top - 0.004, 0.031 * scale,
             shade(slide, 0.75)),
        zbox("EjectionPort", 0.0, 0.035, top - 0.012, top + 0.0005, 0.018, shade(slide, 0.55)),
        zbox("Frame", -0.03, m[2] - 0.03, 0.012, m[1] - tall * 0.45, 0.028 * scale, frame),
        zbox("Rail", m[2] - 0.1, m[2] - 0.035, 0.004, 0.014, 0.022, frame),
        grip("Grip", grip_color, (0, 0.012, -0.012), 0.1 * scale, -16, 0.031 * scale, 0.046 * scale),
        box("MagBase", (0, -0.084 * scale, -0.037), (0.033 * scale, 0.01, 0.05), DARK, (-16, 0, 0)),
        box("Hammer", (0, top - 0.01, -0.06 * scale), (0.01, 0.018, 0.012), DARK, (-20, 0, 0)),
        muzzle_cap(m, 0.02),
    ] + trigger(0.02, 0.012) + sights(m[2] - 0.015, -0.045 * scale, top)
    if detail:
        parts += detail
    return parts


def revolver(metal, grip_color, m, long_barrel=False, rib=False):
    parts = [
        zcyl("Barrel", 0.05, m[2], m[1], 0.02, metal),
        zbox("Frame", -0.035, 0.055, 0.008, 0.07, 0.026, metal),
        zcyl("Cylinder", -0.008, 0.05, 0.042, 0.05, shade(metal, 0.85)),
        zcyl("CylinderFlutes", -0.006, 0.048, 0.042, 0.052, shade(metal, 0.6)),
        zcyl("CylinderCore", -0.01, 0.052, 0.042, 0.03, shade(metal, 1.1)),
        box("Hammer", (0, 0.072, -0.036), (0.01, 0.024, 0.018), DARK, (-30, 0, 0)),
        grip("Grip", grip_color, (0, 0.01, -0.02), 0.095, -28, 0.03, 0.042),
        box("GripCap", (0, -0.072, -0.068), (0.031, 0.012, 0.04), shade(metal, 0.8), (-28, 0, 0)),
        muzzle_cap(m, 0.02),
    ] + trigger(0.012, 0.01) + [box("FrontSight", (0, m[1] + 0.016, m[2] - 0.01), (0.005, 0.014, 0.012), metal),
                                box("SightDot", (0, m[1] + 0.022, m[2] - 0.014), (0.004, 0.004, 0.002), ORANGE,
                                    emissive=True)]
    if rib:
        parts.append(zbox("Rib", 0.05, m[2], m[1] + 0.008, m[1] + 0.016, 0.014, metal))
        parts.append(zbox("Vents", 0.07, m[2] - 0.02, m[1] + 0.012, m[1] + 0.017, 0.015, shade(metal, 0.5)))
        parts.append(zbox("Lug", 0.05, m[2], m[1] - 0.022, m[1] - 0.004, 0.018, metal))
    else:
        parts.append(zcyl("EjectorRod", 0.05, m[2] - 0.06, m[1] - 0.015, 0.009, shade(metal, 0.8)))
    return parts


# --- long guns ------------------------------------------------------------------------


def stock(z_end, color, y_top=0.045, y_bot=-0.04, w=0.04, drop=-0.03):
    """A stock from the receiver's back (z -0.06) to z_end, dropping toward the butt."""
    return [box("Stock", (0, (y_top + y_bot) / 2 + drop / 2, (z_end - 0.06) / 2),
                (w, y_top - y_bot, -0.06 - z_end + 0.01), color, (math.degrees(math.atan2(-drop, 0.06 - z_end)), 0, 0)),
            box("ButtPad", (0, (y_top + y_bot) / 2 + drop, z_end - 0.006), (w * 1.05, (y_top - y_bot) * 1.1, 0.014),
                "#161718")]


def curved_mag(z, y, color, segments=3, length=0.16, w=0.03, curve=14):
    parts = []
    zz, yy = z, y
    for i in range(segments):
        a = math.radians(12 + i * curve)
        seg = length / segments
        parts.append(box("Mag%d" % i, (0, yy - math.cos(a) * seg / 2, zz + math.sin(a) * seg / 2),
                         (w, seg * 1.08, 0.045), color, (-math.degrees(a), 0, 0)))
        zz += math.sin(a) * seg
        yy -= math.cos(a) * seg
    return parts


def straight_mag(z, y, color, length=0.13, w=0.028, d=0.045, angle=6):
    a = math.radians(angle)
    return [box("Mag", (0, y - math.cos(a) * length / 2, z + math.sin(a) * length / 2), (w, length, d), color,
                (-angle, 0, 0)),
            box("MagBase", (0, y - math.cos(a) * length, z + math.sin(a) * length), (w * 1.1, 0.01, d * 1.1), DARK,
                (-angle, 0, 0))]


def red_dot(z, y, body=DARK):
    return [zbox("OpticBase", z - 0.03, z + 0.03, y, y + 0.012, 0.024, body),
            zcyl("OpticTube", z - 0.028, z + 0.028, y + 0.032, 0.036, body),
            zcyl("OpticLens", z + 0.026, z + 0.03, y + 0.032, 0.03, "#3A6A7A", emissive=False),
            zcyl("OpticDot", z - 0.03, z - 0.026, y + 0.032, 0.006, "#FF3A2A", emissive=True)]


def ak47(m):
    recv = BLUED
    return [
        zbox("Receiver", -0.07, 0.2, 0.02, 0.09, 0.048, recv),
        zbox("DustCover", -0.06, 0.19, 0.088, 0.1, 0.042, shade(recv, 1.15)),
        zbox("Handguard", 0.2, 0.4, 0.035, 0.085, 0.054, WOOD_L),
        zbox("HandguardTop", 0.22, 0.38, 0.09, 0.11, 0.034, WOOD),
        zcyl("GasTube", 0.2, 0.42, 0.1, 0.022, recv),
        zcyl("Barrel", 0.38, m[2] - 0.02, m[1], 0.02, DARK),
        zcyl("Brake", m[2] - 0.035, m[2], m[1], 0.026, DARK),
        box("FrontSightBlock", (0, m[1] + 0.025, m[2] - 0.06), (0.016, 0.04, 0.02), DARK),
        box("RearSight", (0, 0.105, 0.21), (0.024, 0.016, 0.03), DARK),
        grip("Grip", WOOD, (0, 0.02, -0.012), 0.1, -18, 0.032, 0.042),
        muzzle_cap(m, 0.026),
    ] + curved_mag(0.07, 0.02, "#5A3A22") + stock(-0.32, WOOD_L, 0.07, -0.005, 0.042, -0.05) + trigger(0.025, 0.02)


def m4(m, body=DARK, upper=None, tan_parts=False):
    up = upper or GUNMETAL
    return [
        zbox("Upper", -0.08, 0.16, 0.045, 0.1, 0.046, up),
        zbox("Lower", -0.06, 0.1, 0.0, 0.05, 0.042, body),
        zbox("TopRail", -0.08, 0.38, 0.1, 0.114, 0.024, DARK),
        zbox("Handguard", 0.16, 0.4, 0.035, 0.105, 0.058, up),
        zbox("HandguardSlots", 0.18, 0.38, 0.06, 0.08, 0.06, shade(up, 0.6)),
        zcyl("Barrel", 0.38, m[2] - 0.035, m[1], 0.02, DARK),
        zcyl("FlashHider", m[2] - 0.04, m[2], m[1], 0.026, DARK),
        box("FrontSight", (0, m[1] + 0.045, 0.42), (0.012, 0.06, 0.016), DARK, (-10, 0, 0)),
        zcyl("BufferTube", -0.3, -0.08, 0.075, 0.03, DARK),
        zbox("StockBody", -0.33, -0.2, 0.03, 0.095, 0.04, body),
        box("ButtPad", (0, 0.06, -0.336), (0.042, 0.075, 0.012), "#161718"),
        box("ChargingHandle", (0, 0.1, -0.085), (0.03, 0.012, 0.02), DARK),
        grip("Grip", POLY, (0, 0.005, -0.015), 0.095, -20, 0.03, 0.04),
        muzzle_cap(m, 0.026),
    ] + straight_mag(0.05, 0.005, DARK if not tan_parts else TAN) + red_dot(0.02, 0.114) + trigger(0.025, 0.005)


def scar(m):
    parts = m4(m, body=DARK, upper=TAN, tan_parts=True)
    parts += [zbox("SideRail", 0.16, 0.36, 0.06, 0.08, 0.066, DARK),
              zbox("FoldStock", -0.34, -0.08, 0.02, 0.09, 0.05, TAN),
              zbox("Cheek", -0.3, -0.12, 0.09, 0.11, 0.04, TAN)]
    return [p for p in parts if p["name"] not in ("BufferTube", "StockBody")]


def bullpup(m, color, scope=True, foregrip=True, curved=False):
    parts = [
        zbox("Body", -0.34, 0.2, 0.0, 0.1, 0.055, color),
        zbox("BodyLow", -0.34, -0.02, -0.04, 0.0, 0.05, color),
        box("ButtPad", (0, 0.03, -0.345), (0.056, 0.14, 0.012), "#161718"),
        zbox("Shroud", 0.0, 0.2, -0.025, 0.0, 0.04, shade(color, 0.85)),
        zcyl("Barrel", 0.18, m[2] - 0.03, m[1], 0.022, DARK),
        zcyl("FlashHider", m[2] - 0.035, m[2], m[1], 0.028, DARK),
        grip("Grip", shade(color, 0.9), (0, 0.0, 0.0), 0.09, -10, 0.03, 0.04),
        muzzle_cap(m, 0.028),
    ]
    if curved:
        parts += curved_mag(-0.13, -0.03, DARK, 3, 0.14)
    else:
        parts += straight_mag(-0.13, -0.03, "#2A2E30", 0.11, 0.03, 0.05, 4)
    if scope:
        parts += [zcyl("Scope", -0.06, 0.18, 0.14, 0.038, color),
                  zcyl("ScopeLens", 0.176, 0.182, 0.14, 0.032, "#3A6A7A"),
                  zcyl("ScopeEye", -0.066, -0.058, 0.14, 0.03, "#101418"),
                  zbox("ScopeMount", -0.02, 0.14, 0.1, 0.125, 0.026, color)]
    else:
        parts += [zbox("CarryHandle", -0.12, 0.12, 0.1, 0.125, 0.024, DARK),
                  zbox("HandlePostA", -0.12, -0.1, 0.095, 0.125, 0.024, DARK),
                  zbox("HandlePostB", 0.1, 0.12, 0.095, 0.125, 0.024, DARK)]
    if foregrip:
        parts.append(box("Foregrip", (0, -0.06, 0.14), (0.026, 0.09, 0.03), shade(color, 0.9), (15, 0, 0)))
    return parts + trigger(0.03, 0.0)


def machine_gun(m, kind):
    """MG3, M249 and PKM: long barrels, bipods and belts or boxes."""
    parts = [
        zbox("Receiver", -0.1, 0.2, 0.01, 0.11, 0.06, BLUED if kind != "M249" else DARK),
        zbox("FeedCover", -0.08, 0.16, 0.11, 0.13, 0.058, shade(BLUED, 1.1)),
        zcyl("Barrel", 0.2, m[2] - 0.05, m[1], 0.026, DARK),
        zcyl("FlashHider", m[2] - 0.06, m[2], m[1], 0.036, DARK),
        grip("Grip", POLY if kind != "PKM" else WOOD, (0, 0.01, -0.02), 0.095, -18, 0.032, 0.042),
        box("BipodA", (-0.02, m[1] - 0.02, m[2] - 0.2), (0.01, 0.01, 0.22), DARK, (0, -3, 0)),
        box("BipodB", (0.02, m[1] - 0.02, m[2] - 0.2), (0.01, 0.01, 0.22), DARK, (0, 3, 0)),
        box("FrontSight", (0, m[1] + 0.04, m[2] - 0.08), (0.012, 0.05, 0.016), DARK),
        muzzle_cap(m, 0.036),
    ] + trigger(0.025, 0.01)
    if kind == "MG3":
        parts += [zcyl("Jacket", 0.2, m[2] - 0.08, m[1], 0.045, BLUED)]
        parts += [zcyl("Hole%d" % i, 0.24 + i * 0.06, 0.26 + i * 0.06, m[1], 0.047, "#111315") for i in range(8)]
        parts += stock(-0.38, POLY, 0.08, -0.01, 0.045, -0.03)
        parts += [box("Round%d" % i, (-0.045, 0.07 - i * 0.018, 0.08), (0.012, 0.012, 0.05), BRASS, (0, 0, 10 * i))
                  for i in range(6)]
        parts += [box("Link%d" % i, (-0.045, 0.07 - i * 0.018, 0.08), (0.014, 0.004, 0.012), DARK) for i in range(6)]
    elif kind == "M249":
        parts += [zbox("HeatShield", 0.2, 0.45, m[1] + 0.015, m[1] + 0.03, 0.04, DARK),
                  zbox("CarryHandle", 0.2, 0.36, m[1] + 0.07, m[1] + 0.085, 0.016, DARK),
                  box("HandlePost", (0, m[1] + 0.05, 0.28), (0.016, 0.04, 0.02), DARK),
                  box("AmmoBox", (-0.05, -0.04, 0.06), (0.07, 0.12, 0.13), OLIVE),
                  box("AmmoFlap", (-0.05, 0.022, 0.06), (0.072, 0.01, 0.132), shade(OLIVE, 0.8)),
                  zbox("Handguard", 0.2, 0.34, 0.01, 0.05, 0.06, POLY)]
        parts += stock(-0.38, POLY, 0.09, -0.02, 0.044, -0.02)
    else:  # PKM: skeleton stock, box at the side, fluted barrel
        parts += [zcyl("Flutes", 0.25, m[2] - 0.1, m[1], 0.03, shade(DARK, 1.3)),
                  zbox("CarryHandle", 0.2, 0.3, m[1] + 0.05, m[1] + 0.065, 0.016, WOOD),
                  box("AmmoBox", (-0.055, -0.04, 0.04), (0.06, 0.11, 0.14), "#48502E"),
                  box("AmmoHandle", (-0.055, 0.02, 0.04), (0.02, 0.01, 0.06), DARK),
                  box("StockTop", (0, 0.07, -0.24), (0.036, 0.03, 0.3), WOOD, (4, 0, 0)),
                  box("StockBottom", (0, -0.02, -0.26), (0.036, 0.025, 0.26), WOOD, (-12, 0, 0)),
                  box("StockButt", (0, 0.02, -0.39), (0.04, 0.13, 0.03), WOOD)]
    return parts


def minigun(m):
    parts = [
        zbox("Housing", -0.2, 0.08, -0.04, 0.14, 0.12, GUNMETAL),
        zbox("HousingTop", -0.16, 0.06, 0.14, 0.16, 0.1, shade(GUNMETAL, 1.15)),
        zcyl("Motor", -0.3, -0.2, 0.05, 0.11, DARK),
        # No carry handle: held at the hip, it would stand above the eye line and hide
        # the right of the lane.
        grip("Grip", POLY, (0, -0.04, -0.02), 0.1, -10, 0.032, 0.045),
        box("SideGrip", (-0.09, 0.02, 0.1), (0.03, 0.1, 0.035), POLY, (0, 0, 20)),
        zcyl("ClampRear", 0.08, 0.12, m[1], 0.12, DARK),
        zcyl("ClampMid", m[2] - 0.28, m[2] - 0.25, m[1], 0.105, DARK),
        zcyl("ClampFront", m[2] - 0.04, m[2] - 0.01, m[1], 0.1, DARK),
        box("Chute", (0.085, -0.02, -0.05), (0.04, 0.08, 0.2), OLIVE, (0, 0, -15)),
        box("ChuteDown", (0.1, -0.12, -0.1), (0.05, 0.16, 0.06), OLIVE, (20, 0, -10)),
    ] + trigger(0.02, -0.04)
    barrels = []
    for i in range(6):
        a = i * math.pi / 3
        barrels.append(zcyl("Barrel%d" % i, 0.1, m[2], m[1] + math.sin(a) * 0.028, 0.018, DARK,
                            x=math.cos(a) * 0.028))
        barrels.append(zcyl("Bore%d" % i, m[2] - 0.004, m[2] + 0.001, m[1] + math.sin(a) * 0.028, 0.009, "#0B0C0D",
                            x=math.cos(a) * 0.028))
    return parts + barrels


# --- submachine guns (muzzle 0, 0.05, 0.4) ----------------------------------------------


def ump45(m):
    return [
        zbox("Body", -0.1, 0.22, 0.0, 0.09, 0.05, POLY),
        zbox("TopRail", -0.08, 0.2, 0.09, 0.102, 0.022, DARK),
        zbox("Handguard", 0.1, 0.26, 0.0, 0.075, 0.052, shade(POLY, 1.2)),
        zcyl("Barrel", 0.24, m[2] - 0.02, m[1], 0.02, DARK),
        zcyl("Muzzle", m[2] - 0.025, m[2], m[1], 0.026, DARK),
        grip("Grip", POLY, (0, 0.0, -0.015), 0.09, -16, 0.03, 0.04),
        box("StockTube", (0, 0.05, -0.2), (0.012, 0.012, 0.2), DARK),
        box("StockTubeB", (0, 0.0, -0.2), (0.012, 0.012, 0.2), DARK),
        box("StockButt", (0, 0.025, -0.305), (0.03, 0.08, 0.012), POLY),
        muzzle_cap(m, 0.026),
    ] + straight_mag(0.06, 0.0, "#2A2D30", 0.12, 0.03, 0.04, 2) + sights(0.2, -0.06, 0.102) + trigger(0.025, 0.0)


def vector(m):
    body = "#3A3F45"
    return [
        zbox("Upper", -0.08, 0.24, 0.04, 0.1, 0.048, POLY),
        box("Slant", (0, 0.01, 0.16), (0.046, 0.11, 0.06), body, (35, 0, 0)),
        zbox("Lower", -0.05, 0.12, -0.01, 0.04, 0.046, body),
        zbox("TopRail", -0.08, 0.22, 0.1, 0.112, 0.022, DARK),
        zcyl("Barrel", 0.22, m[2] - 0.03, m[1], 0.022, DARK),
        zcyl("Muzzle", m[2] - 0.035, m[2], m[1], 0.03, DARK),
        grip("Grip", POLY, (0, -0.01, -0.015), 0.09, -12, 0.03, 0.04),
        box("StockArm", (0, 0.06, -0.19), (0.02, 0.03, 0.22), DARK),
        box("StockButt", (0, 0.04, -0.3), (0.032, 0.09, 0.02), POLY),
        box("Mag", (0, -0.07, 0.14), (0.028, 0.14, 0.036), DARK, (-8, 0, 0)),
        box("MagBase", (0, -0.14, 0.15), (0.032, 0.01, 0.04), "#15171A", (-8, 0, 0)),
        muzzle_cap(m, 0.03),
    ] + red_dot(0.05, 0.112) + trigger(0.03, -0.01)


def p90(m):
    body = "#2E3236"
    return [
        capsule_z("Body", -0.3, 0.2, 0.03, 0.09, 0.07, body),
        zbox("BodyLow", -0.3, 0.1, -0.03, 0.03, 0.06, body),
        zbox("TopMag", -0.22, 0.18, 0.075, 0.1, 0.05, "#8A6A3A"),
        zbox("MagRounds", -0.2, 0.16, 0.08, 0.096, 0.052, "#B08A4A"),
        zbox("Sight", -0.02, 0.08, 0.1, 0.13, 0.03, DARK),
        zcyl("Barrel", 0.2, m[2] - 0.03, m[1], 0.02, DARK),
        zcyl("Muzzle", m[2] - 0.035, m[2], m[1], 0.028, DARK),
        box("ThumbHole", (0, -0.045, 0.05), (0.062, 0.03, 0.06), "#101214"),
        grip("Grip", body, (0, -0.01, 0.0), 0.08, -5, 0.03, 0.04),
        box("ButtPad", (0, 0.03, -0.3), (0.07, 0.12, 0.014), "#161718"),
        muzzle_cap(m, 0.028),
    ] + trigger(0.03, -0.01)


def capsule_z(name, z0, z1, y0, y1, w, color):
    """A rounded body along the barrel axis."""
    return part(name, "Capsule", (0, (y0 + y1) / 2, (z0 + z1) / 2), (w, z1 - z0, y1 - y0), color, (90, 0, 0))


def mp5(m):
    return [
        zcyl("Receiver", -0.1, 0.2, 0.06, 0.05, DARK),
        zbox("ReceiverLow", -0.08, 0.12, 0.0, 0.05, 0.044, DARK),
        zcyl("CockingTube", 0.1, 0.3, 0.088, 0.022, DARK),
        zbox("Handguard", 0.14, 0.3, 0.015, 0.075, 0.054, POLY),
        zcyl("Barrel", 0.28, m[2] - 0.02, m[1], 0.018, DARK),
        zcyl("Muzzle", m[2] - 0.025, m[2], m[1], 0.024, DARK),
        box("DrumSight", (0, 0.1, -0.07), (0.026, 0.024, 0.024), DARK),
        box("FrontHood", (0, 0.1, m[2] - 0.04), (0.024, 0.035, 0.02), DARK),
        grip("Grip", POLY, (0, 0.0, -0.015), 0.09, -16, 0.03, 0.04),
        zcyl("StockRailA", -0.3, -0.1, 0.065, 0.012, DARK, x=-0.014),
        zcyl("StockRailB", -0.3, -0.1, 0.065, 0.012, DARK, x=0.014),
        box("StockButt", (0, 0.04, -0.305), (0.04, 0.08, 0.014), "#161718"),
        muzzle_cap(m, 0.024),
    ] + curved_mag(0.07, 0.0, "#2A2D30", 3, 0.12, 0.028, 8) + trigger(0.025, 0.0)


# --- shotguns (muzzle 0, 0.06, 0.55) ---------------------------------------------------


def m870(m):
    return [
        zbox("Receiver", -0.06, 0.14, 0.0, 0.085, 0.048, BLUED),
        zcyl("Barrel", 0.12, m[2], m[1], 0.024, BLUED),
        zcyl("Tube", 0.12, m[2] - 0.07, m[1] - 0.028, 0.024, shade(BLUED, 0.9)),
        zcyl("Pump", 0.22, 0.38, m[1] - 0.03, 0.046, WOOD_L),
        zcyl("PumpRidges", 0.25, 0.35, m[1] - 0.03, 0.048, WOOD),
        zcyl("TubeCap", m[2] - 0.08, m[2] - 0.06, m[1] - 0.028, 0.028, DARK),
        box("Bead", (0, m[1] + 0.016, m[2] - 0.01), (0.006, 0.006, 0.006), ORANGE, emissive=True),
        box("Wrist", (0, 0.02, -0.1), (0.04, 0.05, 0.1), WOOD_L, (-10, 0, 0)),
        muzzle_cap(m, 0.024),
    ] + stock(-0.36, WOOD_L, 0.06, -0.03, 0.044, -0.05) + trigger(0.03, 0.0)


def spas12(m):
    return [
        zbox("Receiver", -0.07, 0.14, -0.005, 0.09, 0.05, DARK),
        zcyl("Barrel", 0.12, m[2], m[1], 0.024, DARK),
        zbox("HeatShield", 0.14, m[2] - 0.04, m[1] - 0.01, m[1] + 0.02, 0.034, POLY),
        zbox("ShieldVents", 0.16, m[2] - 0.06, m[1] + 0.008, m[1] + 0.021, 0.035, "#0E0F10"),
        zcyl("Tube", 0.12, m[2] - 0.06, m[1] - 0.032, 0.026, DARK),
        zbox("Pump", 0.2, 0.36, m[1] - 0.06, m[1] - 0.005, 0.056, POLY),
        grip("Grip", POLY, (0, -0.005, -0.01), 0.095, -16, 0.032, 0.042),
        box("StockArm", (0, 0.07, -0.2), (0.012, 0.012, 0.26), DARK),
        box("StockArmB", (0, 0.0, -0.2), (0.012, 0.012, 0.26), DARK),
        box("StockHook", (0, 0.04, -0.33), (0.014, 0.1, 0.014), DARK),
        box("StockHookEnd", (0, 0.1, -0.31), (0.014, 0.014, 0.05), DARK),
        muzzle_cap(m, 0.024),
    ] + sights(m[2] - 0.02, -0.04, 0.09) + trigger(0.03, -0.005)


def aa12(m):
    return [
        zbox("Body", -0.2, 0.3, 0.0, 0.12, 0.07, POLY),
        zbox("CarryHandle", -0.08, 0.2, 0.14, 0.16, 0.022, DARK),
        box("HandlePostA", (0, 0.13, -0.06), (0.02, 0.03, 0.02), DARK),
        box("HandlePostB", (0, 0.13, 0.18), (0.02, 0.03, 0.02), DARK),
        zcyl("Barrel", 0.28, m[2], m[1], 0.026, DARK),
        zcyl("Muzzle", m[2] - 0.03, m[2], m[1], 0.034, DARK),
        cyl("Drum", (0, -0.07, 0.1), 0.16, 0.07, "#2A2D30", (0, 0, 90)),
        cyl("DrumFace", (0.036, -0.07, 0.1), 0.12, 0.004, "#3A3E42", (0, 0, 90)),
        grip("Grip", POLY, (0, 0.0, -0.02), 0.09, -14, 0.032, 0.042),
        zbox("Stock", -0.36, -0.2, 0.02, 0.11, 0.06, POLY),
        box("ButtPad", (0, 0.065, -0.365), (0.062, 0.1, 0.012), "#161718"),
        muzzle_cap(m, 0.034),
    ] + trigger(0.03, 0.0)


def saiga12(m):
    return [
        zbox("Receiver", -0.07, 0.2, 0.02, 0.09, 0.05, DARK),
        zbox("DustCover", -0.06, 0.19, 0.088, 0.1, 0.044, shade(DARK, 1.2)),
        zbox("TopRail", -0.04, 0.2, 0.1, 0.112, 0.024, "#15171A"),
        zbox("Handguard", 0.2, 0.38, 0.03, 0.095, 0.058, POLY),
        zcyl("GasTube", 0.2, 0.4, 0.1, 0.024, DARK),
        zcyl("Barrel", 0.36, m[2], m[1], 0.026, DARK),
        zcyl("Brake", m[2] - 0.04, m[2], m[1], 0.032, DARK),
        box("Mag", (0, -0.05, 0.1), (0.04, 0.14, 0.08), "#2A2D30", (-10, 0, 0)),
        grip("Grip", POLY, (0, 0.02, -0.012), 0.1, -18, 0.032, 0.042),
        muzzle_cap(m, 0.032),
    ] + stock(-0.34, POLY, 0.075, -0.005, 0.044, -0.04) + trigger(0.025, 0.02)


# --- the table of models ------------------------------------------------------------------


def build(model, muzzle):
    m = muzzle
    table = {
        "R1895": lambda: revolver("#3A4048", WOOD, m),
        "Python": lambda: revolver(CHROME, POLY, m, rib=True),
        "USP": lambda: pistol(DARK, POLY, POLY, m),
        "M1911": lambda: pistol(STEEL, STEEL, WOOD, m,
                                detail=[box("GripPanel", (0.016, -0.04, -0.03), (0.002, 0.08, 0.036), WOOD_L,
                                            (-16, 0, 0))]),
        "DEagle": lambda: pistol("#8E949A", "#6A7076", POLY, m, scale=1.12, tall=0.048,
                                 detail=[zbox("Ridge", 0.05, m[2] - 0.01, m[1] + 0.026, m[1] + 0.032, 0.012,
                                              "#7A8086")]),
        "AK47": lambda: ak47(m),
        "M4A1": lambda: m4(m),
        "SCAR": lambda: scar(m),
        "AUG": lambda: bullpup(m, OLIVE, scope=True, foregrip=True),
        "Groza": lambda: bullpup(m, "#2E3236", scope=False, foregrip=False, curved=True),
        "UMP45": lambda: ump45(m),
        "Vector": lambda: vector(m),
        "P90": lambda: p90(m),
        "MP5": lambda: mp5(m),
        "M870": lambda: m870(m),
        "SPAS12": lambda: spas12(m),
        "AA12": lambda: aa12(m),
        "Saiga12": lambda: saiga12(m),
        "MG3": lambda: machine_gun(m, "MG3"),
        "M249": lambda: machine_gun(m, "M249"),
        "PKM": lambda: machine_gun(m, "PKM"),
        "Minigun": lambda: minigun(m),
    }
    if model not in table:
        raise KeyError("no gun model for %s" % model)
    return table[model]()


def gun(model, muzzle, active=True):
    return obj(model, active=active, children=build(model, muzzle))
