#!/usr/bin/env bash
# Times the terminal against xterm on Xvfb: the same Python program writes 100 MB of
# 80-column lines (plain, and coloured by bench_highlight_ansi) into each until it ends.
# Only this benchmark uses xterm (installed with apt-get when missing); the editor never does.
#
#   bash bench/terminal_vs_xterm.sh [MEGABYTES]
set -euo pipefail
megabytes="${1:-100}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/release"

missing=()
command -v xterm >/dev/null 2>&1 || missing+=(xterm)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb xauth)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing ${missing[*]} (benchmark only)"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_terminal_throughput bench_highlight_ansi >/dev/null
ours="$build/bench/bench_terminal_throughput"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-bench-XXXXXX")"
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
"$ours" --write-files "$work"
python="$(python3 -c 'import sys; print(sys.executable)')"
bytes=$((megabytes * 1024 * 1024))

# One X server for every run; each xterm runs the writer and closes when it ends.
xvfb-run -a -s '-screen 0 1400x900x24' bash -s "$work" "$python" "$bytes" "$ours" "$megabytes" <<'INNER'
set -euo pipefail
work="$1" python="$2" bytes="$3" ours="$4" megabytes="$5"
for kind in plain coloured; do
  times=()
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    xterm -geometry 120x40 -e "$python" "$work/writer.py" "$work/$kind.txt" "$bytes"
    end=$(date +%s.%N)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')")
  done
  best=$(printf "%s\n" "${times[@]}" | sort -n | head -1)
  printf "xterm %-8s: %s s best of 3 (%s)\n" "$kind" "$best" "${times[*]}"
done
echo "KelvoEdit's terminal on the same X server:"
QT_QPA_PLATFORM=xcb "$ours" "$megabytes"
INNER
