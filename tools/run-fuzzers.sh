#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target of a build folder for the given number of seconds each:
#   tools/run-fuzzers.sh <build folder> <seconds>
# Target fuzz_<name> starts from the seed corpus fuzz/corpus/<name>/ of the source tree and
# grows a working corpus in <build>/fuzz-corpus/<name>/ (the seeds in the tree stay as they
# are); fuzz/<name>.dict, when present, is its dictionary. Crashes, hangs and leaks are
# written to <build>/fuzz-artifacts/.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: tools/run-fuzzers.sh <build folder> <seconds>}
seconds=${2:-60}
status=0
found=0
mkdir -p "$build/fuzz-artifacts"
for target in "$build"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    found=1
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds="$here/fuzz/corpus/$name"
    work="$build/fuzz-corpus/$name"
    mkdir -p "$work"
    dict=()
    [ -f "$here/fuzz/$name.dict" ] && dict=(-dict="$here/fuzz/$name.dict")
    echo "== fuzz_$name for $seconds s (seeds: $seeds)"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$work" "$seeds" || status=1
done
if [ "$found" = 0 ]; then
    echo "No fuzz targets in $build/fuzz (configure with -DSENTREL_FUZZ=ON and clang)." >&2
    exit 2
fi
exit $status
