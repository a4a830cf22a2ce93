#!/usr/bin/env python3
"""Kill-and-restart soak of the game's local save (not part of CI).

Plays a QA script with `longgu --headless --script FILE --data DIR` over and over in one data
folder and kills the game (SIGKILL) at random moments: half of the kills land at a random time,
the other half right after the store file is seen changing (a store write). After every kill
the store is checked from outside with SQLite:

  torn   the file does not open, fails its integrity check, or holds a profile with keys
         missing or a creature list that does not decode (a save half written);
  reset  a profile that had progressed is back to a new player's (the store was lost and the
         game started over);
  lost   a value the store had committed, as seen by a reader while the game ran, is no longer
         there, or progress (stage reached, experience) went backwards.

Every run the harness writes a fresh QA script: the frontier battle at double speed, then
numbered writes `set-store soak.seq N` (each one flushed) with frames between them, so that
the writes are many and their order is known.

    python3 bench/soak/kill_soak.py --binary build/release/game/longgu --kills 1000
"""

import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

PROFILE_KEYS = [
    "userCost", "userLevel", "userEx", "userMaxLevel", "energy", "gameLevel", "gold",
    "username", "password", "cash", "stuffGreen", "stuffBlue", "stuffPurple", "stuffRed",
    "nestCreature", "firstLevels", "loginDayNumber", "email", "creatureList", "energyRecover",
    "buildingMine", "buildingMineRecover", "buildingFuse", "buildingCastle", "buildingFlag",
    "buildingNest", "buildingNestRecover", "nestOpenBox", "levelTimes", "onlineTime",
    "modifiTime", "createTime", "loginTime", "creatureId", "maxBox", "isTutorial", "getGift",
    "isMineCanDraw", "isNestCanDraw",
]


def write_script(path, first_seq, writes):
    lines = [
        "# written by kill_soak.py",
        "until-shown x1_Button 10",
        "tap x1_Button",
    ]
    seq = first_seq
    for _ in range(writes):
        lines.append(f"set-store soak.seq {seq}")
        lines.append("step 2")
        seq += 1
    lines += ["until-shown confirm_Button 300", "wait 1", "tap confirm_Button",
              "until-scene NewLevel 10"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return seq


def read_store(db_path):
    """The store as a dict, or raises on a file that cannot be read whole."""
    con = sqlite3.connect(f"file:{db_path}?mode=ro", uri=True, timeout=5)
    try:
        ok = con.execute("PRAGMA integrity_check").fetchone()[0]
        if ok != "ok":
            raise sqlite3.DatabaseError("integrity check: " + str(ok))
        return {k: v for k, v in con.execute("SELECT key, value FROM settings")}
    finally:
        con.close()


def as_int(v, default=0):
    try:
        return int(float(v))
    except (TypeError, ValueError):
        return default


def roster_decodes(text):
    if not isinstance(text, str):
        return False
    for piece in filter(None, text.split(";")):
        if len(piece.split("_")) < 8:
            return False
    return True


class Sampler(threading.Thread):
    """Reads the committed soak.seq while the game runs; notes store writes."""

    def __init__(self, db_path):
        super().__init__(daemon=True)
        self.db_path = db_path
        self.max_seen = -1
        self.writes_seen = 0
        self.stop = False
        self.changed = threading.Event()

    def run(self):
        last = None
        wal = self.db_path + "-wal"
        while not self.stop:
            try:
                st = os.stat(wal) if os.path.exists(wal) else os.stat(self.db_path)
                stamp = (st.st_mtime_ns, st.st_size)
                if last is not None and stamp != last:
                    self.writes_seen += 1
                    self.changed.set()
                last = stamp
                con = sqlite3.connect(f"file:{self.db_path}?mode=ro", uri=True, timeout=0.05)
                try:
                    row = con.execute("SELECT value FROM settings WHERE key='soak.seq'").fetchone()
                finally:
                    con.close()
                if row is not None:
                    self.max_seen = max(self.max_seen, as_int(row[0], -1))
            except (OSError, sqlite3.Error):
                pass
            time.sleep(0.002)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--binary", default="build/release/game/longgu")
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--writes", type=int, default=200, help="numbered store writes per run")
    ap.add_argument("--data", help="data folder (default: a new temporary one)")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    data = args.data or tempfile.mkdtemp(prefix="longgu_soak_")
    db = os.path.join(data, "settings.sqlite")
    script = os.path.join(data, "soak_script.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)

    # One full run first: how long a run takes, and a profile that has progressed.
    seq = write_script(script, 0, args.writes)
    t0 = time.monotonic()
    done = subprocess.run([args.binary, "--headless", "--script", script, "--data", data],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run_time = time.monotonic() - t0
    if done.returncode not in (0, 1):
        sys.exit(f"the first run failed with {done.returncode}")
    base = read_store(db)
    best_seq = as_int(base.get("soak.seq"), -1)
    best_level = as_int(base.get("gameLevel"))
    best_ex = as_int(base.get("userEx"))
    print(f"data {data}; one run {run_time:.2f}s; stage {best_level}; ex {best_ex}", flush=True)

    torn = reset = lost = kills = finished = at_write = 0
    while kills < args.kills:
        seq = write_script(script, best_seq + 1, args.writes)
        sampler = Sampler(db)
        sampler.start()
        proc = subprocess.Popen([args.binary, "--headless", "--script", script, "--data", data],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        on_write = rng.random() < 0.5
        deadline = time.monotonic() + rng.uniform(0.0, run_time * 0.95)
        if on_write:
            # Kill right at a store write, some writes into the run.
            skip = rng.randrange(0, max(1, args.writes // 4))
            while proc.poll() is None and time.monotonic() < deadline + run_time:
                if sampler.changed.wait(0.01):
                    sampler.changed.clear()
                    if skip == 0:
                        break
                    skip -= 1
        else:
            while proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.001)
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            kills += 1
            at_write += on_write
        else:
            finished += 1
        proc.wait()
        sampler.stop = True
        sampler.join()

        try:
            store = read_store(db)
        except sqlite3.Error as e:
            torn += 1
            print(f"kill {kills}: torn store: {e}", flush=True)
            continue
        if store.get("isHave") and (any(k not in store for k in PROFILE_KEYS)
                                    or not roster_decodes(store.get("creatureList"))):
            torn += 1
            print(f"kill {kills}: profile with keys missing or a bad roster", flush=True)
        level, ex = as_int(store.get("gameLevel")), as_int(store.get("userEx"))
        if not store.get("isHave") or (best_level > 1 and level <= 1 and ex <= 1):
            reset += 1
            print(f"kill {kills}: profile reset (stage {level}, ex {ex})", flush=True)
        s = as_int(store.get("soak.seq"), -1)
        if s < max(best_seq, sampler.max_seen) or level < best_level or ex < best_ex:
            lost += 1
            print(f"kill {kills}: lost: seq {s} (had {max(best_seq, sampler.max_seen)}), "
                  f"stage {level} (had {best_level}), ex {ex} (had {best_ex})", flush=True)
        best_seq, best_level, best_ex = max(best_seq, s), max(best_level, level), max(best_ex, ex)
        if kills and kills % 100 == 0 and proc.returncode == -signal.SIGKILL:
            print(f"{kills} kills: torn {torn}, reset {reset}, lost {lost}; "
                  f"runs that finished first {finished}", flush=True)

    print(f"kills {kills} ({at_write} at a store write), runs finished before the kill "
          f"{finished}: torn {torn}, reset {reset}, lost {lost}; last seq {best_seq}, "
          f"stage {best_level}, ex {best_ex}")
    sys.exit(1 if torn or reset or lost else 0)


if __name__ == "__main__":
    main()
