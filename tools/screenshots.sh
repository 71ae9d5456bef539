#!/usr/bin/env bash
# Photographs the operator's screens under a private X server (Xvfb), through SDL as on a desktop:
# the running main menu, the console hosting an area with three players once the start is over, and
# the editor with the object tool open (its tooltip showing). The pictures land in OUT_DIR
# (build/screenshots/ by default), to be looked at for text that overlaps or is cut.
#
#   tools/screenshots.sh [OUT_DIR]
#
# Builds what it needs in build/ (configured as the other scripts configure it) and runs the three
# photographing tests; each waits for its screen, so a run takes a minute or two.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

OUT=$(realpath -m "${1:-$ROOT/build/screenshots}")
# A shared machine: four compile jobs unless SCREENSHOT_JOBS says otherwise.
JOBS=${SCREENSHOT_JOBS:-4}
command -v Xvfb >/dev/null || { echo "screenshots: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }

configure build "${NORMAL_BUILD_OPTIONS[@]}"
build build veldran veldran_data tests_ui_menu_xvfb tests_ui_console_xvfb tests_editor_xvfb

mkdir -p "$OUT"
BUILD="$ROOT/build"
# name, test program, test filter, where the test leaves its picture
shots=(
  "main_menu|$BUILD/tests/ui/tests_ui_menu_xvfb|*TheRunningMainMenuIsPhotographed|$BUILD/tests/ui/main_menu_xvfb.png"
  "console_hosting|$BUILD/tests/ui/tests_ui_console_xvfb|*TheConsoleHostingAnAreaIsPhotographed|$BUILD/tests/ui/console_hosting_xvfb.png"
  "editor_object_tool|$BUILD/tests/editor/tests_editor_xvfb|*TheObjectToolOverTheEditorIsPhotographed|$BUILD/tests/editor/editor_object_tool_xvfb.png"
)
status=0
for entry in "${shots[@]}"; do
  IFS='|' read -r name program filter picture <<<"$entry"
  rm -f "$picture"
  # The main menu's test writes into its working folder: run each where its picture is expected.
  if (cd "$(dirname "$picture")" && "$program" --gtest_filter="$filter" >"$OUT/$name.log" 2>&1) && [ -f "$picture" ]; then
    cp "$picture" "$OUT/$name.png"
    echo "screenshots: $OUT/$name.png"
  else
    echo "screenshots: $name failed; see $OUT/$name.log" >&2
    status=1
  fi
done
exit $status
