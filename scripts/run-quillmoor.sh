#!/usr/bin/env bash
# Builds Quillmoor and starts it on the database named by the settings (by default, the
# program folder build/bin/, where an empty database is created on first start).
#
# With --server: starts it on a private PostgreSQL server instead (scripts/test-server.sh), in an
# empty server database (Quillmoor gives it the tables), with settings of its own; the server and
# everything in it are thrown away when Quillmoor ends. For trying the programs on a server by
# hand; the database directory and its connection file are printed for the other programs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --server ]; then
  bash scripts/build.sh
  exec bash scripts/test-server.sh run -- bash "$0" --on-server
fi

if [ "${1:-}" = --on-server ]; then
  # Run by test-server.sh, which names the server in CORVANTIS_TEST_SERVER.
  work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-server.XXXXXXXX")
  trap 'rm -rf "$work"' EXIT
  psql -X -q -v ON_ERROR_STOP=1 "$CORVANTIS_TEST_SERVER" -c 'CREATE DATABASE inv'
  mkdir -p "$work/inventory" "$work/config/Vantrel"
  printf '%s\n' "${CORVANTIS_TEST_SERVER/dbname=postgres/dbname=inv}" \
    >"$work/inventory/Corvantis.server"
  echo "Database directory: $work/inventory (settings: XDG_CONFIG_HOME=$work/config)"
  printf '[General]\nNetwork%%20Directory=%s\n' "$work/inventory" \
    >"$work/config/Vantrel/Corvantis Lite.ini"
  XDG_CONFIG_HOME=$work/config build/bin/Quillmoor
  exit
fi

bash scripts/build.sh
exec build/bin/Quillmoor
