"""The one writer of generated content.

An `Output` writes files below a root folder (the repository, or a scratch folder when the
content is checked) by paths relative to it, and remembers which generator wrote each, so that
two generators can never write the same file. A JSON file gets the top-level key "generator"
first, naming the tool that writes it; unchanged files are left untouched.
"""
import json
import os

# The repository root: every content path is relative to it.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class ContentError(Exception):
    """A generator broke a rule of the content (a file written twice, a path outside)."""


def generator_name(module_file):
    """The repository path of a generator's source file, as its files name it."""
    return os.path.relpath(os.path.abspath(module_file), ROOT).replace(os.sep, "/")


def json_text(data, generator):
    """The text of a generated JSON file: the generator key first, one space of indent per
    level, a final newline."""
    return json.dumps({"generator": generator, **data}, indent=1) + "\n"


class Output:
    """Where one run of the generators writes."""

    def __init__(self, root=ROOT):
        self.root = os.path.abspath(root)
        self.written = {}  # repository path -> generator
        self.changed = []  # repository paths whose bytes changed

    def json(self, path, data, generator):
        """Writes `data` (a dict) as the JSON file `path`."""
        self.bytes(path, json_text(data, generator).encode(), generator)

    def bytes(self, path, data, generator):
        """Writes the file `path` with the bytes `data`."""
        if os.path.isabs(path) or ".." in path.split("/"):
            raise ContentError(f"{generator}: {path} is not a path inside the repository")
        if path in self.written:
            raise ContentError(f"{path} is written by both {self.written[path]} and {generator}")
        self.written[path] = generator
        full = os.path.join(self.root, path)
        if os.path.exists(full):
            with open(full, "rb") as f:
                if f.read() == data:
                    return
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full + ".part", "wb") as f:
            f.write(data)
        os.replace(full + ".part", full)
        self.changed.append(path)
