// SPDX-License-Identifier: GPL-3.0-or-later
// The module sentrel-vox loads when a run needs the codec library (vox/LoadedVoxCodecs.h):
// one entry point that makes the codecs over FFmpeg.
#include "vox/FfmpegVoxCodecs.h"

extern "C" __attribute__((visibility("default"))) VoxCodecs *sentrel_vox_codecs_new() {
    return new FfmpegVoxCodecs;
}
