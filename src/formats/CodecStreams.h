// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Streaming encoder, decoder and PCM converter over libavcodec and libswresample, which this
// header does not show. Each object belongs to one thread at a time. Failures of the codec
// library raise AppError with its message.
#include "platform/WaveFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

// PCM in, the target format out. Input is interleaved PCM at the target's rate and channels,
// 8-bit unsigned or 16-bit signed (inputBits), in chunks of any size (whole sample frames).
// Output is whole blocks of the target format (multiples of its block align).
class FormatEncoder {
public:
    // FramesStandAlone: every encoded frame decodes without the frames before it (MPEG
    // Layer-3 is made without its bit reservoir), so a stream may leave frames out.
    enum FrameCoupling { FramesMayLean, FramesStandAlone };
    explicit FormatEncoder(const WaveFormat &target, int inputBits = 16, FrameCoupling coupling = FramesMayLean);
    ~FormatEncoder();
    FormatEncoder(const FormatEncoder &) = delete;
    FormatEncoder &operator=(const FormatEncoder &) = delete;

    const WaveFormat &format() const;

    // Encoded bytes of the whole blocks completed by this chunk.
    QByteArray encode(QByteArrayView pcm);
    // The rest: the last block padded with silence, and what the codec still holds.
    // Nothing may be encoded after it.
    QByteArray flush();
    // Sample frames taken in so far (per channel, padding not counted): the "fact" figure.
    qint64 samplesEncoded() const;
    // The length in bytes of each packet (for MPEG Layer-3, each frame) that encode() and
    // flush() gave since the last call, in order.
    QList<qsizetype> takePacketSizes();

    // The encoded bytes, in the order encode() gave them, decoded back to 16-bit signed
    // interleaved PCM (for the level displays). Keeps its own decoder state.
    QByteArray decodeToPcm(QByteArrayView encoded);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The bytes of a wave file's data chunk in its format, out 16-bit signed interleaved PCM at
// the format's rate and channels. Input may come in chunks of any size; a partial block waits
// for the next chunk.
class FormatDecoder {
public:
    explicit FormatDecoder(const WaveFormat &source);
    ~FormatDecoder();
    FormatDecoder(const FormatDecoder &) = delete;
    FormatDecoder &operator=(const FormatDecoder &) = delete;

    static bool canDecode(const WaveFormat &source);
    // Why a format that canDecode() refuses cannot be decoded, for messages: "12-bit PCM is
    // not supported", "No decoder for wave format tag 0x0161".
    static QString unsupportedText(const WaveFormat &source);

    QByteArray decode(QByteArrayView bytes);
    // The rest that the codec holds; a trailing partial block is dropped.
    QByteArray flush();

    int channels() const;
    int sampleRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Interleaved PCM from one rate, channel count and width (8 unsigned, 16 signed) to another.
class PcmConverter {
public:
    PcmConverter(int inRate, int inChannels, int inBits, int outRate, int outChannels,
                 int outBits);
    ~PcmConverter();
    PcmConverter(const PcmConverter &) = delete;
    PcmConverter &operator=(const PcmConverter &) = delete;

    QByteArray convert(QByteArrayView pcm);
    // What the resampler still holds.
    QByteArray flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
