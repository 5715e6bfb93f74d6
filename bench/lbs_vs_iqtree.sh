#!/usr/bin/env bash
# Little-bootstrap ML tree beside the same program's bootstrap (100 replicates) and IQ-TREE 2's -b 100
# (GTR+F+G4), all on the same threads in the same run, on an alignment simulated by phangorn (50 x 50,000 by
# default: TAXA, SITES). Run: bench/lbs_vs_iqtree.sh   (after scripts/build.sh --target bench_ml_boot);
# THREADS=1, REPS=100. ALN=path.phy skips the simulation; INNER="MIN MAX" sets the range of the inner branch
# lengths (default "3e-4 1.5e-3": barely resolved); WORK=dir keeps the alignment and each program's output
# there. With REPS below 100 both standard bootstraps also print the 100-replicate time their run implies:
# wall / (REPS + 1) per tree search (the search on the full data counted as one), times 101. STEPS="iqtree boot
# lbs" chooses the runs and their order (default "lbs boot iqtree", one after the other). UFBOOT=N runs
# IQ-TREE's ultrafast bootstrap (-B N) in place of its standard one. The little bootstraps run with the dialog's
# defaults (start tree NJ/MP, NNI) beside the model; LEVEL=3 or 5 searches them with SPR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
if [ -n "${WORK:-}" ]; then
  work="$WORK"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
read -r inner_min inner_max <<< "${INNER:-3e-4 1.5e-3}"
taxa=${TAXA:-50}
sites=${SITES:-50000}
threads=${THREADS:-1}
reps=${REPS:-100}
if [ -n "${ALN:-}" ]; then
  cp "$ALN" "$work/aln.phy"
else
  (cd "$work" && Rscript - "$taxa" "$sites" "$inner_min" "$inner_max" <<'R' > /dev/null 2>&1)
args <- commandArgs(trailingOnly = TRUE)
n <- as.integer(args[1]); m <- as.integer(args[2])
library(phangorn)
set.seed(95)
tree <- rtree(n, rooted = FALSE, br = function(k) rexp(k, 20))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- runif(sum(inner), as.numeric(args[3]), as.numeric(args[4]))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = m / 4, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
x <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(x), ncol(x)), paste(rownames(x), apply(x, 1, function(r) toupper(paste(r, collapse = ""))))), "aln.phy")
R
fi
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), threads $threads"
implied() {
  [ "$reps" -lt 100 ] && awk -v s="$1" -v r="$reps" \
    'BEGIN { printf ", implied for 100 replicates: %.0f s (%.1f s per tree search, measured on %d + 1)", s / (r + 1) * 101, s / (r + 1), r }'
  return 0
}
lbs() { echo "Kest little bootstraps: $("$bench" --lbs="$work/aln.phy:$threads${LEVEL:+:$LEVEL}" | cut -d, -f1-2)"; }
boot() {
  local out
  out="$("$bench" --boot="$work/aln.phy:$reps:$threads" | cut -d, -f1-2)"
  echo "Kest bootstrap ($reps): $out$(implied "${out%% s*}")"
}
iqtree() {
  mkdir -p "$work/iq" && cp "$work/aln.phy" "$work/iq/"
  local t0 s boot=(-b "$reps")
  [ -n "${UFBOOT:-}" ] && boot=(-B "$UFBOOT")
  t0=$(date +%s.%N)
  (cd "$work/iq" && iqtree2 -s aln.phy -m GTR+F+G4 "${boot[@]}" -T "$threads" --seed 1 -redo -quiet > /dev/null)
  s=$(echo "$(date +%s.%N) - $t0" | bc)
  if [ -n "${UFBOOT:-}" ]; then
    echo "IQ-TREE 2 -B $UFBOOT: $s s"
  else
    echo "IQ-TREE 2 -b $reps: $s s$(implied "$s")"
  fi
}
# PARALLEL=1 runs the three side by side (3 x THREADS threads), each timed on its own.
if [ -n "${PARALLEL:-}" ]; then
  lbs > "$work/lbs.txt" & boot > "$work/boot.txt" & iqtree > "$work/iq.txt" &
  wait
  cat "$work/lbs.txt" "$work/boot.txt" "$work/iq.txt"
else
  for step in ${STEPS:-lbs boot iqtree}; do
    case "$step" in
      lbs | boot | iqtree) "$step" ;;
      *) echo "unknown step: $step" >&2; exit 2 ;;
    esac
  done
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
