#!/usr/bin/env bash
# Times our highlighter against kate-syntax-highlighter (KDE syntax-highlighting,
# Debian package libkf5syntaxhighlighting-tools) on the same 10 MB Python and
# JavaScript files, both writing ANSI colours, and on 10 MB of real Python: the
# installed Python standard library, concatenated in name order. Whole processes,
# several runs each, medians. Only this benchmark uses the peer; the editor never does.
#
#   bash bench/highlight_vs_peer.sh [RUNS]
set -euo pipefail
runs="${1:-5}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/release"

if ! command -v kate-syntax-highlighter >/dev/null 2>&1; then
  echo "Installing libkf5syntaxhighlighting-tools (benchmark only)"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get install -y -qq --no-install-recommends libkf5syntaxhighlighting-tools >/dev/null ||
    { $sudo_cmd apt-get update -qq && $sudo_cmd apt-get install -y -qq --no-install-recommends libkf5syntaxhighlighting-tools >/dev/null; }
fi
peer="$(command -v kate-syntax-highlighter)"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_highlight_ansi >/dev/null
ours="$build/bench/bench_highlight_ansi"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-bench-XXXXXX")"
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT

# 10 MB of varied, realistic source per language: a block of typical code
# repeated with numbered names, so no two functions are alike.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
py = '''
# Module section {n}: helpers for the report pipeline.
import os
from typing import List, Optional

class Report{n}(object):
    """Collects rows and writes a summary.

    Rows are dictionaries; the summary is plain text.
    """
    limit = {n} * 2 + 0.5

    def __init__(self, name: str, rows: Optional[List[dict]] = None) -> None:
        self.name = name
        self.rows = rows or []
        self.path = os.path.join("/tmp", f"report_{n}.txt")

    @property
    def size(self) -> int:
        return len(self.rows)  # number of rows

    def add(self, key, value=None):
        if key is None or value == 'skip':
            raise ValueError("bad key: %r" % (key,))
        for i, row in enumerate(sorted(self.rows, key=lambda r: r.get('id', 0))):
            if row["id"] == key and not row.get('done'):
                row['value'] = value if value is not None else 3.14159
                break
        else:
            self.rows.append({{'id': key, 'value': value, "n": {n}}})
        return self

def summarise_{n}(report: Report{n}) -> str:
    total = sum(r['value'] or 0 for r in report.rows)
    return 'Report %s: %d rows, total %.2f' % (report.name, report.size, total)
'''
js = '''
// Section {n}: a small store with listeners.
/* The store keeps its state immutable; every update
   makes a new object and tells the listeners. */
import {{ EventEmitter }} from 'events';

export class Store{n} extends EventEmitter {{
  constructor(initial = {{ count: {n}, items: [] }}) {{
    super();
    this.state = Object.freeze({{ ...initial }});
    this.history = [];
  }}

  update(fn) {{
    const next = Object.freeze(fn(this.state));
    if (next === this.state) return false;
    this.history.push(this.state);
    this.state = next;
    this.emit("change", next, `update #${{this.history.length}} in store {n}`);
    return true;
  }}

  async load(url) {{
    try {{
      const response = await fetch(url + '?page={n}');
      const data = await response.json();
      this.update(s => ({{ ...s, items: data.items.filter(x => x.id > 0.5 * {n}) }}));
    }} catch (err) {{
      console.error('load failed:', err, "store", {n});
    }}
  }}
}}

export const selectCount{n} = (state) => state.count * 2 + 1;
'''
for name, block in (("sample.py", py), ("sample.js", js)):
    parts, size, n = [], 0, 0
    while size < 10 * 1024 * 1024:
        chunk = block.format(n=n)
        parts.append(chunk)
        size += len(chunk.encode())
        n += 1
    with open(f"{work}/{name}", "w") as f:
        f.write("".join(parts))
PY

# Real code: the first 10 MB of the standard library's modules (those in UTF-8), in
# name order, whole lines only.
python3 - "$work" <<'PY'
import os, sys, sysconfig
root, out, size = sysconfig.get_paths()["stdlib"], [], 0
for folder, dirs, files in sorted(os.walk(root)):
    for name in sorted(files):
        if not name.endswith(".py") or size >= 10 * 1024 * 1024:
            continue
        try:
            text = open(os.path.join(folder, name), "rb").read().decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        out.append(text)
        size += len(text.encode())
data = "".join(out).encode()[: 10 * 1024 * 1024]
open(sys.argv[1] + "/stdlib.py", "wb").write(data[: data.rfind(b"\n") + 1])
PY

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { # runs "$@" once with output to /dev/null, prints wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

printf "%-14s %10s %12s %12s %8s\n" "file" "size" "ours (s)" "peer (s)" "speedup"
for file in sample.py stdlib.py sample.js; do
  path="$work/$file"
  [ -s "$path" ] || continue
  ours_times=() peer_times=()
  for _ in $(seq "$runs"); do
    ours_times+=("$(seconds "$ours" "$path")")
    peer_times+=("$(seconds "$peer" -f ansi "$path")")
  done
  ours_med=$(printf "%s\n" "${ours_times[@]}" | median)
  peer_med=$(printf "%s\n" "${peer_times[@]}" | median)
  size=$(stat -c %s "$path")
  speedup=$(awk -v o="$ours_med" -v p="$peer_med" 'BEGIN { printf "%.1fx", p / o }')
  printf "%-14s %10s %12s %12s %8s\n" "$file" "$size" "$ours_med" "$peer_med" "$speedup"
  echo "  ours runs: ${ours_times[*]}"
  echo "  peer runs: ${peer_times[*]}"
done
