#!/bin/sh
# Aligns every simulated set with Debian's clustalw 2.1 (two settings passes) and keeps its alignment and
# guide tree beside the set; the commands are written to peer/COMMANDS.txt with the version.
# Usage: tests/data/clustalw/run_peer.sh   (run from anywhere; needs clustalw; regenerate sets first with
#        /usr/bin/python3 simulate_sets.py sets)
set -e
cd "$(dirname "$0")"
mkdir -p peer
: > peer/COMMANDS.txt
clustalw -help 2>/dev/null | grep -m1 -i "clustal" >> peer/COMMANDS.txt || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in sets/*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  case "$name" in
    dna*) common="-TYPE=DNA -PWGAPOPEN=15 -PWGAPEXT=6.66 -GAPOPEN=15 -GAPEXT=6.66 -TRANSWEIGHT=0.5 -MAXDIV=30 -GAPDIST=4"
          pass1="-PWDNAMATRIX=IUB -DNAMATRIX=IUB"
          pass2="-PWDNAMATRIX=CLUSTALW -DNAMATRIX=CLUSTALW -NEGATIVE -ENDGAPS -NOPGAP -NOHGAP" ;;
    *) common="-TYPE=PROTEIN -PWGAPOPEN=10 -PWGAPEXT=0.1 -GAPOPEN=10 -GAPEXT=0.2 -MAXDIV=30 -GAPDIST=4"
       pass1="-PWMATRIX=GONNET -MATRIX=GONNET"
       pass2="-PWMATRIX=BLOSUM -MATRIX=BLOSUM -NEGATIVE -ENDGAPS -NOPGAP -NOHGAP" ;;
  esac
  for pass in 1 2; do
    if [ $pass = 1 ]; then extra=$pass1; else extra=$pass2; fi
    cp "$f" "$work/x.fa"
    cmd="clustalw -INFILE=x.fa -ALIGN -OUTPUT=FASTA -OUTORDER=INPUT -OUTFILE=x.out.fa -NEWTREE=x.dnd $common $extra"
    (cd "$work" && $cmd > /dev/null)
    cp "$work/x.out.fa" "peer/$name.p$pass.fa"
    cp "$work/x.dnd" "peer/$name.p$pass.dnd"
    echo "$name.p$pass: $cmd" >> peer/COMMANDS.txt
  done
done
