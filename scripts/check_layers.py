#!/usr/bin/env python3
"""Checks that every include of src/ runs downward in the folder order of src/LAYERS.

A folder may include itself and the folders listed before it. The window layers (<folder>/ui) sit above every
engine folder, in the order of their engine folders, and app/ sits above everything. Engine folders include
no window layer and no Qt header; nothing but app/ includes app/. Exceptions are listed in the order file as
"allow <file> <include>  # reason".

Usage: check_layers.py [--src DIR] [--order FILE] [--count]
Prints one line per offending include ("file:line: include: reason") and exits 1 when there is any;
--count prints only the number of offending includes (exit 0).
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r'^(Q[A-Z]\w*|Qt\w+/.*|qt\w*\.h)$')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inc')


def read_order(path):
    folders, allowed = [], set()
    with open(path, encoding='utf-8') as f:
        for raw in f:
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == 'allow':
                if len(words) != 3:
                    sys.exit(f'{path}: "allow" takes a file and an include: {raw.strip()}')
                allowed.add((words[1], words[2]))
            else:
                folders.append(words[0])
    if 'app' in folders and folders[-1] != 'app':
        sys.exit(f'{path}: app must be the last folder')
    return folders, allowed


def layer_of(path, folders):
    """(rank, name, is_ui) of the layer a src-relative path belongs to, or None for an unknown folder."""
    parts = path.split('/')
    top = parts[0]
    if top not in folders:
        return None
    engine = [f for f in folders if f != 'app']
    if top == 'app':
        return (2 * len(engine), 'app', True)
    rank = engine.index(top)
    if len(parts) > 2 and parts[1] == 'ui':
        return (len(engine) + rank, top + '/ui', True)
    return (rank, top, False)


def check(src, order):
    folders, allowed = read_order(order)
    problems = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, '/')
            if '/' not in rel:
                continue
            here = layer_of(rel, folders)
            if here is None:
                problems.append(f'{rel}:1: folder "{rel.split("/")[0]}" is not in {os.path.basename(order)}')
                continue
            with open(full, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    if (rel, target) in allowed:
                        continue
                    where = f'{rel}:{number}: {target}'
                    if kind == '<':
                        if not here[2] and QT_HEADER.match(target):
                            problems.append(f'{where}: engine code includes a Qt header')
                        continue
                    if '..' in target.split('/'):
                        problems.append(f'{where}: includes by a relative path')
                        continue
                    if '/' not in target:
                        continue
                    there = layer_of(target, folders)
                    if there is None:
                        problems.append(f'{where}: folder "{target.split("/")[0]}" is not in '
                                        f'{os.path.basename(order)}')
                    elif there[1] == 'app' and here[1] != 'app':
                        problems.append(f'{where}: only app/ includes app/')
                    elif there[2] and not here[2]:
                        problems.append(f'{where}: engine code includes the window layer {there[1]}')
                    elif there[0] > here[0]:
                        problems.append(f'{where}: {here[1]} includes {there[1]}, which lies above it')
    return problems


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--src', default=os.path.join(root, 'src'))
    parser.add_argument('--order', default=None)
    parser.add_argument('--count', action='store_true')
    args = parser.parse_args()
    order = args.order or os.path.join(args.src, 'LAYERS')
    problems = check(args.src, order)
    if args.count:
        print(len(problems))
        return 0
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
