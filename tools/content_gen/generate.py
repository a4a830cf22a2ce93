#!/usr/bin/env python3
"""Writes the game's five data files into resources/ (or the directory given).

    python3 tools/content_gen/generate.py [output dir]

The output depends on nothing but these scripts: running it twice gives the same bytes.
"""

import json
import os
import struct
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balance  # noqa: E402
import buildings  # noqa: E402
import species  # noqa: E402
import stages  # noqa: E402
from names import SOUND_STEMS, sound_stem  # noqa: E402


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def whole_percent(p):
    """The percent the game reads from a chance: trunc(p x 100), p held as a 32-bit float. The
    product may be formed in single or in double precision; both must agree."""
    single = int(f32(f32(p) * 100.0))
    double = int(f32(p) * 100.0)
    if single != double:
        raise ValueError("chance %r reads as %d or %d percent" % (p, single, double))
    return single


def check_percent_table(name, table, rows_used):
    total = 0
    for reward, p in table[:rows_used]:
        if not 0 <= p <= 1:
            raise ValueError("%s: %s has chance %r" % (name, reward, p))
        wp = whole_percent(p)
        if wp != round(p * 100):
            raise ValueError("%s: %s chance %r reads as %d percent" % (name, reward, p, wp))
        total += wp
    if total > 100:
        raise ValueError("%s: chances add up to %d percent" % (name, total))


def check_species(rows):
    stems = set(SOUND_STEMS)
    for r in rows:
        stem = sound_stem(r["nameEn"])
        if stem not in stems:
            raise ValueError("species %d: sound stem %r is not one the game loads" %
                             (r["species"], stem))


def check_start(creature_rows, stage_design):
    """A new player must fit the starter roster and the chosen hero into one team and must win
    the tutorial's first battle with it."""
    for hero in balance.STARTER_HEROES:
        cost = sum(creature_rows[s]["cost"] for s in (12, 24, hero))
        if cost > 26:
            raise ValueError("starter team with hero %d costs %d, capacity 26" % (hero, cost))
        rate = balance.starter_win_rate(creature_rows, stage_design, hero)
        if rate < 0.95:
            raise ValueError("starter team with hero %d wins stage 1 in %d%% of battles" %
                             (hero, rate * 100))


def dump_rows(rows):
    # One row per line keeps the files readable and their diffs small.
    lines = [json.dumps(row, ensure_ascii=False, separators=(", ", ": ")) for row in rows]
    return "[\n" + ",\n".join(lines) + "\n]\n"


def write(directory, file_name, rows):
    path = os.path.join(directory, file_name)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(dump_rows(rows))
    return path


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..", "resources")
    out = os.path.normpath(out)
    os.makedirs(out, exist_ok=True)

    creature_rows = species.build()
    check_species(creature_rows)
    check_percent_table("minePercent", buildings.MINE, 12)
    check_percent_table("nestPercent", buildings.NEST, 6)
    stage_design = stages.design()
    check_start(creature_rows, stage_design)

    written = [
        write(out, "KVA Monster List.json", species.to_json_rows(creature_rows)),
        write(out, "game level.json", stages.to_json_rows(stage_design)),
        write(out, "building.json", buildings.building_rows()),
        write(out, "minePercent.json", buildings.percent_rows(buildings.MINE)),
        write(out, "nestPercent.json", buildings.percent_rows(buildings.NEST)),
    ]
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
