#!/usr/bin/env bash
# The soak as a benchmark: plays the game headless for an hour of game time (or SECONDS) with
# the soak bot (every level and the tour of the test ground in a loop, seeded random extra
# input, checks every frame) and writes its report, the "[Soak]" lines of the run with the
# command and the machine's load, to BUILD/soak-report.txt. Exit code: the run's.
# Usage: tools/soak.sh [BUILD] [SECONDS] [SEED] [--input touch]   (run from the repository root)
set -uo pipefail
dir=${1:-build/release}
seconds=${2:-3600}
seed=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
report="$dir/soak-report.txt"
command=("$dir/app/sitework" --headless --bot soak --seconds "$seconds" --seed "$seed" --data-dir "$data" "$@")
load=$(cut -d' ' -f1-3 /proc/loadavg)
"${command[@]}" >/dev/null 2>&1
code=$?
{
    echo "soak of $seconds game seconds, seed $seed, $(date -u '+%Y-%m-%d %H:%M UTC'), load at start $load"
    echo "command: ${command[*]}"
    grep -E '^(error: )?\[Soak\]' "$data/sitework.log" | grep -vE '\[Soak\] (taps|pauses|presses)'
    echo "exit code $code"
} >"$report"
cat "$report"
exit $code
