#!/bin/sh
# Tree display preparation and layout beside R ape plot.phylo(plot = FALSE) on the same trees: random trees
# of 10,000 and 50,000 tips (ape rtree, seed 51) and caterpillars of 10,000 and 20,000 tips without lengths (the Newick reader takes 20,000 levels)
# (every topology style beside ape's cladogram and fan). Time is the
# best of five runs; peak memory the whole process's maximum resident set (GNU time), reading included.
# Kest starts with the program's heap (huge pages where the system gives them on request); SMALL_PAGES=1
# leaves the heap as the system sets it. BEFORE_DIR names the build of an earlier commit to run beside
# this one on each tree, for before and after in one run. Each Kest run also times the tree explorer's road
# (--box: a tree box takes the tree list and prepares it, then lays the tree out), which is what a user who
# opens a tree file waits for before the drawing. ROUNDS repeats the whole (default 1), for the best of
# several paired rounds. Run from the repository root after scripts/build.sh.
set -e
bin=${BUILD_DIR:-build}/bin/bench_treedraw
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Rscript --vanilla -e 'suppressMessages(library(ape)); set.seed(51);
  write.tree(rtree(10000, br = runif), file.path(commandArgs(TRUE)[1], "r10k.nwk"));
  write.tree(rtree(50000, br = runif), file.path(commandArgs(TRUE)[1], "r50k.nwk"));
  cat(paste(c(rep("(", 9999), "t1", paste0(",t", 2:10000, ")")), collapse = ""), ";\n", sep = "",
      file = file.path(commandArgs(TRUE)[1], "cat10k.nwk"))
  cat(paste(c(rep("(", 19999), "t1", paste0(",t", 2:20000, ")")), collapse = ""), ";\n", sep = "",
      file = file.path(commandArgs(TRUE)[1], "cat20k.nwk"))' "$tmp"
echo "nproc $(nproc); $(uptime)"
for round in $(seq "${ROUNDS:-1}"); do
  echo "round $round"
  for f in r10k r50k cat10k cat20k; do
    case $f in
      cat*) styles="rectangular:topology curved:topology straight:topology circle:topology" ;;
      *) styles="rectangular curved straight circle radiation" ;;
    esac
    if [ -n "$BEFORE_DIR" ]; then
      /usr/bin/time -f "kest before peak %M kB" "$BEFORE_DIR/bin/bench_treedraw" "$tmp/$f.nwk" $styles \
        ${SMALL_PAGES:+--small-pages} | sed 's/^/before /'
    fi
    /usr/bin/time -f "kest peak %M kB" "$bin" "$tmp/$f.nwk" $styles ${SMALL_PAGES:+--small-pages}
    for b in ${BEFORE_DIR:+"$BEFORE_DIR"} ${BUILD_DIR:-build}; do
      [ "$b" = "$BEFORE_DIR" ] && tag="before " || tag=""
      "$b/bin/bench_treedraw" "$tmp/$f.nwk" $styles --box ${SMALL_PAGES:+--small-pages} | sed "s/^/$tag/"
    done
    for t in phylogram cladogram fan radial; do
      case $f in cat*) [ "$t" = cladogram ] || [ "$t" = fan ] || continue ;; esac
      /usr/bin/time -f "ape peak %M kB" Rscript --vanilla -e 'suppressMessages(library(ape));
        pdf(NULL); tr <- read.tree(commandArgs(TRUE)[1]); best <- Inf
        for (i in 1:5) best <- min(best, system.time(plot.phylo(tr, type = commandArgs(TRUE)[2], plot = FALSE))[["elapsed"]])
        cat(sprintf("%s\tape %s\t%.1f ms\n", commandArgs(TRUE)[1], commandArgs(TRUE)[2], 1000 * best))' "$tmp/$f.nwk" "$t" ||
        echo "$f ape $t failed"
    done
  done
done
echo "$(uptime)"
