// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/FfmpegSupport.h"

#include "formats/CodecManager.h"

#include <QString>
#include <cstring>

namespace ffmpeg {

// Turns an FFmpeg error code into an AppError and never returns, so callers need no code after it.
void fail(const char *what, int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    throw AppError(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(text)));
}

// Zero and positive results pass through, so a call that returns a count, such as swr_convert, can
// be wrapped and its result used directly.
int check(int err, const char *what) {
    if (err < 0)
        fail(what, err);
    return err;
}

// The allocator gives only a null pointer on failure, so the out-of-memory code is supplied here.
// The result is never null.
FramePtr makeFrame() {
    FramePtr f(av_frame_alloc());
    if (!f)
        fail("av_frame_alloc", AVERROR(ENOMEM));
    return f;
}

PacketPtr makePacket() {
    PacketPtr p(av_packet_alloc());
    if (!p)
        fail("av_packet_alloc", AVERROR(ENOMEM));
    return p;
}

namespace {

// Reads two bytes, low byte first: 0x44 0xAC gives 0xAC44, which is 44100. The casts to uint8_t
// stop bytes above 0x7F from being sign-extended. The caller must make sure that at + 1 is inside
// the array.
uint16_t le16(const QByteArray &b, int at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The upper half is widened to 32 unsigned bits before the shift, since shifting it as a promoted
// int could overflow.
uint32_t le32(const QByteArray &b, int at) {
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

// Sub-format GUIDs of extensible records end in this, after the 4 bytes that hold the tag.
constexpr unsigned char kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                         0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

// Starts from the record's plain fields, replaces them with the inner ones for an extensible
// record, then picks the codec by tag and width. An empty result means the format can't be
// decoded, so callers must test it before use.
std::optional<DecoderSetup> decoderSetupFor(const WaveFormat &format) {
    DecoderSetup s;
    s.innerTag = format.formatTag;
    s.bitsPerCodedSample = format.bitsPerSample;
    s.extradata = format.extra;
    if (format.formatTag == WaveTag::Extensible) {
        // The extensible part takes 22 bytes: valid bits at 0, channel mask at 2 and the GUID at
        // 6. Its first 4 bytes are skipped here, so the fixed tail is compared from 10 to 21. The
        // size test comes first and keeps the reads below in range.
        if (format.extra.size() < 22 ||
            std::memcmp(format.extra.constData() + 10, kGuidTail, sizeof kGuidTail) != 0)
            return std::nullopt;
        const uint16_t valid = le16(format.extra, 0);
        s.channelMask = le32(format.extra, 2);
        s.innerTag = le16(format.extra, 6);
        // The container width decides the codec; valid bits only say how many carry sound.
        s.bitsPerCodedSample = format.bitsPerSample ? format.bitsPerSample : valid;
        // Bytes after the 22 belong to the inner codec. With exactly 22 this is empty.
        s.extradata = format.extra.mid(22);
    }
    // The rate must be known to be non-zero before the division in the 0x0045 case below.
    if (format.channels == 0 || format.samplesPerSec == 0)
        return std::nullopt;
    // For an extensible record this is the container width: 24 valid bits in a 32-bit container
    // select the 32-bit codec.
    const int bits = s.bitsPerCodedSample;
    switch (s.innerTag) {
    case WaveTag::Pcm:
        s.pcmLike = true;
        switch (bits) {
        case 8: s.codec = AV_CODEC_ID_PCM_U8; break;
        case 16: s.codec = AV_CODEC_ID_PCM_S16LE; break;
        case 24: s.codec = AV_CODEC_ID_PCM_S24LE; break;
        case 32: s.codec = AV_CODEC_ID_PCM_S32LE; break;
        default: return std::nullopt;
        }
        break;
    case WaveTag::IeeeFloat:
        s.pcmLike = true;
        if (bits == 32)
            s.codec = AV_CODEC_ID_PCM_F32LE;
        else if (bits == 64)
            s.codec = AV_CODEC_ID_PCM_F64LE;
        else
            return std::nullopt;
        break;
    case WaveTag::ALaw: s.codec = AV_CODEC_ID_PCM_ALAW; s.pcmLike = true; break;
    case WaveTag::MuLaw: s.codec = AV_CODEC_ID_PCM_MULAW; s.pcmLike = true; break;
    case WaveTag::MsAdpcm: s.codec = AV_CODEC_ID_ADPCM_MS; break;
    case WaveTag::ImaAdpcm:
    case 0x0069: s.codec = AV_CODEC_ID_ADPCM_IMA_WAV; break;
    case 0x0020: s.codec = AV_CODEC_ID_ADPCM_YAMAHA; s.pcmLike = true; break;
    case 0x0022: s.codec = AV_CODEC_ID_TRUESPEECH; break;
    case WaveTag::Gsm610:
    case 0x1500: s.codec = AV_CODEC_ID_GSM_MS; break;
    case 0x0045:
        s.codec = AV_CODEC_ID_ADPCM_G726;
        s.pcmLike = true;
        // The width is worked out from the byte rate instead of the record's own field: 4000 bytes
        // per second at 8000 Hz gives 32000 / 8000 = 4 bits.
        s.bitsPerCodedSample = int(format.avgBytesPerSec * 8 / format.samplesPerSec);
        break;
    case 0x0061: s.codec = AV_CODEC_ID_ADPCM_IMA_DK4; break;
    case 0x0062: s.codec = AV_CODEC_ID_ADPCM_IMA_DK3; break;
    case 0x0160: s.codec = AV_CODEC_ID_WMAV1; break;
    case 0x0161: s.codec = AV_CODEC_ID_WMAV2; break;
    case WaveTag::Mpeg: s.codec = AV_CODEC_ID_MP2; s.parsed = true; break;
    case WaveTag::MpegLayer3: s.codec = AV_CODEC_ID_MP3; s.parsed = true; break;
    case 0x2000: s.codec = AV_CODEC_ID_AC3; s.parsed = true; break;
    case 0x2001: s.codec = AV_CODEC_ID_DTS; s.parsed = true; break;
    default: return std::nullopt;
    }
    // A block align of 0 is accepted for these formats, because the parser finds the frame
    // boundaries itself.
    if (s.parsed)
        s.extradata.clear();  // the frame headers say it all; the record's extra is not for the codec
    else if (format.blockAlign == 0)
        return std::nullopt;  // no way to cut the stream into packets
    return s;
}

// The layout is a plain C struct that can own a channel map, so it is released by hand. The
// converter is freed by its holder.
ToS16::~ToS16() { av_channel_layout_uninit(&m_inLayout); }

// Builds a new converter for frames like this one. The frame's layout is remembered exactly as it
// came, not with the default filled in below, because convert() compares later frames with it.
void ToS16::setUp(const AVFrame *frame) {
    av_channel_layout_uninit(&m_inLayout);
    check(av_channel_layout_copy(&m_inLayout, &frame->ch_layout), "av_channel_layout_copy");
    m_inFormat = frame->format;
    m_inRate = frame->sample_rate;

    AVChannelLayout in{};
    AVChannelLayout out{};
    // A layout that names no channels (only a count) becomes the usual one for that count.
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE &&
        frame->ch_layout.order != AV_CHANNEL_ORDER_CUSTOM)
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
        check(av_channel_layout_copy(&in, &frame->ch_layout), "av_channel_layout_copy");
    // Keep the channels as they are when the count matches: no remixing between layouts.
    if (in.nb_channels == m_outChannels)
        check(av_channel_layout_copy(&out, &in), "av_channel_layout_copy");
    else
        av_channel_layout_default(&out, m_outChannels);

    SwrContext *raw = nullptr;
    const int err = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, m_outRate, &in,
                                        AVSampleFormat(frame->format), frame->sample_rate, 0,
                                        nullptr);
    // Both layouts are released before the error is checked, so a throw from that check doesn't
    // leak them.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    check(err, "swr_alloc_set_opts2");
    // Frees the previous converter with any samples it still holds, which is why convert() flushes
    // before it calls setUp.
    m_swr.reset(raw);
    check(swr_init(m_swr.get()), "swr_init");
}

// Returns the samples that are ready, which may be none, as the resampler can hold some back for
// the next call. The first frame finds no converter and goes through the same set-up path as a
// changed one.
QByteArray ToS16::convert(const AVFrame *frame) {
    if (!m_swr || frame->format != m_inFormat || frame->sample_rate != m_inRate ||
        av_channel_layout_compare(&frame->ch_layout, &m_inLayout) != 0) {
        // Anything still held for the old frames goes out first.
        QByteArray rest = flush();
        setUp(frame);
        // The second call goes straight to the conversion, since setUp has just stored this
        // frame's format, rate and layout.
        return rest + convert(frame);
    }
    // An upper bound in samples per channel that includes what the converter still holds from
    // earlier frames.
    const int capacity = swr_get_out_samples(m_swr.get(), frame->nb_samples);
    if (capacity <= 0)
        return {};
    // Two bytes for each sample of each channel: a capacity of 1024 in stereo needs 4096 bytes.
    // The output is interleaved, so one plane pointer is enough.
    QByteArray out(qsizetype(capacity) * m_outChannels * 2, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    // extended_data is used because it reaches every plane of a planar frame, even with more
    // channels than the fixed data array can hold.
    const int got = check(swr_convert(m_swr.get(), &dst, capacity,
                                      const_cast<const uint8_t **>(frame->extended_data),
                                      frame->nb_samples),
                          "swr_convert");
    // Cuts the buffer from the upper bound to what was really written.
    out.resize(qsizetype(got) * m_outChannels * 2);
    return out;
}

// Drains the samples the resampler held back. Call it after the last frame, or the end of the
// audio may be missing. Before any frame was converted it returns nothing.
QByteArray ToS16::flush() {
    if (!m_swr)
        return {};
    const int capacity = swr_get_out_samples(m_swr.get(), 0);
    if (capacity <= 0)
        return {};
    QByteArray out(qsizetype(capacity) * m_outChannels * 2, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    // A null input with a count of 0 tells swr_convert that no more input follows, so it gives out
    // its remaining samples.
    const int got =
        check(swr_convert(m_swr.get(), &dst, capacity, nullptr, 0), "swr_convert");
    out.resize(qsizetype(got) * m_outChannels * 2);
    return out;
}

}  // namespace ffmpeg
