// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording chain as the window and sentrel-vox both build it: the audio input slices the
// captured sound into mono buffers of 2004 bytes, 20 of which may wait; the file writer counts
// in milliseconds and makes its file when it does not exist; the input's stages go to the file
// writer. No widgets.
#include "recording/WaveFile.h"
#include "recording/WaveIn.h"

#include <functional>

// The file's write-behind buffer while recording, in bytes.
constexpr int kRecordingIOBufferSize = 32768;

// The input's buffers and the writer's units.
void ConfigureRecordingChain(TMMWaveIn &in, TMMWaveFile &file);

// Runs a stage of the chain that may fail (a buffer's write, the file's close): the window
// reports the failure in its error box, sentrel-vox lets it through.
using ChainGuard = std::function<void(const std::function<void()> &)>;

// The input's open, start, buffers, stop and close go to the file writer.
void ConnectRecordingChain(TMMWaveIn &in, TMMWaveFile &file, ChainGuard guard);

// The file the input's Open() just made: the program's name in its INFO list, and the
// recording's write-behind buffer.
void PrepareRecordingFile(TMMWaveFile &file);
