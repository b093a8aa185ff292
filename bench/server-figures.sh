#!/usr/bin/env bash
# Usage: bench/server-figures.sh [SQLITE_INVENTORY_DIRECTORY]
#
# The speed figures of the inventory on a database server, each beside the same work on SQLite
# in the same run. Starts a private PostgreSQL server (scripts/test-server.sh), copies the
# inventory into a database there with corvantis_move, runs each benchmark on both engines and
# prints their outputs side by side, then a summary of the figures with their goals.
#
# Without a directory the default 100,000-machine inventory is generated first (a few minutes).
# A directory given is used as the benches use it: some of them change rows in it. The benches
# that add machines (NewComputerBench, NewMachineFromTemplateBench) work on a copy of the SQLite
# file, and on the server database itself, so they run last. Needs a build (scripts/build.sh).
set -euo pipefail
self=$(realpath "$0")
root=$(cd "$(dirname "$self")/.." && pwd)
build=${CORVANTIS_BUILD:-$root/build}

# name | arguments, with @DIR@ the database directory and @FILE@ the database (the SQLite file, or
# the server's directory where a bench takes a file)
benches=(
  "MainWindowBench|@DIR@ 5"
  "corvantis_datamodule_bench|@DIR@ --runs 5"
  "SearchBench|@DIR@ 9"
  "ServiceReportBench|@DIR@"
  "NewComputerBench|1000 @FILE@"
  "NewMachineFromTemplateBench|500 @FILE@"
)

# The figures in the summary: goal | bench | a line of its output | awk program printing the figure
figures=(
  "start-up to the main window < 500 ms|MainWindowBench|start-up to machines page|{print \$(NF-1), \"ms\"}"
  "page switch < 50 ms (worst median)|MainWindowBench|^  [A-Z]|{if (\$(NF-1) > m) m = \$(NF-1)} END {print m, \"ms\"}"
  "idle tick < 1 ms (median)|corvantis_datamodule_bench|^idle tick|{print \$4, \"ms\"}"
  "New machine, library < 5 ms|NewComputerBench|library:|{print \$2, \"ms\"}"
  "New machine from template < 5 ms (mean)|NewMachineFromTemplateBench|whole: mean|{print \$3, \"ms\"}"
  "Find machine by exact name < 50 ms|SearchBench|^machine name, exact|{print \$5, \"ms\"}"
  "detailed service report, last page < 5 s|ServiceReportBench|^Detailed, every job by service date \\(goal|{sub(/.*pages in +/, \"\"); print \$1, \"ms\"}"
)

if [ "${1:-}" = --on-server ]; then
  sqlite=$2
  work=$3
  server=$work/server
  mkdir -p "$server"
  psql -X -q -v ON_ERROR_STOP=1 -d "$CORVANTIS_TEST_SERVER" -c 'CREATE DATABASE corvantis_figures'
  printf '%s\n' "${CORVANTIS_TEST_SERVER/dbname=postgres/dbname=corvantis_figures}" \
    >"$server/Corvantis.server"
  echo "== copying the inventory to the server"
  "$build/bin/corvantis_move" "$sqlite" "$server"

  export QT_QPA_PLATFORM=offscreen
  for entry in "${benches[@]}"; do
    name=${entry%%|*}
    for engine in sqlite server; do
      if [ $engine = sqlite ]; then
        dir=$sqlite file=$sqlite/Corvantis.sqlite
      else
        dir=$server file=$server
      fi
      args=${entry#*|}
      args=${args//@DIR@/$dir}
      args=${args//@FILE@/$file}
      out=$work/$name.$engine.txt
      # shellcheck disable=SC2086 # the arguments are words
      "$build/bench/$name" $args >"$out" 2>&1 || echo "(exit status $?)" >>"$out"
    done
    echo
    echo "== $name: SQLite | server"
    pr -m -t -w 220 "$work/$name.sqlite.txt" "$work/$name.server.txt"
  done

  echo
  echo "== Summary (SQLite | server)"
  for entry in "${figures[@]}"; do
    IFS='|' read -r goal name pattern program <<<"$entry"
    values=()
    for engine in sqlite server; do
      value=$(grep -E -- "$pattern" "$work/$name.$engine.txt" | awk "$program" | tail -n 1)
      values+=("${value:-?}")
    done
    printf '%-44s %14s %14s\n' "$goal" "${values[0]}" "${values[1]}"
  done
  exit 0
fi

work=$(mktemp -d /tmp/corvantis-figures.XXXXXXXX)
trap 'rm -rf "$work"' EXIT
sqlite=${1:-}
if [ -z "$sqlite" ]; then
  sqlite=$work/sqlite
  echo "== generating the inventory"
  "$build/bench/corvantis_generate" "$sqlite"
fi
sqlite=$(cd "$sqlite" && pwd)
bash "$root/scripts/test-server.sh" run -- bash "$self" --on-server "$sqlite" "$work"
