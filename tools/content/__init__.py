"""The content tools: the generators of the game's scenes, level and machine templates and
animations, the builders they share (`scene`) and the one writer they write through
(`writer`). Each generator module has `generate(out)`, which writes its files through the
`writer.Output` it is given; `make.py` runs them all.

Run every generator with `python3 tools/content/make.py` (or `make content`, which also bakes
the navigation meshes). Paths are relative to the repository root, never to the current
folder; each generated JSON file names its generator in a top-level "generator" key.
"""
