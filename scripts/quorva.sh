#!/usr/bin/env bash
# One entry point for people and CI:
#   scripts/quorva.sh run    install what is missing, build, start Quorva on its default databases
#   scripts/quorva.sh test   install what is missing, build, run every test
#   scripts/quorva.sh package  install what is missing, build, make the Debian package in build/
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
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
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
