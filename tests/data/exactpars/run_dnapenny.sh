#!/bin/sh
# Runs PHYLIP dnapenny on one alignment: run_dnapenny.sh NAME
# Writes NAME.dnapenny.tre (every most parsimonious tree, one per line) and NAME.dnapenny.txt (steps,
# number of trees, seconds). The tree groups are raised to 10000 x 1000 (option H), so no tree is lost.
set -e
name=$1
dir=$(mktemp -d)
awk 'NR==1{print; next} {printf "%-10s%s\n", $1, $2}' "$name.phy" > "$dir/infile"
start=$(date +%s.%N)
( cd "$dir" && printf "H\n10000\nI\n2\nY\n" | phylip dnapenny > /dev/null 2>&1 )
end=$(date +%s.%N)
steps=$(grep -m1 'requires a total of' "$dir/outfile" | awk '{print $NF}')
tr -d '\n' < "$dir/outtree" | tr ';' '\n' | sed 's/\[[^]]*\]//g; /^$/d; s/$/;/' > "$name.dnapenny.tre"
{
  echo "program dnapenny ($(dpkg-query -W -f='${Version}' phylip))"
  echo "settings H 10000 groups, sequential input, no progress, other options default"
  echo "steps $steps"
  echo "trees $(wc -l < "$name.dnapenny.tre")"
  echo "seconds $(echo "$end - $start" | bc)"
} > "$name.dnapenny.txt"
rm -rf "$dir"
