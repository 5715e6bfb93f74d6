#!/bin/sh
# Parsimony search beside PHYLIP dnapars and phangorn pratchet on simulated alignments (fixed seeds), and
# the engine's bootstrap on 1, 2 and 4 workers. Writes its data and peer results to $OUT (default
# build/bench-pars); the engine's figures come from build/bin/bench_parsimony on the same files.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${OUT:-$root/build/bench-pars}"
mkdir -p "$OUT"
cd "$OUT"
/usr/bin/Rscript - <<'R'
suppressMessages(library(phangorn))
sim <- function(name, ntax, nsites, scale, seed) {
  if (file.exists(paste0(name, ".phy"))) return(invisible())
  set.seed(seed)
  tr <- rtree(ntax, rooted = FALSE)
  tr$edge.length <- tr$edge.length * scale
  write.phyDat(simSeq(tr, l = nsites), file = paste0(name, ".phy"), format = "phylip")
}
sim("b100", 100, 10000, 0.06, 100)
sim("b500", 500, 2000, 0.03, 500)
sim("boot", 60, 2000, 0.08, 60)
R
for name in b100 b500; do
  if [ ! -f "$name.dnapars.txt" ]; then
    start=$(date +%s.%N)
    "$root/tests/data/pars/run_dnapars.sh" "$name"
    end=$(date +%s.%N)
    echo "seconds $(echo "$end - $start" | bc)" >> "$name.dnapars.txt"
  fi
  if [ ! -f "$name.pratchet.txt" ]; then
    NAME=$name /usr/bin/Rscript - <<'R'
suppressMessages(library(phangorn))
name <- Sys.getenv("NAME")
dat <- read.phyDat(paste0(name, ".phy"), format = "phylip")
set.seed(7)
t <- system.time(tr <- pratchet(dat, trace = 0))
writeLines(c("settings pratchet defaults (minit=10, maxit=1000, k=10, NNI), seed 7",
             paste("length", parsimony(tr, dat)), paste("seconds", t[["elapsed"]])),
           paste0(name, ".pratchet.txt"))
R
  fi
done
cat b100.dnapars.txt b100.pratchet.txt b500.dnapars.txt b500.pratchet.txt
KEST_PARS_BENCH_DIR="$OUT" "$root/build/bin/bench_parsimony" --benchmark_min_time=0.05 2>&1
