#!/bin/sh
# clustalw 2.1's pairwise stage alone on every simulated set (both settings passes): its printed percent
# identity of each pair (an integer, truncated) kept as peer/NAME.pP.scores ("i j identity" a line); the
# commands go to peer/PAIRWISE_COMMANDS.txt. Usage: tests/data/clustalw/run_peer_pairwise.sh (needs clustalw)
set -e
cd "$(dirname "$0")"
: > peer/PAIRWISE_COMMANDS.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in sets/*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  case "$name" in
    dna*) common="-TYPE=DNA -PWGAPOPEN=15 -PWGAPEXT=6.66 -TRANSWEIGHT=0.5" pw1="-PWDNAMATRIX=IUB" pw2="-PWDNAMATRIX=CLUSTALW" ;;
    *) common="-TYPE=PROTEIN -PWGAPOPEN=10 -PWGAPEXT=0.1" pw1="-PWMATRIX=GONNET" pw2="-PWMATRIX=BLOSUM" ;;
  esac
  for pass in 1 2; do
    if [ $pass = 1 ]; then pw=$pw1; else pw=$pw2; fi
    cp "$f" "$work/x.fa"
    cmd="clustalw -INFILE=x.fa -NEWTREE=x.dnd $common $pw"
    (cd "$work" && $cmd) |
      sed -n 's/^Sequences (\([0-9]*\):\([0-9]*\)) Aligned\. Score: *\([0-9-]*\).*/\1 \2 \3/p' > "peer/$name.p$pass.scores"
    echo "$name.p$pass: $cmd" >> peer/PAIRWISE_COMMANDS.txt
  done
done
