#!/usr/bin/env python3
"""The figures of one benchmark run as one Markdown table.

Reads the Google Benchmark JSON files that tools/run-benchmarks.sh writes (one per bench_*
program, in RESULTS), times the game itself where a figure is a whole run of it (`--bot
levels`, a cold start), and prints the table: every goal first, each row with our figure, the
reference measured beside it in the same run, their ratio, the benchmark's own check against
that reference and whether the goal is met; then every other benchmark. The table is also
written to OUT.

    tools/bench-table.py RESULTS OUT [--app build/release/app/sitework] [--load-at-start TEXT]
"""

import argparse
import json
import os
import re
import subprocess
import tempfile
import time
from pathlib import Path


def load_results(folder):
    """{program: {benchmark name: entry}} from every bench_*.json in the folder."""
    results = {}
    for path in sorted(Path(folder).glob("bench_*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, json.JSONDecodeError) as error:
            print(f"{path}: not read ({error})")
            continue
        results[path.stem] = {b["name"]: b for b in data.get("benchmarks", [])}
    return results


# The benchmarks the goal rows show, so that the rest of the table does not repeat them.
SHOWN = set()


def find(results, program, name):
    """The entry of a benchmark whose name is `name` or starts with `name/`."""
    for full, entry in results.get(program, {}).items():
        if full == name or full.startswith(name + "/"):
            SHOWN.add((program, full))
            return entry
    return None


def number(value, unit):
    if value is None:
        return "—"
    if abs(value) >= 100:
        text = f"{value:,.0f}"
    elif abs(value) >= 10:
        text = f"{value:.1f}"
    else:
        text = f"{value:.2f}"
    return f"{text} {unit}".strip()


def check_of(entry):
    """The benchmark's own verdict: its label when it set one."""
    if entry is None:
        return "not run"
    if entry.get("error_occurred"):
        return "error: " + entry.get("error_message", "")
    label = entry.get("label", "")
    if label.startswith("check passed"):
        return "passed" + label[len("check passed"):]
    if label.startswith("check FAILED"):
        return "**FAILED**" + label[len("check FAILED"):]
    return label or "—"


def passed(entry):
    return entry is not None and entry.get("check_passed") == 1


class Row:
    def __init__(self, name, ours=None, reference=None, unit="", ref_name="", check="—",
                 goal="", met=None):
        self.name, self.ours, self.reference, self.unit = name, ours, reference, unit
        self.ref_name, self.check, self.goal, self.met = ref_name, check, goal, met

    def cells(self):
        ratio = "—"
        if self.ours is not None and self.reference:
            ratio = f"{self.ours / self.reference:.2f}×"
        reference = number(self.reference, self.unit)
        if self.reference is not None and self.ref_name:
            reference += f" ({self.ref_name})"
        met = {True: "yes", False: "**no**", None: "—"}[self.met]
        return [self.name, number(self.ours, self.unit), reference, ratio, self.check,
                self.goal, met]


def counter_row(results, name, program, bench, ours, reference=None, unit="", ref_name="",
                goal="", limit=None, ratio_limit=None, need_check=False, scale=1.0):
    """A row from two counters of one benchmark (times `scale`). The goal is met when our
    figure is within `limit`, the ratio within `ratio_limit` and (with need_check) the check
    passed; a row without either is a figure of the first round, shown without a verdict."""
    entry = find(results, program, bench)
    if entry is None:
        return Row(name, check="not run", goal=goal)
    o = entry.get(ours)
    r = entry.get(reference) if reference else None
    o = o * scale if o is not None else None
    r = r * scale if r is not None else None
    met = None
    if limit is not None or ratio_limit is not None:
        met = o is not None
        if met and limit is not None:
            met = o <= limit
        if met and ratio_limit is not None:
            met = r is not None and r > 0 and o / r <= ratio_limit
        if need_check:
            met = met and passed(entry)
    return Row(name, o, r, unit, ref_name, check_of(entry), goal, met)


RAN = re.compile(r"ran ([0-9.]+) game seconds in ([0-9.]+) wall seconds")


def run_game(app, args):
    """(output, exit code) of one headless run of the game in a fresh data folder."""
    with tempfile.TemporaryDirectory() as data:
        done = subprocess.run([app, "--headless", "--data-dir", data] + args,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.stdout, done.returncode


def peak_mib(app, args):
    """Wall seconds, peak resident MiB and exit code of a run, waited for with its usage."""
    with tempfile.TemporaryDirectory() as data:
        start = time.perf_counter()
        with open(os.devnull, "w") as quiet:
            process = subprocess.Popen([app, "--headless", "--data-dir", data] + args,
                                       stdout=quiet, stderr=quiet)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
        wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, process.returncode


def game_rows(app):
    rows = []
    if not app or not os.access(app, os.X_OK):
        return [Row("headless level frame", check="game not built",
                    goal="≤ 12 µs (first round 25)"),
                Row("`--bot levels`", check="game not built", goal="≥ 1,500× real time"),
                Row("cold start", check="game not built", goal="(first round 15 ms / 25 MiB)")]
    out, code = run_game(app, ["--scene", "GamePlay", "--frames", "6000"])
    m = RAN.search(out)
    if m and code == 0:
        frame_us = float(m.group(2)) / 6000 * 1e6
        rows.append(Row("headless level frame (GamePlay's first level, 6,000 frames)", frame_us,
                        None, "µs", check="passed: exit 0", goal="≤ 12 µs (first round 25)",
                        met=frame_us <= 12))
    else:
        rows.append(Row("headless level frame", check=f"**FAILED**: the run exited {code}",
                        goal="≤ 12 µs", met=False))
    out, code = run_game(app, ["--bot", "levels"])
    m = RAN.search(out)
    if m and code == 0:
        game, inner = float(m.group(1)), float(m.group(2))
        speed = game / inner
        frame_us = inner / (game * 60.0) * 1e6
        check = f"passed: the bot finished levels 1–5 ({game:.0f} game s in {inner:.2f} s)"
        rows.append(Row("`--bot levels`", speed, None, "× real time", check=check,
                        goal="≥ 1,500× (first round 745×)", met=speed >= 1500))
        rows.append(Row("mean frame while `--bot levels` plays (loads included)", frame_us,
                        None, "µs", check=check))
    else:
        failed = f"**FAILED**: `--bot levels` exited {code}"
        rows.append(Row("`--bot levels`", check=failed, goal="≥ 1,500× real time", met=False))
    runs = [peak_mib(app, ["--frames", "1"]) for _ in range(5)]
    ok = all(code == 0 for _, _, code in runs)
    best = min(w for w, _, _ in runs)
    peak = min(m for _, m, _ in runs)
    rows.append(Row(f"cold start to the first menu frame, process wall (best of 5); peak "
                    f"{peak:.0f} MiB resident", best * 1e3, None, "ms",
                    check="passed: exit 0" if ok else "**FAILED**: a run did not exit 0",
                    goal="(first round 15 ms / 25 MiB)"))
    return rows


def goal_rows(results, app):
    phys, nav = "bench_physics", "bench_navigation"
    game = game_rows(app)
    rows = [
        counter_row(results, "worst frame in the first second after loading a 10,000-object "
                    "level (headless, the parsed file loaded as a scene, then 60 frames)",
                    "bench_level", "BM_LevelFrameHeadless/10000", "worst_first_second_ms",
                    unit="ms", goal="≤ 4 ms", limit=4.0),
        *game[:-1],
        *[counter_row(results, f"headless level frame, level {n + 1} (the game's world, nobody "
                      "at the controls)", "bench_shell", f"BM_LevelFrame/{n}", "frame_us",
                      unit="µs", goal="≤ 12 µs", limit=12.0, need_check=True)
          for n in range(5)],
        switch_row(results),
        counter_row(results, "unload of 20,000 colliders", phys, "BM_UnloadColliders/20000",
                    "layer_ms", "raw_ms", "ms", "raw Bullet", "≤ 1.2× raw Bullet",
                    ratio_limit=1.2),
        counter_row(results, "gather of 10,000 meshes in a window", "bench_render",
                    "BM_GlFrame/10000", "gather_us", unit="µs", goal="≤ 150 µs (was 310)",
                    limit=150),
        counter_row(results, "gather of 10,000 meshes, cold (64 MiB written between frames)",
                    "bench_render", "BM_GatherCold/10000", "gather_us", unit="µs",
                    goal="≤ 150 µs", limit=150),
        counter_row(results, "scene-file parse of 5,000 objects (1.1 MB of script components)",
                    "bench_assets", "BM_ParseScene5000", "ours_ms", "simdjson_ms", "ms",
                    "simdjson's bare parse", "≤ 3× simdjson", ratio_limit=3.0, need_check=True),
        counter_row(results, "scene-file parse of a 5,000-object level (3.9 MB)",
                    "bench_assets", "BM_LevelParse", "ours_ms", "simdjson_ms", "ms",
                    "simdjson's bare parse", "≤ 3× simdjson", ratio_limit=3.0, need_check=True),
        character_row(results),
        counter_row(results, "closest ray, 30 m, 2,000 statics, exact", phys,
                    "BM_SightLines30m", "layer_us", "raw_us", "µs", "raw Bullet",
                    "≤ 0.5 µs, exact (first round 0.6–0.9)", limit=0.5, need_check=True),
        *scale_rows(results),
        # The first round's rows.
        counter_row(results, "1,000 animators, by the animation system", "bench_animation",
                    "BM_AnimateCrowd/1000", "us_per_animator", unit="µs",
                    goal="(first round 1.3–2.0 µs)", scale=1e6),  # counted in seconds
        counter_row(results, "20 trucks on terrain, per vehicle and step", "bench_vehicle",
                    "BM_TwentyTrucksOnTerrain", "layer_us_per_vehicle_step",
                    "raw_us_per_vehicle_step", "µs", "Bullet's raycast vehicle",
                    "(first round 0.65× Bullet's)"),
        counter_row(results, "100 crowd agents, per agent and frame", nav,
                    "BM_AgentsBesideRawCrowd/100", "us_per_agent", "raw_us_per_agent", "µs",
                    "raw DetourCrowd", "(first round 1.0–1.1× raw)"),
        counter_row(results, "500 crowd agents, per agent and frame", nav,
                    "BM_AgentsBesideRawCrowd/500", "us_per_agent", "raw_us_per_agent", "µs",
                    "raw DetourCrowd", "(first round 1.0–1.1× raw)"),
        game[-1],
    ]
    return rows


def switch_row(results):
    """The level switch beside the bare read and parse of the scene file it loads."""
    entry = find(results, "bench_shell", "BM_LevelSwitch")
    goal = "≤ 5 ms beyond the scene parse"
    name = "level switch (GamePlay reload of another level, to its first frame)"
    if entry is None:
        return Row(name, check="not run", goal=goal)
    o, r = entry.get("switch_ms"), entry.get("parse_ms")
    met = o is not None and r is not None and o - r <= 5.0 and passed(entry)
    return Row(name, o, r, "ms", "read and parse of GamePlay.json", check_of(entry), goal, met)


def scale_rows(results):
    """Level frames with 4 and 16 times the objects beside the frame of the level itself; what
    moves stays the same, so the frame should too (within a quarter)."""
    base = find(results, "bench_level", "BM_LevelFrameHeadless/2500")
    rows = []
    for times, arg in (("4×", 10000), ("16×", 40000)):
        entry = find(results, "bench_level", f"BM_LevelFrameHeadless/{arg}")
        name = (f"headless level frame at {times} a level's objects ({arg:,} objects, the same "
                "20 bodies moving)")
        goal = "linear in what moves; idle statics cost nothing (≤ 1.25× the 2,500-object frame)"
        if entry is None or base is None:
            rows.append(Row(name, check="not run", goal=goal))
            continue
        o, r = entry.get("real_time"), base.get("real_time")
        met = o is not None and r is not None and r > 0 and o / r <= 1.25
        rows.append(Row(name, o, r, "µs", "2,500 objects", "—", goal, met))
    return rows


def character_row(results):
    big = find(results, "bench_character", "BM_CharacterFrame/1000")
    small = find(results, "bench_character", "BM_CharacterFrame/100")
    goal = "≤ 5 µs each, linear from 100 (first round 4.7)"
    if big is None:
        return Row("1,000 characters, whole character", check="not run", goal=goal)
    o = big.get("us_per_character")
    r = small.get("us_per_character") if small else None
    # Linear: no more per character at 1,000 than at 100, give or take a tenth.
    met = o is not None and o <= 5.0 and (r is None or o / r <= 1.1)
    return Row("1,000 characters, whole character", o, r, "µs", "the same at 100",
               check_of(big), goal, met)


# The figures of the other benchmarks: our counter and the reference's, where there is one.
PAIRS = [("layer_us", "raw_us", "µs", "raw Bullet"), ("layer_ms", "raw_ms", "ms", "raw Bullet"),
         ("us_per_agent", "raw_us_per_agent", "µs", "raw DetourCrowd"),
         ("ours_ms", "simdjson_ms", "ms", "simdjson"),
         ("layer_us_per_vehicle_step", "raw_us_per_vehicle_step", "µs", "raw Bullet"),
         ("vector_us", "buffer_us", "µs", "buffer form")]


def other_rows(results, used):
    rows = []
    for program, entries in results.items():
        for name, entry in entries.items():
            if (program, name) in used or entry.get("run_type") == "aggregate":
                continue
            title = f"`{program[len('bench_'):]}` {name}"
            for ours, ref, unit, ref_name in PAIRS:
                if ours in entry:
                    rows.append(Row(title, entry[ours], entry.get(ref), unit, ref_name,
                                    check_of(entry)))
                    break
            else:
                unit = entry.get("time_unit", "ns").replace("us", "µs")
                rows.append(Row(title, entry.get("real_time"), None, unit, check=check_of(entry)))
    return rows


def table(rows):
    head = ["row", "ours", "reference (same run)", "ratio", "check", "goal", "met"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row in rows:
        lines.append("| " + " | ".join(c.replace("|", "\\|") for c in row.cells()) + " |")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results")
    parser.add_argument("out")
    parser.add_argument("--app", default="")
    parser.add_argument("--load-at-start", default="")
    args = parser.parse_args()
    results = load_results(args.results)
    goals = goal_rows(results, args.app)
    load_end = "%.2f, %.2f, %.2f" % os.getloadavg()
    lines = [f"# Benchmarks, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}", "",
             f"Load average (1, 5, 15 min) at the start: {args.load_at_start or 'not recorded'}; "
             f"at the end: {load_end} ({os.cpu_count()} cores). Ratios are ours / reference, "
             "both measured in the same run; a lower figure is better.", "",
             "## Goals", ""]
    lines += table(goals)
    met = sum(1 for r in goals if r.met)
    judged = sum(1 for r in goals if r.met is not None)
    lines += ["", f"{met} of {judged} judged goals met.", "", "## Every other benchmark", ""]
    lines += table(other_rows(results, SHOWN))
    text = "\n".join(lines) + "\n"
    print(text)
    Path(args.out).write_text(text)
    print(f"written to {args.out}")


if __name__ == "__main__":
    main()
