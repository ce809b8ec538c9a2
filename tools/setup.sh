#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian 12 machine for Sentrel, builds it, and then runs what was asked:
#   tools/setup.sh run     build and start the recorder (installs only what running needs)
#   tools/setup.sh test    build and run every test (installs the test tools and the tests'
#                          private sound server as well)
#   tools/setup.sh bench   build and run the benchmarks (they print figures)
#   tools/setup.sh fuzz [seconds]   build the fuzz targets with clang and run them
#   tools/setup.sh install [prefix] build and install (default prefix: /usr/local)
#   tools/setup.sh package build a Debian package (build-package/sentrel_*.deb)
# BUILD_DIR (default: build; for package: build-package) names the build folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-run}
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The package names of a list file, without comments and blank lines.
list_packages() {
    grep -v '^[[:space:]]*#' "$1" | sed 's/[[:space:]]*$//' | grep -v '^$' || true
}

# Installs the named packages that are missing, without recommends.
install_names() {
    local missing=() pkg
    for pkg in "$@"; do
        is_installed "$pkg" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get -o DPkg::Lock::Timeout=600 update -q
        DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# Installs the packages of the list that are missing.
install_packages() {
    local pkgs
    mapfile -t pkgs < <(list_packages "$1")
    install_names "${pkgs[@]}"
}

# What building and running need: tools/debian-packages.txt less the test-only packages.
install_run_packages() {
    local pkgs
    mapfile -t pkgs < <(grep -vxF -f <(list_packages tools/test-packages.txt) <(list_packages tools/debian-packages.txt))
    install_names "${pkgs[@]}"
}

# A sound server of the desktop: one answering on the user's socket, or PipeWire's pulse
# layer or PulseAudio installed (they start with the session).
sound_server_present() {
    [ -n "${PULSE_SERVER:-}" ] && return 0
    [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native" ] && return 0
    is_installed pipewire-pulse || is_installed pulseaudio
}

# The tests start a private PulseAudio of their own. On a desktop whose server is PipeWire,
# installing PulseAudio must not make it the session's server: its user units stay off.
install_test_packages() {
    local pipewire_desktop=0
    if is_installed pipewire-pulse && ! is_installed pulseaudio; then
        pipewire_desktop=1
    fi
    install_packages tools/test-packages.txt
    if [ $pipewire_desktop = 1 ] && command -v systemctl >/dev/null; then
        echo "PipeWire stays the desktop's sound server: PulseAudio is only for the tests' private server."
        as_root systemctl --global disable pulseaudio.service pulseaudio.socket >/dev/null 2>&1 || true
    fi
}

configure_and_build() {
    local generator=()
    # Ninja for a new build folder (an existing one keeps the generator it was made with).
    if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
}

case "$what" in
run)
    install_run_packages
    if ! sound_server_present; then
        echo "No sound server found: installing PulseAudio."
        install_names pulseaudio
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        install_names xvfb xauth
    fi
    configure_and_build -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF
    # The whole program as installed, inside the build folder: the help and the prefix lists
    # are found beside it, and recordings go to the per-user folder, as from the desktop menu.
    stage="$here/$build/stage"
    cmake --install "$build" --prefix "$stage" >/dev/null
    echo "Starting Sentrel (help and lists from $build/stage); recordings go to the Sentrel folder of your Music folder, as from the desktop menu."
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: starting the recorder under Xvfb."
        exec xvfb-run -a "$stage/bin/sentrel" --desktop
    fi
    exec "$stage/bin/sentrel" --desktop
    ;;
test)
    install_packages tools/debian-packages.txt
    install_test_packages
    configure_and_build -DSENTREL_TESTS=ON -DSENTREL_BENCH=ON
    cd "$build"
    exec ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
bench)
    install_packages tools/debian-packages.txt
    install_test_packages
    configure_and_build -DSENTREL_TESTS=ON -DSENTREL_BENCH=ON
    exec tools/run-benchmarks.sh "$build"
    ;;
fuzz)
    install_packages tools/debian-packages.txt
    install_test_packages
    install_packages tools/fuzz-packages.txt
    build=${BUILD_DIR:-build-fuzz}
    CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENTREL_FUZZ=ON \
        -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs"
    exec tools/run-fuzzers.sh "$build" "${2:-60}"
    ;;
install)
    install_run_packages
    configure_and_build -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF
    as_root cmake --install "$build" --prefix "${2:-/usr/local}"
    ;;
package)
    # A build folder of its own, without tests and benchmarks, so that the test build is left
    # as it is.
    install_run_packages
    build=${BUILD_DIR:-build-package}
    configure_and_build -DSENTREL_TESTS=OFF -DSENTREL_BENCH=OFF
    (cd "$build" && cpack -G DEB)
    ;;
*)
    echo "usage: tools/setup.sh run|test|bench|fuzz [seconds]|install [prefix]|package" >&2
    exit 2
    ;;
esac
