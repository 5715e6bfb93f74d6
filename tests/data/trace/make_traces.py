#!/usr/bin/python3
"""Writes the ABIF chromatograms the trace tests read, with Python's struct (simulated curves, seed 93), and
records what two independent readers make of them: Biopython (python3-biopython, SeqIO "abi" and its
abif_raw tags) into biopython.tsv, and io_lib (staden-io-lib-utils: convert_trace to SCF, then scf_dump)
into iolib_*.txt. Run from this folder with Debian's python: /usr/bin/python3 make_traces.py"""
import os
import random
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def simulate(n_bases, spacing, seed):
    rng = random.Random(seed)
    bases = "".join(rng.choice("ACGT") for _ in range(n_bases))
    peaks = [spacing // 2 + spacing * i + rng.randint(-2, 2) for i in range(n_bases)]
    points = spacing * n_bases
    curves = {c: [rng.randint(0, 30) for _ in range(points)] for c in "ACGT"}
    for b, p in zip(bases, peaks):
        height = rng.randint(400, 1500)
        for d in range(-4, 5):
            if 0 <= p + d < points:
                curves[b][p + d] += int(height * (1.0 - abs(d) / 5.0))
    return bases, peaks, curves


def abif(entries):
    """entries: (name, number, type, elsize, count, data bytes). Data of 4 bytes or less lives in the entry."""
    body = b""
    dir_entries = []
    data_start = 128
    for name, number, etype, esize, count, data in entries:
        if len(data) > 4:
            offset = data_start + len(body)
            body += data
            field = struct.pack(">I", offset)
        else:
            field = data.ljust(4, b"\0")
        dir_entries.append((name, number, etype, esize, count, len(data), field))
    dir_offset = data_start + len(body)
    directory = b"".join(
        struct.pack(">4siHHII", n.encode(), num, t, s, c, size) + field + b"\0\0\0\0"
        for n, num, t, s, c, size, field in dir_entries)
    header = b"ABIF" + struct.pack(">H", 101)
    header += struct.pack(">4siHHIII", b"tdir", 1, 1023, 28, len(dir_entries), len(directory), dir_offset)
    header += b"\0\0\0\0"
    header = header.ljust(128, b"\0")
    return header + body + directory


def pstring(text):
    return bytes([len(text)]) + text.encode()


def trace_entries(name, bases, peaks, curves, order="GATC", pbas2=None, ploc1=None, fwo=True):
    e = []
    for k in range(4):  # raw channels, not read by the editor
        e.append(("DATA", k + 1, 4, 2, len(curves["A"]), struct.pack(">%dh" % len(curves["A"]), *([7] * len(curves["A"])))))
    for k, base in enumerate(order):
        c = curves[base]
        e.append(("DATA", 9 + k, 4, 2, len(c), struct.pack(">%dh" % len(c), *c)))
    if fwo:
        e.append(("FWO_", 1, 2, 1, 4, order.encode()))
    e.append(("PBAS", 1, 2, 1, len(bases), bases.encode()))
    p2 = pbas2 if pbas2 is not None else bases
    e.append(("PBAS", 2, 2, 1, len(p2), p2.encode()))
    e.append(("PLOC", 2, 4, 2, len(peaks), struct.pack(">%dh" % len(peaks), *peaks)))
    pl = ploc1 if ploc1 is not None else peaks
    e.append(("PLOC", 1, 4, 2, len(pl), struct.pack(">%dh" % len(pl), *pl)))
    e.append(("SMPL", 1, 18, 1, len(name) + 1, pstring(name)))
    return e


def main():
    files = {}
    b, p, c = simulate(120, 10, 93)
    files["run12.ab1"] = abif(trace_entries("run12-read", b, p, c))
    b3, p3, c3 = simulate(40, 12, 94)
    files["smpl3.ab1"] = abif(trace_entries("r03", b3, p3, c3, order="ACGT", pbas2=b3.lower()))
    b4, p4, c4 = simulate(30, 10, 95)
    files["ploc_long.ab1"] = abif(trace_entries("long-peaks", b4, p4, c4, ploc1=p4 + [280, 285, 290]))
    b5, p5, c5 = simulate(25, 10, 96)
    files["prefix128.abi"] = b"\0" * 128 + abif(trace_entries("prefixed", b5, p5, c5, order="TGCA"))
    files["nofwo.ab1"] = abif(trace_entries("no-order", b5, p5, c5, fwo=False))
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

    from Bio import SeqIO
    with open(os.path.join(HERE, "biopython.tsv"), "w") as out:
        out.write("# SeqIO.read(f, 'abi') of each file: sample name, PBAS1, PLOC1, FWO_, DATA9-12 (abif_raw)\n")
        for name in ["run12.ab1", "smpl3.ab1", "ploc_long.ab1", "nofwo.ab1"]:
            rec = SeqIO.read(os.path.join(HERE, name), "abi")
            raw = rec.annotations["abif_raw"]
            out.write("%s.SMPL\t%s\n" % (name, raw["SMPL1"].decode() if isinstance(raw["SMPL1"], bytes) else raw["SMPL1"]))
            out.write("%s.id\t%s\n" % (name, rec.id))
            out.write("%s.PBAS1\t%s\n" % (name, raw["PBAS1"].decode()))
            out.write("%s.PLOC1\t%s\n" % (name, ",".join(map(str, raw["PLOC1"]))))
            if "FWO_1" in raw:
                out.write("%s.FWO_\t%s\n" % (name, raw["FWO_1"].decode()))
            for k in range(9, 13):
                out.write("%s.DATA%d\t%s\n" % (name, k, ",".join(map(str, raw["DATA%d" % k]))))

    if shutil.which("convert_trace") and shutil.which("scf_dump"):
        for name in ["run12.ab1", "smpl3.ab1"]:
            scf = os.path.join(HERE, "iolib_" + os.path.splitext(name)[0] + ".scf")
            with open(os.path.join(HERE, name), "rb") as src, open(scf, "wb") as dst:
                subprocess.run(["convert_trace", "-out_format", "scf"], stdin=src, stdout=dst, check=True)
        dump_ours()
    else:
        print("staden-io-lib-utils not installed: io_lib fixtures not remade")


def dump_ours():
    """scf_dump of ours_run12.scf, the SCF our writer makes of run12.ab1 with clips 4 and 111 (written by
    test_alignment --gtest_filter=TraceDataTest.OurScfAsIolibDumpsIt with KEST_REMAKE_TRACE_FIXTURES=1)."""
    src = os.path.join(HERE, "ours_run12.scf")
    if not os.path.exists(src):
        return
    text = subprocess.run(["scf_dump", src], capture_output=True, text=True, check=True).stdout
    header, section, bases, peaks, samples = {}, None, [], [], {c: [] for c in "ACGT"}
    for line in text.splitlines():
        if line.startswith("["):
            section = line.strip("[]")
            continue
        if not line.strip():
            continue
        if section == "Header":
            value, _, key = line.partition("#")
            header[key.strip()] = value.strip()
        elif section == "Bases":
            f = line.split()
            bases.append(f[0])
            peaks.append(str(int(f[1])))
        elif section and section.endswith("_Trace"):
            samples[section[0]].append(line.split()[0])
    with open(os.path.join(HERE, "scf_dump_run12.tsv"), "w") as out:
        out.write("# scf_dump ours_run12.scf (staden-io-lib-utils), read back by make_traces.py\n")
        for key in ["samples", "bases", "bases_left_clip", "bases_right_clip", "version"]:
            out.write("%s\t%s\n" % (key.replace("bases_", ""), header[key]))
        out.write("sequence\t%s\n" % "".join(bases))
        out.write("peaks\t%s\n" % ",".join(peaks))
        for c in "ACGT":
            out.write("samples_%s\t%s\n" % (c, ",".join(samples[c])))


def read_fasta_export(path):
    """Biopython's reading of the trace editor's FASTA export (the file that
    KEST_TRACE_EXPORT=path test_alignment_ui --gtest_filter=TraceEditFormTest.EditSaveExportAndClose keeps)."""
    from Bio import SeqIO
    rec = SeqIO.read(path, "fasta")
    with open(os.path.join(HERE, "biopython_fasta.tsv"), "w") as out:
        out.write("# SeqIO.read(export, 'fasta') of the trace editor's export of run12_edited\n")
        out.write("id\t%s\nsequence\t%s\n" % (rec.id, rec.seq))


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "--fasta":
        read_fasta_export(sys.argv[2])
    else:
        main()
