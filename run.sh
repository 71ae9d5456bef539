#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and starts the program in run/, passing the
# arguments on (no argument: the operator program; an area number: the headless host). It builds
# only the program and its data set; test.sh and bench.sh build the rest.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
"$ROOT/scripts/deps.sh"
configure build "${NORMAL_BUILD_OPTIONS[@]}"
build build veldran veldran_data
prepare_run_dir build
cd "$ROOT/run"
exec "$ROOT/build/veldran" "$@"
