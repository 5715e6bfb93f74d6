#!/usr/bin/env bash
# The parsimony search with the dialog's defaults (SPR, level 1, 10 starting trees, 100 trees kept; through
# the search thread, file read included) beside phangorn's pratchet with its defaults (read.phyDat, then
# pratchet(dat), as its users call it), whole processes timed by /usr/bin/time, paired and alternating:
# per round "before" (the same search without its final round, as it ran before it had one), "after"
# (the default), and pratchet (seed = round). Prints each run and the medians with their ratios to pratchet.
# Run: scripts/build.sh && bench/parsimony_default_vs_pratchet.sh [ALN.phy ...]   (ROUNDS=5; default data:
# tests/data/pars/laura.phy, phangorn's Laurasiatherian, and tests/data/pars/tie50.phy)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_parsimony}"
rounds=${ROUNDS:-5}
[ $# -gt 0 ] || set -- "$root/tests/data/pars/laura.phy" "$root/tests/data/pars/tie50.phy"
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), rounds $rounds"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
for aln in "$@"; do
  out="$(mktemp -d)"
  for r in $(seq 1 "$rounds"); do
    for what in before after pratchet; do
      case $what in
        before) cmd=("$bench" "--default=$aln:before") ;;
        after) cmd=("$bench" "--default=$aln") ;;
        pratchet) cmd=(/usr/bin/Rscript -e "suppressMessages(library(phangorn)); set.seed($r);
          dat <- read.phyDat('$aln', format = 'phylip'); tr <- pratchet(dat, trace = 0);
          cat(sprintf('length %d\n', as.integer(parsimony(tr, dat))))") ;;
      esac
      line=$(/usr/bin/time -f "%e s wall, %M KB" "${cmd[@]}" 2>&1 | tr '\n' ' ')
      echo "$(basename "$aln") round $r $what: $line"
      echo "$line" | grep -o '[0-9.]* s wall' | cut -d' ' -f1 >> "$out/$what"
    done
  done
  p=$(median < "$out/pratchet")
  for what in before after pratchet; do
    m=$(median < "$out/$what")
    echo "$(basename "$aln") $what: median $m s, ratio to pratchet $(awk -v a="$m" -v b="$p" 'BEGIN { printf "%.4f", a / b }')"
  done
  rm -rf "$out"
done
