#!/usr/bin/python3
"""Exit 0 when two Newick files hold the same unrooted tree: the same splits, each branch within 1e-6."""
import sys
import dendropy

names = dendropy.TaxonNamespace()
trees = [dendropy.Tree.get(path=p, schema='newick', taxon_namespace=names, rooting='force-unrooted')
         for p in sys.argv[1:3]]
lengths = []
for t in trees:
    t.encode_bipartitions()
    lengths.append({e.bipartition.split_bitmask: e.length or 0.0 for e in t.postorder_edge_iter()
                    if e.bipartition is not None})
a, b = lengths
if set(a) != set(b):
    print('splits differ')
    sys.exit(1)
bad = [k for k in a if abs(a[k] - b[k]) > 1e-6]
if bad:
    print('lengths differ on %d branches' % len(bad))
    sys.exit(1)
