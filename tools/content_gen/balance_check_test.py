#!/usr/bin/env python3
"""The balance check's reduced run catches a stage that leaves its band: a copy of the data
files with one ordinary stage made a wall (the strongest creatures at their caps) and one boss
made trivial (a lone level-1 creature) is fought through the real battle, and the check must
fail, naming those two stages, and judge the stages before them as in the untouched files.

    python3 tools/content_gen/balance_check_test.py --sim PATH [--parallel N]
"""

import argparse
import json
import os
import re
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


def problems(out):
    return [line.strip() for line in out.stdout.splitlines()
            if line.strip()[:4] in ("FAIL", "EASY", "TIME")]


def first_stage(problem):
    """The (first) stage a problem names, 0 for the campaign's own figures."""
    m = re.search(r"stages? +(\d+)", problem)
    return int(m.group(1)) if m else 0


class ReducedRunCatchesStagesOutOfBand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="balance_check_test_")
        mutated_resources(cls.tmp)
        cls.out = run_check(cls.tmp)
        cls.plain = run_check(os.path.join(ROOT, "resources"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_fails_with_status_1(self):
        self.assertEqual(self.out.returncode, 1, self.out.stdout + self.out.stderr)

    def test_names_the_wall_and_the_trivial_boss(self):
        got = problems(self.out)
        wall = [p for p in got if p.startswith("FAIL hero 52 stage  %d " % WALL)]
        easy = [p for p in got if p.startswith("EASY hero 52 stage  %d (boss)" % EASY)]
        self.assertEqual(len(wall), 1, got)
        self.assertEqual(len(easy), 1, got)
        # The wall's neighbour falls by more than the design allows.
        fall = [p for p in got if "stages %d -> %d" % (WALL - 1, WALL) in p]
        self.assertEqual(len(fall), 1, got)

    def test_the_stages_before_the_changes_are_judged_as_in_the_untouched_files(self):
        # The campaign up to the trivial boss is the same in both runs (the battles' seeds
        # follow the stage), so any other difference there would be a false alarm.
        def before(out):
            return sorted(p for p in problems(out) if 0 < first_stage(p) < EASY)
        self.assertEqual(before(self.out), before(self.plain), self.out.stdout)

    def test_easy_ok_still_fails_on_the_wall(self):
        out = run_check(self.tmp, "--easy-ok")
        self.assertEqual(out.returncode, 1, out.stdout)
        self.assertIn("FAIL hero 52 stage  %d " % WALL, out.stdout)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", required=True)
    ap.add_argument("--parallel", type=int, default=2)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
