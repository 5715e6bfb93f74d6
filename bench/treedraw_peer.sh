#!/bin/sh
# Tree display preparation and layout beside R ape plot.phylo(plot = FALSE) on the same trees: random trees
# of 10,000 and 50,000 tips (ape rtree, seed 51) and a 10,000-tip caterpillar without lengths. Time is the
# best of five runs; peak memory the whole process's maximum resident set (GNU time), reading included.
# Run from the repository root after scripts/build.sh.
set -e
bin=${BUILD_DIR:-build}/bin/bench_treedraw
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Rscript --vanilla -e 'suppressMessages(library(ape)); set.seed(51);
  write.tree(rtree(10000, br = runif), file.path(commandArgs(TRUE)[1], "r10k.nwk"));
  write.tree(rtree(50000, br = runif), file.path(commandArgs(TRUE)[1], "r50k.nwk"));
  cat(paste(c(rep("(", 9999), "t1", paste0(",t", 2:10000, ")")), collapse = ""), ";\n", sep = "",
      file = file.path(commandArgs(TRUE)[1], "cat10k.nwk"))' "$tmp"
for f in r10k r50k cat10k; do
  if [ "$f" = cat10k ]; then styles="curved:topology"; rtype='"phylogram"'; else
    styles="rectangular curved straight circle radiation"; rtype=''; fi
  /usr/bin/time -f "kest peak %M kB" "$bin" "$tmp/$f.nwk" $styles
  for t in phylogram cladogram fan radial; do
    [ "$f" = cat10k ] && [ "$t" != cladogram ] && continue
    /usr/bin/time -f "ape peak %M kB" Rscript --vanilla -e 'suppressMessages(library(ape));
      pdf(NULL); tr <- read.tree(commandArgs(TRUE)[1]); best <- Inf
      for (i in 1:5) best <- min(best, system.time(plot.phylo(tr, type = commandArgs(TRUE)[2], plot = FALSE))[["elapsed"]])
      cat(sprintf("%s\tape %s\t%.1f ms\n", commandArgs(TRUE)[1], commandArgs(TRUE)[2], 1000 * best))' "$tmp/$f.nwk" "$t"
  done
done
