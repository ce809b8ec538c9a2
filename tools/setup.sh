#!/usr/bin/env bash
# Sets up a Debian 12 machine for Sentrel, builds it, and then runs what was asked:
#   tools/setup.sh run     build and start the recorder
#   tools/setup.sh test    build and run every test
#   tools/setup.sh bench   build and run the benchmarks (they print figures)
#   tools/setup.sh fuzz [seconds]   build the fuzz targets with clang and run them
# BUILD_DIR (default: build) names the build folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-run}
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of the list that are missing, without recommends.
install_packages() {
    local list=$1 missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < <(grep -v '^[[:space:]]*#' "$list" | sed 's/[[:space:]]*$//')
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
}

case "$what" in
run)
    install_packages tools/debian-packages.txt
    configure_and_build -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: starting the recorder under Xvfb."
        exec xvfb-run -a "$build/bin/Sentrel"
    fi
    exec "$build/bin/Sentrel"
    ;;
test)
    install_packages tools/debian-packages.txt
    configure_and_build -DSENTREL_TESTS=ON -DSENTREL_BENCH=ON
    cd "$build"
    exec ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
bench)
    install_packages tools/debian-packages.txt
    configure_and_build -DSENTREL_TESTS=ON -DSENTREL_BENCH=ON
    exec tools/run-benchmarks.sh "$build"
    ;;
fuzz)
    install_packages tools/debian-packages.txt
    install_packages tools/fuzz-packages.txt
    build=${BUILD_DIR:-build-fuzz}
    CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENTREL_FUZZ=ON \
        -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs"
    exec tools/run-fuzzers.sh "$build" "${2:-60}"
    ;;
*)
    echo "usage: tools/setup.sh run|test|bench|fuzz [seconds]" >&2
    exit 2
    ;;
esac
