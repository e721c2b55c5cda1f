#!/usr/bin/env python3
"""Fails when an #include runs upward through the layers of the code base.

Deliverables: platform/ and libbedrock/ at the bottom; libcomms, libuiparts,
hostprobe, slideport and libpagehost above them; then mediacall, inkboard and
faultcatch; then the programs, which never include each other's code. Inside
the client the folders are layered too (constants, backend and session at the
bottom, board below classroom, app on top), and so are the classroom's
sub-folders (the wire, then the protocol and the widgets side by side, then
the lesson); no two folders include each other, directly or round a cycle.
tests/, bench/, fuzz/ and tools/ sit above everything.
"""

import os
import re
import subprocess
import sys

DELIVERABLE_RANK = {
    "platform": 0, "libbedrock": 0,
    "libcomms": 1, "libuiparts": 1, "hostprobe": 1, "slideport": 1, "libpagehost": 1,
    "mediacall": 2, "inkboard": 2, "faultcatch": 2,
    "mirolan": 3, "update": 3, "faultmailer": 3, "webviewer": 3,
    "tools": 4, "tests": 4, "bench": 4, "fuzz": 4,
}
PROGRAMS = {"mirolan", "update", "faultmailer", "webviewer"}

CLIENT_RANK = {
    "constants": 0,
    "backend": 1, "session": 1,
    "board": 2,
    "devicetest": 3, "support": 3,
    "classroom": 4,
    "window": 5, "legacy": 5,
    "app": 6,
}

# Layers inside a client folder that has sub-folders, lowest first.
LAYER_RANK = {
    "classroom": {"wire": 0, "protocol": 1, "widgets": 1, "lesson": 2},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def source_files(root):
    try:
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                             cwd=root, check=True, capture_output=True, text=True).stdout
        files = out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d not in (".git", "build") and not d.startswith("build-")]
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return [f for f in files if f.endswith((".cpp", ".h", ".cc")) and os.path.isfile(os.path.join(root, f))]


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
        for number, line in enumerate(handle, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def client_folder(path):
    """The client folder of path, with its sub-folder where the folder is layered."""
    parts = path.split("/")
    if len(parts) <= 2 or parts[0] != "mirolan":
        return None
    if parts[1] in LAYER_RANK and len(parts) > 3:
        return parts[1] + "/" + parts[2]
    return parts[1]


def sits_above(dest, source):
    dest_top, _, dest_layer = dest.partition("/")
    source_top, _, source_layer = source.partition("/")
    if dest_top != source_top:
        return CLIENT_RANK.get(dest_top, 99) > CLIENT_RANK.get(source_top, 99)
    layers = LAYER_RANK.get(dest_top, {})
    return layers.get(dest_layer, 99) > layers.get(source_layer, 99)


def find_cycle(edges):
    """A list of folders round one cycle of the graph, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for start in sorted(edges):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


def check(root):
    problems = []
    client_edges = {}
    for path in source_files(root):
        top = path.split("/")[0]
        if top not in DELIVERABLE_RANK:
            continue
        for number, target in includes(root, path):
            target = os.path.normpath(target)
            target_top = target.split("/")[0]
            if "/" not in target or target_top not in DELIVERABLE_RANK:
                continue  # generated headers, same-folder includes
            where = f"{path}:{number}: includes {target}"
            if DELIVERABLE_RANK[target_top] > DELIVERABLE_RANK[top]:
                problems.append(f"{where} ({top} sits below {target_top})")
            elif top in PROGRAMS and target_top in PROGRAMS and top != target_top:
                problems.append(f"{where} (a program includes another program's code)")
            elif top == "mirolan" and target_top == "mirolan":
                source, dest = client_folder(path), client_folder(target)
                if source and dest and source != dest:
                    if sits_above(dest, source):
                        problems.append(f"{where} (mirolan/{source} sits below mirolan/{dest})")
                    client_edges.setdefault(source, set()).add(dest)
    cycle = find_cycle(client_edges)
    if cycle:
        problems.append("client folders include each other: " + " -> ".join(cycle))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layering (see CONTRIBUTING.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
