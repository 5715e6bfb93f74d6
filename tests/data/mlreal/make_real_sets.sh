#!/usr/bin/env bash
# Real alignments of 40+ taxa from Debian packages, as sequential PHYLIP, and IQ-TREE 2's default search on
# each under GTR+G4 (8 threads, seed 1): its final log likelihood, its wall time and its tree, stored beside
# the alignments in iqtree_default.tsv and <set>.iqtree.nwk. The tests read only the stored files.
#   laurasiatherian.phy: phangorn's Laurasiatherian (r-cran-phangorn; 47 mammals x 3,179 sites).
#   sceloporus.phy: the spiny-lizard mtDNA of Leache and Mulcahy 2007 (mrbayes package, examples/sceloporus.nex;
#     123 x 1,606).
#   hymenoptera.phy: the DNA part (sites 354-5,449) of the Hymenoptera matrix of Ronquist et al. 2012 (mrbayes
#     package, examples/hymfossil.nex), the taxa that have DNA (fossils without DNA left out).
# Needs: apt-get install r-cran-phangorn iqtree; apt-get download mrbayes (only its example files are read).
# Run: tests/data/mlreal/make_real_sets.sh   (THREADS=1: IQ-TREE on one thread; the stored rows of Sceloporus
# and Hymenoptera are from one thread: on 8 threads of a machine loaded 60-70 it had not left its initial
# candidate trees after 35 minutes)
set -euo pipefail
threads=${THREADS:-8}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
Rscript -e 'suppressMessages(library(phangorn)); data(Laurasiatherian);
  x <- as.character(Laurasiatherian); n <- rownames(x);
  con <- file(commandArgs(TRUE)[1], "w");
  cat(nrow(x), ncol(x), "\n", file = con);
  for (i in seq_len(nrow(x))) cat(n[i], " ", toupper(paste(x[i, ], collapse = "")), "\n", sep = "", file = con);
  close(con)' "$here/laurasiatherian.phy"
(cd "$work" && apt-get download mrbayes > /dev/null 2>&1 && dpkg -x mrbayes_*.deb x)
ex="$work/x/usr/share/doc/mrbayes/examples"
/usr/bin/python3 - "$ex" "$here" <<'PY'
import re, sys
ex, here = sys.argv[1], sys.argv[2]

def matrix(path):
    """Rows of a NEXUS DATA block's matrix as lists of characters (interleaved blocks joined, comments
    dropped); a polymorphic set such as {01} or (AG) is one character."""
    text = re.sub(r"\[[^\]]*\]", "", open(path).read())
    body = re.search(r"matrix(.*?);", text, re.I | re.S).group(1)
    rows, order = {}, []
    for line in body.splitlines():
        parts = line.split(None, 1)
        if len(parts) < 2:
            continue
        name = parts[0]
        if name not in rows:
            order.append(name)
            rows[name] = []
        rows[name] += re.findall(r"\{[^}]*\}|\([^)]*\)|\S", parts[1])
    return order, rows

def write(path, order, rows):
    with open(path, "w") as out:
        out.write("%d %d\n" % (len(order), len(rows[order[0]])))
        for n in order:
            out.write("%s %s\n" % (n, "".join(rows[n]).upper()))

order, rows = matrix(ex + "/sceloporus.nex")
write(here + "/sceloporus.phy", order, rows)
order, rows = matrix(ex + "/hymfossil.nex")
dna = {n: rows[n][353:5449] for n in order}
keep = [n for n in order if any(c.upper() in "ACGT" for c in dna[n])]
write(here + "/hymenoptera.phy", keep, dna)
PY
{
  echo -e "set\ttaxa\tsites\tlnL\tseconds\tcommand"
  for set in laurasiatherian sceloporus hymenoptera; do
    aln="$here/$set.phy"
    t0=$(date +%s.%N)
    iqtree2 -s "$aln" -m GTR+G4 -T "$threads" --seed 1 -redo -quiet -pre "$work/$set" > /dev/null
    t1=$(date +%s.%N)
    lnl=$(grep -m1 'Log-likelihood of the tree:' "$work/$set.iqtree" | awk '{print $5}')
    cp "$work/$set.treefile" "$here/$set.iqtree.nwk"
    read -r taxa sites < <(head -1 "$aln")
    echo -e "$set\t$taxa\t$sites\t$lnl\t$(echo "$t1 - $t0" | bc)\tiqtree2 -s $set.phy -m GTR+G4 -T $threads --seed 1 ($(iqtree2 --version | head -1 | awk '{print $4}'))"
  done
} > "$here/iqtree_default.tsv"
cat "$here/iqtree_default.tsv"
