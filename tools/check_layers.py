#!/usr/bin/env python3
"""Checks the #include structure of src/: layers only go down, no circles
among units (a header and its .cpp are one unit), Qt only in src/ui (also
through other headers), no file access in src/core, and a window file never
includes another window's header (app.cpp wires them)."""
import re
import sys
from pathlib import Path

# The windows' base class, which every machine window may include.
WINDOW_BASE = "ui/machine_form"
# A layer includes itself and the layers of a lower rank only; two layers of
# the same rank never include each other (the windows and the runner are two
# front ends of the one machine).
RANK = {"core": 0, "devices": 1, "asm": 1, "machine": 2, "ui": 3, "run": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
QT = re.compile(r'^(Q[A-Za-z]+|Qt[A-Za-z]*/.*)$')
# System headers that reach the file system; the core works on bytes in hand.
FILE_ACCESS = {"fstream", "cstdio", "stdio.h", "filesystem", "fcntl.h", "unistd.h", "sys/stat.h"}


def resolve(src: Path, including: Path, name: str) -> str | None:
    """The included file as a path below src, or None for a file elsewhere."""
    for base in (including.parent, src):
        p = (base / name).resolve()
        if p.is_file() and p.is_relative_to(src.resolve()):
            return p.relative_to(src.resolve()).as_posix()
    return None


def check(src: Path) -> list[str]:
    faults = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    deps: dict[str, set[str]] = {}
    includes: dict[str, list[str]] = {}   # file -> the files of src it includes
    qt: dict[str, str] = {}               # file -> a Qt header it includes itself
    for f in files:
        rel = f.relative_to(src).as_posix()
        unit = rel.rsplit(".", 1)[0]
        layer = rel.split("/")[0]
        deps.setdefault(unit, set())
        includes[rel] = []
        for kind, name in INCLUDE.findall(f.read_text(errors="replace")):
            if kind == "<":
                if QT.match(name):
                    qt.setdefault(rel, name)
                    if layer != "ui":
                        faults.append(f"{rel}: Qt header <{name}> outside src/ui")
                if name in FILE_ACCESS and layer == "core":
                    faults.append(f"{rel}: file access <{name}> in src/core")
                continue
            target_file = resolve(src, f, name)
            if target_file is None:
                continue
            includes[rel].append(target_file)
            target = target_file.rsplit(".", 1)[0]
            tlayer = target_file.split("/")[0]
            if tlayer in RANK and layer in RANK and tlayer != layer and RANK[tlayer] >= RANK[layer]:
                where = "a higher layer" if RANK[tlayer] > RANK[layer] else f"the sibling layer {tlayer}"
                faults.append(f"{rel}: includes {name} from {where}")
            if (layer == "ui" and tlayer == "ui" and rel != "ui/app.cpp"
                    and target.endswith("_form") and target not in (unit, WINDOW_BASE)):
                faults.append(f"{rel}: includes another window's header {name}")
            if target != unit:
                deps[unit].add(target)

    # Qt through other headers: a file outside src/ui whose includes lead to one
    # that includes Qt. The chain found first is reported.
    def qt_chain(start: str) -> list[str] | None:
        seen = {start}
        paths = [[start]]
        while paths:
            path = paths.pop(0)
            for nxt in includes.get(path[-1], ()):
                if nxt in seen:
                    continue
                seen.add(nxt)
                if nxt in qt:
                    return path + [nxt, f"<{qt[nxt]}>"]
                paths.append(path + [nxt])
        return None

    for rel in sorted(includes):
        if rel.split("/")[0] == "ui" or rel in qt:
            continue
        chain = qt_chain(rel)
        if chain:
            faults.append(f"{rel}: reaches Qt through " + " -> ".join(chain[1:]))

    # Circles: depth-first search, reporting each cycle found once.
    state: dict[str, int] = {}
    stack: list[str] = []

    def visit(u: str) -> None:
        state[u] = 1
        stack.append(u)
        for v in sorted(deps.get(u, ())):
            if state.get(v) == 1:
                cycle = stack[stack.index(v):] + [v]
                faults.append("circle: " + " -> ".join(cycle))
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = 2

    for u in sorted(deps):
        if u not in state:
            visit(u)
    return faults


def main() -> int:
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
    faults = check(src)
    for f in faults:
        print(f)
    print(f"{len(faults)} layer faults in {src}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
