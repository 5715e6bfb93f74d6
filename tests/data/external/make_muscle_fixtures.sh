#!/bin/sh
# Records what Debian's muscle (5.1) writes: its progress output and its logs of a good and a failed run.
# Run from this folder: sh make_muscle_fixtures.sh
set -e
tmp=$(mktemp -d)
/usr/bin/python3 - "$tmp/in.fa" <<'PY'
import random, sys
r = random.Random(87)
root = ''.join(r.choice('ACGT') for _ in range(120))
with open(sys.argv[1], 'w') as f:
    for i in range(6):
        s = list(root)
        for _ in range(12):
            s[r.randrange(len(s))] = r.choice('ACGT')
        if i % 2:
            del s[r.randrange(len(s))]
        f.write('>TX%d\n%s\n' % (i, ''.join(s)))
PY
cp "$tmp/in.fa" muscle5_input.fa
(cd "$tmp" && muscle -align in.fa -output out.fa -log good.log -threads 1 > progress.txt 2>&1)
(cd "$tmp" && muscle -align missing.fa -output none.fa -log fatal.log -threads 1 > /dev/null 2>&1) || true
tr '\r' '\n' < "$tmp/progress.txt" | grep '%' > muscle5_progress.txt
cp "$tmp/good.log" muscle5_good.log
cp "$tmp/fatal.log" muscle5_fatal.log
rm -rf "$tmp"
