"""The navigation bake of the scenes that have one, through the game's own
`--bake-navigation`: the engine decides whether a committed mesh still fits its scene (and
builds and rewrites it when not), so no tool here knows how a bake is keyed."""
import os
import subprocess
import tempfile

# The scenes whose navigation meshes are baked and committed beside them.
BAKED_SCENES = ["GamePlay", "NavigationTest", "ProvingGround"]


def bake(sitework, scenes=BAKED_SCENES, assets=None):
    """Bakes each scene with the executable `sitework`, on the asset folder `assets` (the
    repository's unless given). Returns the failures as (scene, exit code, log tail)."""
    env = dict(os.environ)
    if assets:
        env["SW_ASSETS_DIR"] = assets
    failures = []
    with tempfile.TemporaryDirectory() as data:
        for name in scenes:
            run = subprocess.run([sitework, "--bake-navigation", name, "--data-dir", data],
                                 env=env, capture_output=True, text=True)
            if run.returncode != 0:
                tail = "\n".join((run.stdout + run.stderr).strip().splitlines()[-8:])
                failures.append((name, run.returncode, tail))
    return failures


def baked_meshes(assets):
    """The bytes of every baked mesh in the asset folder `assets`, by file name."""
    folder = os.path.join(assets, "scenes")
    meshes = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".navmesh"):
            with open(os.path.join(folder, name), "rb") as f:
                meshes[name] = f.read()
    return meshes
