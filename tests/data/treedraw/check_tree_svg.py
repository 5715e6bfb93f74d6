#!/usr/bin/env python3
"""Checks a tree picture written as SVG against the layout the test expects.

Usage: check_tree_svg.py PICTURE.svg EXPECTED.json
EXPECTED holds "polylines" (lists of [x, y] points, each to be one polyline element), "lines" (two-point
[x1, y1, x2, y2] line elements) and "texts" ([x, y, text] for every text element, none missing, none extra).
Prints one line per difference; exit status 1 when there is any.
"""
import json
import sys
import xml.etree.ElementTree as ET

NS = '{http://www.w3.org/2000/svg}'


def main():
    svg, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    root = ET.parse(svg).getroot()
    problems = []
    polylines = []
    for e in root.iter(NS + 'polyline'):
        if e.get('fill') == 'white':
            continue  # the background
        pts = [tuple(int(v) for v in p.split(',')) for p in e.get('points').split()]
        polylines.append(pts)
    lines = [tuple(int(e.get(k)) for k in ('x1', 'y1', 'x2', 'y2')) for e in root.iter(NS + 'line')]
    texts = [(int(e.get('x')), int(e.get('y')), e.text or '') for e in root.iter(NS + 'text')]
    want_poly = [tuple(map(tuple, p)) for p in expected['polylines']]
    for p in want_poly:
        if list(p) not in polylines:
            problems.append(f'missing polyline {p}')
    three = [p for p in polylines if len(p) == 3]
    if len(three) != len(want_poly):
        problems.append(f'{len(three)} three-point polylines, expected {len(want_poly)}')
    for ln in expected['lines']:
        if tuple(ln) not in lines:
            problems.append(f'missing line {ln}')
    want_texts = sorted(tuple(t) for t in expected['texts'])
    if sorted(texts) != want_texts:
        problems.append(f'texts {sorted(texts)} != expected {want_texts}')
    for p in problems:
        print(p)
    print(f'{len(polylines)} polylines, {len(lines)} lines, {len(texts)} texts')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
