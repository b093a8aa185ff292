#!/usr/bin/env bash
# Builds Quillmoor and starts it on the database named by the settings (by default, the
# program folder build/bin/, where an empty database is created on first start).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/Quillmoor
