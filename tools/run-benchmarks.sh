#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark program of the build folder; each prints its own figures.
set -uo pipefail
build=${1:-build}
status=0
for b in "$build"/bench/*; do
    [ -x "$b" ] || continue
    case "$(basename "$b")" in
    *_soak)  # long runs, by hand only
        echo "== $(basename "$b"): skipped (run it by hand; it takes as long as it records)"
        continue
        ;;
    esac
    echo "== $(basename "$b")"
    "$b" || status=1
done
exit $status
