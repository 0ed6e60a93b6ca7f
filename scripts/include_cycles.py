#!/usr/bin/env python3
"""Fails when the folders under src/ include one another in a circle.

Usage: include_cycles.py [ROOT] [--graph]   (--graph prints every edge)

A folder is a top-level folder of src/ (src/app, src/drop, ...); each area of
src/native (src/native/qt, ...) counts as a folder of its own, beside
src/native itself (the bridge and the seam). Only `#include "..."` lines that
name a file under src/ are read, tests included: a test that reaches into a
folder above its own ties its folder's build to that folder as a source does.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative):
    """The folder a path under src/ belongs to; None for src/ itself."""
    parts = relative.parts
    if len(parts) < 2:
        return None
    if parts[0] == "native" and len(parts) > 2:
        return "native/" + parts[1]
    return parts[0]


def read_edges(src):
    """{(from, to): first 'file:line' that makes the edge}"""
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c", ".hpp") or not path.is_file():
            continue
        here = folder_of(path.relative_to(src))
        if here is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = src / match.group(1)
            if not target.is_file():
                continue  # beside the includer, or outside src/ (tests/, tools/)
            there = folder_of(target.relative_to(src))
            if there and there != here:
                edges.setdefault((here, there), f"{path.relative_to(src.parent)}:{number}")
    return edges


def find_cycle(edges):
    """One cycle as a list of folders, or None."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
    state = {}  # 1 on the current path, 2 done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, [])):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    args = sys.argv[1:]
    show = "--graph" in args
    args = [a for a in args if a != "--graph"]
    root = pathlib.Path(args[0] if args else ".").resolve()
    edges = read_edges(root / "src")
    if show:
        for a, b in sorted(edges):
            print(f"{a} -> {b}")
    cycle = find_cycle(edges)
    if not cycle:
        return 0
    print("include_cycles: folders include one another: " + " -> ".join(cycle), file=sys.stderr)
    for a, b in zip(cycle, cycle[1:]):
        print(f"  {a} -> {b}: {edges[(a, b)]}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
