#!/usr/bin/env bash
# One entry point for people and CI:
#   scripts/quorva.sh run    install what is missing, build, start Quorva on its default databases
#   scripts/quorva.sh test   install what is missing, build, run every test
#   scripts/quorva.sh package  install what is missing, build, make the Debian package in build/
#   scripts/quorva.sh bench [--json]  release build of the benchmark in build-bench/, then run it
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

if [ "${1:-}" = bench ]; then
  shift
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVA_BENCH=ON >/dev/null
  cmake --build build-bench --parallel "$(nproc)" --target quorva-bench quorva quorva-cli
  # The start-up case launches the real program, which needs a screen.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x900x24" build-bench/bin/quorva-bench "$@"
  fi
  exec build-bench/bin/quorva-bench "$@"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"

case "${1:-run}" in
  run)
    shift || true
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      # No desktop here: run on a virtual screen so the program still starts.
      exec xvfb-run -a -s "-screen 0 1280x900x24" build/bin/quorva "$@"
    fi
    exec build/bin/quorva "$@"
    ;;
  test)
    cd build
    exec ctest --output-on-failure --parallel "$(nproc)" --timeout 300
    ;;
  package)
    cpack --config build/CPackConfig.cmake -B build
    ;;
  *)
    echo "usage: $0 run|test|package|bench" >&2
    exit 2
    ;;
esac
