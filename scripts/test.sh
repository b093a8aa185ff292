#!/usr/bin/env bash
# Builds and runs every test offscreen. --sanitize runs them in a sanitizer build; --server runs
# the suites labelled `engine` once more, on a private PostgreSQL server (scripts/test-server.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM=offscreen
case "${1:-}" in
--server)
  bash scripts/build.sh
  exec bash scripts/test-server.sh run -- \
    ctest --test-dir build -L engine --output-on-failure --parallel "$(nproc)"
  ;;
--sanitize)
  bash scripts/build.sh --sanitize
  dir=build-sanitize
  ;;
*)
  bash scripts/build.sh "$@"
  dir=build
  ;;
esac
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
