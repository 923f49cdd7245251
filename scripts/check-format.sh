#!/usr/bin/env bash
# Fails when a tracked C++ file does not match .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format missing; format check skipped"; exit 0; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
[ -n "$files" ] || exit 0
bad=0
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"; bad=1
  fi
done
if [ $bad -ne 0 ]; then echo "Run 'make format'."; exit 1; fi
echo "format check: all files formatted"
