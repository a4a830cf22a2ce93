#!/usr/bin/env bash
# Re-records the golden battles and their logs. Run after a deliberate change of rules or
# content, then review the diff of the .log files before committing.
#   bash tests/data/golden/regenerate.sh [build dir]   (default build/asan)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build/asan}"
sim="$build/tools/longgu-sim"

record() {  # name, then longgu-sim options
  local name="$1"
  shift
  "$sim" "$@" --record "$here/$name.record.json" >/dev/null
}

# The inputs and teams are set so each battle still shows what it is named for (the speed
# changes all fall before the end, the surrender before a win, the sweep kills in one strike).
record stage_001_new_player --stage 1 --seed 101
record stage_012_speed_changes --stage 12 --seed 1212 --input 40:speed=2 --input 300:speed=3 \
  --input 600:speed=1 --input 800:speed=3 \
  --team "a1_0_12_1_2_2_2_0;a2_6_12_2_2_2_2_0;a3_12_12_3_2_2_2_0;a4_24_12_4_2_2_2_0"
record stage_030_revives --stage 30 --seed 3030 --revives 3 --input 100:speed=3
# One area strike kills all four enemies; under rules version 1 one of them struck afterwards.
record stage_030_sweep --stage 30 --seed 4 --speed 3 \
  --team "e1_41_45_1_0_0_0_0;e2_39_20_2_0_0_0_0;e3_37_10_3_0_0_0_0;e4_36_20_4_0_0_0_0"
record stage_066_full_team --stage 66 --seed 6666 --speed 2 --flag 5 --castle 5 \
  --team "b1_5_60_1_25_25_0_0;b2_11_60_2_25_25_0_0;b3_51_70_3_30_30_0_0;b4_55_70_4_30_30_0_0"
record stage_110_surrender --stage 110 --seed 110 --speed 3 --input 300:surrender \
  --team "c1_47_60_1_40_40_0_0;c2_63_85_2_60_60_0_0;c3_75_85_3_60_60_0_0;c4_91_85_4_60_60_0_0"
record stage_132_late_team --stage 132 --seed 132 --speed 3 --flag 10 --castle 10 \
  --team "d1_51_90_1_70_70_0_0;d2_55_90_2_70_70_0_0;d3_63_90_3_70_70_0_0;d4_91_95_4_70_70_0_0"

LONGGU_UPDATE_GOLDEN=1 "$build/tests/game_tests" --gtest_filter='Records/GoldenBattle.*' >/dev/null
echo "re-recorded $(ls "$here"/*.record.json | wc -l) golden battles"
