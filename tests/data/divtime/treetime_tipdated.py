#!/usr/bin/python3
"""TreeTime's root-to-tip regression of the ingroup of each tip-dated tree, keeping its root.

Run once: /usr/bin/python3 treetime_tipdated.py > treetime_tipdated.txt
Runs `treetime clock --tree <ingroup> --dates <csv> --keep-root --sequence-length 1000` per tree and prints
"treetime <rate> <root date>" as TreeTime printed them.
"""
import os
import re
import subprocess
import tempfile

lines = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "tipdated.txt")).read().split("\n")
blocks = []
for line in lines:
    if line.startswith("tree "):
        blocks.append({"tree": line[5:], "tips": []})
    elif line.startswith("tip "):
        blocks[-1]["tips"].append(line.split()[1:])
for b in blocks:
    t = b["tree"]
    ingroup = t[1:t.rindex(":0.01,OUT:")] + ";"
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, "in.nwk"), "w").write(ingroup)
        with open(os.path.join(d, "dates.csv"), "w") as f:
            f.write("name,date\n")
            for name, date in b["tips"]:
                f.write("%s,%s\n" % (name, date))
        out = subprocess.run(["treetime", "clock", "--tree", "in.nwk", "--dates", "dates.csv", "--keep-root",
                              "--sequence-length", "1000", "--outdir", "out"], cwd=d, capture_output=True,
                             text=True, check=True).stdout
    rate = re.search(r"--rate:\s*(\S+)", out).group(1)
    root = re.search(r"--- root-date:\s*(\S+)", out).group(1)
    print("treetime", rate, root)
