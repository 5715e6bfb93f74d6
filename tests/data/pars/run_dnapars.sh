#!/bin/sh
# Runs PHYLIP dnapars on one alignment: run_dnapars.sh NAME [JUMBLE_SEED JUMBLES]
# Writes NAME.dnapars.tre (first best tree), NAME.dnapars.all.tre (every tree it kept) and NAME.dnapars.txt
# (steps, settings).
set -e
name=$1; seed=$2; times=$3
dir=$(mktemp -d)
awk 'NR==1{print; next} {printf "%-10s%s\n", $1, $2}' "$name.phy" > "$dir/infile"
if [ -n "$seed" ]; then menu="J\n$seed\n$times\nY\n"; else menu="Y\n"; fi
( cd "$dir" && printf "$menu" | phylip dnapars > /dev/null 2>&1 )
steps=$(grep -m1 'requires a total of' "$dir/outfile" | awk '{print $NF}')
ntrees=$(grep -c ';' "$dir/outtree")
awk 'BEGIN{RS=";"} NR==1{gsub(/\n/,""); print $0 ";"}' "$dir/outtree" > "$name.dnapars.tre"
awk 'BEGIN{RS=";"} {gsub(/\n/,""); if ($0 != "") print $0 ";"}' "$dir/outtree" > "$name.dnapars.all.tre"
{
  echo "program dnapars ($(dpkg-query -W -f='${Version}' phylip))"
  if [ -n "$seed" ]; then echo "settings jumble seed $seed times $times, other options default"; else echo "settings default (input order)"; fi
  echo "steps $steps"
  echo "trees $ntrees"
} > "$name.dnapars.txt"
rm -rf "$dir"
