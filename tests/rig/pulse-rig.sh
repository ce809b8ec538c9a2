#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Private PulseAudio server for the audio tests.
#   pulse-rig.sh start <dir>   start (or restart) the server; its socket is <dir>/native
#   pulse-rig.sh stop <dir>    stop the server and the input reader
#
# Devices: the null sink "sentrel_out" is the default output (tests listen to its monitor);
# the null sink "sentrel_mic" is the microphone: tests play into it, and its monitor,
# remapped as the source "sentrel_input", is the default input, which delivers continuous
# real-time silence like a real microphone. The input "sentrel_line" (the output heard back)
# comes first in the list of inputs, so a program that takes the first input rather than
# the default one records the wrong thing. A low-latency reader stays attached to the
# input so that a new capture gets its first data at once rather than after ~2 s.
# The output never rewinds: a sound card plays what a rewind puts in again, but its monitor
# has already sent what was there, so a new stream's first milliseconds would be missing
# from what the tests hear.
set -u

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
fi

kill_pidfile() {
    local file=$1 pid
    [[ -f "$file" ]] || return 0
    pid=$(cat "$file" 2>/dev/null)
    if [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -9 "$pid" 2>/dev/null
    fi
    rm -f "$file"
}

stop_rig() {
    kill_pidfile "$dir/reader.pid"
    kill_pidfile "$dir/server.pid"
    rm -f "$dir/native"
}

case "$cmd" in
stop)
    stop_rig
    exit 0
    ;;
start)
    ;;
*)
    echo "unknown command: $cmd" >&2
    exit 2
    ;;
esac

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
stop_rig   # a server left over from an earlier run

mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
chmod 700 "$dir/runtime" "$dir/state"
export PULSE_RUNTIME_PATH="$dir/runtime"
export PULSE_STATE_PATH="$dir/state"
export HOME="$dir/home"
export PULSE_SERVER="unix:$dir/native"
unset DBUS_SESSION_BUS_ADDRESS
# As root the server only warns that it should not run as root; --system is not needed.

cat > "$dir/rig.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=sentrel_out norewinds=1 sink_properties=device.description=Sentrel_Output
load-module module-null-sink sink_name=sentrel_mic sink_properties=device.description=Sentrel_Microphone
load-module module-remap-source source_name=sentrel_line master=sentrel_out.monitor source_properties=device.description=Sentrel_Line_In
load-module module-remap-source source_name=sentrel_input master=sentrel_mic.monitor source_properties=device.description=Sentrel_Input
set-default-sink sentrel_out
set-default-source sentrel_input
PA

pulseaudio -n --daemonize=no --disallow-exit --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$dir/server.log" --log-level=warning \
    -F "$dir/rig.pa" >/dev/null 2>&1 &
echo $! > "$dir/server.pid"

ready=0
for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
        ready=1
        break
    fi
    if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if [[ $ready != 1 ]]; then
    echo "the sound server did not start; its log:" >&2
    cat "$dir/server.log" >&2 2>/dev/null
    stop_rig
    exit 1
fi

parec --latency-msec=20 -d sentrel_input >/dev/null 2>&1 &
echo $! > "$dir/reader.pid"
# The first capture of a test is only quick once the reader is attached and running.
for _ in $(seq 40); do
    pactl list short source-outputs 2>/dev/null | grep -q . && break
    sleep 0.05
done
# The server's first capture that needs a rate conversion waits about a second; take
# that wait here rather than in the first test.
timeout 5 parec --latency-msec=20 --rate=8000 --channels=1 --format=u8 -d sentrel_input 2>/dev/null \
    | head -c 800 >/dev/null

pactl info | grep -E "Default (Sink|Source)"
exit 0
