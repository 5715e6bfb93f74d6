#!/usr/bin/env bash
# IQ-TREE 2's tree files with every support option and their combinations, on the simulated alignment of
# tests/data/splits (aln.phy, 10 taxa x 300 sites), and beside each what DendroPy reads from it
# (dendropy_edges.py: splits, lengths, labels). Needs: apt-get install iqtree python3-dendropy
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../../splits/aln.phy" .
run() {
  local name=$1
  shift
  iqtree2 -s aln.phy -m JC -seed 1 -nt 1 --prefix "$name" -quiet "$@"
  cp "$name.treefile" "$here/$name.treefile"
  /usr/bin/python3 "$here/dendropy_edges.py" "$name.treefile" > "$here/$name.dendropy"
}
run alrt -alrt 1000
run bb -bb 1000
run ufboot -B 1000
run abayes --abayes
run alrt_bb -alrt 1000 -bb 1000
run alrt_abayes --abayes -alrt 1000
run abayes_ufboot --abayes -B 1000
run alrt_abayes_ufboot -alrt 1000 --abayes -B 1000
echo "iqtree $(dpkg-query -W -f='${Version}' iqtree), python3-dendropy $(dpkg-query -W -f='${Version}' python3-dendropy)" > "$here/versions.txt"
