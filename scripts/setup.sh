#!/usr/bin/env bash
# Installs the Debian packages of scripts/deps.txt that are missing. Idempotent; quick when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t pkgs < <(grep -v '^\s*#' "$here/deps.txt" | sed 's/\s.*//' | grep -v '^$')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Wait for another installer's lock instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=900 -y -q --no-install-recommends)
$sudo "${apt[@]}" install "${missing[@]}" || { $sudo "${apt[@]}" update && $sudo "${apt[@]}" install "${missing[@]}"; }
