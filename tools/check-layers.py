#!/usr/bin/env python3
"""Checks the #include lines of src/ against the layers in tools/layers.txt.

Fails, naming file and line, on an include that a file's layer may not make (directly, or for a library
through a header it includes) and on any cycle of includes between files.

usage: check-layers.py [SRC_DIR [LAYERS_FILE]]   (defaults: src/ and tools/layers.txt of this repo)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inl')


class LayersError(Exception):
    pass


def read_layers(path):
    """Returns (owner of each entry, libraries by name, layer edges, libraries each layer may use)."""
    owner = {}  # entry (folder or file under src/) -> layer name (its first entry)
    libraries = {}  # "<SDL>" -> header prefixes
    below = {}  # layer -> [(entry named, line)]
    uses = {}  # layer -> set of libraries
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            where = f'{path}:{number}'
            if '=' in line:
                name, prefixes = (part.strip() for part in line.split('=', 1))
                if not re.fullmatch(r'<[^<> ]+>', name) or not prefixes:
                    raise LayersError(f'{where}: expected "<NAME> = PREFIX..."')
                libraries[name] = prefixes.split()
                continue
            if ':' not in line:
                raise LayersError(f'{where}: expected "FOLDER... : BELOW..."')
            left, right = line.split(':', 1)
            entries = left.split()
            if not entries:
                raise LayersError(f'{where}: no folder before the colon')
            layer = entries[0]
            for entry in entries:
                if entry in owner:
                    raise LayersError(f'{where}: {entry} is already in a layer')
                owner[entry] = layer
            below[layer] = []
            uses[layer] = set()
            for word in right.split():
                if word.startswith('<'):
                    if word not in libraries:
                        raise LayersError(f'{where}: unknown library {word}')
                    uses[layer].add(word)
                else:
                    below[layer].append((word, where))
    edges = {}
    for layer, named in below.items():
        edges[layer] = []
        for entry, where in named:
            if entry not in owner:
                raise LayersError(f'{where}: {entry} is in no layer')
            edges[layer].append(owner[entry])
    return owner, libraries, edges, uses


def layer_cycle(edges):
    """A list of layers that sit below themselves, or None."""
    state = {}

    def visit(layer, path):
        state[layer] = 'open'
        path.append(layer)
        for nxt in edges[layer]:
            if nxt == layer:
                continue
            if state.get(nxt) == 'open':
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[layer] = 'done'
        return None

    for layer in edges:
        if layer not in state:
            found = visit(layer, [])
            if found:
                return found
    return None


def reachable(edges):
    closure = {}

    def of(layer):
        if layer not in closure:
            closure[layer] = {layer}
            for nxt in edges[layer]:
                closure[layer] |= of(nxt)
        return closure[layer]

    for layer in edges:
        of(layer)
    return closure


def layer_of(relpath, owner):
    best = None
    for entry in owner:
        if relpath == entry or relpath.startswith(entry.rstrip('/') + '/'):
            if best is None or len(entry) > len(best):
                best = entry
    return owner[best] if best else None


def library_of(header, libraries):
    for name, prefixes in libraries.items():
        if any(header.startswith(p) for p in prefixes):
            return name
    return None


def scan(src):
    """Every source file under src: relpath -> [(line, kind, target)]."""
    files = {}
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, '/')
            includes = []
            with open(full, encoding='utf-8', errors='replace') as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if m:
                        includes.append((number, m.group(1), m.group(2)))
            files[rel] = includes
    return files


def resolve(rel, target, files):
    """The file under src/ that a quoted include names, or None."""
    for candidate in (target, os.path.normpath(os.path.join(os.path.dirname(rel), target))):
        candidate = candidate.replace(os.sep, '/')
        if candidate in files:
            return candidate
    return None


def check(src, layers_path):
    owner, libraries, edges, uses = read_layers(layers_path)
    problems = []
    cycle = layer_cycle(edges)
    if cycle:
        problems.append(f'{layers_path}: layers below themselves: {" -> ".join(cycle)}')
    closure = reachable(edges)
    files = scan(src)
    graph = {rel: [] for rel in files}  # rel -> [(line, included rel)]
    for rel, includes in files.items():
        for number, kind, target in includes:
            if kind == '"':
                dep = resolve(rel, target, files)
                if dep:
                    graph[rel].append((number, dep))

    # Libraries each file brings in, itself or through the headers it includes: file -> {library: header}.
    pulled = {}

    def libraries_of(rel, stack):
        if rel in pulled:
            return pulled[rel]
        if rel in stack:
            return {}  # a cycle; reported below
        stack.add(rel)
        found = {}
        for _, kind, target in files[rel]:
            lib = library_of(target, libraries) if kind == '<' else None
            if lib:
                found.setdefault(lib, f'<{target}>')
        for _, dep in graph[rel]:
            for lib, header in libraries_of(dep, stack).items():
                found.setdefault(lib, header)
        stack.discard(rel)
        pulled[rel] = found
        return found

    def where(rel, number):
        return f'{os.path.join(src, rel)}:{number}'

    for rel, includes in sorted(files.items()):
        layer = layer_of(rel, owner)
        if layer is None:
            problems.append(f'{where(rel, 1)}: {rel} is in no layer of {layers_path}')
            continue
        allowed = closure[layer]
        for number, kind, target in includes:
            if kind == '<':
                lib = library_of(target, libraries)
                if lib and lib not in uses[layer]:
                    problems.append(f'{where(rel, number)}: {layer} may not include <{target}>')
                continue
            dep = resolve(rel, target, files)
            if not dep:
                continue
            dep_layer = layer_of(dep, owner)
            if dep_layer is not None and dep_layer not in allowed:
                problems.append(f'{where(rel, number)}: {layer} may not include "{target}" ({dep_layer})')
                continue
            for lib, header in sorted(libraries_of(dep, set()).items()):
                if lib not in uses[layer]:
                    problems.append(f'{where(rel, number)}: "{target}" brings {header} into {layer}')

    problems.extend(file_cycles(graph, where))
    return problems


def file_cycles(graph, where):
    """One line per include cycle, each naming the includes that close it."""
    problems = []
    state = {}
    seen = set()

    def visit(rel, path):
        state[rel] = 'open'
        path.append(rel)
        for number, dep in graph[rel]:
            if state.get(dep) == 'open':
                start = path.index(dep)
                members = path[start:]
                key = frozenset(members)
                if key not in seen:
                    seen.add(key)
                    steps = []
                    for a, b in zip(members, members[1:] + [dep]):
                        line = next(n for n, d in graph[a] if d == b)
                        steps.append(f'{where(a, line)} includes {b}')
                    problems.append('include cycle: ' + '; '.join(steps))
            elif dep not in state:
                visit(dep, path)
        path.pop()
        state[rel] = 'done'

    for rel in sorted(graph):
        if rel not in state:
            visit(rel, [])
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) > 1 else os.path.relpath(os.path.join(here, '..', 'src'))
    layers = argv[2] if len(argv) > 2 else os.path.relpath(os.path.join(here, 'layers.txt'))
    try:
        problems = check(src, layers)
    except (LayersError, OSError) as e:
        print(f'check-layers: {e}', file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f'check-layers: {len(problems)} include(s) break the layers of {layers}', file=sys.stderr)
        return 1
    print(f'check-layers: the includes of {src} keep the layers')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
