#!/usr/bin/env python3
"""Checks the #include structure of src/: layers only go down, no circles
among units (a header and its .cpp are one unit), Qt only in src/ui, no file
access in src/core, and a window file never includes another window's header
(app.cpp wires them)."""
import re
import sys
from pathlib import Path

# The windows' base class, which every machine window may include.
WINDOW_BASE = "ui/machine_form"
RANK = {"core": 0, "devices": 1, "asm": 1, "machine": 2, "ui": 3, "run": 3}
# Layers of one rank stay apart (devices and asm, ui and run).
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
QT = re.compile(r'^(Q[A-Za-z]+|Qt[A-Za-z]*/.*)$')
# System headers that reach the file system; the core works on bytes in hand.
FILE_ACCESS = {"fstream", "cstdio", "stdio.h", "filesystem", "fcntl.h", "unistd.h", "sys/stat.h"}


def check(src: Path) -> list[str]:
    faults = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    deps: dict[str, set[str]] = {}
    for f in files:
        rel = f.relative_to(src).as_posix()
        unit = rel.rsplit(".", 1)[0]
        layer = rel.split("/")[0]
        deps.setdefault(unit, set())
        for kind, name in INCLUDE.findall(f.read_text(errors="replace")):
            if kind == "<":
                if QT.match(name) and layer != "ui":
                    faults.append(f"{rel}: Qt header <{name}> outside src/ui")
                if name in FILE_ACCESS and layer == "core":
                    faults.append(f"{rel}: file access <{name}> in src/core")
                continue
            if not (src / name).exists():
                continue
            target = name.rsplit(".", 1)[0]
            tlayer = name.split("/")[0]
            if tlayer in RANK and layer in RANK and RANK[tlayer] > RANK[layer]:
                faults.append(f"{rel}: includes {name} from a higher layer")
            elif tlayer in RANK and layer in RANK and tlayer != layer and RANK[tlayer] == RANK[layer]:
                faults.append(f"{rel}: includes {name} from a layer beside its own")
            if (layer == "ui" and tlayer == "ui" and rel != "ui/app.cpp"
                    and target.endswith("_form") and target not in (unit, WINDOW_BASE)):
                faults.append(f"{rel}: includes another window's header {name}")
            if target != unit:
                deps[unit].add(target)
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
