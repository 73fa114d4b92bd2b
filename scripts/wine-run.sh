#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, as ctest and scripts/build-windows.sh
# do: WINEPREFIX and DISPLAY come from the caller (build-windows/wine-run sets them).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the build}"
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine: the prefix is created without asking for them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine hands QT_* variables to a Windows program only when spelled with a WINE prefix.
for name in $(compgen -e); do
  case $name in QT_*) export "WINE$name=${!name}" ;; esac
done
# Without a console Qt sends its messages, and Qt Test its log, to the debugger instead.
export WINEQT_FORCE_STDERR_LOGGING=${WINEQT_FORCE_STDERR_LOGGING:-1}
# The offscreen platform reads its fonts from a folder; Wine maps Z: to the root.
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-'Z:\usr\share\fonts\truetype\dejavu'}
# A configuration path of the build machine, as the Windows program sees it.
if [[ ${ZNT_ENGINE_CONFIG:-} == /* ]]; then
  export ZNT_ENGINE_CONFIG="Z:${ZNT_ENGINE_CONFIG//\//\\}"
fi
exec wine "$@"
