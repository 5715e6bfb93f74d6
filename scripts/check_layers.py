#!/usr/bin/env python3
"""Checks that every include of src/ runs downward in the folder order of src/LAYERS.

A folder may include itself and the folders listed before it. The window layers (<folder>/ui) sit above every
engine folder, in the order of their engine folders, and app/ sits above everything. Engine folders include
no window layer and no Qt header; nothing but app/ includes app/. Exceptions are listed in the order file as
"allow <file> <include>  # reason".

It also checks that the units of each folder (a.h with a.cpp) include each other in no circle: a.cpp or a.h
including b.h while b.cpp or b.h includes a.h, directly or through other units of the same folder. The
circles known to be there are listed in ALLOWED_CIRCLES; a circle passes when all its units lie within one
listed circle of its folder.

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


# folder: (units, why the circle stays)
ALLOWED_CIRCLES = [
    ('analysis', {'AnalysisInfo', 'AnalysisSummary'},
     'the record owns its summary, and the summary reads the record it summarises'),
    ('core', {'PleaseWait', 'ProgressPanel', 'RuntimeProgressView', 'UIServices'},
     'the UI services make the progress and please-wait views, which reach the GUI thread through them'),
    ('data', {'AlleleFrequency', 'ShannonEntropy'},
     'the frequencies own one entropy per taxon, which counts states with the frequencies\' StateOfChar'),
    ('data', {'D_InputDistData', 'D_InputSeqData', 'DistExportOptions', 'OtuInfo', 'TipDatesFinder',
              'VS_DistDataExplorer', 'VS_SeqDataExplorer'},
     'the data sets hold their taxa and explorers\' view states, which read the data sets back'),
    ('distance', {'NucDist', 'NucSimultaneousTN'},
     'the pairwise computer builds its simultaneous TN93 estimate, which reads the computer that owns it'),
    ('divtime', {'RizIvozComputer', 'RizIvozExport'},
     'the computer owns its export builder, which reads the computer'),
    ('external', {'Workflow', 'WorkflowElements', 'WorkflowGenerator', 'WorkflowNodes'},
     'a workflow builds its nodes, elements and generator, whose headers take the workflow'),
    ('formats', {'NexusBlock', 'NexusCharactersBlock', 'NexusFile'},
     'the NEXUS file builds its blocks, whose header takes the file they belong to'),
    ('formats', {'DataFileOpening', 'DataSessionOpening', 'FastaDataFile', 'NexusDataFile'},
     'opening a file hands sessions, FASTA and NEXUS files on, and their openers read through its routines'),
    ('ml/models', {'ComputeDistMatrixThread', 'GTRModel', 'GammaRateVariationModel', 'HKYModel',
                   'NucleotideRateModel', 'ProteinMatrixModel', 'SubstitutionModelFactory', 'TN93Model'},
     'the factory makes every model; the gamma model starts the distance thread, which makes models by it'),
    ('ml/tree', {'ComputeL0L1Thread', 'MLTree'},
     'the likelihood tree starts and stops its partial-likelihood thread, which works on the tree\'s nodes'),
    ('results', {'D_DisplayMatrix', 'MatrixCaption'},
     'the matrix owns its caption, which reads the matrix'),
    ('results', {'MLThreadTerminator', 'ProcessLbsCmds', 'ProcessRizIvozCmds', 'ProcessTreeCmds'},
     'the tree commands hand on to the dating commands, which start little bootstraps on their types'),
    ('shell', {'ActiveData', 'WindowFactories'},
     'the active data opens its windows by the factories, whose data-window factory gives its objects'),
    ('tree', {'CalibrationReader', 'Calibrations', 'CalibrationsValidator', 'FpNodeTreeDataAdapter',
              'SimpleTreeDataAdapter', 'TreeData', 'TreeList'},
     'trees resolve their calibrations; the calibrations, their reader and validator and the adapters work '
     'on trees'),
    ('tumour/ui', {'MutationDetailViewForm', 'MutationDialogs', 'MutationExplorerForm'},
     'the explorer opens its detail view and dialogs, which find the open explorer to act on it'),
    ('tumour/ui', {'OstrivaneLauncher', 'OstrivaneMainForm'},
     'the main form registers its launcher, which finds the open main form'),
]


def unit_includes(src):
    """{(folder, unit): {unit: 'file:line'}}: the units of the same folder each unit includes."""
    edges = {}
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, '/')
            folder, unit = os.path.dirname(rel), os.path.splitext(name)[0]
            if not folder:
                continue
            targets = edges.setdefault((folder, unit), {})
            with open(os.path.join(dirpath, name), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) != '"':
                        continue
                    target = m.group(2) if '/' in m.group(2) else folder + '/' + m.group(2)
                    there, stem = os.path.dirname(target), os.path.splitext(os.path.basename(target))[0]
                    if there == folder and stem != unit:
                        targets.setdefault(stem, f'{rel}:{number}')
    return edges


def circles(edges):
    """The strongly connected groups of more than one unit, each as (folder, sorted units)."""
    found, index, low, stack, on_stack = [], {}, {}, [], set()
    for root in sorted(edges):
        if root in index:
            continue
        # Tarjan's walk without recursion: a frame is (node, its remaining successors).
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, successors = work[-1]
            step = next(successors, None)
            if step is not None:
                nxt = (node[0], step)
                if nxt not in edges:
                    continue
                if nxt not in index:
                    index[nxt] = low[nxt] = len(index)
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges[nxt]))))
                elif nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member[1])
                    if member == node:
                        break
                if len(group) > 1:
                    found.append((node[0], sorted(group)))
    return sorted(found)


def one_round(edges, folder, units):
    """A shortest way from the first unit back to itself, as 'a (file:line) -> b ...'."""
    start, members = units[0], set(units)
    came = {start: None}
    queue = [start]
    while queue:
        unit = queue.pop(0)
        for step, where in sorted(edges.get((folder, unit), {}).items()):
            if step == start:
                path = [(unit, where)]
                while came[path[0][0]] is not None:
                    path.insert(0, came[path[0][0]])
                return ' -> '.join(f'{u} ({w})' for u, w in path) + ' -> ' + start
            if step in members and step not in came:
                came[step] = (unit, where)
                queue.append(step)
    return ''


def check_circles(src, allowed=None):
    allowed = ALLOWED_CIRCLES if allowed is None else allowed
    edges = unit_includes(src)
    problems = []
    for folder, units in circles(edges):
        if any(f == folder and set(units) <= kept for f, kept, _ in allowed):
            continue
        problems.append(f'{folder}: units include each other in a circle ({", ".join(units)}): '
                        f'{one_round(edges, folder, units)}')
    return problems


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--src', default=os.path.join(root, 'src'))
    parser.add_argument('--order', default=None)
    parser.add_argument('--count', action='store_true')
    args = parser.parse_args()
    order = args.order or os.path.join(args.src, 'LAYERS')
    problems = check(args.src, order) + check_circles(args.src)
    if args.count:
        print(len(problems))
        return 0
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
