#!/usr/bin/env python3
"""Runs every content generator, in order, and optionally the navigation bake.

    python3 tools/content/make.py                   regenerate the content in the repository
    python3 tools/content/make.py --out DIR         write it below DIR instead (a check)
    python3 tools/content/make.py --bake SITEWORK   then bake the navigation meshes of the
                                                    repository with the game SITEWORK
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # no caches beside the sources
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

from tools.content import (  # noqa: E402
    animations, excavator, items, levels, navigation, shell_scenes, tour, vehicles, weapon_range,
    weapons)
from tools.content.writer import ROOT, Output  # noqa: E402

# The shell's scenes take the levels' entries, the levels place the machines, the gameplay
# scene copies the excavator's arm panel and the vehicles' controls, the machines play the
# animations: each generator builds everything it needs itself, so the order only keeps the
# log readable.
GENERATORS = [shell_scenes, levels, excavator, vehicles, animations, weapons, weapon_range, items,
              tour]


def generate(root=ROOT):
    """Runs every generator into `root`; returns the Output (what was written, what changed)."""
    out = Output(root)
    for g in GENERATORS:
        g.generate(out)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ROOT, help="the folder to write below")
    parser.add_argument("--bake", metavar="SITEWORK", help="bake the navigation meshes")
    args = parser.parse_args()
    if args.bake and os.path.abspath(args.out) != ROOT:
        parser.error("--bake bakes the repository's scenes; it cannot go with --out")
    out = generate(args.out)
    print(f"content: {len(out.written)} files generated, {len(out.changed)} changed")
    for path in out.changed:
        print("  changed", path)
    if args.bake:
        assets = os.path.join(ROOT, "assets")
        before = navigation.baked_meshes(assets)
        failures = navigation.bake(args.bake)
        for name, mesh in navigation.baked_meshes(assets).items():
            if before.get(name) != mesh:
                print("  baked again", "assets/scenes/" + name)
        for scene, code, tail in failures:
            print(f"content: baking \"{scene}\" failed (exit {code}):\n{tail}", file=sys.stderr)
        if failures:
            return 1
        print("content: navigation meshes of", ", ".join(navigation.BAKED_SCENES), "baked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
