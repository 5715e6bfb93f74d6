#!/usr/bin/env python3
"""Writes tree-list session records byte by byte from the record layout, independently of the program:
the current layout (the golden record the writer must reproduce) and the older layouts the reader accepts.

One list: taxa A, B and "C d"; one rooted tree ((A:0.1,B:0.2):0.4,C d:0.3) with support 95 on (A,B),
frequency 1, values 12.5 and -3.25, data coverage 0.5 and 1, a duplication at node 3, a speciation at the
root (node 4), C d in the outgroup; information lines "CI=0.5" and "a b"; species "", "Homo sapiens", "".
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


def string(s):
    b = s.encode("utf-8")
    return i32(len(b)) + b


def tree_record(version, blen=True, stats=True, stddev=False):
    out = f64(1.0) + f64(12.5) + f64(-3.25)
    for d1, d2 in ((0, 1), (3, 2)):
        out += i32(d1) + i32(d2)
    if version > 1201:
        out += bytes([1 if blen else 0])
    if blen:
        out += b"".join(f64(x) for x in (0.1, 0.2, 0.3, 0.4))
    if version > 1201:
        out += bytes([0])  # no standard errors
    if version > 400 or stats:
        out += b"".join(f64(x) for x in (0.0, 0.0, 0.0, 95.0))
    if version > 605:
        out += i32(2) + f64(0.5) + f64(1.0)
        flags = [(0, 0), (0, 0), (0, 0), (1, 0), (0, 1)]
        out += i32(5) + b"".join(bytes(p) for p in flags)
    if version > 700:
        out += i32(3) + bytes([0, 0, 1])
    if version > 1206:
        out += bytes([1 if stddev else 0])
        if stddev:
            out += b"".join(f64(x) for x in (0.0, 0.0, 0.0, 2.5))
    if version >= 1209:
        out += bytes([0])  # no mean supports
    return out


def list_record(version, names=("A", "B", "C d"), flags=13, stats=True, stddev=False):
    out = i32(0) + i32(0) + string('CI=0.5,"a b"') + i32(0) * 4
    out += string("Freq") + string("Length") + string("") + string("Branch Support")
    out += i32(flags) + f64(100.0) + i32(1) + i32(len(names))
    out += b"".join(string(n) for n in names)
    out += tree_record(version, blen=bool(flags & 1), stats=stats, stddev=stddev)
    if version >= 604:
        out += i32(3) + string("") + string("Homo sapiens") + string("")
    return out


def main():
    with open(os.path.join(here, "treelist_current.bin"), "wb") as f:
        f.write(list_record(1209))
    for version in (1207, 1202, 1201, 700, 605, 603):
        with open(os.path.join(here, "treelist_v%d.bin" % version), "wb") as f:
            f.write(list_record(version, names=("A", "B", "C_d"), stddev=version == 1207))
    # Version 400 streams carry supports only when the list says it has them.
    with open(os.path.join(here, "treelist_v400_stats.bin"), "wb") as f:
        f.write(list_record(400, flags=13, stats=True))
    with open(os.path.join(here, "treelist_v400_nostats.bin"), "wb") as f:
        f.write(list_record(400, flags=9, stats=False))


if __name__ == "__main__":
    main()
