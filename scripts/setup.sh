#!/usr/bin/env bash
# Installs the Debian packages of scripts/deps.txt that are missing. Idempotent; quick when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t pkgs < <(grep -v '^\s*#' "$here/deps.txt" | sed 's/\s.*//' | grep -v '^$')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The desktop entry, the file kinds and their pictures, for this user only (~/.local). Skipped without the
# freedesktop tools, or with KEST_NO_DESKTOP=1; quick and harmless when they are already there.
install_desktop() {
  [ -n "${KEST_NO_DESKTOP:-}" ] && return 0
  command -v xdg-mime >/dev/null && command -v xdg-desktop-menu >/dev/null || return 0
  local res="$here/../resources" tmp icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable"
  tmp="$(mktemp -d)"
  sed "s|@KEST_BIN@|$(cd "$here/.." && pwd)/build/bin/kest|" "$res/desktop/kest.desktop" >"$tmp/kest.desktop"
  mkdir -p "$icons/mimetypes" "$icons/apps"
  cp "$res/images/logo.svg" "$icons/apps/kest.svg"
  local kind
  for kind in data:kst data-session:kdsx tree-session:ktsx alignment-session:kas; do
    cp "$res/pictures/svg/file_${kind#*:}.svg" "$icons/mimetypes/application-x-kest-${kind%%:*}.svg"
  done
  xdg-mime install --mode user --novendor "$res/desktop/kest-mime.xml" >/dev/null 2>&1 || true
  xdg-desktop-menu install --mode user --novendor "$tmp/kest.desktop" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
install_desktop

[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Wait for another installer's lock instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=900 -y -q --no-install-recommends)
$sudo "${apt[@]}" install "${missing[@]}" || { $sudo "${apt[@]}" update && $sudo "${apt[@]}" install "${missing[@]}"; }
