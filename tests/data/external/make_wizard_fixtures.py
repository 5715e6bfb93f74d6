#!/usr/bin/python3
"""The external-tool wizard's fixtures, made from the simulated 12-taxon alignment iqtree12.nex (seed 87):
    cd tests/data/external && /usr/bin/python3 make_wizard_fixtures.py
wizard12.fas: the same rows as FASTA. wizard_codons.fas: its first 300 sites (100 codons), with stop codons
turned into "AAA". wizard_superset.nwk: the direct run's tree with a thirteenth taxon "X99" grafted on in a
clade with a named internal label and support values, for the tree loader's pruning. wizard_codons2.fas: two of the coding rows.
wizard_gappy.fas: three coding rows in which every codon has a gap in one of them.
"""
import re

rows = []
with open('iqtree12.nex') as f:
    for line in f:
        m = re.match(r'\s+(T\d\d) ([ACGT]+)$', line)
        if m:
            rows.append((m.group(1), m.group(2)))

with open('wizard12.fas', 'w') as f:
    for name, row in rows:
        f.write('>%s\n%s\n' % (name, row))

stops = {'TAA', 'TAG', 'TGA'}
with open('wizard_codons.fas', 'w') as f:
    for name, row in rows:
        codons = [row[i:i + 3] for i in range(0, 300, 3)]
        f.write('>%s\n%s\n' % (name, ''.join('AAA' if c in stops else c for c in codons)))

with open('iqtree12_direct.treefile') as f:
    tree = f.read().strip()
with open('wizard_superset.nwk', 'w') as f:
    # The new clade carries a named label besides its support: the pruning loses such labels.
    f.write(tree.replace('(T00:0.0619508866,', "((X99:0.05,T00:0.0619508866)'clade_x'77:0.01,", 1) + '\n')

coding = []
with open('wizard_codons.fas') as f:
    lines = f.read().split()
    coding = list(zip(lines[0::2], lines[1::2]))
with open('wizard_codons2.fas', 'w') as f:
    for name, row in coding[:2]:
        f.write('%s\n%s\n' % (name, row))
with open('wizard_gappy.fas', 'w') as f:
    for k, (name, row) in enumerate(coding[:3]):
        row = list(row[:30])
        for c in range(k, 10, 3):
            row[3 * c] = '-'
        f.write('%s\n%s\n' % (name, ''.join(row)))
