// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/RecordingChain.h"

#include <QString>

// Sets up the input and the file writer, then joins them through callbacks; the file's own
// settings follow once opening the input has made the file.
void ConfigureRecordingChain(TMMWaveIn &in, TMMWaveFile &file) {
    in.SetMode(WaveInMode::Mono);
    in.SetBufferSize(2004);
    in.SetNumBuffers(20);
    file.Wave().setTimeFormat(WaveTimeFormat::Milliseconds);
    file.Wave().setFileMustExist(false);
}

// The callbacks keep a reference to `file`, so it must outlive their use, while `guard` is copied
// into them.
void ConnectRecordingChain(TMMWaveIn &in, TMMWaveFile &file, ChainGuard guard) {
    in.OutputOpen = [&file](const WaveFormat &f) { file.open(f); };
    in.OutputStart = [&file] { file.start(); };
    in.Output = [&file, guard](const QByteArray &b) { guard([&] { file.BufferReady(b); }); };
    in.OutputStop = [&file] { file.stop(); };
    in.OutputClose = [&file, guard] { guard([&] { file.close(); }); };
}

void PrepareRecordingFile(TMMWaveFile &file) {
    file.Wave().setInfo("ISFT", QStringLiteral("Sentrel"));
    file.Wave().setIOBufferSize(kRecordingIOBufferSize);
}
