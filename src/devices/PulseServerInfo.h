// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the sound server which output and input are its defaults. Qt 6.4 picks its default
// input by comparing each source with the default *sink*'s name, so it hands out the first
// input rather than the default one; the audio stand-ins use these names instead.
#include <QString>
#include <optional>

struct PulseDefaults {
    QString sinkName;    // the server's default output, e.g. "alsa_output.pci-0000_00_1f.3"
    QString sourceName;  // the server's default input
};

// Connects to the server named by the environment (PULSE_SERVER, or the user's own) with a
// private, short-lived main loop. Returns nothing when no server answers within timeoutMs.
// Blocks the calling thread for at most timeoutMs milliseconds. Any thread.
std::optional<PulseDefaults> queryPulseDefaults(int timeoutMs = 1000);
