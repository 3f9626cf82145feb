#!/bin/sh
# Runs a Windows program under Wine, meant to be started by xvfb-run on a virtual X display.
# No window manager runs there, and Wine waits two seconds for one whenever a window it leaves
# to the manager is hidden or destroyed, so Wine is told to keep the windows to itself first
# (in the same Wine session: a separate start would cost seconds).
#   wine_on_virtual_display.sh WINE PROGRAM [ARGUMENTS...]
set -e
wine="$1"
shift
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
exec "$wine" "$@"
