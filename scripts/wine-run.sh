#!/usr/bin/env bash
# Runs a Windows program under Wine for the build (gtest's listing of tests)
# and for ctest: scripts/wine-run.sh WINEPREFIX PROGRAM [ARGUMENTS...]
#
# The Wine prefix lives in the build folder (never Wine's default one in the
# home folder) and is made on first use, under a lock, since ctest starts many
# programs at once. A wineserver that stays for a while after its last
# program keeps each start at about 0.1 s instead of 1-3 s; it ends by itself.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No Wine dialogs or desktop integration for a prefix that only runs tests.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}

if [ ! -e "$WINEPREFIX/.orvl-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.orvl-ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1 9>&-
      wineserver -w 9>&-
      touch "$WINEPREFIX/.orvl-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# The server's first program starts Wine's own background programs, which
# keep the standard output they were given for as long as the server lives:
# the caller reading that output (gtest's listing) would wait for them. So a
# new server gets them started here, with nothing to hold. A second server for
# the same prefix gives up at once (status 2), so this is cheap.
(
  flock 9
  # The server and Wine's programs must not inherit the lock.
  if wineserver -p"${ORVL_WINESERVER_LINGER:-60}" </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
