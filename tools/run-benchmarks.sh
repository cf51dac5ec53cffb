#!/usr/bin/env bash
# Runs every benchmark executable of a build folder, prints its figures and keeps them as
# JSON in BUILD/bench-results, then writes the table of every goal (tools/bench-table.py) to
# BUILD/bench-table.md. Run from the repository root (the game's runs read assets/).
set -euo pipefail
dir=${1:-build/release}
results="$dir/bench-results"
rm -rf "$results"
mkdir -p "$results"
load=$(cut -d' ' -f1-3 /proc/loadavg | sed 's/ /, /g')
for b in "$dir"/bench/bench_*; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    echo "== $name"
    # A program that fails still leaves the others' figures; its rows read "not run".
    "$b" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" \
        --benchmark_out_format=json || echo "$name exited $?"
done
python3 tools/bench-table.py "$results" "$dir/bench-table.md" --app "$dir/app/sitework" \
    --load-at-start "$load"
