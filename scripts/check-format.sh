#!/usr/bin/env bash
# Fails when a tracked C++ file does not match .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
# QTest's QTRY_* waits report to QTest, which GoogleTest does not hear: on a timeout they
# return quietly and the test passes. Tests wait with tests/support/Eventually.h instead.
if qtry=$(grep -rnE 'QTRY_[A-Z0-9_]+' tests); then
  echo "$qtry"
  echo "QTRY_* cannot fail a GoogleTest test: use ASSERT_EVENTUALLY* from tests/support/Eventually.h"
  echo "(scripts/replace-qtry.py rewrites them)."
  exit 1
fi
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
