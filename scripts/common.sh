# Shared by run.sh, test.sh and bench.sh: install what is missing, configure and build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc)

# The compiler cache keys paths relative to the clone, so another clone on the same machine (a CI run
# after a session, say) reuses its objects.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

# The options of build/, the one build folder that run.sh, test.sh and the scripts share: all of
# them configure it alike, so that none of them rebuilds what another built. Warnings are errors
# (the compiler is Debian 12's, as in CI); line tables are all the debug information a backtrace needs.
NORMAL_BUILD_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRAN_WERROR=ON
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure DIR [cmake options...]
configure() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
}

# build DIR [targets...]: everything, or only the targets named.
build() {
  local dir=$1; shift
  if [ $# -gt 0 ]; then
    cmake --build "$ROOT/$dir" -j "$JOBS" --target "$@"
  else
    cmake --build "$ROOT/$dir" -j "$JOBS"
  fi
}

# configure_build DIR [cmake options...]
configure_build() {
  configure "$@"
  build "$1"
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
