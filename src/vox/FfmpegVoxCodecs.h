// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sentrel-vox's codecs over the codec manager, its encoders and the sound file reader
// (src/formats, on FFmpeg). The program loads them as a module (vox/LoadedVoxCodecs.h);
// tests and benchmarks link them in. One thread.
#include "vox/VoxCodecs.h"

class CodecManager;

class FfmpegVoxCodecs final : public VoxCodecs {
public:
    FfmpegVoxCodecs();
    ~FfmpegVoxCodecs() override;

    std::optional<WaveFormat> formatFromText(const QString &text, QString *why) override;
    QStringList formatList() override;
    std::unique_ptr<StreamEncoder> encoder(const WaveFormat &format) override;
    std::unique_ptr<VoxInput> openInput(const QString &path, const PcmFormat &out) override;

private:
    std::unique_ptr<CodecManager> m_codecs;
};
