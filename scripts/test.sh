#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless. On a machine with four cores
# or more, the tests then run once more built with AddressSanitizer and UndefinedBehaviorSanitizer
# (WANDOREL_SANITIZE=0 skips that pass, =1 forces it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
jobs=$(nproc)
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

sanitize=${WANDOREL_SANITIZE:-auto}
if [ "$sanitize" = auto ]; then
  if [ "$jobs" -ge 4 ]; then sanitize=1; else sanitize=0; fi
fi
if [ "$sanitize" = 1 ]; then
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  [ -f build-sanitize/build.ninja ] ||
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
  cmake --build build-sanitize --parallel "$jobs"
  # Qt's own libraries are not instrumented; their one-time allocations are not leaks of ours.
  # The web engine's browser runs inside the program and is not built for the sanitizers, so
  # the tests that need it run in the normal pass only.
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" --timeout 300 \
    -LE webengine
else
  echo "sanitizer pass skipped (fewer than four cores)"
fi
