// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/InputEncoder.h"

#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"

CodecStreamEncoder::CodecStreamEncoder(const WaveFormat &format)
    : m_encoder(std::make_unique<FormatEncoder>(format, 16, FormatEncoder::FramesStandAlone)) {}

CodecStreamEncoder::~CodecStreamEncoder() = default;

QByteArray CodecStreamEncoder::encode(const QByteArray &pcm) { return m_encoder->encode(pcm); }

QByteArray CodecStreamEncoder::flush() { return m_encoder->flush(); }

QByteArray CodecStreamEncoder::decodeToPcm(const QByteArray &encoded) {
    return m_encoder->decodeToPcm(encoded);
}

QList<qsizetype> CodecStreamEncoder::takeFrameSizes() {
    // Only frames with headers of their own must stay whole; a sample-coded format (A-law,
    // mu-law) may be cut anywhere, and block codecs are cut at their block align.
    const uint16_t tag = m_encoder->format().formatTag;
    const QList<qsizetype> sizes = m_encoder->takePacketSizes();
    return tag == WaveTag::MpegLayer3 || tag == WaveTag::Mpeg ? sizes : QList<qsizetype>();
}

StreamEncoderFactory CodecStreamEncoderFactory() {
    return [](const WaveFormat &format) -> std::unique_ptr<StreamEncoder> {
        return std::make_unique<CodecStreamEncoder>(format);
    };
}
