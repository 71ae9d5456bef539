#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and starts the program in run/, passing the
# arguments on (no argument: the operator program; an area number: the headless host).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
"$ROOT/scripts/deps.sh"
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
prepare_run_dir build
cd "$ROOT/run"
exec "$ROOT/build/veldran" "$@"
