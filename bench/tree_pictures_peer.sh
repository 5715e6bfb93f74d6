#!/bin/sh
# Tree pictures of large trees beside R ape plot.phylo drawn into png() and pdf() of the same size: random
# trees of 10,000 and 50,000 tips (ape rtree, seed 51), rectangular (phylogram), circle (fan) and radiation
# (unrooted). Kest times layout plus the whole picture into a QImage, the SVG and the PDF export, and a
# plain QPainter loop drawing the same lines and texts; ape times plot.phylo into the device (device opening
# and closing included). Best of three; peak memory is each process's maximum resident set (GNU time).
# FigTree and ETE are not in this machine's Debian release, so they are not run.
# Run from the repository root after scripts/build.sh. PIXELS sets the rows per tip (default 2), TREES the
# trees (default "r10k r50k").
set -e
bin=${BUILD_DIR:-build}/bin/ui_bench_tree_pictures
px=${PIXELS:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Rscript --vanilla -e 'suppressMessages(library(ape)); set.seed(51);
  write.tree(rtree(10000, br = runif), file.path(commandArgs(TRUE)[1], "r10k.nwk"));
  write.tree(rtree(50000, br = runif), file.path(commandArgs(TRUE)[1], "r50k.nwk"))' "$tmp"
for f in ${TREES:-r10k r50k}; do
  for s in rectangular circle radiation; do
    out=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f "peak %M kB" "$bin" "$tmp/$f.nwk" "$px" "$s" 2>"$tmp/err")
    echo "$out	$(grep peak "$tmp/err")"
    size=$(echo "$out" | cut -f4)
    w=${size%x*}; h=${size#*x}
    case $s in rectangular) t=phylogram ;; circle) t=fan ;; radiation) t=unrooted ;; esac
    for dev in png pdf; do
      /usr/bin/time -f "ape peak %M kB" Rscript --vanilla -e 'suppressMessages(library(ape));
        a <- commandArgs(TRUE); tr <- read.tree(a[1]); w <- as.numeric(a[3]); h <- as.numeric(a[4]);
        out <- file.path(a[6], paste0("ape.", a[5])); best <- Inf
        for (i in 1:3) best <- min(best, system.time({
          if (a[5] == "png") png(out, width = w, height = h) else pdf(out, width = w / 72, height = h / 72)
          plot.phylo(tr, type = a[2], cex = 0.6); dev.off() })[["elapsed"]])
        cat(sprintf("%s\tape %s into %s %sx%s\t%.0f ms\n", a[1], a[2], a[5], a[3], a[4], 1000 * best))' \
        "$tmp/$f.nwk" "$t" "$w" "$h" "$dev" "$tmp" 2>&1 | grep -v '^Timing\|^Calls\|^Execution\|^In addition' ||
        echo "$f	ape $t into $dev ${w}x${h}	failed"
    done
  done
done
