#!/usr/bin/python3
"""Simulates the 12-taxon alignment (seed 87) and records Debian's iqtree2 (2.0.7) on it, run directly:
    cd tests/data/external && /usr/bin/python3 make_iqtree_fixtures.py
Writes iqtree12.nex (input), iqtree12_direct.treefile and iqtree12_direct.iqtree (the direct run's output).
"""
import os, random, shutil, subprocess, tempfile

r = random.Random(87)
sites = 400
taxa = ['T%02d' % i for i in range(12)]

def evolve(seq, length):
    out = list(seq)
    for i in range(len(out)):
        if r.random() < length:
            out[i] = r.choice('ACGT')
    return out

# A random rooted tree grown by splitting leaves; each branch mutates sites with its length as chance.
root = [r.choice('ACGT') for _ in range(sites)]
leaves = [root]
while len(leaves) < len(taxa):
    parent = leaves.pop(r.randrange(len(leaves)))
    leaves.append(evolve(parent, r.uniform(0.02, 0.15)))
    leaves.append(evolve(parent, r.uniform(0.02, 0.15)))
rows = [''.join(evolve(s, 0.03)) for s in leaves]

with open('iqtree12.nex', 'w') as f:
    f.write('#NEXUS\nbegin data;\n  dimensions ntax=%d nchar=%d;\n  format datatype=dna missing=? gap=-;\n  matrix\n'
            % (len(taxa), sites))
    for name, row in zip(taxa, rows):
        f.write('    %s %s\n' % (name, row))
    f.write('  ;\nend;\n')

tmp = tempfile.mkdtemp()
shutil.copy('iqtree12.nex', tmp)
subprocess.run(['iqtree2', '-s', 'iqtree12.nex', '-pre', 'direct', '-bb', '1000', '-seed', '1', '-nt', '1',
                '-m', 'HKY+G'], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
shutil.copy(os.path.join(tmp, 'direct.treefile'), 'iqtree12_direct.treefile')
shutil.copy(os.path.join(tmp, 'direct.iqtree'), 'iqtree12_direct.iqtree')
shutil.rmtree(tmp)
