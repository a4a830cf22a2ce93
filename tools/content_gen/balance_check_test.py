#!/usr/bin/env python3
"""The balance check's reduced run catches a stage that leaves its band: a copy of the data
files with one ordinary stage made a wall (the strongest creatures at their caps) and one boss
made trivial (a lone level-1 creature) is fought through the real battle, and the check must
fail, naming exactly those two stages; the untouched files pass (the test suite's own run).

    python3 tools/content_gen/balance_check_test.py --sim PATH [--parallel N]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
STAGES = "game level.json"

# stage -> the enemies it is given (four texts, "empty" for none)
WALL = 50  # an ordinary stage of chapter 5
EASY = 43  # chapter 4's boss
MUTATIONS = {
    WALL: ["SimonKing_99_0_0_50_50_0", "罗密欧_99_0_0_50_50_0", "朱丽叶_99_0_0_50_50_0",
           "SimonKing_99_0_0_50_50_0"],
    EASY: ["幼尸_1_0_0", "empty", "empty", "empty"],
}

ARGS = None


def mutated_resources(into):
    for name in os.listdir(os.path.join(ROOT, "resources")):
        if name.endswith(".json"):
            shutil.copy(os.path.join(ROOT, "resources", name), into)
    path = os.path.join(into, STAGES)
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)
    for stage, texts in MUTATIONS.items():
        row = rows[stage - 1]
        for i, text in enumerate(texts):
            row["怪%d" % (i + 1)] = text
    with open(path, "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(json.dumps(r, ensure_ascii=False) for r in rows) + "\n]\n")


def run_check(resources, *extra):
    cmd = [sys.executable, os.path.join(HERE, "balance_check.py"), "--ci", "--sim", ARGS.sim,
           "--parallel", str(ARGS.parallel), "--heroes", "52", "--resources", resources]
    return subprocess.run(cmd + list(extra), capture_output=True, text=True)


class ReducedRunCatchesStagesOutOfBand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="balance_check_test_")
        mutated_resources(cls.tmp)
        cls.out = run_check(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def failing(self):
        return [line.strip() for line in self.out.stdout.splitlines()
                if line.strip()[:4] in ("FAIL", "EASY")]

    def test_fails_with_status_1(self):
        self.assertEqual(self.out.returncode, 1, self.out.stdout + self.out.stderr)

    def test_names_the_wall_and_the_trivial_boss_and_nothing_else(self):
        got = self.failing()
        wall = [p for p in got if p.startswith("FAIL hero 52 stage  %d " % WALL)]
        easy = [p for p in got if p.startswith("EASY hero 52 stage  %d (boss)" % EASY)]
        self.assertEqual(len(wall), 1, got)
        self.assertEqual(len(easy), 1, got)
        # The wall's neighbour falls by more than the design allows.
        fall = [p for p in got if "stages %d -> %d" % (WALL - 1, WALL) in p]
        self.assertEqual(len(fall), 1, got)
        self.assertEqual(sorted(got), sorted(wall + easy + fall), got)

    def test_walls_only_still_fails_on_the_wall(self):
        out = run_check(self.tmp, "--walls-only")
        self.assertEqual(out.returncode, 1, out.stdout)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", required=True)
    ap.add_argument("--parallel", type=int, default=2)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
