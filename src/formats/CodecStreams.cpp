// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CodecStreams.h"

#include "formats/CodecManager.h"
#include "formats/FfmpegSupport.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

using namespace ffmpeg;

namespace {

// Turns PCM into a wave format's encoded bytes, turns such bytes back into 16-bit PCM, and changes
// PCM's rate, channel count or sample width. Input may be cut anywhere: what does not yet fill a
// block or sample frame waits in a pending buffer, or in the codec's parser, for the next call.
// Decoding runs from packets through decodePacket() to the 16-bit output stage, encoding from
// sendFrame() to receive(). A stream ends with flush(), which drains the stages in order; after it
// the encoder and the decoder refuse more input.
AVSampleFormat pcmFormat(int bits) {
    if (bits == 8)
        return AV_SAMPLE_FMT_U8;
    if (bits == 16)
        return AV_SAMPLE_FMT_S16;
    throw AppError(QStringLiteral("PCM of %1 bits is not supported").arg(bits));
}

// The library takes the output side before the input side, the reverse of this function's
// parameters. Both layouts are the default ones for their channel counts.
SwrPtr makeSwr(int inRate, int inChannels, AVSampleFormat inFormat, int outRate,
               int outChannels, AVSampleFormat outFormat) {
    AVChannelLayout in{};
    AVChannelLayout out{};
    av_channel_layout_default(&in, inChannels);
    av_channel_layout_default(&out, outChannels);
    SwrContext *raw = nullptr;
    const int err = swr_alloc_set_opts2(&raw, &out, outFormat, outRate, &in, inFormat, inRate,
                                        0, nullptr);
    // The context has its own copies of the layouts by now. They are released before check() so
    // that a throw does not leak them.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    check(err, "swr_alloc_set_opts2");
    // Ownership is taken before swr_init(), so a failure there still frees the context.
    SwrPtr swr(raw);
    check(swr_init(swr.get()), "swr_init");
    return swr;
}

// Sends one packet (or the end, pkt == nullptr) and collects the frames it gives.
template <typename OnFrame>
void decodePacket(AVCodecContext *ctx, AVFrame *frame, const AVPacket *pkt, OnFrame onFrame) {
    int err = avcodec_send_packet(ctx, pkt);
    // A damaged block is skipped, as a player skips it; the stream goes on after it.
    if (err == AVERROR_INVALIDDATA)
        return;
    // The decoder has already been told of the end and takes no more packets.
    if (err == AVERROR_EOF)
        return;
    check(err, "avcodec_send_packet");
    for (;;) {
        err = avcodec_receive_frame(ctx, frame);
        // EAGAIN means the decoder needs another packet, EOF that it has been drained; both are
        // the normal way out of the loop.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return;
        // One packet can hold several frames, so a damaged one does not end the loop; the next
        // call asks for what follows it.
        if (err == AVERROR_INVALIDDATA)
            continue;
        check(err, "avcodec_receive_frame");
        onFrame(frame);
        av_frame_unref(frame);
    }
}

}  // namespace

QString FormatDecoder::unsupportedText(const WaveFormat &source) {
    uint16_t tag = source.formatTag;
    int bits = source.bitsPerSample;
    // An extensible record carries 22 extra bytes: valid bits (2), channel mask (4) and a 16-byte
    // subformat whose first two bytes are the real tag, low byte first. Bytes 6 and 7 of 01 00
    // give tag 0x0001, so the message speaks of PCM.
    if (tag == WaveTag::Extensible && source.extra.size() >= 22) {
        const auto *x = reinterpret_cast<const uchar *>(source.extra.constData());
        tag = uint16_t(x[6] | (x[7] << 8));
        // The record's own width comes first; the valid bits stand in when it is 0.
        if (bits == 0)
            bits = x[0] | (x[1] << 8);
    }
    // Said plainly: a width the decoders do not take is not "PCM is not supported".
    if (tag == WaveTag::Pcm)
        return QStringLiteral("%1-bit PCM is not supported").arg(bits);
    if (tag == WaveTag::IeeeFloat)
        return QStringLiteral("%1-bit floating-point audio is not supported").arg(bits);
    if (source.channels == 0 || source.samplesPerSec == 0)
        return QStringLiteral("The wave format names no channels or no sample rate");
    return QStringLiteral("No decoder for wave format tag 0x%1").arg(source.formatTag, 4, 16, QChar(u'0'));
}

// ---------------------------------------------------------------------------------------------
// FormatDecoder

struct FormatDecoder::Impl {
    WaveFormat format;
    DecoderSetup setup;
    CodecContextPtr ctx;
    // Set just for formats whose packets must be found in the byte stream. Its presence decides
    // which path decode() and flush() take.
    ParserPtr parser;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    std::optional<ToS16> out;
    // Bytes short of a whole block, used on the path without a parser.
    QByteArray pending;
    bool finished = false;

    explicit Impl(const WaveFormat &f) : format(f) {
        const auto s = decoderSetupFor(f);
        // A format without a setup and one whose decoder is not built into the library end in the
        // same refusal, so the object never exists without a codec.
        const AVCodec *codec = s ? avcodec_find_decoder(s->codec) : nullptr;
        if (!codec)
            throw AppError(FormatDecoder::unsupportedText(f));
        setup = *s;
        ctx.reset(avcodec_alloc_context3(codec));
        if (!ctx)
            fail("avcodec_alloc_context3", AVERROR(ENOMEM));
        ctx->sample_rate = int(f.samplesPerSec);
        // The record's channel mask is used only if it names as many channels as the record has. A
        // mask of two speakers in a one-channel record is dropped for the default mono layout.
        if (setup.channelMask &&
            av_channel_layout_from_mask(&ctx->ch_layout, setup.channelMask) == 0 &&
            ctx->ch_layout.nb_channels == f.channels) {
        } else {
            // The rejected mask may already have filled the layout, so it is cleared before the
            // default is set.
            av_channel_layout_uninit(&ctx->ch_layout);
            av_channel_layout_default(&ctx->ch_layout, f.channels);
        }
        ctx->block_align = f.blockAlign;
        // Widened before the multiplication, so a large byte rate cannot overflow 32 bits. 4000
        // bytes per second become 32000 bits.
        ctx->bit_rate = int64_t(f.avgBytesPerSec) * 8;
        ctx->bits_per_coded_sample = setup.bitsPerCodedSample;
        if (!setup.extradata.isEmpty()) {
            // libavcodec may read past the end of the extradata, hence the zeroed padding, which
            // extradata_size leaves out. The block must come from the av_malloc family because the
            // context frees it.
            ctx->extradata = static_cast<uint8_t *>(
                av_mallocz(size_t(setup.extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!ctx->extradata)
                fail("av_mallocz", AVERROR(ENOMEM));
            std::memcpy(ctx->extradata, setup.extradata.constData(), size_t(setup.extradata.size()));
            ctx->extradata_size = int(setup.extradata.size());
        }
        check(avcodec_open2(ctx.get(), codec, nullptr), "avcodec_open2");
        if (setup.parsed) {
            parser.reset(av_parser_init(setup.codec));
            if (!parser)
                throw AppError(QStringLiteral("No parser for wave format tag 0x%1")
                                   .arg(f.formatTag, 4, 16, QChar(u'0')));
        }
        out.emplace(int(f.samplesPerSec), int(f.channels));
    }

    // Copies the bytes into a packet of its own, with the padding the decoder expects, and appends
    // the decoded frames to pcm as 16-bit samples.
    void sendBytes(const char *data, int size, QByteArray &pcm) {
        check(av_new_packet(packet.get(), size), "av_new_packet");
        std::memcpy(packet->data, data, size_t(size));
        decodePacket(ctx.get(), frame.get(), packet.get(),
                     [&](const AVFrame *f) { pcm += out->convert(f); });
        av_packet_unref(packet.get());
    }

    void parse(const uint8_t *data, int size, QByteArray &pcm) {
        // An empty call (size 0) makes the parser give up the frame it still holds.
        do {
            uint8_t *frameData = nullptr;
            int frameSize = 0;
            const int used = av_parser_parse2(parser.get(), ctx.get(), &frameData, &frameSize,
                                              data, size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            check(used, "av_parser_parse2");
            data += used;
            size -= used;
            // The parser can swallow bytes without completing a frame, and then the loop goes on
            // with the rest. Neither a frame nor progress means another turn would change nothing,
            // so it stops.
            if (frameSize > 0)
                sendBytes(reinterpret_cast<const char *>(frameData), frameSize, pcm);
            else if (used == 0)
                break;
        } while (size > 0);
    }

    // With a parser, the bytes go straight to it and it remembers partial frames itself. Otherwise
    // they join pending and leave it in whole blocks.
    QByteArray decode(QByteArrayView bytes) {
        if (finished)
            throw AppError(QStringLiteral("Decoder used after its end"));
        QByteArray pcm;
        if (parser) {
            if (!bytes.isEmpty())
                parse(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()), pcm);
            return pcm;
        }
        pending.append(bytes.data(), bytes.size());
        const qsizetype block = format.blockAlign;
        // PCM-like codecs take many blocks at once; block codecs one block per packet.
        const qsizetype chunk =
            setup.pcmLike ? block * std::max<qsizetype>(1, 8192 / block) : block;
        qsizetype at = 0;
        while (pending.size() - at >= block) {
            const qsizetype whole = (pending.size() - at) / block * block;
            const qsizetype n = std::min(chunk, whole);
            sendBytes(pending.constData() + at, int(n), pcm);
            at += n;
        }
        // Removed once after the loop rather than per packet, so the remainder is moved to the
        // front a single time.
        pending.remove(0, at);
        return pcm;
    }

    // The order matters: the parser's last frame must reach the decoder before the null packet,
    // which closes it to input, and the output stage is emptied after the last decoded frame. A
    // second call returns nothing.
    QByteArray flush() {
        if (finished)
            return {};
        finished = true;
        QByteArray pcm;
        if (parser)
            parse(nullptr, 0, pcm);
        pending.clear();
        decodePacket(ctx.get(), frame.get(), nullptr,
                     [&](const AVFrame *f) { pcm += out->convert(f); });
        pcm += out->flush();
        return pcm;
    }
};

FormatDecoder::FormatDecoder(const WaveFormat &source) : d(std::make_unique<Impl>(source)) {}
FormatDecoder::~FormatDecoder() = default;

// Makes the same two lookups as the constructor but opens nothing, so construction can still throw
// for a format accepted here.
bool FormatDecoder::canDecode(const WaveFormat &source) {
    const auto s = decoderSetupFor(source);
    return s && avcodec_find_decoder(s->codec) != nullptr;
}

QByteArray FormatDecoder::decode(QByteArrayView bytes) { return d->decode(bytes); }
QByteArray FormatDecoder::flush() { return d->flush(); }
int FormatDecoder::channels() const { return d->format.channels; }
int FormatDecoder::sampleRate() const { return int(d->format.samplesPerSec); }

// ---------------------------------------------------------------------------------------------
// FormatEncoder

struct FormatEncoder::Impl {
    WaveFormat format;
    int inputBits;
    // Bytes of one sample for all channels: 16-bit stereo gives 2 * (16 / 8) = 4.
    int inFrameBytes;
    qint64 samples = 0;
    QByteArray pending;  // input not yet encoded
    bool finished = false;

    // Codec path (everything but PCM).
    CodecContextPtr ctx;
    SwrPtr swr;
    PacketPtr packet;
    int frameSize = 0;           // samples per codec frame
    bool variableFrames = false; // any frame length, sent at once
    bool shortLastFrame = false; // the codec pads the last frame itself
    // Position of the next frame in samples, matching the time base of one over the sample rate.
    int64_t pts = 0;
    std::unique_ptr<FormatDecoder> levelDecoder;
    FormatEncoder::FrameCoupling coupling = FormatEncoder::FramesMayLean;
    // Filled in receive(), which PCM output does not pass through, so for PCM it stays empty.
    QList<qsizetype> packetSizes;  // of the packets given since the last take

    Impl(const WaveFormat &f, int bits, FormatEncoder::FrameCoupling c) : format(f), inputBits(bits), coupling(c) {
        // Called for its check alone: it throws unless the width is 8 or 16, which pcmOut() relies
        // on when it treats anything but 16 as 8.
        pcmFormat(bits);
        if (f.channels == 0 || f.samplesPerSec == 0)
            throw AppError(QStringLiteral("Wave format without rate or channels"));
        inFrameBytes = f.channels * (bits / 8);
        if (f.isPcm()) {
            pcmFormat(f.bitsPerSample);
            return;
        }
        openCodec();
    }

    // Encoders are picked by name, since the library may have several for one codec. A null result
    // makes openCodec() refuse the tag.
    const char *encoderName() const {
        switch (format.formatTag) {
        case WaveTag::ALaw: return "pcm_alaw";
        case WaveTag::MuLaw: return "pcm_mulaw";
        case WaveTag::ImaAdpcm: return "adpcm_ima_wav";
        case WaveTag::MsAdpcm: return "adpcm_ms";
        case WaveTag::Gsm610: return "libgsm_ms";
        case WaveTag::MpegLayer3: return "libmp3lame";
        default: return nullptr;
        }
    }

    void openCodec() {
        const char *name = encoderName();
        const AVCodec *codec = name ? avcodec_find_encoder_by_name(name) : nullptr;
        if (!codec)
            throw AppError(QStringLiteral("No encoder for wave format tag 0x%1")
                               .arg(format.formatTag, 4, 16, QChar(u'0')));
        ctx.reset(avcodec_alloc_context3(codec));
        if (!ctx)
            fail("avcodec_alloc_context3", AVERROR(ENOMEM));
        ctx->sample_rate = int(format.samplesPerSec);
        av_channel_layout_default(&ctx->ch_layout, format.channels);
        // Takes the first sample format the encoder lists; swr converts the input to it, so
        // callers need not know it.
        ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        ctx->bit_rate = int64_t(format.avgBytesPerSec) * 8;
        ctx->time_base = AVRational{1, int(format.samplesPerSec)};
        const bool adpcm =
            format.formatTag == WaveTag::ImaAdpcm || format.formatTag == WaveTag::MsAdpcm;
        // The block size has to be set before avcodec_open2(), which works out the samples per
        // block from it.
        if (adpcm)
            check(av_opt_set_int(ctx->priv_data, "block_size", format.blockAlign, 0),
                  "block_size");
        if (format.formatTag == WaveTag::MpegLayer3 && coupling == FormatEncoder::FramesStandAlone)
            check(av_opt_set_int(ctx->priv_data, "reservoir", 0, 0), "reservoir");
        check(avcodec_open2(ctx.get(), codec, nullptr), "avcodec_open2");

        // The codec must agree with the record it is going to be written under.
        const uint32_t spb = SamplesPerBlock(format);
        const bool blockCoded = adpcm || format.formatTag == WaveTag::Gsm610;
        // A file's header is written from the record, so blocks of another size would make it
        // unreadable. A mono IMA ADPCM record of 256-byte blocks and (256 - 4) * 2 + 1 = 505
        // samples passes only if the encoder reports both numbers.
        if (blockCoded && (ctx->block_align != format.blockAlign || ctx->frame_size != int(spb)))
            throw AppError(QStringLiteral("The %1 encoder makes blocks of %2 bytes and %3 samples, "
                                          "not %4 and %5")
                               .arg(QString::fromUtf8(name))
                               .arg(ctx->block_align)
                               .arg(ctx->frame_size)
                               .arg(format.blockAlign)
                               .arg(spb));
        // Opening the encoder fills its extradata; decoders will work from the record's extra
        // bytes, so the two must match byte for byte.
        if (format.formatTag == WaveTag::MsAdpcm &&
            QByteArray(reinterpret_cast<const char *>(ctx->extradata), ctx->extradata_size) !=
                format.extra)
            throw AppError(QStringLiteral("The adpcm_ms encoder's coefficient table differs "
                                          "from the wave format record"));
        variableFrames = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ||
                         ctx->frame_size == 0;
        shortLastFrame = codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        // With variable frames, 1024 is just the largest piece sent at once: 2500 waiting samples
        // go out as 1024, 1024 and 452.
        frameSize = variableFrames ? 1024 : ctx->frame_size;
        // The rate is the same on both sides, so only the sample format changes and each input
        // sample gives one output sample. sendFrame() depends on that.
        swr = makeSwr(ctx->sample_rate, format.channels, pcmFormat(inputBits),
                      ctx->sample_rate, format.channels, ctx->sample_fmt);
        packet = makePacket();
    }

    // Each call makes a new frame because the encoder may keep a reference to the last one after
    // taking it. pcm must hold nbSamples whole sample frames of the input width.
    void sendFrame(const char *pcm, int nbSamples, QByteArray &out) {
        FramePtr frame = makeFrame();
        frame->nb_samples = nbSamples;
        frame->format = ctx->sample_fmt;
        frame->sample_rate = ctx->sample_rate;
        check(av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout), "av_channel_layout_copy");
        check(av_frame_get_buffer(frame.get(), 0), "av_frame_get_buffer");
        const auto *src = reinterpret_cast<const uint8_t *>(pcm);
        const int got = check(swr_convert(swr.get(), frame->extended_data, nbSamples, &src,
                                          nbSamples),
                              "swr_convert");
        if (got != nbSamples)
            throw AppError(QStringLiteral("swr_convert: short conversion"));
        frame->pts = pts;
        pts += nbSamples;
        check(avcodec_send_frame(ctx.get(), frame.get()), "avcodec_send_frame");
        receive(out);
    }

    // Runs after every send and empties the encoder, so that it can accept the next frame. EAGAIN
    // asks for more input; EOF follows the drain in flush().
    void receive(QByteArray &out) {
        for (;;) {
            const int err = avcodec_receive_packet(ctx.get(), packet.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
                return;
            check(err, "avcodec_receive_packet");
            out.append(reinterpret_cast<const char *>(packet->data), packet->size);
            packetSizes.append(packet->size);
            av_packet_unref(packet.get());
        }
    }

    QByteArray pcmOut(const char *data, qsizetype frames) const {
        const qsizetype values = frames * format.channels;
        // The bytes are copied, as they have to be: encode() removes them from pending afterwards.
        if (inputBits == format.bitsPerSample)
            return QByteArray(data, values * (inputBits / 8));
        QByteArray out;
        if (inputBits == 16) {  // to 8-bit unsigned: the high byte, offset
            out.resize(values);
            for (qsizetype i = 0; i < values; ++i) {
                int16_t v;
                std::memcpy(&v, data + 2 * i, 2);
                // -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
                out[i] = char(uint8_t((v >> 8) + 128));
            }
        } else {  // to 16-bit signed
            out.resize(values * 2);
            for (qsizetype i = 0; i < values; ++i) {
                // The reverse step: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                const auto v = int16_t((int(uint8_t(data[i])) - 128) << 8);
                std::memcpy(out.data() + 2 * i, &v, 2);
            }
        }
        return out;
    }

    QByteArray encode(QByteArrayView pcm) {
        if (finished)
            throw AppError(QStringLiteral("Encoder used after its end"));
        // Counted before the append so that frames already waiting are not counted twice. With
        // 4-byte frames, 3 bytes waiting and 5 arriving, the count goes from 0 to 2.
        const qsizetype before = pending.size() / inFrameBytes;
        pending.append(pcm.data(), pcm.size());
        const qsizetype frames = pending.size() / inFrameBytes;
        // Every whole input frame counts now: flush() encodes those still waiting.
        samples += frames - before;
        QByteArray out;
        qsizetype used = 0;
        if (!ctx) {
            out = pcmOut(pending.constData(), frames);
            used = frames;
        } else {
            const qsizetype step = frameSize;
            while (frames - used >= step) {
                sendFrame(pending.constData() + used * inFrameBytes, int(step), out);
                used += step;
            }
            // A codec that takes any length gets the remainder at once, so nothing but a partial
            // sample frame is left waiting.
            if (variableFrames && frames > used) {
                sendFrame(pending.constData() + used * inFrameBytes, int(frames - used), out);
                used = frames;
            }
        }
        pending.remove(0, used * inFrameBytes);
        return out;
    }

    QByteArray flush() {
        if (finished)
            return {};
        finished = true;
        QByteArray out;
        // encode() has already given out every whole PCM frame, so nothing is left to add.
        if (!ctx)
            return out;
        // Fewer than frameSize, since encode() sends full frames as they fill up.
        const qsizetype frames = pending.size() / inFrameBytes;
        if (frames > 0) {
            QByteArray last = pending.left(frames * inFrameBytes);
            int n = int(frames);
            if (!shortLastFrame && !variableFrames) {
                // Silence is 0x80 in unsigned 8-bit PCM and 0 in signed 16-bit. With 505 samples
                // to a frame and 200 waiting, 305 silent ones are added; samples does not count
                // them.
                last.append(QByteArray((frameSize - n) * inFrameBytes,
                                       inputBits == 8 ? char(0x80) : char(0)));
                n = frameSize;
            }
            sendFrame(last.constData(), n, out);
        }
        pending.clear();
        // The null frame announces the end. It must follow the last real frame, and receive() then
        // collects what the encoder held back.
        check(avcodec_send_frame(ctx.get(), nullptr), "avcodec_send_frame");
        receive(out);
        return out;
    }
};

FormatEncoder::FormatEncoder(const WaveFormat &target, int inputBits, FrameCoupling coupling)
    : d(std::make_unique<Impl>(target, inputBits, coupling)) {}
FormatEncoder::~FormatEncoder() = default;

const WaveFormat &FormatEncoder::format() const { return d->format; }
QByteArray FormatEncoder::encode(QByteArrayView pcm) { return d->encode(pcm); }
QByteArray FormatEncoder::flush() { return d->flush(); }
qint64 FormatEncoder::samplesEncoded() const { return d->samples; }
// Hands the list over and leaves an empty one, so each size is reported once.
QList<qsizetype> FormatEncoder::takePacketSizes() { return std::exchange(d->packetSizes, {}); }

QByteArray FormatEncoder::decodeToPcm(QByteArrayView encoded) {
    // Made on first use, so an encoder whose output is not read back needs no decoder. It is kept
    // between calls because partial blocks and codec state carry over.
    if (!d->levelDecoder)
        d->levelDecoder = std::make_unique<FormatDecoder>(d->format);
    return d->levelDecoder->decode(encoded);
}

// ---------------------------------------------------------------------------------------------
// PcmConverter

struct PcmConverter::Impl {
    SwrPtr swr;
    int inFrameBytes;
    int outFrameBytes;
    // Input bytes short of a whole sample frame.
    QByteArray pending;
};

PcmConverter::PcmConverter(int inRate, int inChannels, int inBits, int outRate,
                           int outChannels, int outBits)
    : d(std::make_unique<Impl>()) {
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels <= 0)
        throw AppError(QStringLiteral("PCM conversion needs a rate and channels"));
    d->swr = makeSwr(inRate, inChannels, pcmFormat(inBits), outRate, outChannels,
                     pcmFormat(outBits));
    d->inFrameBytes = inChannels * inBits / 8;
    d->outFrameBytes = outChannels * outBits / 8;
}
PcmConverter::~PcmConverter() = default;

// Converts all whole sample frames and keeps the odd bytes: 7 bytes of 16-bit stereo give one
// 4-byte frame and leave 3 waiting.
QByteArray PcmConverter::convert(QByteArrayView pcm) {
    d->pending.append(pcm.data(), pcm.size());
    const int frames = int(d->pending.size() / d->inFrameBytes);
    // An upper bound that includes samples the resampler kept from earlier calls; the buffer is
    // cut to the real count after the conversion.
    const int capacity = swr_get_out_samples(d->swr.get(), frames);
    QByteArray out(qsizetype(std::max(capacity, 0)) * d->outFrameBytes, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    const auto *src = reinterpret_cast<const uint8_t *>(d->pending.constData());
    const int got = check(swr_convert(d->swr.get(), &dst, capacity, &src, frames), "swr_convert");
    out.resize(qsizetype(got) * d->outFrameBytes);
    // Every frame can go, because the resampler stores input it has not yet turned into output. It
    // waits until now because src points into pending.
    d->pending.remove(0, qsizetype(frames) * d->inFrameBytes);
    return out;
}

QByteArray PcmConverter::flush() {
    const int capacity = swr_get_out_samples(d->swr.get(), 0);
    if (capacity <= 0)
        return {};
    QByteArray out(qsizetype(capacity) * d->outFrameBytes, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    // Null input with a count of 0 tells the resampler to give up its delayed samples.
    const int got = check(swr_convert(d->swr.get(), &dst, capacity, nullptr, 0), "swr_convert");
    out.resize(qsizetype(got) * d->outFrameBytes);
    return out;
}
