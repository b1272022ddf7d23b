#!/usr/bin/env bash
# Runs every test of the build that tools/test.sh made, through CTest, with
# the sanitizers' options, without building again. Extra arguments go to
# CTest ("-R SmallScreen --repeat until-fail:20").
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/asan"
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "run-tests.sh: no test build in $build; bash tools/test.sh makes it" >&2
  exit 1
fi

# The suite runs in the caller's locale. One that the environment names but
# this machine has not generated is made in the build folder and found
# through LOCPATH (no root needed, the system's locales untouched); without
# it every program would fall back to "C" and the run would say nothing
# about that locale. LOCPATH hides the system's own locales, so every locale
# the environment names is then made there.
named=()
while IFS='=' read -r name value; do
  case $value in ''|C|POSIX|C.*|/*) ;; *) named+=("$value") ;; esac
done < <(env | grep -E '^(LANG|LC_[A-Z]+)=' || true)
for name in "${named[@]}"; do
  if [ -n "$(env LC_ALL="$name" locale 2>&1 >/dev/null)" ]; then
    locales="$build/tests/locale"
    echo "run-tests.sh: $name is not generated on this machine; making it in $locales" >&2
    "$here/tools/make-locale.sh" "$locales" "${named[@]}" && export LOCPATH="$locales"
    break
  fi
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
