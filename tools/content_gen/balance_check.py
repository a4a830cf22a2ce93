#!/usr/bin/env python3
"""The balance check: replays the reference player's campaign (balance.py) for each starter
hero and fights, through the real battle (longgu-sim), every stage's first-try team (the team
of the player's first fight of the stage) and clearing team (the team that finally wins it).
Prints the table by chapter with every violation of the difficulty design (resources/CONTENT.md)
and draws the win rates into docs/balance.png.

    python3 tools/content_gen/balance_check.py [--sim PATH] [--runs N] [--ci] [--png FILE]

--ci is the reduced run of the test suite: 240 battles a team instead of 500, first tries
only, no chart. Both runs fail when a stage leaves its band (or an ordinary stage falls from
the one before it) by more than the statistical tolerance of that many battles, and on the
progression's time limits (days per stage, campaign length).
Exit status: 0 when the design holds, 1 when it does not, 2 on bad options or a failed battle.
"""

import argparse
import json
import math
import os
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

import balance  # noqa: E402

# The design's bands for the first try, in percent, by stage kind (slot 10 boss, 11 hero).
BANDS = {"ordinary": (60, 100), "boss": (20, 70), "hero": (15, 60)}
FLOOR = 15            # no stage below this
LAST_BOSS = 131
LAST_BOSS_MIN = 30
MAX_DROP = 40         # points, between neighbouring ordinary stages of a chapter
MAX_STAGE_DAYS = 2.0
CAMPAIGN_DAYS = (25, 45)
LENGTH_SPREAD = 0.25  # the heroes' campaign lengths within 25% of each other
UNDER = 0.8           # the player 20% under the reference levels
# A stage fails when so few (or so many) wins would come from a rate on its band's edge with a
# probability below ALPHA (an exact binomial test): with about 400 rates a run, 0.001 keeps a
# false alarm rarer than one run in two even if every stage sat on its edge, and the design
# keeps its stages inside the bands.
ALPHA = 0.001
Z = 3.3  # the normal quantile of ALPHA, for the drop between neighbouring stages
PARALLEL = 4          # battle processes at once (the machine is shared)


def kind_of(stage):
    return {10: "boss", 0: "hero"}.get(stage % 11, "ordinary")


def band_of(stage):
    lo, hi = BANDS[kind_of(stage)]
    lo = max(lo, FLOOR)
    if stage == LAST_BOSS:
        lo = max(lo, LAST_BOSS_MIN)
    return lo, hi


# --- the real battle ------------------------------------------------------------------------

def team_text(units):
    return ";".join("t%d_%d_%d_%d_%d_%d_%d_0" % (slot, s, lv, slot, add[0], add[1], add[2])
                    for s, lv, add, slot in units)


def sim_command(sim, stage, snap, runs, seed=1):
    return [sim, "--stage", str(stage), "--team", team_text(snap["units"]), "--flag",
            str(snap["flag"]), "--runs", str(runs), "--seed", str(seed)]


RESOURCES = []  # extra simulator options: ["--resources", DIR]


def _one(sim, stage, snap, runs, seed, jobs):
    out = subprocess.run(sim_command(sim, stage, snap, runs, seed) + ["--jobs", str(jobs)] +
                         RESOURCES,
                         capture_output=True,
                         text=True)
    if out.returncode != 0:
        raise RuntimeError("longgu-sim failed on stage %d: %s" % (stage, out.stderr.strip()))
    data = json.loads(out.stdout)
    return data["outcomes"]["victory"], data["runs"]


def win_counts(sim, fights, runs, parallel=PARALLEL):
    """Wins out of runs for each (stage, team snapshot) of fights, in order: the one place that
    starts battles. Each setup is one simulator process on the battle core; parallel processes
    share the threads (at most PARALLEL in all, the machine is shared), one thread each when
    there are many short runs, since starting a process costs more than a few hundred battles."""
    parallel = max(1, min(parallel, PARALLEL))
    jobs = max(1, PARALLEL // parallel)
    with ThreadPoolExecutor(max_workers=parallel) as pool:
        futures = [pool.submit(_one, sim, stage, snap, runs, 1 + 7919 * i, jobs)
                   for i, (stage, snap) in enumerate(fights)]
        return [f.result() for f in futures]


def _model_one(job):
    stage, snap, runs, seed = job
    import battle
    import species
    import stages
    rows = species.build()
    enemies = stages.enemy_units(stages.design()[stage - 1])
    flag = balance.buildings.VALUE["flag"][snap["flag"]]
    wins = sum(1 for i in range(runs)
               if battle.fight(rows, snap["units"], enemies, seed + i, flag))
    return wins, runs


def model_counts(fights, runs, parallel=PARALLEL):
    """As win_counts, with the Python battle model: for tuning, never for the verdict."""
    from multiprocessing import Pool
    with Pool(parallel) as pool:
        return pool.map(_model_one, [(stage, snap, runs, 1 + 7919 * i)
                                     for i, (stage, snap) in enumerate(fights)], chunksize=4)


# --- the reference player -----------------------------------------------------------------

def scaled(snap, k):
    """The same team k times the levels (growth points follow the level)."""
    units = []
    for s, lv, add, slot in snap["units"]:
        new = max(1, int(round(lv * k)))
        units.append((s, new, tuple(int(a * new / lv) for a in add), slot))
    return dict(units=units, flag=snap["flag"], names=snap["names"])


def progressions(heroes, seed):
    out = {}
    for hero in heroes:
        done, player, report, records = balance.play(hero, seed, quiet=True)
        out[hero] = dict(done=done, player=player, report=report, records=records)
    return out


# --- statistics ---------------------------------------------------------------------------

def wilson(wins, n, z=1.96):
    if n == 0:
        return 0.0, 1.0
    p = wins / n
    d = 1 + z * z / n
    c = p + z * z / (2 * n)
    r = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return (c - r) / d, (c + r) / d


def _pmf(n, p):
    """The binomial distribution's probabilities, through logarithms (exact big-number sums
    took seconds a stage at 500 battles)."""
    if p <= 0 or p >= 1:
        return [1.0 if k == (0 if p <= 0 else n) else 0.0 for k in range(n + 1)]
    lp, lq = math.log(p), math.log1p(-p)
    lg = math.lgamma(n + 1)
    return [math.exp(lg - math.lgamma(k + 1) - math.lgamma(n - k + 1) + k * lp + (n - k) * lq)
            for k in range(n + 1)]


def binomial_tail(wins, n, p, below):
    """P(X <= wins) (below) or P(X >= wins) for X ~ Binomial(n, p)."""
    pmf = _pmf(n, p)
    return sum(pmf[:wins + 1]) if below else sum(pmf[wins:])


def beyond_tolerance(wins, n, edge_pct, below):
    return binomial_tail(wins, n, edge_pct / 100.0, below) < ALPHA


def tolerance(edge_pct, n, below):
    """How far outside its band a stage may measure before it fails, in points."""
    pmf = _pmf(n, edge_pct / 100.0)
    if below:
        tail, last = 0.0, None
        for k in range(n + 1):
            tail += pmf[k]
            if tail >= ALPHA:
                break
            last = k
        return edge_pct - 100.0 * last / n if last is not None else edge_pct
    tail, first = 0.0, None
    for k in range(n, -1, -1):
        tail += pmf[k]
        if tail >= ALPHA:
            break
        first = k
    return 100.0 * first / n - edge_pct if first is not None else 100.0 - edge_pct


# --- the chart ----------------------------------------------------------------------------

_DIGITS = {  # 3 x 5 glyphs
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001001001001", "8": "111101111101111",
    "9": "111101111001111", "%": "101001010100101", "-": "000000111000000",
}


class Canvas:
    def __init__(self, w, h, bg=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = [bytearray(bytes(bg) * w) for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][3 * x:3 * x + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][3 * x:3 * x + 3] = bytes(c)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.rect(x - width // 2, y - width // 2, x - width // 2 + width,
                      y - width // 2 + width, c)

    def text(self, x, y, s, c, scale=2):
        for ch in s:
            glyph = _DIGITS.get(ch)
            if glyph:
                for i, bit in enumerate(glyph):
                    if bit == "1":
                        gx, gy = i % 3, i // 3
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale,
                                  y + (gy + 1) * scale, c)
            x += 4 * scale

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.px)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


HERO_COLOURS = {52: (40, 90, 200), 56: (210, 50, 40), 64: (30, 150, 60)}
BAND_COLOURS = {"ordinary": (222, 240, 222), "boss": (250, 228, 205), "hero": (226, 226, 250)}


def draw(path, rates):
    """rates: hero -> list of 132 first-try win rates in percent."""
    step, left, top, plot_h = 9, 50, 20, 400
    c = Canvas(left + 132 * step + 20, top + plot_h + 60)

    def y_of(pct):
        return top + round(plot_h * (1 - pct / 100.0))
    for n in range(1, 133):
        lo, hi = band_of(n)
        x0 = left + (n - 1) * step
        c.rect(x0, y_of(hi), x0 + step, y_of(lo) + 1, BAND_COLOURS[kind_of(n)])
    for pct in range(0, 101, 20):
        c.line(left, y_of(pct), left + 132 * step, y_of(pct), (200, 200, 200), 1)
        c.text(8, y_of(pct) - 5, "%d" % pct, (60, 60, 60))
    for k in range(13):
        x = left + k * 11 * step
        c.line(x, top, x, top + plot_h, (150, 150, 150), 1)
        if k < 12:
            c.text(x + 11 * step // 2 - 8, top + plot_h + 8, "%d" % (k + 1), (60, 60, 60))
    for hero, series in sorted(rates.items()):
        colour = HERO_COLOURS.get(hero, (0, 0, 0))
        pts = [(left + (n - 1) * step + step // 2, y_of(r)) for n, r in enumerate(series, 1)]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            c.line(x0, y0, x1, y1, colour, 2)
    lx = left
    for hero in sorted(rates):
        colour = HERO_COLOURS.get(hero, (0, 0, 0))
        c.rect(lx, top + plot_h + 34, lx + 24, top + plot_h + 44, colour)
        c.text(lx + 30, top + plot_h + 34, "%d" % hero, colour)
        lx += 90
    for kind in ("ordinary", "boss", "hero"):
        lo, hi = BANDS[kind]
        c.rect(lx, top + plot_h + 34, lx + 24, top + plot_h + 44, BAND_COLOURS[kind])
        c.text(lx + 30, top + plot_h + 34, "%d-%d%%" % (lo, hi), (90, 90, 90))
        lx += 130
    with open(path, "wb") as f:
        f.write(c.png())


# --- the check ----------------------------------------------------------------------------

def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sim", default=os.path.join(ROOT, "build", "release", "tools",
                                                   "longgu-sim"))
    ap.add_argument("--runs", type=int, default=0, help="battles per team (full 500, CI 240)")
    ap.add_argument("--ci", action="store_true", help="reduced run: first tries only")
    ap.add_argument("--easy-ok", action="store_true",
                    help="report stages above their band instead of failing on them (walls, "
                    "falls within a chapter and the time limits still fail)")
    ap.add_argument("--png", default=os.path.join(ROOT, "docs", "balance.png"))
    ap.add_argument("--seed", type=int, default=1, help="the reference player's seed")
    ap.add_argument("--heroes", default=",".join(str(h) for h in balance.STARTER_HEROES))
    ap.add_argument("--parallel", type=int, default=PARALLEL)
    ap.add_argument("--json", help="also write every measured rate to this file")
    ap.add_argument("--model", action="store_true",
                    help="fight with the Python model instead (tuning only)")
    ap.add_argument("--counts", help="judge the wins a --json run wrote instead of fighting")
    ap.add_argument("--resources", help="the data files to fight with (default: the sim's)")
    args = ap.parse_args(argv[1:])
    if args.resources:
        RESOURCES[:] = ["--resources", os.path.abspath(args.resources)]
    # The battle core fights some 15,000 battles a second a thread under the sanitizers; 240 a
    # team tells a rate on a band's edge from one 10 points beyond it (tolerance 7 to 10 points)
    # and keeps the reduced run near half a minute on two cores, mostly process starts.
    runs = args.runs or (240 if args.ci else 500)
    heroes = [int(h) for h in args.heroes.split(",")]
    if not args.model and not args.counts and not os.access(args.sim, os.X_OK):
        print("balance_check: no simulator at %s (build longgu-sim or pass --sim)" % args.sim)
        return 2

    prog = progressions(heroes, args.seed)
    problems = []
    for hero in heroes:
        if not prog[hero]["done"]:
            problems.append("FAIL hero %d: the reference player does not clear the campaign" % hero)
            return report_and_exit(problems, args.easy_ok)

    # Every battle the check needs, fought at once.
    fights, keys = [], []
    for hero in heroes:
        for rec in prog[hero]["records"]:
            n = rec["stage"]
            fights.append((n, rec["first"]))
            keys.append((hero, n, "first"))
            if not args.ci:
                fights.append((n, rec["clear"]))
                keys.append((hero, n, "clear"))
                fights.append((n, scaled(rec["first"], UNDER)))
                keys.append((hero, n, "under"))
    try:
        if args.counts:
            with open(args.counts) as f:
                saved = json.load(f)
            counts = [tuple(saved["%d_%d_%s" % k]) for k in keys]
            runs = counts[0][1]
        else:
            counts = (model_counts(fights, runs, args.parallel) if args.model else
                      win_counts(args.sim, fights, runs, args.parallel))
    except (RuntimeError, OSError, ValueError, KeyError) as e:
        print("balance_check: %s" % e)
        return 2
    got = {k: c for k, c in zip(keys, counts)}

    def pct(hero, n, what):
        w, m = got[(hero, n, what)]
        return 100.0 * w / m

    # Bands, the floor and the last boss.
    for hero in heroes:
        for n in range(1, 133):
            lo, hi = band_of(n)
            r = pct(hero, n, "first")
            if r < lo or r > hi:
                below = r < lo
                edge = lo if below else hi
                w, m = got[(hero, n, "first")]
                tol = tolerance(edge, m, below)
                verdict = ("FAIL" if below else "EASY") if beyond_tolerance(w, m, edge, below) \
                    else "near"
                problems.append(verdict +
                                " hero %d stage %3d (%s): first try %.1f%%, band %d-%d%%"
                                " (tolerance %.1f)" % (hero, n, kind_of(n), r, lo, hi, tol))
        # Neighbouring ordinary stages of a chapter.
        for k in range(12):
            for j in range(1, 9):
                a, b = k * 11 + j, k * 11 + j + 1
                drop = pct(hero, a, "first") - pct(hero, b, "first")
                if drop > MAX_DROP:
                    pa = pct(hero, a, "first") / 100.0
                    pb = pct(hero, b, "first") / 100.0
                    tol = 100.0 * Z * math.sqrt((pa * (1 - pa) + pb * (1 - pb)) / runs)
                    problems.append(("FAIL" if drop - MAX_DROP > tol else "near") +
                                    " hero %d stages %d -> %d: first try falls %.0f points"
                                    % (hero, a, b, drop))
        # Time: the progression's own figures.
        for rec in prog[hero]["records"]:
            if rec["days"] > MAX_STAGE_DAYS:
                problems.append("TIME hero %d stage %d holds the player %.1f days" %
                                (hero, rec["stage"], rec["days"]))
        days = prog[hero]["player"].days()
        if not CAMPAIGN_DAYS[0] <= days <= CAMPAIGN_DAYS[1]:
            problems.append("TIME hero %d: campaign of %.1f days, design %d-%d" %
                            (hero, days, CAMPAIGN_DAYS[0], CAMPAIGN_DAYS[1]))
    lengths = [prog[h]["player"].days() for h in heroes]
    if min(lengths) > 0 and max(lengths) > min(lengths) * (1 + LENGTH_SPREAD):
        problems.append("TIME campaign lengths %s days differ by more than %d%%" %
                        ("/".join("%.1f" % d for d in lengths), LENGTH_SPREAD * 100))

    print_table(prog, heroes, pct, args.ci, runs)
    if not args.ci:
        print("\nstage %d, each hero's team at its first try (%d battles):" % (LAST_BOSS, runs))
        for hero in heroes:
            w, m = got[(hero, LAST_BOSS, "first")]
            lo, hi = wilson(w, m)
            rec = prog[hero]["records"][LAST_BOSS - 1]
            print("  hero %d: %.1f%% [%.1f, %.1f]  %s" %
                  (hero, 100.0 * w / m, 100 * lo, 100 * hi,
                   " ".join(sim_command("longgu-sim", LAST_BOSS, rec["first"], 1000)[1:])))
        print("\nstages below 5%% for a player %d%% under the reference levels:" %
              round((1 - UNDER) * 100))
        for hero in heroes:
            low = [n for n in range(1, 133) if pct(hero, n, "under") < 5]
            print("  hero %d: %d stages%s" % (hero, len(low),
                                             (" (" + " ".join(map(str, low)) + ")") if low
                                             else ""))
        draw(args.png, {h: [pct(h, n, "first") for n in range(1, 133)] for h in heroes})
        print("\nchart: %s" % os.path.relpath(args.png, os.getcwd()))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"%d_%d_%s" % k: v for k, v in got.items()}, f)
    return report_and_exit(problems, args.easy_ok)


def print_table(prog, heroes, pct, ci, runs):
    print("First-try win rate %% by stage (%d battles each)%s; bands: ordinary %d-%d, boss"
          " %d-%d, hero %d-%d, stage %d at least %d" %
          (runs, "" if ci else ", then the clearing team's", *BANDS["ordinary"],
           *BANDS["boss"], *BANDS["hero"], LAST_BOSS, LAST_BOSS_MIN))
    head = "ch | " + " ".join("%7s" % ("s%d" % j if j < 10 else ("boss" if j == 10 else "hero"))
                             for j in range(1, 12)) + " | day"
    for k in range(12):
        print("\nchapter %d" % (k + 1))
        print(head)
        for hero in heroes:
            recs = prog[hero]["records"]
            cells = []
            for j in range(1, 12):
                n = k * 11 + j
                lo, hi = band_of(n)
                r = pct(hero, n, "first")
                mark = "!" if r < lo or r > hi else " "
                if ci:
                    cells.append("%6.0f%s" % (r, mark))
                else:
                    cells.append("%3.0f/%-3.0f%s" % (r, pct(hero, n, "clear"), mark)[:8])
            day = recs[k * 11 + 10]["day0"] + recs[k * 11 + 10]["days"]
            print("%2d | %s | %4.1f" % (hero, " ".join(cells), day))
    print()
    for hero in heroes:
        p = prog[hero]["player"]
        recs = prog[hero]["records"]
        hold = max(recs, key=lambda r: r["days"])
        wait = max(recs, key=lambda r: r.get("wait", 0.0))
        print("hero %d: campaign %d fights, %.1f days of full energy, player level %d; longest"
              " hold %.1f days (stage %d), longest wait for a new day before a first try %.1f"
              " (stage %d)" % (hero, p.fights, p.days(), p.level, hold["days"], hold["stage"],
                               wait.get("wait", 0.0), wait["stage"]))


def report_and_exit(problems, easy_ok=False):
    """FAIL: a stage below its band (or falling from the one before) beyond its tolerance, a
    wall; EASY: a stage above its band beyond its tolerance; near: outside, within it (reported,
    not failing); TIME: the progression's own figures (days). All but near fail; with easy_ok
    (the test suite's guard) EASY is reported too."""
    failing = ("FAIL", "TIME") if easy_ok else ("FAIL", "EASY", "TIME")
    fails = [p for p in problems if p[:4] in failing]
    if problems:
        print("\nviolations (%d, %d failing):" % (len(problems), len(fails)))
        for p in problems:
            print("  " + p)
    else:
        print("\nno violations")
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
