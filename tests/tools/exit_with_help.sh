#!/usr/bin/env bash
# Quillmoor as a user runs it, on a virtual X display with a window manager: F1 opens the help
# window, Find the find window, and Exit then ends the process, which leaves the users registry.
# Usage: exit_with_help.sh QUILLMOOR PREPARE_DATABASE. Exits 77 (skipped) without the X tools.
set -u

if [ "${1:-}" = "--inside" ]; then
  quillmoor=$2 work=$3
  fail() { echo "FAIL: $*"; kill "$q" "$ob" 2>/dev/null; exit 1; }
  # The first window whose title is exactly the text, within $2 quarter seconds (default 30 s).
  window() {
    local id
    for _ in $(seq 1 "${2:-120}"); do
      id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.25
    done
    return 1
  }
  # Activates the main window and types the keys until the titled window shows: keys typed while
  # a busy machine has not yet mapped the menu can be lost, so up to three tries of 10 s each.
  keys_until() {
    local title=$1
    shift
    for _ in 1 2 3; do
      xdotool windowactivate --sync "$main"
      xdotool key --clearmodifiers --delay 200 "$@"
      window "$title" 40 > /dev/null && return 0
      xdotool key Escape Escape
    done
    return 1
  }
  openbox > /dev/null 2>&1 &
  ob=$!
  "$quillmoor" > "$work/quillmoor.log" 2>&1 &
  q=$!
  main=$(window "Corvantis Lite") || fail "the main window did not show"
  keys_until "Corvantis Lite Help" F1 || fail "F1 opened no help window"
  # Inventory > Find: the fourth entry of the menu.
  keys_until "Find" alt+i Down Down Down Return || fail "Find opened no find window"
  # Inventory > Exit, typed again (the menu left open closed first) if a busy machine lost the
  # keys: up to three tries of 10 s each.
  ended() {
    for _ in $(seq 1 40); do
      kill -0 "$q" 2> /dev/null || return 0
      sleep 0.25
    done
    return 1
  }
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers --delay 200 alt+i x
    ended && break
    xdotool key Escape Escape
  done
  kill -0 "$q" 2> /dev/null && fail "Quillmoor still runs after Exit"
  for file in "$work/db/.corvantis-users"/*; do
    [ -e "$file" ] || continue
    flock -n "$file" true || fail "a registration is still held: $file"
  done
  kill "$ob" 2> /dev/null
  echo "Quillmoor ended on Exit with its help and find windows open"
  exit 0
fi

quillmoor=$1 prepare=$2
for tool in xvfb-run openbox xdotool flock; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=xcb
"$prepare" "$work/db" || { echo "FAIL: no database could be made"; exit 1; }
xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" --inside "$quillmoor" "$work"
