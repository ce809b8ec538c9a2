#include "formats/InputEncoder.h"

#include "formats/CodecStreams.h"

CodecStreamEncoder::CodecStreamEncoder(const WaveFormat &format)
    : m_encoder(std::make_unique<FormatEncoder>(format, 16)) {}

CodecStreamEncoder::~CodecStreamEncoder() = default;

QByteArray CodecStreamEncoder::encode(const QByteArray &pcm) { return m_encoder->encode(pcm); }

QByteArray CodecStreamEncoder::flush() { return m_encoder->flush(); }

QByteArray CodecStreamEncoder::decodeToPcm(const QByteArray &encoded) {
    return m_encoder->decodeToPcm(encoded);
}

StreamEncoderFactory CodecStreamEncoderFactory() {
    return [](const WaveFormat &format) -> std::unique_ptr<StreamEncoder> {
        return std::make_unique<CodecStreamEncoder>(format);
    };
}
