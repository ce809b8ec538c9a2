// SPDX-License-Identifier: GPL-3.0-or-later
// The module sentrel-vox loads for --live only (src/vox/main.cpp): one entry point that makes
// the sound server's input, so that the offline gate links no libpulse.
#include "devices/PulseCaptureDevice.h"

extern "C" __attribute__((visibility("default"))) CaptureDevice *sentrel_vox_capture_new() {
    return new PulseCaptureDevice;
}
