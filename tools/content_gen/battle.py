"""A battle model for balancing: the game's stat formulas, its speed clock and its abilities,
close enough to judge who wins and how long it takes. It is not the game's battle: deaths count
at once, one action takes a fixed time, and the animations are not modelled."""

import math
import random

from abilities import ability, aura

# Scheduler seconds one action takes (attack marker and attack movement); the clock stands still
# meanwhile but the 300-second countdown does not.
ACTION_SECONDS = 1.0
TICKS_PER_SECOND = 60
BATTLE_SECONDS = 300


def covent_speed(speed):
    return 0.1 * math.sqrt(max(speed, 0.0)) + 0.5


class Unit:
    def __init__(self, species_row, species, level, add, side, slot, flag=0.0):
        d = species_row
        add_damage, add_hp, add_speed = add
        self.species = species
        self.side = side
        self.home = slot
        self.location = slot
        self.level = level
        self.max_hp = int(d["stamina"] + d["staminaGrowth"] * level + add_hp) * 10
        self.interval = float(int(1.0 / covent_speed(d["speed"] + d["speedGrowth"] * level +
                                                     add_speed) * 100))
        self.attack = int(d["attack"] + d["attackGrowth"] * level + add_damage)
        self.chance = d["skillChance"]
        self.ab = ability(species)
        if self.ab["atk"]:
            self.attack += int(self.attack * self.ab["atk"])
        if self.ab["interval"]:
            self.interval -= self.interval * self.ab["interval"]
        if self.ab["hp"]:
            self.max_hp += int(self.max_hp * self.ab["hp"])
        if side == 0 and flag:
            self.max_hp = int(self.max_hp * (1 + flag))
            self.interval -= self.interval * flag
            self.attack = int(self.attack + self.attack * flag)
        self.hp = self.max_hp
        self.reduction = self.ab["p"][0] if self.ab["kind"] == "Protect" else 0.0
        self.turn = 1
        self.delay = 0
        self.clock_base = 0
        self.slow_ratio = 0.0
        self.heal_cut = 0.0
        self.slow_timer = None  # (target, expiry)
        self.cut_timer = None
        self.saved = None

    @property
    def alive(self):
        return self.location <= 4


class Battle:
    def __init__(self, friends, enemies, rng):
        self.friends = friends
        self.enemies = enemies
        self.rng = rng
        self.tick = 0
        self.time = 0.0
        self.actions = 0
        # Shared by every instance of their class: the one built last wins.
        self.lol = 0.0
        self.kill_hp = 0.0
        for u in friends + enemies:
            if u.ab["kind"] == "Lol":
                self.lol = u.ab["p"][0]
            if u.ab["kind"] == "SoulPower":
                self.kill_hp = u.ab["p"][0]
        for team in (friends, enemies):
            for u in list(team):
                a = aura(u.species)
                if a:
                    speed_k, hp_k, attack_k = a
                    for m in team:
                        m.interval -= m.interval * speed_k
                        m.attack = int(m.attack + m.attack * attack_k)
                        m.max_hp = int(m.hp + m.hp * hp_k)
                        m.hp = min(int(m.hp + m.hp * hp_k), m.max_hp)

    # --- basic operations -------------------------------------------------------------------
    def roll(self, u):
        if u.chance >= 1:
            return True
        if u.chance < 0:
            return False
        return self.rng.randrange(2) == 0

    def hurt(self, src, target, ratio, extra):
        damage = max(int(src.attack * ratio) + extra, 0)
        loss = int(damage - damage * target.reduction)
        self.set_hp(target, max(target.hp - loss, 0))

    def set_hp(self, u, value):
        if not u.alive:
            return
        u.hp = min(value, u.max_hp)
        if u.hp < 1:
            u.hp = 0
            u.location = 100

    def back_cure(self, u, amount):
        if self.roll(u) and u.species in (15, 17):
            return int(amount * 0.15)
        return 0

    def cure_hp(self, target, ratio, extra):
        if not target.alive:
            return
        amount = int((int(target.max_hp * ratio) + extra) * (1 - target.heal_cut))
        self.set_hp(target, min(target.hp + amount + self.back_cure(target, amount),
                                target.max_hp))

    def speed_down(self, src, target, ratio, seconds):
        if ratio < target.slow_ratio:
            return
        target.delay = int((1 - ratio) * target.interval)
        target.slow_ratio = ratio
        src.slow_timer = (target, self.time + seconds)

    def hurt_debuff_down(self, src, target, ratio, seconds):
        if ratio > target.heal_cut and src.heal_cut != 0:
            return
        target.heal_cut = ratio
        src.cut_timer = (target, self.time + seconds)

    def run_timers(self):
        for u in self.friends + self.enemies:
            if u.slow_timer and u.slow_timer[1] <= self.time:
                t = u.slow_timer[0]
                if t.alive:
                    t.delay = 0
                    t.slow_ratio = 0.0
                u.slow_timer = None
            if u.cut_timer and u.cut_timer[1] <= self.time:
                u.cut_timer[0].heal_cut = 0.0
                u.cut_timer = None

    def back_hurt(self, attacker, target):
        if not self.roll(attacker):
            return
        amount = {12: 8, 13: 15, 14: 40, 15: 40, 16: 60, 17: 60}.get(target.species, 0)
        if amount:
            self.hurt(attacker, attacker, 0, amount)

    @staticmethod
    def push_back(u, slots):
        u.location = min(u.location + slots, 4)

    # --- targets ---------------------------------------------------------------------------
    @staticmethod
    def front_and_main(targets):
        front = next((t for t in targets if 1 <= t.location <= 4), None)
        if front is None:
            front = targets[-1] if targets else None
        if front is None:
            return None
        same = [t for t in targets if t.location == front.location]
        return same[0] if same else None

    def standard(self, owner, targets):
        main = self.front_and_main(targets)
        if main is None:
            return
        self.cast(owner, main)
        self.back_hurt(owner, main)
        self.hurt(owner, main, 1.0, 0)

    def splash(self, owner, targets):
        first = targets[0]
        for t in targets[1:]:
            if t.location != first.location:
                break
            self.hurt(owner, t, 1.0, 0)

    # --- the three operations --------------------------------------------------------------
    def cast(self, owner, target):
        k, p = owner.ab["kind"], owner.ab["p"]
        if k == "MaxHpHurt":
            if self.roll(owner):
                self.hurt(owner, target, 0, int(target.max_hp * p[0]))
        elif k == "Collapsar":
            if self.roll(owner):
                self.hurt(owner, target, 0, int(p[0]))
        elif k in ("SpeedDown", "Bloodlust"):
            if self.roll(owner):
                self.speed_down(owner, target, p[0], p[1])
        elif k == "IceRage":
            if self.roll(owner):
                self.speed_down(target, target, p[0], 300)
        elif k == "OutburstOfPotential":
            if self.roll(owner):
                self.hurt_debuff_down(owner, target, p[0], p[1])
        elif k == "Lol":
            if self.roll(owner):
                progress = self.tick - ((target.turn - 1) * target.interval + target.clock_base)
                target.clock_base = int(target.clock_base + progress * self.lol)
        elif k == "SoulPower":
            if target.max_hp and target.hp / target.max_hp < self.kill_hp and self.roll(owner):
                self.set_hp(target, 0)

    def attack_creature(self, owner, targets):
        k, p = owner.ab["kind"], owner.ab["p"]
        if k in ("MoonHealing", "Illusion", "Chakra", "CurePercentDamage"):
            owner.saved = targets
        elif k == "AttackAll":
            if not self.roll(owner):
                return self.standard(owner, targets)
            targets.sort(key=lambda t: t.home)
            for t in list(targets):
                self.hurt(owner, t, p[0], 0)
        elif k in ("AttackBack", "SoulPower"):
            slots = p[0] if k == "AttackBack" else 1
            main = self.front_and_main(targets)
            if main is None:
                return
            if self.roll(owner):
                if len(targets) == 1:
                    self.push_back(targets[0], slots)
                    return
                for before, t in zip(targets, targets[1:]):
                    if t.location != before.location:
                        self.push_back(targets[0], slots)
                        break
            self.hurt(owner, main, 1.0, 0)
            self.back_hurt(owner, main)
            self.cast(owner, main)
        elif k == "AttackLast":
            if not self.roll(owner):
                return self.standard(owner, targets)
            last = [t for t in targets if 1 <= t.location <= 4]
            if last:
                self.hurt(owner, last[-1], 1.0, 0)
        elif k in ("AttackLocation", "Collapsar"):
            main = self.front_and_main(targets)
            if main is None:
                return
            if self.roll(owner):
                self.splash(owner, targets)
            self.hurt(owner, main, 1.0, 0)
            self.back_hurt(owner, main)
            self.cast(owner, main)
            if self.roll(owner):
                self.splash(owner, targets)
        elif k == "Brutal":
            main = self.front_and_main(targets)
            if main is None:
                return
            if self.roll(owner):
                self.cure_hp(owner, 0, int(owner.attack * p[0]))
            self.hurt(owner, main, 1.0, 0)
            self.back_hurt(owner, main)
        elif k == "QuantumCannon":
            if not self.roll(owner):
                return self.standard(owner, targets)
            living = sorted((t for t in targets if 1 <= t.location <= 4), key=lambda t: t.hp)
            if living:
                self.hurt(owner, living[0], 1.0, 0)
        elif k == "Bloodlust":
            self.standard(owner, targets)
            if self.roll(owner) and targets:
                first = targets[0]
                for t in targets[1:]:
                    if t.location == first.location:
                        self.cast(owner, t)
                        self.hurt(owner, t, 1.0, 0)
        elif k == "CurePercentHp":
            if not self.roll(owner):
                return self.standard(owner, targets)
            self.cure_hp(owner, p[0], 0)
        else:
            self.standard(owner, targets)

    def fallback(self, owner, team):
        if team and owner.saved is not None:
            self.standard(owner, owner.saved)

    def cure_hp_creature(self, owner, team):
        k, p = owner.ab["kind"], owner.ab["p"]
        by_ratio = (lambda t: t.hp / t.max_hp if t.max_hp else 0)
        if k == "MoonHealing":
            if self.roll(owner):
                team.sort(key=by_ratio)
                first = next((t for t in team if 1 <= t.location <= 4), None)
                if first:
                    self.cure_hp(first, 0, int(owner.attack * p[0]))
            else:
                self.fallback(owner, team)
        elif k == "Illusion":
            if not self.roll(owner):
                return
            if self.roll(owner):
                team.sort(key=by_ratio)
            else:
                self.fallback(owner, team)
            first = next((t for t in team if 1 <= t.location <= 4), None)
            if first:
                self.cure_hp(first, 0, int(owner.max_hp * p[0]))
        elif k == "Chakra":
            if self.roll(owner):
                for t in team:
                    if owner.location - t.location in (1, 2):
                        self.cure_hp(t, 0, int(owner.attack * p[0]))
            else:
                self.fallback(owner, team)
        elif k == "CurePercentDamage":
            if self.roll(owner):
                for t in team:
                    if t.alive:
                        amount = int(int(owner.attack * p[0]) * (1 - t.heal_cut))
                        self.set_hp(t, min(t.hp + amount, t.max_hp) + self.back_cure(t, amount))
            else:
                self.fallback(owner, team)

    # --- the clock ------------------------------------------------------------------------
    def due_tick(self, u):
        threshold = u.turn * u.interval + u.delay + u.clock_base
        return max(int(math.floor(threshold)) + 1, self.tick)

    def run(self):
        """True when the player's team wins before the countdown ends."""
        while True:
            if not any(u.alive for u in self.friends):
                return False
            if not any(u.alive for u in self.enemies):
                return True
            if self.time >= BATTLE_SECONDS:
                return False
            best = None
            for u in self.friends + self.enemies:
                if not u.alive:
                    continue
                t = self.due_tick(u)
                if best is None or t < best[0]:
                    best = (t, u)
            t, u = best
            self.time += (t - self.tick) / TICKS_PER_SECOND
            self.tick = t
            self.run_timers()
            if self.time >= BATTLE_SECONDS:
                return False
            u.clock_base += u.delay
            u.turn += 1
            own, other = (self.friends, self.enemies) if u.side == 0 else (self.enemies,
                                                                            self.friends)
            other.sort(key=lambda x: x.location)
            u.location = u.home
            self.attack_creature(u, other)
            self.cure_hp_creature(u, own)
            if u.alive:
                u.location = u.home
            self.actions += 1
            self.time += ACTION_SECONDS


def fight(rows, team, enemies, seed, flag=0.0):
    """team and enemies: lists of (species, level, (addDamage, addHp, addSpeed), slot)."""
    friends = [Unit(rows[s], s, lv, add, 0, slot, flag) for s, lv, add, slot in team]
    foes = [Unit(rows[s], s, lv, add, 1, slot) for s, lv, add, slot in enemies]
    return Battle(friends, foes, random.Random(seed)).run()


def win_rate(rows, team, enemies, seeds=16, flag=0.0, first_seed=0):
    wins = sum(1 for s in range(first_seed, first_seed + seeds)
               if fight(rows, team, enemies, s, flag))
    return wins / seeds
