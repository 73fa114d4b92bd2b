#!/usr/bin/env bash
# Proves that the README's commands set up by themselves what they need: runs them on a
# clean clone of the committed tree with the state a fresh machine has for everything the
# scripts install or generate.
#
#   scripts/check-fresh.sh [--warm-qt] [--keep]
#
# Before the commands run:
# - the locale ru_RU.UTF-8 is removed from the system's locale archive (the Windows build
#   must generate it again);
# - the Windows caches (Qt for Windows, the Wine prefix) are a new empty folder, unless
#   --warm-qt reuses the Qt build of $ZNT_WINDOWS_CACHE (default /var/cache/znt), which
#   saves building Qt again; the Wine prefix is new either way;
# - the clone has no build folder.
# Then it runs scripts/test.sh, scripts/run.sh (the program must come up and keep running
# on the delivered table, on an offscreen display) and scripts/build-windows.sh.
# The Debian packages the scripts install stay installed: removing them would take the
# machine's own tools. Needs root or sudo (the locale archive, apt-get). --keep leaves the
# work folder for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

warm_qt=0
keep=0
for arg in "$@"; do
  case $arg in
    --warm-qt) warm_qt=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: $0 [--warm-qt] [--keep]" >&2; exit 2 ;;
  esac
done

log() { printf '== %s: %s\n' "$(date -u +%H:%M:%S)" "$*"; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

work=$(mktemp -d /var/tmp/znt-fresh.XXXXXX)
cleanup() { if [ $keep -eq 0 ]; then rm -rf "$work"; else log "left $work"; fi; }
trap cleanup EXIT

git clone -q "$repo" "$work/repo"
log "clean clone of $(git -C "$work/repo" rev-parse --short HEAD) in $work/repo"

if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  "${as_root[@]}" localedef --delete-from-archive ru_RU.utf8
  log "removed ru_RU.UTF-8 from the locale archive"
fi
if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "ru_RU.UTF-8 is still there (not from the archive?): not a fresh state" >&2
  exit 1
fi

windows_cache=$work/windows-cache
mkdir -p "$windows_cache"
if [ $warm_qt -eq 1 ]; then
  # Only the finished Qt builds, by link: no Wine prefix, no lock files.
  for qt in "${ZNT_WINDOWS_CACHE:-/var/cache/znt}"/qt-*; do
    [ -d "$qt" ] && ln -s "$qt" "$windows_cache/$(basename "$qt")"
  done
  log "Qt for Windows reused from ${ZNT_WINDOWS_CACHE:-/var/cache/znt}"
fi

cd "$work/repo"
timings=()
step() {
  local name=$1 start=$SECONDS
  shift
  log "$name"
  "$@"
  timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}

# The program must start on the delivered table and stay up: built and asked its version
# first (so that the build is not cut short), then started and ended after 10 s.
run_program() {
  scripts/run.sh --version
  local status=0
  QT_QPA_PLATFORM=offscreen timeout 10 scripts/run.sh || status=$?
  [ $status -eq 124 ] || { echo "zNT ended by itself (exit $status)" >&2; return 1; }
}

step "scripts/test.sh" scripts/test.sh
step "scripts/run.sh" run_program
step "scripts/build-windows.sh" env ZNT_WINDOWS_CACHE="$windows_cache" scripts/build-windows.sh
log "a fresh machine's state passes:"
printf '%s\n' "${timings[@]}"
