#!/bin/sh
# Stands in for the compiler of one test file: a file compiled alone with
# the game's precompiled header could lean on it for a header it never
# includes, so being handed that header is a failure.
case "$*" in
  *kestrion_game_test_pch*) echo "compiled alone with the game's precompiled header: $*"; exit 1 ;;
esac
exit 0
