// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input of sentrel-vox that needs no codec library: a WAV file of plain PCM (8-bit
// unsigned or 16-bit signed) at the capture layout's rate and channel count. Its samples
// reach the gate as the codec library's reader would give them, the width changed as
// libswresample changes it (16 to 8 bits: the high byte offset by 128; 8 to 16: the byte
// less 128, shifted up). Every other input is read by the codecs (VoxCodecs::openInput).
#include "vox/VoxCodecs.h"

// The input for `path` read in the layout `out`: the WAV file above when it is one, else
// `codecs.openInput(path, out)`. Throws AppError as the codecs' reader does.
std::unique_ptr<VoxInput> OpenVoxInput(const QString &path, const PcmFormat &out, VoxCodecs &codecs);

// The WAV file above, or null when `path` is no such file (or cannot be opened: the codecs'
// reader then says why).
std::unique_ptr<VoxInput> OpenPlainWaveInput(const QString &path, const PcmFormat &out);
