#!/usr/bin/env bash
# Checks that Debian's own compiler, g++, takes the library and the application. Sources are
# compiled 24 to a file and for errors only: no code is generated and nothing is linked (the
# test build links the same sources). It still compiles each source's templates, so what g++
# rejects shows here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/gcc
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE= -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=24 -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
python3 - "$build" "$jobs" <<'PY'
import json, re, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

build, jobs = sys.argv[1], int(sys.argv[2])
# The sources CMake writes at configure time, which hold all of ours; what moc and rcc
# generate is left out (no source of ours includes it).
entries = [e for e in json.load(open(f"{build}/compile_commands.json")) if "_autogen/" not in e["file"]]

def check(entry):
    command = re.sub(r" -o \S+", " -fsyntax-only", entry["command"])
    command = re.sub(r" -MD -MT \S+ -MF \S+", "", command)
    result = subprocess.run(command, shell=True, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stderr

failed = 0
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, code, errors in pool.map(check, entries):
        if errors:
            sys.stderr.write(errors)
        if code != 0:
            failed += 1
            print(f"g++ check: {name} does not compile", file=sys.stderr)
sys.exit(1 if failed else 0)
PY
echo "g++ check: the library and the application compile with g++"
