#!/usr/bin/env python3
"""Fits each stage's strength factor (tuning.py) to the difficulty design, stage after stage:
the three starter heroes' reference players (balance.py) play up to their first try of stage
n, the stage's strength is searched until their first tries hit the design's rate in the
real battle (longgu-sim, the candidate enemies given as --enemies), the stage is fixed, and
play goes on. A stage's content changes nothing before its first try, so one pass fits the
whole campaign. Among candidates nearly as good, the fit takes the one after which the three
teams meet the next boss or hero stage closest together, playing the stages between with their
current fit (tuning.py as it stands), so a pass starts from the last one's result. A boss or
hero stage looks one further: it takes the first such candidate after which some content of
the next boss or hero stage puts all three teams inside the band, and, where none does, looks
for contents after which the three players clear it on the same day.

    python3 tools/content_gen/fit.py [--seeds N] [--sim PATH] [--model] [--from N]
                                     [--no-ahead] [--pool N]
                                       # rewrites tuning.py; then generate.py

--model fits with the Python battle model instead (no simulator needed, less exact);
balance_check.py gives the verdict either way.
"""

import argparse
import copy
import json
import os
import subprocess
import sys
from multiprocessing import Pool

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balance  # noqa: E402
import battle  # noqa: E402
import buildings  # noqa: E402
import species  # noqa: E402
import stages  # noqa: E402
import tuning  # noqa: E402

# What the fit aims at, inside the bands of balance_check.py with room for the battle's noise
# and for the simulator's small differences from the model. A level or two decides a battle,
# so the three heroes' teams rarely meet a stage at the same rate: the fit first finds the
# strength where their mean first try meets the aim, then takes, among nearby strengths, the
# one that keeps the most heroes inside the margins.
# Ordinary stages aim at the weakest team: a lost ordinary stage costs the rest of a day, and
# ordinary stages lost by one hero's player only would part the heroes' campaigns.
AIM = {"ordinary": 0.85, "boss": 0.42, "hero": 0.36}
MARGIN = {"ordinary": (0.75, 1.0), "boss": (0.28, 0.62), "hero": (0.23, 0.52)}
LAST_BOSS = (0.5, (0.4, 0.65))
# The check's bands.
BAND = {"ordinary": (0.6, 1.0), "boss": (0.2, 0.7), "hero": (0.15, 0.6)}
# The escorts' share of a boss or hero stage, times the default: teams of different make-up
# meet a lone strong boss and an even team differently, so the fit tries both.
SHAPES = [0.15, 0.3, 0.55, 1.0, 1.4]
# Where in the chapter's pool a boss's or hero stage's escorts start: teams of different make-up
# meet different escorts differently, so the fit tries a few.
MIXES = [0, 1, 2, 3]
# Candidates whose penalty is this close to the best one are all good enough; among them the fit
# takes the one after which the three heroes' teams stand closest at the next boss or hero
# stage. A level decides a boss (some 8 % strength, 40 points of first try), and a player who
# loses a stage farms the rest of the day, about a level: which stages a hero's player loses
# sets how far apart the teams meet the next boss, and only the content can steer that.
TIE = 1 / 6.0
TIE_COUNT = 8
# Candidates that keep the three first tries inside their band (this far above its floor, at
# most this far above its top) also compete on how they leave the next boss: a boss that all
# three players win on their first day, or all lose, keeps their teams together for the hero
# stage after it, which a boss fitted only to its own aim may not.
INSIDE_LO, INSIDE_HI = 0.01, 0.02
INSIDE_COUNT = 24
# The next boss's strength (its current fit) times these, to measure how far apart the teams
# stand: their first tries differ by the sum of the spreads.
PROBES = [0.85, 1.0, 1.18]
PROBE_SEEDS = 200
FIXED = {1: 1.0, 2: 1.0}  # the tutorial's stages stay as they are
STEPS = 7
LOCAL = [0.72, 0.78, 0.84, 0.88, 0.92, 0.96, 1.0, 1.04, 1.08, 1.12]
LO, HI = 0.08, 5.0
# No stage may hold a hero's player longer than this many days (the design allows 2; the
# check replays the same campaigns, so only rounding needs room).
MAX_HOLD = 1.9
# The lowest first try the fit leaves any team on a boss or hero stage: the check's floor of
# 15 % with room for its noise.
FLOOR_AIM = 0.22

_ROWS = None


def _rate(job):
    global _ROWS
    if _ROWS is None:
        _ROWS = species.build()
    st, snap, seeds = job
    flag = buildings.VALUE["flag"][snap["flag"]]
    enemies = stages.enemy_units(st)
    return sum(1 for s in seeds if battle.fight(_ROWS, snap["units"], enemies, s, flag)) \
        / float(len(seeds))


SIM = []  # the simulator's path when the fit uses the real battle


def _sim_rate(job):
    st, snap, seeds = job
    enemies = ";".join(stages.enemy_text(s, lv, d, gp) for s, lv, d, gp, _r in st["enemies"])
    cmd = [SIM[0], "--stage", str(st["stage"]), "--enemies", enemies, "--team",
           balance_team_text(snap["units"]), "--flag", str(snap["flag"]), "--runs",
           str(len(seeds)), "--seed", str(seeds[0]), "--jobs", "1"]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError("longgu-sim failed: %s" % out.stderr.strip())
    data = json.loads(out.stdout)
    return data["outcomes"]["victory"] / float(data["runs"])


def balance_team_text(units):
    return ";".join("t%d_%d_%d_%d_%d_%d_%d_0" % (slot, s, lv, slot, add[0], add[1], add[2])
                    for s, lv, add, slot in units)


def rates(pool, st, snaps, seeds):
    if SIM:
        return pool.map(_sim_rate, [(st, snap, seeds) for snap in snaps])
    chunks = [seeds[i::3] for i in range(3)]
    jobs = [(st, snap, chunk) for snap in snaps for chunk in chunks]
    got = pool.map(_rate, jobs)
    return [sum(got[3 * i:3 * i + 3]) / 3.0 for i in range(len(snaps))]


def aim_of(kind, n):
    return LAST_BOSS if n == 131 else (AIM[kind], MARGIN[kind])


# The check's tolerance on a band's edge at its 500 battles, in points: a rate beyond it fails.
TOLERANCE = 0.055


def penalty(kind, n, rs):
    aim, (lo, hi) = aim_of(kind, n)
    band_lo, band_hi = BAND[kind] if n != 131 else (0.3, BAND[kind][1])
    # A team beyond its band's tolerance fails the check either way; below the floor of 15 %
    # the stage is a wall for that player, the worst a stage can do.
    walls = sum(1 for r in rs if r < band_lo - TOLERANCE)
    easy = sum(1 for r in rs if r > band_hi + TOLERANCE)
    outside = sum(max(0.0, 2.0 * (lo - r) + 6.0 * max(0.0, 0.2 - r), 1.5 * (r - hi)) for r in rs)
    return 10.0 * walls + 4.0 * easy + outside + 0.1 * abs(sum(rs) / len(rs) - aim)


def fit_stage(pool, n, kind, snaps, seeds, shapes, mixes, extra=()):
    """Candidates (factor, shape, mix) for stage n, best first, with their penalties: for each
    shape and escort mix of the stage, the strength where the teams' mean first try meets the
    aim and its neighbours; and those strengths (the centres) by shape and mix."""
    aim, _ = aim_of(kind, n)
    tried = {}

    def at(f, shape, mix):
        key = (round(f, 3), shape, mix)
        if key not in tried:
            tried[key] = rates(pool, stages.stage(n, key[0], shape, mix), snaps, seeds)
        return key[0], tried[key]
    centres = {}
    for shape in shapes:
        for mix in mixes:
            lo, hi = LO, HI
            centre = 1.0
            for _ in range(STEPS):
                f, rs = at((lo * hi) ** 0.5, shape, mix)
                if (min(rs) if kind == "ordinary" else sum(rs) / len(rs)) > aim:
                    lo = f
                else:
                    hi = f
                centre = f
            centres[(shape, mix)] = centre
            for k in LOCAL:
                at(centre * k, shape, mix)
    for key in extra:
        at(*key)

    def order(key):
        return (penalty(kind, n, tried[key]), abs(key[0] - centres[key[1:]]),
                abs(key[1] - 1.0), key[2])
    ranked = sorted(tried, key=order)
    return [(key, penalty(kind, n, tried[key]), tried[key]) for key in ranked], centres


# Where no candidate near the aim lets the next stage serve all three teams, the fit looks
# further: a fine sweep of strengths about each centre, the campaigns played with the model's
# battles to see on which day (counted from the first try) each player clears the stage, and
# the real battle for the first tries. Contents after which the three players clear it on the
# same day come first; then a few of every other order of days, since the team that loses a
# boss and farms may be the one the next stage finds weakest.
SWEEP = [0.6 + 0.02 * i for i in range(51)]
PER_PATTERN = 2


def _days_to_clear(job):
    camps, n, st = job
    out = []
    for c in camps:
        design = list(c.design)
        design[n - 1] = st
        out.append(int(through(c, n, design)[1] + 0.5))
    return out


def alike(pool, camps, n, kind, snaps, seeds, centres, tried_keys):
    """Contents of stage n about the centres, inside their band: first those after which the
    three campaigns clear it on the same day, best first, then up to PER_PATTERN of each other
    order of days; and their rates."""
    keys = sorted({(round(c * k, 3), shape, mix) for (shape, mix), c in centres.items()
                   for k in SWEEP} - set(tried_keys))
    days = pool.map(_days_to_clear, [(camps, n, stages.stage(n, *key)) for key in keys],
                    chunksize=4)
    flat = pool.map(_sim_rate if SIM else _rate,
                    [(stages.stage(n, *key), snap, seeds) for key in keys for snap in snaps],
                    chunksize=4)
    got = {key: flat[i * len(snaps):(i + 1) * len(snaps)] for i, key in enumerate(keys)}
    fine = sorted((key for key in keys if inside(kind, n, got[key]) and
                   min(got[key]) >= FLOOR_AIM), key=lambda key: penalty(kind, n, got[key]))
    pattern = dict(zip(keys, (tuple(d) for d in days)))
    same = [key for key in fine if len(set(pattern[key])) == 1]
    others, count = [], {}
    for key in fine:
        p = pattern[key]
        if len(set(p)) > 1 and count.get(p, 0) < PER_PATTERN:
            count[p] = count.get(p, 0) + 1
            others.append(key)
    return same, others, got


def inside(kind, n, rs):
    """Whether every team's first try lies inside its band, with the room above."""
    lo, hi = BAND[kind] if n != 131 else (0.3, BAND[kind][1])
    return all(lo + INSIDE_LO <= r <= hi + INSIDE_HI for r in rs)


def copy_of(c, design=None):
    """A copy of campaign c to play on, sharing its species rows and its stages (or design)."""
    return copy.deepcopy(c, {id(c.rows): c.rows,
                             id(c.design): c.design if design is None else design})


def through(c, n, design=None):
    """A copy of campaign c played until it clears stage n, and the days that took."""
    t = copy_of(c, design)
    start = t.p.energy_spent
    while not t.done() and t.frontier <= n:
        t.step()
    return t, (t.p.energy_spent - start) / balance.ENERGY_PER_DAY


def hold(camps, design, n, f, shape, mix):
    """The longest a hero's player stays on stage n with the given content, in days (the
    model's battles, played on copies of the campaigns)."""
    old = design[n - 1]
    design[n - 1] = stages.stage(n, f, shape, mix)
    days = max(through(c, n)[1] for c in camps)
    design[n - 1] = old
    return days


def next_boss(n):
    for m in range(n + 1, 133):
        if stages.kind(m) != "ordinary":
            return m
    return None


def apart(pool, camps, design, n, candidates):
    """For each candidate (factor, shape, mix) of stage n: whether it holds a player too long,
    how far apart the three teams stand at their first try of the next boss or hero stage
    (the sum over PROBES of their first tries' spread; the stages between are played with their
    current content), those teams, and the campaigns there."""
    b = next_boss(n)
    old = design[n - 1]
    holds, snaps, ahead = [], [], []
    for key in candidates:
        design[n - 1] = stages.stage(n, *key)
        days, team, there = 0.0, [], []
        for c in camps:
            t, d = through(c, n)
            days = max(days, d)
            if b is not None:
                t.play_until_first_try(b)
            team.append(t.p.snapshot())
            there.append(t)
        holds.append(days > MAX_HOLD)
        snaps.append(team)
        ahead.append(there)
    design[n - 1] = old
    if b is None:
        return [(h, 0.0, None, None) for h in holds]
    base = design[b - 1]
    seeds = list(range(b * 1000 + 500, b * 1000 + 500 + PROBE_SEEDS))
    jobs = []
    for team in snaps:
        for k in PROBES:
            st = stages.stage(b, base["factor"] * k, base["shape"], base["mix"])
            jobs.extend((st, snap, seeds) for snap in team)
    got = pool.map(_sim_rate if SIM else _rate, jobs)
    out = []
    for i, h in enumerate(holds):
        rs = got[i * 3 * len(PROBES):(i + 1) * 3 * len(PROBES)]
        out.append((h, sum(max(rs[3 * j:3 * j + 3]) - min(rs[3 * j:3 * j + 3])
                           for j in range(len(PROBES))), snaps[i], ahead[i]))
    return out


# How the fit looks one boss ahead: a coarse search of the next boss or hero stage (each escort
# share and mix, the strength where the teams' mean meets the aim and these times it) with this
# many battles a rate, for the teams a candidate sends there.
AHEAD_STEPS = 6
AHEAD_LOCAL = [0.9, 1.0, 1.1]
AHEAD_SEEDS = 200
AHEAD_COUNT = 8
AHEAD_ROOM = (0.04, 0.03)  # inside the band by this much, above its floor and below its top


def serves(pool, b, snaps, limit=1):
    """Up to limit contents (factor, shape, mix) of stage b, of different shapes or mixes, that
    put all three teams' first tries inside its band."""
    kind = stages.kind(b)
    aim, _ = aim_of(kind, b)
    lo, hi = BAND[kind] if b != 131 else (0.3, BAND[kind][1])
    lo, hi = max(lo + AHEAD_ROOM[0], FLOOR_AIM), hi - AHEAD_ROOM[1]
    seeds = list(range(b * 1000 + 700, b * 1000 + 700 + AHEAD_SEEDS))
    found = []

    def ok(f, shape, mix):
        rs = rates(pool, stages.stage(b, round(f, 3), shape, mix), snaps, seeds)
        if all(lo <= r <= hi for r in rs):
            found.append((round(f, 3), shape, mix))
            return True, rs
        return False, rs
    for shape in SHAPES:
        for mix in MIXES:
            f_lo, f_hi, f = LO, HI, 1.0
            hit = False
            for _ in range(AHEAD_STEPS):
                f = (f_lo * f_hi) ** 0.5
                hit, rs = ok(f, shape, mix)
                if hit:
                    break
                if sum(rs) / len(rs) > aim:
                    f_lo = f
                else:
                    f_hi = f
            if not hit:
                for k in AHEAD_LOCAL:
                    if ok(f * k, shape, mix)[0]:
                        break
            if len(found) >= limit:
                return found
    return found


def then_serves(pool, there, b, content):
    """The campaigns there (at their first try of stage b) play b with the given content on to
    the next boss or hero stage: a content of that one that serves their three teams, or
    None."""
    b2 = next_boss(b)
    if b2 is None:
        return ()
    teams = []
    for c in there:
        design = list(c.design)
        design[b - 1] = stages.stage(b, *content)
        t = copy_of(c, design)
        t.play_until_first_try(b2)
        teams.append(t.p.snapshot())
    got = serves(pool, b2, teams)
    return got[0] if got else None


DEEP_CONTENTS = 3  # contents of the next boss tried when looking two ahead
KEEP_ORDINARY = 0.7  # the lowest first try at which a planned-for ordinary stage is kept


def planned(promised, n):
    """Whether the next boss or hero stage after ordinary stage n has a promised content."""
    b = next_boss(n)
    return b is not None and b in promised


def choose(pool, n, keys, spread, promised, deep):
    """The first of the candidate keys of stage n after which some content of the next boss or
    hero stage serves all three teams, or None; with deep, preferably one after which that
    content leaves the teams so that the stage after it can serve them too. Records the
    contents found in promised."""
    b = next_boss(n)
    deep = deep and next_boss(b) is not None
    shallow = None
    for key in keys:
        if spread[key][0]:
            continue
        contents = serves(pool, b, spread[key][2], DEEP_CONTENTS if deep else 1)
        if not contents:
            continue
        if not deep:
            promised[b] = contents[0]
            return key
        if shallow is None:
            shallow = (key, contents[0])
        for content in contents:
            then = then_serves(pool, spread[key][3], b, content)
            if then:
                promised[b], promised[next_boss(b)] = content, then
                print("    stage %d: %s, then %s at %d and %s at %d" %
                      (n, key, content, b, then, next_boss(b)), flush=True)
                return key
    if shallow:
        promised[b] = shallow[1]
        return shallow[0]
    return None


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=0, help="battles a rate (sim 400, model 45)")
    ap.add_argument("--sim", default=os.path.join(HERE, "..", "..", "build", "release",
                                                   "tools", "longgu-sim"))
    ap.add_argument("--model", action="store_true", help="fit with the Python battle model")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--upto", type=int, default=132)
    ap.add_argument("--from", dest="start", type=int, default=1,
                    help="keep the stages before this one as tuning.py has them")
    ap.add_argument("--no-ahead", action="store_true",
                    help="choose a boss or hero stage without looking at the next one")
    ap.add_argument("--deep", action="store_true",
                    help="look two bosses ahead (slower)")
    ap.add_argument("--pool", type=int, default=4, help="processes fighting at once")
    args = ap.parse_args(argv[1:])
    if not args.model:
        if not os.access(args.sim, os.X_OK):
            print("fit: no simulator at %s (build longgu-sim, pass --sim or --model)" % args.sim)
            return 2
        SIM[:] = [os.path.abspath(args.sim)]
    args.seeds = args.seeds or (45 if args.model else 400)
    rows = species.build()
    factors = list(tuning.FACTOR)
    shapes = list(getattr(tuning, "SHAPE", [1.0] * 132))
    mixes = list(getattr(tuning, "MIX", [0] * 132))
    # The stages ahead are played with their current fit while the fit looks ahead.
    design = stages.design()
    camps = [balance.Campaign(h, args.seed, design, rows) for h in balance.STARTER_HEROES]
    promised = {}  # stage -> a content the look-ahead found to serve its three teams
    with Pool(args.pool) as pool:
        for n in range(1, args.upto + 1):
            for c in camps:
                c.play_until_first_try(n)
            snaps = [c.p.snapshot() for c in camps]
            kind = stages.kind(n)
            seeds = list(range(n * 1000, n * 1000 + args.seeds))
            if n < args.start:
                continue
            measured = {}  # first tries of stage n by content, with these teams and seeds

            def first_tries(key):
                if key not in measured:
                    measured[key] = rates(pool, stages.stage(n, *key), snaps, seeds)
                return measured[key]
            # An ordinary stage between a boss or hero stage and the next one keeps its content
            # when the look-ahead counted on it (a refit would draw other dice on the way to the
            # boss whose content was chosen for the teams it saw), unless it no longer suits
            # the teams that come.
            if kind == "ordinary" and planned(promised, n) and min(rates(
                    pool, design[n - 1], snaps, seeds)) >= KEEP_ORDINARY:
                best, shape, mix = factors[n - 1], shapes[n - 1], mixes[n - 1]
            elif n in FIXED:
                best, shape, mix = FIXED[n], 1.0, 0
            else:
                ranked, centres = fit_stage(pool, n, kind, snaps, seeds,
                                            SHAPES if kind != "ordinary" else [1.0],
                                            MIXES if kind != "ordinary" else [0],
                                            [promised[n]] if n in promised else [])
                top = ranked[0][1]
                near = [key for key, pen, _rs in ranked[:TIE_COUNT] if pen <= top + TIE]
                if n in promised and promised[n] not in near:
                    near.append(promised[n])
                if kind != "ordinary":
                    near += [key for key, _pen, rs in ranked
                             if key not in near and inside(kind, n, rs)][:INSIDE_COUNT]
                spread = dict(zip(near, apart(pool, camps, design, n, near)))
                got = {key: rs for key, _pen, rs in ranked}
                measured = got
                pen = {key: p for key, p, _rs in ranked}
                order = sorted(near, key=lambda key: (spread[key][:2], pen[key]))
                best, shape, mix = order[0]
                # Among the candidates that keep this stage's first tries inside their band,
                # the first (closest together at the next boss; a content promised by the
                # stage before comes first) after which some content of the next boss or hero
                # stage serves all three teams.
                if kind != "ordinary" and not args.no_ahead and next_boss(n) is not None:
                    keys = [k for k in order if not spread[k][0] and
                            inside(kind, n, got[k]) and min(got[k]) >= FLOOR_AIM]
                    if promised.get(n) in keys:
                        keys.remove(promised[n])
                        keys.insert(0, promised[n])
                    key = choose(pool, n, keys[:AHEAD_COUNT], spread, promised, args.deep)
                    if key is None:
                        same, others, more_rs = alike(pool, camps, n, kind, snaps, seeds,
                                                      centres, list(got))
                        more = same[:AHEAD_COUNT] + others
                        print("    %d more contents of stage %d (%d cleared alike)" %
                              (len(more), n, min(len(same), AHEAD_COUNT)), flush=True)
                        if more:
                            got.update(more_rs)
                            spread.update(zip(more, apart(pool, camps, design, n, more)))
                            key = choose(pool, n, more, spread, promised, args.deep)
                    if key is not None:
                        best, shape, mix = key
                if os.environ.get("FIT_DEBUG"):
                    for key in near:
                        print("    candidate %s first try %s hold %s spread %.2f" %
                              (key, " ".join("%3.0f" % (100 * r) for r in got[key]),
                               spread[key][0], spread[key][1]))
            best = round(best, 3)
            # No team of a boss or hero stage meets a wall: where the teams lie too far apart
            # for one strength, the stage errs on the easy side. An easier stage draws the
            # campaign's dice differently, so the hold is measured again after each step.
            while best > LO and (hold(camps, design, n, best, shape, mix) > MAX_HOLD or (
                    kind != "ordinary" and
                    min(first_tries((best, shape, mix))) < FLOOR_AIM)):
                best = round(best * 0.95, 3)
            factors[n - 1], shapes[n - 1], mixes[n - 1] = best, shape, mix
            design[n - 1] = stages.stage(n, best, shape, mix)
            rs = first_tries((best, shape, mix))
            print("stage %3d %-8s factor %.3f shape %.2f mix %d  first try %s  day %s" %
                  (n, kind, best, shape, mix, " ".join("%3.0f" % (100 * r) for r in rs),
                   " ".join("%5.1f" % c.p.days() for c in camps)), flush=True)
    for c in camps:
        while not c.done():
            c.step()
    print("campaign days: %s" % " ".join("%.1f" % c.p.days() for c in camps))
    path = os.path.join(HERE, "tuning.py")
    with open(path, "w") as f:
        f.write('"""Written by fit.py: each stage\'s strength factor. Do not edit by hand."""\n\n')
        f.write("FACTOR = [\n")
        for k in range(12):
            f.write("    " + ", ".join("%.3f" % x for x in factors[11 * k:11 * k + 11]) +
                    ",  # chapter %d\n" % (k + 1))
        f.write("]\n\n")
        f.write("# The escorts' share of each boss and hero stage, times the default.\n")
        f.write("SHAPE = [\n")
        for k in range(12):
            f.write("    " + ", ".join("%.2f" % x for x in shapes[11 * k:11 * k + 11]) +
                    ",  # chapter %d\n" % (k + 1))
        f.write("]\n\n")
        f.write("# Where in the chapter's pool each boss and hero stage's escorts start.\n")
        f.write("MIX = [\n")
        for k in range(12):
            f.write("    " + ", ".join("%d" % x for x in mixes[11 * k:11 * k + 11]) +
                    ",  # chapter %d\n" % (k + 1))
        f.write("]\n")
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
