#!/bin/sh
# A stand-in for an older MUSCLE: keeps its arguments one per line in $FAKE_ARGV_FILE, writes the input
# records in reverse order without the records that hold only gaps, and ends its log with "Finished".
if [ "$1" = "-version" ]; then echo "MUSCLE v3.8.31"; exit 0; fi
: > "${FAKE_ARGV_FILE:-/dev/null}"
for a in "$@"; do printf '%s\n' "$a" >> "${FAKE_ARGV_FILE:-/dev/null}"; done
in=; out=; log=
while [ $# -gt 0 ]; do
  case "$1" in
    -in) in=$2; shift ;;
    -out) out=$2; shift ;;
    -log) log=$2; shift ;;
  esac
  shift
done
echo "00:00:00      2 MB(0%)  Iter   1  100.00%  K-mer dist pass 1"
awk '/^>/ { n++; name[n] = $0; next } { seq[n] = seq[n] $0 }
     END { for (i = n; i >= 1; i--) { s = seq[i]; t = s; gsub(/-/, "", t); if (t == "") continue;
           print name[i]; print s } }' "$in" > "$out"
printf 'MUSCLE v3.8.31\nStarted\nFinished\n' > "$log"
exit 0
