#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a while (60 seconds,
# or the seconds given), starting from its seeds and the inputs that once failed. Fails on the
# first crash, hang, leak or sanitizer report; the failing input is left in build-fuzz/ to be
# added under fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELMOR_FUZZ=ON -DPELMOR_BUILD_TESTS=OFF
cmake --build build-fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The image-header reader reads the first 65,536 bytes of a picture.
declare -A max_len=([document]=16384 [reply]=16384 [imageheader]=70000 [settings]=16384)
for target in document reply imageheader settings; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  inputs=(fuzz/seeds/"$target")
  [ -n "$(ls -A fuzz/regressions/"$target" 2>/dev/null)" ] && inputs+=(fuzz/regressions/"$target")
  options=()
  [ -f fuzz/"$target".dict ] && options+=(-dict=fuzz/"$target".dict)
  echo "== fuzzing $target for $seconds s"
  build-fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="build-fuzz/$target-" \
    "${options[@]}" "$corpus" "${inputs[@]}"
done
