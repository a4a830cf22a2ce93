#!/usr/bin/env python3
"""Plays the campaign with a simple reference player to see whether the content holds together:
every stage must be winnable, and the last chapters should take real effort.

    python3 tools/content_gen/balance.py [--hero 52|56|64] [--seed N] [--quiet]

The player fights the highest open stage; after a loss (a boss or hero stage: after two in a
day) it farms the highest unlimited stage it wins reliably for the rest of the day and tries
again. It fuses the creatures it captures into its
weakest team member, evolves team members at their cap when stones and gold allow, upgrades
flag, fuse building, castle and mine with spare gold, draws the mine every time it is ready and
spends every growth point (half on attack, half on hp). Energy: 120 to start, one point per 300
seconds, 20 on each level-up. Days are energy days.
"""

import argparse
import random
import sys

sys.dont_write_bytecode = True

import battle  # noqa: E402
import buildings  # noqa: E402
import species  # noqa: E402
import stages  # noqa: E402
from abilities import growth_points_per_level  # noqa: E402
from names import STONES  # noqa: E402

ENERGY_PER_DAY = 24 * 3600 // 300
# Tries a day of a boss or hero stage before the player turns to farming: a fight won two
# times in five is worth another go at once.
BOSS_TRIES = 2
MAX_FIGHTS = 60000


def need(b):
    return 50 * b + b * (b + 1) * (2 * b + 1) // 2


def creature_level(rows, s, ex):
    b = 1
    while ex > need(b):
        b += 1
    return min(b, rows[s]["maxLevel"])


def user_level(ex):
    level, need_ex = 1, 70
    while ex >= need_ex:
        level += 1
        ex -= need_ex
        m = 4 if level <= 20 else 5 if level <= 30 else 6 if level <= 40 else 8 if level <= 50 \
            else 10
        need_ex = m * level * level + 60
    return level


def successors(s):
    if s < 48:
        b, k = s - s % 6, s % 6
        return {0: [b + 1], 1: [b + 2, b + 3], 2: [b + 4], 3: [b + 5]}.get(k, [])
    if s < 76:
        return [s + 1] if (s - 48) % 4 < 3 else []
    return []


class Player:
    def __init__(self, rows, hero, seed):
        self.rows = rows
        self.rng = random.Random(seed)
        self.gold = 80000
        self.ex = 1
        self.level = 1
        self.stones = [0, 5, 0, 0]
        self.buildings = dict(castle=0, flag=0, mine=0, fuse=0, nest=0)
        # species, level, ex: the new profile's two starters and the chosen hero.
        self.roster = [dict(s=12, level=1, ex=0), dict(s=24, level=1, ex=200),
                       dict(s=hero, level=10, ex=need(10))]
        self.hero = self.roster[-1]
        # The tutorial builds the nest and buys species 0 there.
        self.build("nest")
        self.gold -= rows[0]["buyGold"]
        self.roster.append(dict(s=0, level=1, ex=0))
        self.energy_spent = 0
        self.level_ups = 0
        self.fights = 0
        self.mine_credit = 0.0

    # --- stats ----------------------------------------------------------------------------
    def add_points(self, c):
        total = c["level"] * growth_points_per_level(c["s"])
        return (total - total // 2, total // 2, 0)

    def flag(self):
        return buildings.VALUE["flag"][self.buildings["flag"]]

    def power(self, c):
        u = battle.Unit(self.rows[c["s"]], c["s"], c["level"], self.add_points(c), 0, 1,
                        self.flag())
        hp = u.max_hp / (1 - u.reduction)
        return u.attack * hp / u.interval

    def team(self):
        capacity = 25 + self.level
        chosen, cost = [], 0
        # The starter hero always plays: the player builds the team around it.
        ranked = sorted(self.roster, key=lambda c: (c is self.hero, self.power(c)),
                        reverse=True)
        for c in ranked:
            cc = self.rows[c["s"]]["cost"]
            if cost + cc <= capacity and len(chosen) < 4:
                chosen.append(c)
                cost += cc
        # Toughest in front.
        chosen.sort(key=lambda c: battle.Unit(self.rows[c["s"]], c["s"], c["level"],
                                              self.add_points(c), 0, 1).max_hp, reverse=True)
        return chosen

    def team_units(self, team):
        return [(c["s"], c["level"], self.add_points(c), i + 1) for i, c in enumerate(team)]

    # --- economy --------------------------------------------------------------------------
    def build(self, kind):
        level = self.buildings[kind] + 1
        self.gold -= buildings.PRICE[kind][level]
        self.buildings[kind] = level

    def gain_user_ex(self, amount):
        self.ex += amount
        new_level = user_level(self.ex)
        if new_level > self.level:
            self.level_ups += 1
        self.level = new_level

    def give_ex(self, c, amount):
        c["ex"] += amount
        c["level"] = creature_level(self.rows, c["s"], c["ex"])

    def fuse(self, captured, team):
        fuse_k = buildings.VALUE["fuse"][self.buildings["fuse"]]
        value = need(1) + self.rows[captured]["fuseBaseEx"]
        cost = int(value * 0.5 * fuse_k)
        growing = [c for c in team if c["level"] < self.rows[c["s"]]["maxLevel"]]
        if not growing or self.gold < cost + 20000:
            self.gold += self.rows[captured]["star"] * 100 + 30  # sold
            return
        self.gold -= cost
        self.give_ex(min(growing, key=lambda c: c["level"]), int(value * fuse_k))

    def keep(self, captured, team):
        """Keeps a capture that would make the team stronger once grown."""
        mine = battle.Unit(self.rows[captured], captured, 1, (0, 0, 0), 0, 1)
        weakest = min(self.power(c) for c in team) if team else 0
        return mine.attack * mine.max_hp / mine.interval > weakest * 0.6 and \
            len(self.roster) < 30

    def evolve(self, team):
        for c in team:
            row = self.rows[c["s"]]
            nxt = successors(c["s"])
            if not nxt or c["level"] < row["maxLevel"]:
                continue
            stuff = row["evolution"]
            stone, count = stuff.split("*")
            k = STONES.index(stone)
            if self.stones[k] < int(count) or self.gold < row["evolutionGold"]:
                continue
            self.stones[k] -= int(count)
            self.gold -= row["evolutionGold"]
            best = max(nxt, key=lambda s: self.power(dict(s=s, level=1, ex=0)))
            c["s"] = best
            if best < 48 or best >= 76:
                c["level"], c["ex"] = 1, 0

    def upgrade_buildings(self):
        for kind in ("flag", "fuse", "castle", "mine"):
            level = self.buildings[kind]
            if level >= 10:
                continue
            price = buildings.PRICE[kind][level + 1]
            if self.level >= buildings.NEED_LEVEL[kind][level + 1] and self.gold >= 2 * price:
                self.build(kind)

    def draw_mine(self):
        if self.buildings["mine"] < 1:
            return
        hours = buildings.VALUE["mine"][self.buildings["mine"]]
        # Draws since the last fight: energy spent / per day, times draws per day.
        self.mine_credit += 24.0 / hours / ENERGY_PER_DAY * self.last_energy
        while self.mine_credit >= 1:
            self.mine_credit -= 1
            r = self.rng.randrange(100)
            total = 0
            for i, (_reward, p) in enumerate(buildings.MINE):
                total += round(p * 100)
                if r <= total:
                    if i < 4:
                        self.stones[i] += 1
                    elif i < 8:
                        self.gold += (3000, 5000, 8000, 10000)[i - 4]
                    else:
                        self.gain_user_ex((700, 1500, 2700, 5000)[i - 8])
                    break

    # --- fighting -------------------------------------------------------------------------
    def snapshot(self, team=None):
        """The team as the battle takes it, with the flag level: what the balance check fights
        through the real battle."""
        team = self.team() if team is None else team
        return dict(units=self.team_units(team), flag=self.buildings["flag"],
                    names=[(self.rows[c["s"]]["name"], c["level"]) for c in team])

    def fight(self, st):
        team = self.team()
        self.last_team = team
        self.fights += 1
        self.energy_spent += st["energy"]
        self.last_energy = st["energy"]
        won = battle.fight(self.rows, self.team_units(team), stages.enemy_units(st),
                           self.rng.randrange(1 << 30), self.flag())
        self.won = won
        if won:
            castle = buildings.VALUE["castle"][self.buildings["castle"]]
            ex_gain = int(st["ex"] + st["ex"] * castle)
            for c in team:
                self.give_ex(c, int(ex_gain * 0.25))
            rewards = 0
            if self.rng.randrange(100) <= st["stonePercent"] * 100:
                self.stones[STONES.index(st["stone"])] += 1
                rewards += 1
            for s, _lv, drop, _gp, _role in st["enemies"]:
                if rewards < 4 and drop * 100 > self.rng.randrange(100):
                    rewards += 1
                    if self.keep(s, team):
                        self.roster.append(dict(s=s, level=1, ex=0))
                    else:
                        self.fuse(s, team)
            self.gold += st["gold"]
            self.gain_user_ex(ex_gain)
        self.evolve(team)
        self.upgrade_buildings()
        self.draw_mine()
        # The storage holds 30; the weakest spare creatures go first.
        if len(self.roster) > 30:
            team_ids = {id(c) for c in self.team()}
            spare = sorted((c for c in self.roster if id(c) not in team_ids), key=self.power)
            for c in spare[:len(self.roster) - 30]:
                self.roster.remove(c)
                self.gold += self.rows[c["s"]]["star"] * 100 + c["level"] * 30
        return won

    def days(self):
        return max(0.0, (self.energy_spent - 120 - 20 * self.level_ups) / ENERGY_PER_DAY)


STARTER_HEROES = (52, 56, 64)


def starter_win_rate(rows, design, hero, seeds=40):
    """The tutorial's first battle: stage 1 against the new profile's team (幼尸 in slot 1,
    the chosen hero at level 10 in slot 2, 异体 in slot 4), no growth points spent yet."""
    team = [(12, 1, (0, 0, 0), 1), (hero, 10, (0, 0, 0), 2), (24, 1, (0, 0, 0), 4)]
    return battle.win_rate(rows, team, stages.enemy_units(design[0]), seeds)


def pick_farm(p, design, frontier):
    """The highest unlimited stage below the frontier that the team wins reliably."""
    units = p.team_units(p.team())
    for n in range(frontier - 1, 0, -1):
        cand = design[n - 1]
        if cand["times"] >= 0:
            continue
        if battle.win_rate(p.rows, units, stages.enemy_units(cand), 6, p.flag(),
                           p.rng.randrange(1 << 30)) >= 0.8:
            return n
    return 1


class Campaign:
    """The reference player's campaign, played one frontier stage at a time.

    A day is one day's energy (288 points, and 20 more on each player level-up). The player
    spends it pushing the frontier while it wins; after a loss it spends the rest of the day
    farming the highest unlimited stage its team wins reliably, and tries the frontier again
    the next day. A boss (daily limits, a dear fight) is opened with a new day's energy: a
    player who reaches one in the middle of a day farms the rest of it first. A lost boss or
    hero stage is tried once more the same day before the player farms.

    records[n - 1] holds stage n's first-try team (the team of the player's first fight of the
    stage), its clearing team, the fights and energy days from the first try to clearing it,
    and the days of farming between reaching the stage and its first try (wait)."""

    def __init__(self, hero, seed, design=None, rows=None):
        self.rows = rows or species.build()
        self.design = design or stages.design()
        self.p = Player(self.rows, hero, seed)
        self.frontier = 1
        self.report = []
        self.records = []
        self.energy = 120
        self.pushing = True
        self.farm = 1
        self.fresh = True  # no fight yet this day
        self.lost_today = 0  # frontier fights lost this day
        self.reached = 0  # energy spent when the frontier was reached

    def done(self):
        return self.frontier > 132 or self.p.fights >= MAX_FIGHTS

    def play_until_first_try(self, n):
        """Plays on until the player is about to fight stage n for the first time."""
        while not self.done() and not (self.frontier == n and self.pushing and
                                       len(self.records) < n and
                                       self.energy >= self.design[n - 1]["energy"] and
                                       (self.fresh or self.design[n - 1]["slot"] != 10)):
            self.step()

    def step(self):
        p, design = self.p, self.design
        st = design[self.frontier - 1] if self.pushing else design[self.farm - 1]
        if self.energy < st["energy"]:
            self.energy += ENERGY_PER_DAY
            self.pushing = True
            self.fresh = True
            self.lost_today = 0
            return
        if (self.pushing and not self.fresh and st["slot"] == 10 and
                len(self.records) < self.frontier):
            self.pushing = False
            self.farm = pick_farm(p, design, self.frontier)
            return
        self.fresh = False
        ups = p.level_ups
        if not self.pushing:
            p.fight(st)
            self.energy += 20 * (p.level_ups - ups) - st["energy"]
            if not p.won:
                self.farm = max(1, self.farm - 1)
            return
        if len(self.records) < self.frontier:
            self.records.append(dict(stage=self.frontier, first=p.snapshot(), fights0=p.fights,
                                     energy0=p.energy_spent, day0=p.days(),
                                     wait=(p.energy_spent - self.reached) / ENERGY_PER_DAY))
        won = p.fight(st)
        self.energy += 20 * (p.level_ups - ups) - st["energy"]
        if not won:
            self.lost_today += 1
            if st["slot"] >= 10 and self.lost_today < BOSS_TRIES:
                return
            self.pushing = False
            self.farm = pick_farm(p, design, self.frontier)
            return
        rec = self.records[self.frontier - 1]
        rec.update(clear=p.snapshot(p.last_team), fights=p.fights - rec["fights0"],
                   days=(p.energy_spent - rec["energy0"]) / ENERGY_PER_DAY)
        if st["slot"] == 11:
            self.report.append(dict(chapter=st["chapter"], fights=p.fights, days=p.days(),
                                    level=p.level, names=p.snapshot()["names"]))
        self.frontier += 1
        self.reached = p.energy_spent


def play(hero, seed, quiet=False):
    """Plays the whole campaign: (cleared, player, chapter report, stage records)."""
    c = Campaign(hero, seed)
    shown = 0
    while not c.done():
        c.step()
        while not quiet and shown < len(c.report):
            r = c.report[shown]
            shown += 1
            print("chapter %2d cleared: fight %6d, day %6.1f, player level %2d, team %s"
                  % (r["chapter"], r["fights"], r["days"], r["level"],
                     ", ".join("%s %d" % t for t in r["names"])))
    return c.frontier > 132, c.p, c.report, c.records


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--hero", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args(argv[1:])
    heroes = [args.hero] if args.hero else list(STARTER_HEROES)
    ok = True
    for hero in heroes:
        print("starter hero %s" % species.build()[hero]["name"])
        done, p, _, _ = play(hero, args.seed, args.quiet)
        print("  %s after %d fights, %.1f days, player level %d" %
              ("campaign cleared" if done else "STUCK", p.fights, p.days(), p.level))
        ok = ok and done
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
