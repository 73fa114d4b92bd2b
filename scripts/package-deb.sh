#!/usr/bin/env bash
# Builds the Debian package of zNT with CPack and checks it: lintian without errors, the
# desktop entry and the AppStream metadata valid, then installs it, starts the installed
# zNT under Xvfb (it must come up in the user's data folder with the delivered table),
# runs the installed zntcli, and removes the package, which must leave no file behind.
# Needs root (or sudo) to install. BUILD_DIR (default build-deb) and XVFB_DISPLAY (e.g.
# :81; default: a free display chosen by Xvfb) may be given. The package is left in
# BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build_dir="${BUILD_DIR:-build-deb}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Debian's hardening flags, all of them, as a package build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all CXXFLAGS LDFLAGS
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
rm -f "$build_dir/CMakeCache.txt"  # the flags are read at the first configuration only
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZNT_BUILD_TESTS=OFF \
  -DZNT_SYSTEM_INSTALL=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build_dir"
rm -f "$build_dir"/znt_*.deb
(cd "$build_dir" && cpack -G DEB)
package="$(ls "$build_dir"/znt_*.deb)"
echo "== $package"
dpkg-deb --info "$package" | sed -n '/Package:/,$p'

echo "== lintian"
lintian --fail-on error "$package"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' znt 2>/dev/null | grep -q "install ok installed"; then
    "${as_root[@]}" apt-get remove --purge -y -qq znt >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== install"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$PWD/$package" >/dev/null
dpkg -L znt | sort > "$work/files"
desktop-file-validate /usr/share/applications/org.example.znt.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.example.znt.metainfo.xml
/usr/bin/zNT --version
/usr/bin/zntcli --version
man -l /usr/share/man/man1/zntcli.1.gz > /dev/null

echo "== start the installed zNT"
if [ -n "${XVFB_DISPLAY:-}" ]; then
  display="$XVFB_DISPLAY"
  Xvfb "$display" -nolisten tcp -screen 0 1280x1024x24 > /dev/null 2>&1 &
  server_pid=$!
  sleep 1
else
  exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null)
  server_pid=$!
  read -r number <&3
  display=":$number"
fi
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" ZNT_ENGINE_CONFIG="$work/engine.cfg"
DISPLAY="$display" QT_QPA_PLATFORM=xcb /usr/bin/zNT > "$work/znt.log" 2>&1 &
znt_pid=$!
window=""
for _ in $(seq 100); do
  window="$(DISPLAY="$display" xdotool search --onlyvisible --pid "$znt_pid" 2>/dev/null | head -1)" || true
  [ -n "$window" ] && break
  kill -0 "$znt_pid" 2>/dev/null || break
  sleep 0.2
done
caption="$(DISPLAY="$display" xdotool getwindowname "$window" 2>/dev/null || true)"
kill "$znt_pid" 2>/dev/null || true
wait "$znt_pid" 2>/dev/null || true
echo "caption: $caption"
if [ -z "$window" ] || [[ "$caption" != *"— $XDG_DATA_HOME/zNT" ]]; then
  echo "the installed zNT did not show its window in the user's data folder" >&2
  cat "$work/znt.log" >&2
  exit 1
fi
cmp "$XDG_DATA_HOME/zNT/zNT.DBF" /usr/share/znt/zNT.DBF
/usr/bin/zntcli dump "$XDG_DATA_HOME/zNT" > /dev/null

echo "== remove"
"${as_root[@]}" apt-get remove --purge -y -qq znt > /dev/null
left=0
while read -r file; do
  # Folders shared with other packages stay; the package's own files must be gone.
  if [ -e "$file" ] && [ ! -d "$file" ]; then echo "left behind: $file" >&2; left=1; fi
done < "$work/files"
[ -d /usr/share/znt ] && { echo "left behind: /usr/share/znt" >&2; left=1; }
[ "$left" -eq 0 ]
echo "== package checked: $package"
