#!/usr/bin/env bash
# Builds everything and runs the tests (under a virtual X display, for the window and OpenGL
# tests; sound through SDL's dummy driver). Extra arguments go to ctest, e.g. -L window or -LE slow.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -G Ninja
cmake --build build
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc 2>/dev/null || echo 4)
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs" "$@"
