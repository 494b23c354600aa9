#!/usr/bin/env python3
"""Builds the game's pictures from their sources.

    python3 tools/content/build_art.py               # every group, then the manifest
    python3 tools/content/build_art.py --group stage # one group (the others keep their manifest entries)

A group is tools/content/art/<group>.py: Python that writes SVG (with the shared palette, line style, lettering and
sheet packer of tools/content/art/common.py), plus any hand-written SVG under content/art/<group>/. librsvg's
rsvg-convert turns the SVG into PNG sheets (pngquant takes them to 256 colours); each drawing becomes a `.sprite.json` naming its atlas rect, pivot and
pixels per unit. Outputs are committed; content/art/manifest.json records the hash of every source and output
and the tool versions, and a content test compares it with the files, so nothing goes stale.

Tools (Debian, listed in tools/content/packages.txt): librsvg2-bin, pngquant. The game itself needs none of it.
"""

import argparse
import hashlib
import importlib
import json
import os
import platform
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "art"))

import common  # noqa: E402

MANIFEST = os.path.join(common.ART, "manifest.json")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def rel(path):
    return os.path.relpath(path, common.ROOT).replace(os.sep, "/")


def groups():
    return sorted(f[:-3] for f in os.listdir(os.path.join(HERE, "art"))
                  if f.endswith(".py") and f != "common.py" and not f.startswith("_"))


def art_imports(name, seen=None):
    """The art modules a group's code imports, directly or through each other (read from the import lines, so the
    answer does not depend on which groups were built before in the same run)."""
    seen = set() if seen is None else seen
    path = os.path.join(HERE, "art", name + ".py")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*(?:from\s+(\w+)\s+import|import\s+([\w, ]+))", line)
            if not m:
                continue
            for mod in (m.group(1) or m.group(2)).replace(" ", "").split(","):
                if mod not in seen and os.path.exists(os.path.join(HERE, "art", mod + ".py")):
                    seen.add(mod)
                    art_imports(mod, seen)
    return seen


def build_group(name, old_entry):
    module = importlib.import_module(name)
    out = common.Output(name)
    # Outputs of the last build that this one does not write again are stale: they go.
    before = set(old_entry.get("outputs", {})) if old_entry else set()
    module.build(out)
    made = sorted(set(out.files))
    gone = [g for g in sorted(before - set(made)) if os.path.exists(os.path.join(common.ROOT, g))]
    for g in gone:
        os.remove(os.path.join(common.ROOT, g))
    if gone:
        print(f"{name}: removed {len(gone)} files it no longer makes (first: {gone[0]})")
    sources = [rel(os.path.abspath(__file__)), rel(os.path.join(HERE, "art", name + ".py"))]
    sources += [rel(os.path.join(HERE, "art", m + ".py")) for m in sorted(art_imports(name) - {name})]
    sources += [rel(os.path.join(common.ROOT, s)) for s in getattr(module, "SOURCES", [])]
    sources += out.sources
    hand = os.path.join(common.ART, name)
    if os.path.isdir(hand):
        for dirpath, _, files in os.walk(hand):
            sources += [rel(os.path.join(dirpath, f)) for f in files if f.endswith(".svg")]
    pngs = [m for m in made if m.endswith(".png")]
    size = sum(os.path.getsize(os.path.join(common.ROOT, m)) for m in made)
    print(f"{name}: {len(made)} files ({len(pngs)} pictures), {size / 1e6:.2f} MB")
    return {"sources": {s: sha256(os.path.join(common.ROOT, s)) for s in sorted(set(sources))},
            "outputs": {m: sha256(os.path.join(common.ROOT, m)) for m in made}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--group", action="append", help="build only this group (repeatable)")
    args = parser.parse_args()
    for tool, package in (("rsvg-convert", "librsvg2-bin"), ("pngquant", "pngquant")):
        if subprocess.run(["sh", "-c", f"command -v {tool}"], capture_output=True).returncode:
            sys.exit(f"build_art: {tool} is missing (apt-get install --no-install-recommends {package})")
    known = groups()
    wanted = args.group or known
    for g in wanted:
        if g not in known:
            sys.exit(f"build_art: no group '{g}' (groups: {', '.join(known)})")
    old = {}
    if os.path.exists(MANIFEST):
        with open(MANIFEST, encoding="utf-8") as f:
            old = json.load(f)
    entries = {k: v for k, v in old.get("groups", {}).items() if k in known}
    for g in wanted:
        entries[g] = build_group(g, entries.get(g))
    manifest = {
        "notes": "Written by tools/content/build_art.py: do not edit. For every group, the hash of each source it "
                 "was drawn from and of each file it wrote, and the tools that drew them.",
        "tools": {"rsvg-convert": common.rsvg_version(), "pngquant": common.pngquant_version(),
                  "python": platform.python_version()},
        "groups": {k: entries[k] for k in sorted(entries)},
    }
    os.makedirs(common.ART, exist_ok=True)
    with open(MANIFEST + ".tmp", "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")
    os.replace(MANIFEST + ".tmp", MANIFEST)


if __name__ == "__main__":
    main()
