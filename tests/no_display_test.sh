#!/bin/sh
# Without a reachable display the program says so in one line on stderr and exits
# non-zero: no display at all, and a local display that nothing serves.
program="$1"
check() {
  err=$("$@" 2>&1 >/dev/null)
  rc=$?
  lines=$(printf '%s\n' "$err" | wc -l)
  if [ "$rc" -eq 0 ] || [ "$lines" -ne 1 ] || [ -z "$err" ]; then
    echo "rc=$rc, stderr ($lines lines): $err"
    exit 1
  fi
}
check env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
check env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9871 "$program"
exit 0
