#!/usr/bin/env bash
# Installs what the build needs (Debian), builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")"
bash .ci/install-deps
cmake -S . -B build -G Ninja
cmake --build build
exec ./build/zept "$@"
