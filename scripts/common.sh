# Shared by run.sh, test.sh and bench.sh: install what is missing, configure and build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc)

# configure_build DIR [cmake options...]
configure_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$JOBS"
}

# Makes run/ a ready working directory: the data set from the build, the program's own folders.
prepare_run_dir() {
  local build=$1
  mkdir -p "$ROOT/run/data" "$ROOT/run/save"
  if [ -d "$ROOT/$build/data" ]; then
    cp -a "$ROOT/$build/data/." "$ROOT/run/data/"
  fi
  if [ -d "$ROOT/$build/run-template" ]; then
    cp -an "$ROOT/$build/run-template/." "$ROOT/run/"
  fi
}
