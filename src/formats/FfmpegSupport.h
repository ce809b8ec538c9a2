// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to the formats library: RAII holders for FFmpeg objects and the mapping of wave
// format tags to libavcodec decoders. Only the .cpp files of this folder include it.
#include "platform/AppError.h"
#include "platform/WaveFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <QByteArray>
#include <memory>
#include <optional>

namespace ffmpeg {

struct CodecContextFree {
    void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
};
struct FrameFree {
    void operator()(AVFrame *p) const { av_frame_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext *p) const { swr_free(&p); }
};
struct ParserFree {
    void operator()(AVCodecParserContext *p) const { av_parser_close(p); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserFree>;

// AppError "<what>: <FFmpeg's message>".
[[noreturn]] void fail(const char *what, int err);
// err < 0 raises, otherwise returns err.
int check(int err, const char *what);

FramePtr makeFrame();
PacketPtr makePacket();

// How a wave format is decoded.
struct DecoderSetup {
    AVCodecID codec = AV_CODEC_ID_NONE;
    uint16_t innerTag = 0;         // the tag, or the sub-format tag of an extensible record
    int bitsPerCodedSample = 0;
    QByteArray extradata;          // the extra bytes the codec sees
    uint64_t channelMask = 0;      // from an extensible record, 0 when none
    bool parsed = false;           // a frame stream split by the codec's parser
    bool pcmLike = false;          // any whole number of blocks makes a packet
};

// Empty for a tag (or a record) no decoder of ours takes.
std::optional<DecoderSetup> decoderSetupFor(const WaveFormat &format);

// Converts decoded frames of any sample format, rate and layout to interleaved signed 16-bit
// PCM at a fixed rate and channel count; sets itself up again when the frames change.
class ToS16 {
public:
    ToS16(int outRate, int outChannels) : m_outRate(outRate), m_outChannels(outChannels) {}
    ~ToS16();
    QByteArray convert(const AVFrame *frame);
    QByteArray flush();

private:
    void setUp(const AVFrame *frame);
    int m_outRate;
    int m_outChannels;
    SwrPtr m_swr;
    AVChannelLayout m_inLayout{};
    int m_inFormat = -1;
    int m_inRate = 0;
};

}  // namespace ffmpeg
