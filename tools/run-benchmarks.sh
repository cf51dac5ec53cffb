#!/usr/bin/env bash
# Runs every benchmark executable of a build folder and prints its figures.
set -euo pipefail
dir=${1:-build/release}
for b in "$dir"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
