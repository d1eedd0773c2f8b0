"""Writes every 3D template of the battle under assets/: python3 tools/artgen/build.py"""

import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import figures  # noqa: E402
import maps  # noqa: E402
import rig  # noqa: E402
import fx  # noqa: E402
import json  # noqa: E402
from common import write  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def gun_rows():
    """One (Model, Type, muzzle) per distinct gun model, in table order."""
    with open(os.path.join(ROOT, "Config", "gunconfig.json"), encoding="utf-8") as f:
        table = json.load(f)
    rows, seen = [], set()
    for row in table:
        model = row["Model"]
        if model in seen:
            continue
        seen.add(model)
        muzzle = [float(x) for x in row["MuzzleFlash_LocalPos"].replace("\uff0c", ",").split(",")]
        rows.append((model, int(row["Type"]), muzzle))
    return rows


def lent_guns():
    """(drop template, gun Model) for every gun the gunbuff table lends, first use first."""
    with open(os.path.join(ROOT, "Config", "gunconfig.json"), encoding="utf-8") as f:
        model_of = {row["ID"]: row["Model"] for row in json.load(f)}
    with open(os.path.join(ROOT, "Config", "gunbuff.json"), encoding="utf-8") as f:
        table = json.load(f)
    out, seen = [], set()
    for row in table:
        if row["Model"] not in seen:
            seen.add(row["Model"])
            out.append((row["Model"], model_of[row["Gun"]]))
    return out


def main():
    written = []
    for make in figures.ZOMBIES:
        name, tree = make()
        written.append(write(ROOT, "Zombies/" + name, tree))
    for name, make in maps.MAPS.items():
        written.append(write(ROOT, "Prefabs/Maps/" + name, make()))
    written.append(write(ROOT, "Prefabs/Player", rig.player(gun_rows())))
    for path, tree in fx.all_fx(gun_rows(), lent_guns()).items():
        written.append(write(ROOT, path, tree))
    for p in written:
        print(os.path.relpath(p, ROOT))


if __name__ == "__main__":
    main()
