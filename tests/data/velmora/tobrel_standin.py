#!/usr/bin/python3
"""A scripted stand-in for Tobrel (which no Debian package carries), for the sparse-learning tests.

Records its argument vector (JSON) in $TOBREL_STANDIN_ARGV when set, reads the alignment list, the tree and
the clade list, prints its progress in chunks that split lines, and writes into the --output folder (relative
to its working folder) the model grid as a real PNG and as text, three score tables and a run_part2 folder.
$TOBREL_STANDIN_MODE: "exit3" ends with status 3 after writing a grid text; "noresults" writes nothing;
"slow" starts a child and waits a minute (for the stop test). $TOBREL_STANDIN_MODE_FILE, when the file
exists, holds the mode in its place (a test that starts threads cannot change its environment safely).
"""
import json
import os
import struct
import subprocess
import sys
import time
import zlib


def png(path, width, height):
    raw = b""
    for y in range(height):
        raw += b"\x00" + b"".join(bytes([(x * 37) % 256, (y * 53) % 256, 140]) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def fasta_names(path):
    names = []
    with open(path, errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith(">") and len(line) > 1:
                names.append(line[1:])
    return names


def main(argv):
    if os.environ.get("TOBREL_STANDIN_ARGV"):
        with open(os.environ["TOBREL_STANDIN_ARGV"], "w") as f:
            json.dump(argv, f)
    mode = os.environ.get("TOBREL_STANDIN_MODE", "")
    mode_file = os.environ.get("TOBREL_STANDIN_MODE_FILE")
    if mode_file and os.path.exists(mode_file):
        with open(mode_file) as f:
            mode = f.read().strip()
    opts, positional, i = {}, [], 0
    while i < len(argv):
        a = argv[i]
        if a == "--Velmora":
            opts[a] = True
            i += 1
        elif a.startswith("--"):
            opts[a] = argv[i + 1]
            i += 2
        else:
            positional.append(a)
            i += 1
    list_file = positional[-1]
    base = os.path.dirname(list_file)
    files = [l.strip() for l in open(list_file) if l.strip()]
    taxa = set()
    for entry in files:
        taxa.update(fasta_names(os.path.join(base, entry)))
    tree = open(opts["--tree"]).read().strip()
    clade = open(opts["--clade_list"]).read().strip()
    rows, cols = (int(v) for v in opts["--m_grid"].split(","))
    out = opts["--output"]
    sys.stdout.write("Tobrel stand-in: reading %d alignm" % len(files))
    sys.stdout.flush()
    time.sleep(0.05)
    sys.stdout.write("ent files\nclade %s in a tree of %d characters\n" % (clade, len(tree)))
    sys.stdout.flush()
    if mode == "slow":
        child = subprocess.Popen(["/bin/sleep", "60"])
        sys.stdout.write("child %d started\n" % child.pid)
        sys.stdout.flush()
        for _ in range(600):
            time.sleep(0.1)
        return 0
    if mode == "noresults":
        sys.stdout.write("nothing to write\n")
        return 0
    os.makedirs(out, exist_ok=True)
    nrows, ncols = min(rows, len(taxa)), min(cols, len(files))
    with open(os.path.join(out, "M-Grid_%s.txt" % clade), "w") as f:
        f.write("rows\t%d\ncolumns\t%d\n" % (nrows, ncols))
        for name in sorted(taxa)[:nrows]:
            f.write(name + "\t" + "\t".join("0.%d" % ((len(name) + j) % 10) for j in range(ncols)) + "\n")
    if mode == "exit3":
        sys.stdout.write("failing on purpose\n")
        return 3
    png(os.path.join(out, "M-Grid_%s.png" % clade), 40 + 8 * ncols, 30 + 8 * nrows)
    for kind in ("PSS", "SPS", "GSS"):
        with open(os.path.join(out, "%s_%s_summary.txt" % (kind, clade)), "w") as f:
            f.write("%s\t%s\n" % (kind, clade))
            for entry in files:
                f.write(os.path.basename(entry) + "\t0.5\n")
    os.makedirs(os.path.join(out, "run_part2"), exist_ok=True)
    with open(os.path.join(out, "run_part2", "PSS_%s_summary.txt" % clade), "w") as f:
        f.write("part\n")
    sys.stdout.write("done\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
