#!/usr/bin/env python3
"""Prints the folders of src/ floor by floor, from the includes between them.

An arrow A -> B means some file of src/A includes a header of src/B. A folder's floor is one
above the highest folder it includes; folders that include each other share no floor, and every
arrow that closes such a loop is listed as running back up. Run from the repository root:
    scripts/include-floors.py [--arrows] [--check]
With --check it exits 1 when an arrow runs back up, so that the floors stay as they are drawn in
docs/architecture.md.
"""
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_arrows():
    folders = sorted(p.name for p in SRC.iterdir() if p.is_dir())
    arrows = {}
    for folder in folders:
        for source in sorted((SRC / folder).iterdir()):
            if source.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
                target = included.split("/")[0] if "/" in included else folder
                if target != folder and target in folders:
                    arrows.setdefault((folder, target), []).append(f"{source.name} -> {included}")
    return folders, arrows


def floors_of(folders, arrows):
    """Longest path to the ground; an arrow inside a loop is cut at its upward end."""
    below = {f: {b for (a, b) in arrows if a == f} for f in folders}
    floor, back_up, state = {}, [], {}

    def visit(folder):
        state[folder] = "open"
        height = 1
        for target in sorted(below[folder]):
            if state.get(target) == "open":
                back_up.append((folder, target))
                continue
            if target not in floor:
                visit(target)
            height = max(height, floor[target] + 1)
        floor[folder] = height
        state[folder] = "done"

    for folder in folders:
        if folder not in floor:
            visit(folder)
    # An arrow from a lower floor to a higher one runs back up, whatever the visit order.
    back_up = sorted({(a, b) for (a, b) in arrows if floor[b] >= floor[a]})
    return floor, back_up


def main():
    folders, arrows = folder_arrows()
    floor, back_up = floors_of(folders, arrows)
    for level in sorted(set(floor.values()), reverse=True):
        print(f"floor {level}: " + ", ".join(f for f in folders if floor[f] == level))
    print(f"{len(folders)} folders, {len(arrows)} arrows, {len(back_up)} running back up")
    for a, b in back_up:
        print(f"  back up: {a} -> {b}: " + "; ".join(arrows[(a, b)]))
    if "--arrows" in sys.argv:
        for (a, b), why in sorted(arrows.items()):
            print(f"  {a} -> {b} ({len(why)})")
    return 1 if back_up and "--check" in sys.argv else 0


if __name__ == "__main__":
    sys.exit(main())
