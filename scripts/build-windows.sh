#!/usr/bin/env bash
# Builds zNT for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   scripts/build-windows.sh [--qt-only] [--no-tests]
#
# 1. Installs the Debian packages it needs (MinGW-w64, Wine, NSIS, zip, Xvfb, ...).
# 2. Builds Qt for Windows from Debian's own qt6-base source, once, into a cache outside
#    the work tree: $ZNT_WINDOWS_CACHE (default /var/cache/znt)/qt-<version>-<hash>, the
#    hash covering every setting of that build. A cache that exists is reused; the build
#    runs in a temporary folder and is moved into place only when complete.
#    QCustomPlot (the engineer's plot) is built the same way from Debian's qcustomplot
#    source against that Qt, into qcustomplot-<version>-<hash> beside it.
# 3. Cross-builds GoogleTest (from libgtest-dev's source), zNT.exe, zntcli.exe and the test
#    programs into $BUILD_DIR (default build-windows).
# 4. Runs the suite under Wine (a prefix kept in the cache folder, or $ZNT_WINE_PREFIX) on a
#    private Xvfb display, checks that zntcli.exe calc writes
#    the same table as the Linux build, and installs and uninstalls the installer silently.
# 5. Writes $BUILD_DIR/zNT-<version>-windows-x64.zip and $BUILD_DIR/zNT-<version>-setup.exe.
#
# --qt-only stops after step 2; --no-tests builds and checks the packages without the suite.
# JOBS (default 8) limits parallel compiles and tests; ZNT_WINDOWS_DISPLAY names the Xvfb
# display to use (default: a free one); LINUX_BUILD_DIR (default build-test, as
# scripts/test.sh) holds the Linux zntcli that the table comparison runs (built when missing).
# Runs as root or through sudo (apt-get; the cache folder), like scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

qt_only=0
run_tests=1
for arg in "$@"; do
  case $arg in
    --qt-only) qt_only=1 ;;
    --no-tests) run_tests=0 ;;
    *) echo "usage: $0 [--qt-only] [--no-tests]" >&2; exit 2 ;;
  esac
done

jobs=${JOBS:-8}
build_dir=$repo/${BUILD_DIR:-build-windows}
cache_root=${ZNT_WINDOWS_CACHE:-/var/cache/znt}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32

log() { printf '== %s: %s\n' "$(date -u +%H:%M:%S)" "$*"; }

# --- 1. packages --------------------------------------------------------------------------
install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix cmake ninja-build build-essential
    qt6-base-dev qt6-base-dev-tools libgtest-dev libboost-math-dev nlohmann-json3-dev libxxhash-dev
    libqcustomplot-dev dpkg-dev
    wine wine64 xvfb xauth fonts-dejavu-core
    nsis zip unzip locales
  )
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  log "installing ${missing[*]}"
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 \
    install -y -qq --no-install-recommends "${missing[@]}"
}

# The suite runs in the users' locale, ru_RU.UTF-8: without it Wine falls back to a code
# page that cannot hold the Cyrillic file names of the tests. A fresh machine has only C and
# C.UTF-8, so the locale is generated here (kept in /etc/locale.gen, so that a later
# locale-gen keeps it too) whenever the system does not have it.
russian_locale=ru_RU.UTF-8
has_russian_locale() { locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; }
ensure_russian_locale() {
  has_russian_locale && return
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  log "generating the locale $russian_locale"
  if grep -qE '^#? *ru_RU\.UTF-8 UTF-8' /etc/locale.gen; then
    "${as_root[@]}" sed -i -E 's/^# *(ru_RU\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  else
    echo "ru_RU.UTF-8 UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen --keep-existing >/dev/null
  has_russian_locale || { echo "the locale $russian_locale could not be generated" >&2; exit 1; }
}

# --- 2. Qt for Windows --------------------------------------------------------------------
# Debian's qt6-base of the same version as the host Qt, whose moc, rcc and uic the cross
# build uses (QT_HOST_PATH). Only what zNT and its tests need: Core, Gui, Widgets, Test,
# PrintSupport (printing, the report's preview and the plot library) and the windows and
# offscreen platform plugins, shared (the DLLs go beside the programs).
# The repacked source has no wintab, hence tabletevent off; Direct2D must stay on, or
# qwindows.dll does not link.
qt_version=  # of the host's qt6-base-dev, read once the packages are installed
qt_cmake_args=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_icu=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
  -DFEATURE_direct2d=ON
)

# Unpacks Debian's source package `wanted` (name=version) into the folder `work`. The source
# comes through an apt configuration of our own, so the machine's sources, lists and caches
# stay untouched.
fetch_debian_source() {
  local work=$1 wanted=$2
  local codename apt="$work/apt"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  cat >"$apt/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  local apt_opts=(
    -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
    -o APT::Sandbox::User=root
  )
  apt-get "${apt_opts[@]}" update -qq
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$wanted")
}

qt_settings_hash() {
  {
    echo "qt6-base $qt_version"
    printf '%s\n' "${qt_cmake_args[@]}"
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    cat "$toolchain"
  } | sha256sum | cut -c1-16
}

build_qt() {
  local prefix=$1 work source
  mkdir -p "$cache_root"
  work=$(mktemp -d "$cache_root/.qt-build.XXXXXX")
  # A killed build leaves only this temporary folder, never a half cache.
  trap 'rm -rf "$work"' EXIT
  log "building Qt $qt_version for Windows into $prefix (temporary folder $work)"

  fetch_debian_source "$work" "qt6-base=$qt_version"
  source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
  [ -n "$source" ] || { echo "qt6-base source not unpacked" >&2; exit 1; }

  local start=$SECONDS
  cmake -S "$source" -B "$work/build" "${qt_cmake_args[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/configure.log" ||
    { tail -50 "$work/configure.log"; exit 1; }
  log "Qt configured in $((SECONDS - start)) s"
  start=$SECONDS
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" ||
    { tail -50 "$work/build.log"; exit 1; }
  log "Qt built in $((SECONDS - start)) s"
  DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
  cp "$work/configure.log" "$work/stage$prefix/znt-configure.log"
  # Qt's licence texts and Debian's record of whose code is in it, for the packages.
  cp -r "$source/LICENSES" "$work/stage$prefix/licenses"
  cp "$source/debian/copyright" "$work/stage$prefix/licenses/debian-copyright.txt"
  # The rename is atomic: the cache folder appears complete or not at all.
  mv -T "$work/stage$prefix" "$prefix"
  rm -rf "$work"
  trap - EXIT
}

ensure_qt() {
  qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  qt_prefix=$cache_root/qt-${qt_version%%+*}-$(qt_settings_hash)
  if [ -d "$qt_prefix" ]; then
    log "Qt for Windows from the cache: $qt_prefix"
    return
  fi
  mkdir -p "$cache_root"
  # One build per settings hash even when two runs start together.
  exec 9>"$qt_prefix.lock"
  flock 9
  [ -d "$qt_prefix" ] || build_qt "$qt_prefix"
  flock -u 9
}

# QCustomPlot for Windows: Debian's qcustomplot source of the host package's version, built
# with its own CMake files against the Qt above, shared (its DLL goes beside the programs).
qcp_version=
qcp_cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DUSE_QT_VERSION=6)

qcp_settings_hash() {
  {
    echo "qcustomplot $qcp_version"
    echo "$qt_prefix"
    printf '%s\n' "${qcp_cmake_args[@]}"
    cat "$toolchain"
  } | sha256sum | cut -c1-16
}

build_qcustomplot() {
  local prefix=$1 work source
  work=$(mktemp -d "$cache_root/.qcustomplot-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  log "building QCustomPlot $qcp_version for Windows into $prefix"
  fetch_debian_source "$work" "qcustomplot=$qcp_version"
  source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qcustomplot-*' | head -1)
  [ -n "$source" ] || { echo "qcustomplot source not unpacked" >&2; exit 1; }
  cmake -S "$source" -B "$work/build" "${qcp_cmake_args[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZNT_WINDOWS_PREFIXES="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/configure.log" ||
    { tail -50 "$work/configure.log"; exit 1; }
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" ||
    { tail -50 "$work/build.log"; exit 1; }
  DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
  # Its licence and Debian's record of it, for the packages.
  mkdir -p "$work/stage$prefix/licenses"
  cp "$source/debian/copyright" "$work/stage$prefix/licenses/qcustomplot.txt"
  mv -T "$work/stage$prefix" "$prefix"
  rm -rf "$work"
  trap - EXIT
}

ensure_qcustomplot() {
  qcp_version=$(dpkg-query -W -f='${Version}' libqcustomplot-dev)
  qcp_prefix=$cache_root/qcustomplot-${qcp_version%%+*}-$(qcp_settings_hash)
  if [ -d "$qcp_prefix" ]; then
    log "QCustomPlot for Windows from the cache: $qcp_prefix"
    return
  fi
  exec 9>"$qcp_prefix.lock"
  flock 9
  [ -d "$qcp_prefix" ] || build_qcustomplot "$qcp_prefix"
  flock -u 9
}

install_packages
ensure_russian_locale
ensure_qt
ensure_qcustomplot
[ $qt_only -eq 1 ] && exit 0

# --- 3. GoogleTest and zNT ----------------------------------------------------------------
mkdir -p "$build_dir"
gtest_prefix=$build_dir/googletest
build_googletest() {
  [ -f "$gtest_prefix/.complete" ] && return
  log "cross-building GoogleTest from /usr/src/googletest"
  rm -rf "$gtest_prefix" "$build_dir/googletest-build"
  cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$build_dir/googletest-build" --parallel "$jobs" >/dev/null
  cmake --install "$build_dir/googletest-build" >/dev/null
  touch "$gtest_prefix/.complete"
}

# Boost (Math), nlohmann-json and xxHash (used header-only) need no build: the cross build
# takes Debian's own copies of those, through a prefix of links that holds nothing else of
# the build machine.
header_prefix=$build_dir/header-only
make_header_prefix() {
  rm -rf "$header_prefix"
  mkdir -p "$header_prefix/include" "$header_prefix/share/cmake"
  ln -s /usr/include/boost "$header_prefix/include/boost"
  ln -s /usr/include/nlohmann "$header_prefix/include/nlohmann"
  ln -s /usr/include/xxhash.h "$header_prefix/include/xxhash.h"
  # A copy, not a link: the package's files find the headers relative to where they lie.
  cp -r /usr/share/cmake/nlohmann_json "$header_prefix/share/cmake/"
}

znt_build=$build_dir/znt
bin=$znt_build/bin
wine_run=$build_dir/wine-run
build_znt() {
  log "cross-building zNT into $znt_build"
  local tests=ON
  [ $run_tests -eq 1 ] || tests=OFF
  # Tests are listed when ctest runs (PRE_TEST), so the build itself never starts Wine.
  cmake -S "$repo" -B "$znt_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZNT_WINDOWS_PREFIXES="$qt_prefix;$qcp_prefix;$gtest_prefix;$header_prefix" \
    -DBoost_NO_BOOST_CMAKE=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DZNT_WERROR=ON -DZNT_BUILD_TESTS=$tests \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
  cmake --build "$znt_build" --parallel "$jobs"
}

# The DLLs a Windows program or DLL imports, found in Qt's or MinGW's folders (system DLLs
# are not found there and stay out).
dll_folders=()
imported_dlls() {
  "$triplet-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
find_dll() {
  local folder
  for folder in "${dll_folders[@]}"; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return; }
  done
  return 0
}
# Copies the DLLs that these files need, directly or through each other, into `target`.
copy_needed_dlls() {
  local target=$1 file dll found
  shift
  local pending=("$@") seen=" "
  while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(imported_dlls "$file"); do
      case $seen in *" $dll "*) continue ;; esac
      seen+="$dll "
      found=$(find_dll "$dll")
      [ -n "$found" ] || continue
      cp -u "$found" "$target/"
      pending+=("$found")
    done
  done
}

# The plugins every Windows program of Qt needs, in the folders Qt looks for beside it.
copy_qt_plugins() {
  local target=$1
  shift
  local plugin
  for plugin in "$@"; do
    mkdir -p "$target/$(dirname "$plugin")"
    cp -u "$qt_prefix/plugins/$plugin" "$target/$plugin"
  done
}

deploy_into_bin() {
  dll_folders=("$qt_prefix/bin" "$qcp_prefix/bin" "$qcp_prefix/lib" "$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")"
    "/usr/$triplet/lib")
  copy_qt_plugins "$bin" platforms/qwindows.dll platforms/qoffscreen.dll \
    styles/qwindowsvistastyle.dll
  copy_needed_dlls "$bin" "$bin"/*.exe "$bin"/zntcli-*.dll "$bin"/platforms/*.dll \
    "$bin"/styles/*.dll
}


# --- 4. Wine on a private display ---------------------------------------------------------
# The prefix lives beside the Qt cache and is kept between runs: that saves its set-up. It
# is made in the users' locale: a prefix made in the C locale keeps an English user locale
# in its registry, and the grid tests, which need the Russian decimal comma, then skip.
# One run at a time uses it: the single-instance tests share its markers.
wine_prefix=${ZNT_WINE_PREFIX:-$cache_root/wine-prefix-ru_RU}
xvfb_pid=
wine_started=0
stop_wine() {
  if [ $wine_started -eq 1 ]; then WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
start_wine() {
  mkdir -p "$(dirname "$wine_prefix")"
  exec 8>"$wine_prefix.lock"
  flock 8
  trap stop_wine EXIT
  local display=${ZNT_WINDOWS_DISPLAY:-}
  if [ -n "$display" ]; then
    Xvfb "$display" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1  # a display that is taken ends the server at once
  else
    # -displayfd: the server takes a free display and writes its number.
    local number_file=$build_dir/xvfb-display
    : >"$number_file"
    Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$number_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
    display=:$(head -1 "$number_file")
  fi
  [ "$display" != ":" ] && kill -0 "$xvfb_pid" || { echo "Xvfb did not start" >&2; exit 1; }
  cat >"$wine_run" <<WRAPPER
#!/bin/sh
# Runs a Windows program of this build under its Wine prefix (made by build-windows.sh).
WINEPREFIX='$wine_prefix' DISPLAY=\${ZNT_WINE_DISPLAY:-$display} exec '$repo/scripts/wine-run.sh' "\$@"
WRAPPER
  chmod +x "$wine_run"
  export WINEPREFIX=$wine_prefix DISPLAY=$display
  log "Wine prefix $wine_prefix on display $display"
  wine_started=1
  # One persistent server for every program of the run, instead of one start per test.
  mkdir -p "$wine_prefix"
  LC_ALL=$russian_locale wineserver -p
  LC_ALL=$russian_locale WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' wineboot -i \
    >/dev/null 2>&1
}

# --- 5. the suite under Wine --------------------------------------------------------------
run_suite() {
  local log_file=$build_dir/windows-tests.log status=0
  log "running the suite under Wine (log: $log_file)"
  # As scripts/test.sh: the tests never touch the engine configuration of the prefix's user.
  # All of them run in the users' locale (Russian: a decimal comma, the ANSI code page 1251),
  # one for all: Wine keeps the user's locale settings in the prefix's registry, and a
  # program started in another locale rewrites them for the programs that run meanwhile.
  # Wine now and then fails to start a program at all (no output, within milliseconds, while
  # the same case passes at once when run again): a failed case is run once more, and fails
  # the suite only when it fails twice.
  ZNT_ENGINE_CONFIG=$znt_build/test-engine.cfg LC_ALL=$russian_locale \
    ctest --test-dir "$znt_build" -j "$jobs" --timeout 300 --repeat until-pass:2 -V \
    >"$log_file" 2>&1 || status=$?
  sed -n '/tests passed\|tests failed/,$p' "$log_file"
  echo "Skipped under Windows, with the reason:"
  list_skipped "$log_file"
  # A second try must stay the exception: each one is named, so that a case that needs it
  # more and more often is seen before it hides a real failure.
  local retried
  retried=$(list_retried "$log_file")
  echo "Passed only at the second try: ${retried:-none}"
  # The locale is set up above, so a case that skips for the want of it is a fault here.
  if list_skipped "$log_file" | grep -q 'Russian locale'; then
    echo "cases skipped for the want of the Russian locale, which this run sets up" >&2
    status=1
  fi
  return $status
}

# The cases of a verbose ctest log with --repeat until-pass that failed and then passed: the
# first try's line is numbered ("12/400 Test #12: name ...***Failed"), a retry's is not.
list_retried() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)/ { failed[$3] = $4 }
    /^ +Test +#[0-9]+: .* Passed / { if ($2 in failed) print failed[$2] }
  ' "$1" | sort -u | tr '\n' ' ' | sed 's/ $//'
}

# The skipped cases of a verbose ctest log: GoogleTest's (the reason is the line after
# "Skipped") and Qt Test's ("SKIP   : case reason").
list_skipped() {
  awk '
    / Skipped$/ { number = $1; getline; sub(/^[0-9]+: /, ""); reason[number] = $0; next }
    /\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print "  " $5 ": " reason[$1]; next }
    / SKIP   : / { sub(/^[0-9]+: SKIP   : /, ""); print "  " $0 }
  ' "$1" | sort -u
}

# --- 6. the portable folder, the zip and the installer ------------------------------------
version=
package_name=
portable=
make_portable_folder() {
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$znt_build/CMakeCache.txt")
  package_name=zNT-$version-windows-x64
  portable=$build_dir/$package_name
  log "portable folder $portable"
  rm -rf "$portable"
  mkdir -p "$portable"
  # zntcli loads its modules (the drawing commands, the locale's texts) from beside itself.
  cp "$bin/zNT.exe" "$bin/zntcli.exe" "$bin/zntcli-drawing.dll" "$bin/zntcli-locale.dll" \
    "$portable/"
  copy_qt_plugins "$portable" platforms/qwindows.dll styles/qwindowsvistastyle.dll
  copy_needed_dlls "$portable" "$portable"/*.exe "$portable"/zntcli-*.dll \
    "$portable"/platforms/*.dll "$portable"/styles/*.dll
  find "$portable" -name '*.exe' -o -name '*.dll' | xargs "$triplet-strip" --strip-unneeded
  cp "$repo/data/zNT.DBF" "$portable/"
  sed 's/$/\r/' "$repo/README.md" >"$portable/README.txt"
  if [ -f "$repo/LICENSE" ]; then sed 's/$/\r/' "$repo/LICENSE" >"$portable/LICENSE.txt"; fi
  # The terms of the libraries that travel with the programs.
  mkdir -p "$portable/licenses"
  cp /usr/share/common-licenses/GPL-3 "$portable/licenses/GPL-3.txt"
  cp "$qcp_prefix/licenses/qcustomplot.txt" "$portable/licenses/qcustomplot.txt"
  cp -r "$qt_prefix/licenses" "$portable/licenses/Qt"
  local package
  for package in gcc-mingw-w64-base mingw-w64-x86-64-dev; do
    [ -f "/usr/share/doc/$package/copyright" ] &&
      cp "/usr/share/doc/$package/copyright" "$portable/licenses/$package.txt"
  done
}

make_zip() {
  local zip_file=$build_dir/$package_name.zip
  rm -f "$zip_file.part"
  (cd "$build_dir" && zip -qr9 "$zip_file.part" "$package_name")
  mv "$zip_file.part" "$zip_file"
  log "$(du -h "$zip_file" | cut -f1) $zip_file"
}

# The installer's file lists come from the portable folder: every file but the table (which
# is installed only when missing, and never uninstalled).
make_installer() {
  local lists=$build_dir/nsis setup=$build_dir/zNT-$version-setup.exe
  local file folder windows_path
  mkdir -p "$lists"
  : >"$lists/files.nsh"
  : >"$lists/unfiles.nsh"
  local previous_folder=
  while IFS= read -r file; do
    [ "$file" = zNT.DBF ] && continue
    folder=$(dirname "$file")
    windows_path=${file//\//\\}
    if [ "$folder" != "$previous_folder" ]; then
      if [ "$folder" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\${folder//\//\\}\""; fi
      previous_folder=$folder
    fi >>"$lists/files.nsh"
    echo "File \"$portable/$file\"" >>"$lists/files.nsh"
    echo "Delete \"\$INSTDIR\\$windows_path\"" >>"$lists/unfiles.nsh"
  done < <(cd "$portable" && find . -type f | sed 's|^\./||' | sort)
  # Folders deepest first, each only if it became empty.
  (cd "$portable" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) |
    while IFS= read -r folder; do echo "RMDir \"\$INSTDIR\\${folder//\//\\}\""; done \
      >>"$lists/unfiles.nsh"
  local parts version4
  IFS=. read -r -a parts <<<"$version"
  version4=${parts[0]:-0}.${parts[1]:-0}.${parts[2]:-0}.${parts[3]:-0}
  rm -f "$setup.part"
  makensis -V2 -DVERSION="$version" -DVERSION4="$version4" -DPAYLOAD="$portable" \
    -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh" -DOUTFILE="$setup.part" \
    "$repo/packaging/windows/znt.nsi"
  mv "$setup.part" "$setup"
  log "$(du -h "$setup" | cut -f1) $setup"
}

# --- 7. checks of what is delivered -------------------------------------------------------
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

# zntcli.exe from the zip, on the zip's table, writes the same table as the Linux zntcli on
# the delivered one; the log file differs only in its first line (the date, in the locale).
check_calc_matches_linux() {
  local linux_build=$repo/${LINUX_BUILD_DIR:-build-test} check=$build_dir/check-calc
  if [ ! -x "$linux_build/bin/zntcli" ]; then
    log "building the Linux zntcli in $linux_build"
    cmake -S "$repo" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZNT_WERROR=ON >/dev/null
    cmake --build "$linux_build" --target zntcli --parallel "$jobs" >/dev/null
  fi
  rm -rf "$check"
  mkdir -p "$check/linux"
  (cd "$check" && unzip -q "$build_dir/$package_name.zip")
  cp "$repo/data/zNT.DBF" "$check/linux/"
  "$linux_build/bin/zntcli" calc "$check/linux" >/dev/null
  local windows=$check/$package_name
  "$wine_run" "$windows/zntcli.exe" calc "$(windows_path "$windows")" >/dev/null
  cmp "$check/linux/zNT.DBF" "$windows/zNT.DBF"
  cmp <(tail -n +2 "$check/linux/!Res.txt") <(tail -n +2 "$windows/!Res.txt")
  # The same in a folder with a Cyrillic name, which reaches the program through the wide
  # command line and every file routine through wide-character paths (Wine reads the Unix
  # side's names as UTF-8).
  local cyrillic="$check/Замер скв 12"
  mkdir -p "$cyrillic"
  cp "$repo/data/zNT.DBF" "$cyrillic/"
  LC_ALL=C.UTF-8 "$wine_run" "$windows/zntcli.exe" calc "$(windows_path "$cyrillic")" >/dev/null
  cmp "$check/linux/zNT.DBF" "$cyrillic/zNT.DBF"
  cmp <(tail -n +2 "$check/linux/!Res.txt") <(tail -n +2 "$cyrillic/!Res.txt")
  log "zntcli.exe calc writes the same table as the Linux zntcli, also in a Cyrillic folder"
  # The drawing commands come from the module beside zntcli.exe: it loads and writes the
  # graph as a BMP (its text is drawn with the system's fonts, so no byte comparison).
  "$wine_run" "$windows/zntcli.exe" graph "$(windows_path "$windows")" --size 333x222 \
    --out "$(windows_path "$windows/graph.bmp")" >/dev/null
  [ "$(head -c 2 "$windows/graph.bmp")" = BM ] && [ -s "$windows/graph.bmp" ] ||
    { echo "zntcli.exe graph wrote no BMP picture" >&2; return 1; }
  log "zntcli.exe graph (the drawing module beside it) writes the picture"
}

# A silent installation for this user, a calculation in the installed folder, and a silent
# uninstallation that leaves the table and the results.
check_installer() {
  local home=$WINEPREFIX/drive_c/users/$(whoami)
  local installed=$home/AppData/Local/zNT
  local link="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/zNT.lnk"
  rm -rf "$installed"
  "$wine_run" "$build_dir/zNT-$version-setup.exe" /S
  local file
  for file in zNT.exe zntcli.exe zntcli-drawing.dll zntcli-locale.dll zNT.DBF Uninstall.exe \
    platforms/qwindows.dll libQCustomPlotQt6.dll licenses/GPL-3.txt; do
    [ -f "$installed/$file" ] || { echo "the installer did not install $file" >&2; return 1; }
  done
  [ -f "$link" ] || { echo "the installer made no Start-menu entry" >&2; return 1; }
  "$wine_run" "$installed/zntcli.exe" calc "$(windows_path "$installed")" >/dev/null
  cmp "$build_dir/check-calc/linux/zNT.DBF" "$installed/zNT.DBF"

  # The uninstaller runs a copy of itself from the temporary folder and returns at once;
  # it removes Uninstall.exe last.
  "$wine_run" "$installed/Uninstall.exe" /S
  for _ in $(seq 600); do [ -e "$installed/Uninstall.exe" ] || break; sleep 0.1; done
  for file in zNT.exe zntcli.exe zntcli-drawing.dll zntcli-locale.dll Uninstall.exe platforms \
    styles; do
    [ ! -e "$installed/$file" ] || { echo "the uninstaller left $file" >&2; return 1; }
  done
  [ ! -e "$link" ] || { echo "the uninstaller left the Start-menu entry" >&2; return 1; }
  for file in zNT.DBF '!Res.txt'; do
    [ -f "$installed/$file" ] || { echo "the uninstaller removed the user's $file" >&2; return 1; }
  done
  log "the installer installs and uninstalls silently; the table and the results stay"
}

# --- the run ------------------------------------------------------------------------------
start=$SECONDS
[ $run_tests -eq 1 ] && build_googletest
make_header_prefix
build_znt
deploy_into_bin
make_portable_folder
make_zip
make_installer
start_wine
suite_status=0
if [ $run_tests -eq 1 ]; then run_suite || suite_status=$?; fi
check_calc_matches_linux
check_installer
log "Windows build done in $((SECONDS - start)) s"
exit $suite_status
