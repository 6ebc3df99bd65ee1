#!/usr/bin/env bash
# Builds both programs and runs the tests of each: zept (Linux) and zept.exe (Windows, run
# under Wine), under a virtual X display for the window and OpenGL tests, with sound through
# SDL's dummy driver. A third build, of the Linux tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), runs them again and then every fuzz target of tests/fuzz
# for 20 seconds (ZEPT_NO_SANITIZERS=1 leaves it out). Extra arguments go to every ctest run,
# e.g. -LE slow or -L window.
set -uo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 4)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# A developer's ccache, where there is one, serves all three builds.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Line tables only in the debug information: the three builds carry the whole game library in
# every test, and with full debug information they outgrow a small disk.
lean=(-DZEPT_LINE_DEBUG_INFO=ON)

cmake -S . -B build -G Ninja "${launcher[@]}" "${lean[@]}" >/dev/null && cmake --build build || exit 1

# The Windows program: SDL2 from Debian's source package, a Wine prefix of its own.
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
.ci/build-sdl2-windows build-win/sdl2 || exit 1
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
# The Wine session (.ci/wine-session): the server that stays and the prefix's services, started
# with no output of anyone's, and under an X display the desktop, held for the whole run; else a
# test whose program started one would be held by ctest after it passed. Started once for the
# build's test listings and again, under the run's X display, for the tests (their windows need it).
wine_session=(bash .ci/wine-session)
trap 'wineserver -k >/dev/null 2>&1' EXIT
"${wine_session[@]}" true
cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-i686.cmake "${launcher[@]}" "${lean[@]}" \
  -DSDL2_DIR="$PWD/build-win/sdl2/install/lib/cmake/SDL2" >/dev/null && cmake --build build-win || exit 1

# The sanitizer build: the same sources, instrumented for AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer; the fuzz targets and their seeds beside the tests.
sanitizers=${ZEPT_NO_SANITIZERS:-0}
if [ "$sanitizers" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DZEPT_FUZZ=ON "${launcher[@]}" "${lean[@]}" >/dev/null &&
    cmake --build build-asan --target all fuzz_all || exit 1
fi

# Each run's output is kept beside its build; a failed run's failures are repeated at the end, so
# that the last lines of the log name them.
failed=()
again=()
# run_tests [--again] TITLE DIR [COMMAND...] -- [CTEST ARGS...]: ctest in DIR under a virtual X
# display, through COMMAND when one is given. With --again, the tests that failed run once more,
# alone, and the run fails only if one fails again; those that pass then are named at the end.
run_tests() {
  local retry=0 title dir through=()
  [ "$1" = --again ] && { retry=1; shift; }
  title=$1 dir=$2
  shift 2
  while [ "$1" != -- ]; do through+=("$1"); shift; done
  shift
  echo "== $title"
  xvfb-run -a -s "-screen 0 1280x1024x24" "${through[@]}" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 |
    tee "$dir/ctest-output.txt"
  [ "${PIPESTATUS[0]}" = 0 ] && return
  if [ "$retry" = 1 ]; then
    local first
    first=$(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' "$dir/ctest-output.txt" |
      paste -sd ' ')
    echo "== $title: the failed tests once more, one at a time"
    wineserver -k >/dev/null 2>&1  # its services know only the last run's X display
    if xvfb-run -a -s "-screen 0 1280x1024x24" "${through[@]}" ctest --test-dir "$dir" --output-on-failure \
      --rerun-failed -j1 2>&1 | tee "$dir/ctest-again.txt"; then
      again+=("$title: failed in the whole run, passed alone: $first")
      return
    fi
  fi
  failed+=("$title|$dir")
}

status=0
run_tests "zept (Linux)" build -- "$@"
wineserver -k >/dev/null 2>&1
# Wine itself, on a loaded machine, now and then ends a test program that has passed with a
# signal: its failures are run once more.
run_tests --again "zept.exe (Windows, under Wine)" build-win "${wine_session[@]}" -- "$@"
wineserver -k >/dev/null 2>&1
if [ "$sanitizers" != 1 ]; then
  run_tests "zept with AddressSanitizer and UndefinedBehaviorSanitizer (Linux)" build-asan -- "$@"
  echo "== fuzz targets (20 s each)"
  bash tests/fuzz/run_fuzzers.sh build-asan 20 4 || status=1
fi
for line in "${again[@]}"; do echo "== $line"; done
for run in "${failed[@]}"; do
  status=1
  title=${run%%|*} dir=${run#*|}
  echo "== failed in $title"
  # The failed tests' own output, as the run printed it (each up to 60 lines).
  awk '/\*\*\*(Failed|Exception|Timeout)|Not Run/ { n = 60 }
       n > 0 && /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:.*Passed/ { n = 0 }
       /tests passed, / { n = 0 }
       n > 0 { print; n-- }' "$dir/ctest-output.txt" | tail -n 200
  sed -n '/The following tests FAILED:/,$p' "$dir/ctest-output.txt"
done
exit $status
