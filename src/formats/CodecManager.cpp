// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CodecManager.h"

#include "formats/FfmpegSupport.h"
#include "formats/FormatTexts.h"

extern "C" {
#include <libavcodec/codec_desc.h>
}

#include <algorithm>

namespace {

// Builds the list of formats that can be recorded and answers questions about formats for
// recording, decoding and display. The constructor checks the FFmpeg libraries and fills m_groups
// once, keeping a tag only if its encoder is found. The record queries read that list, while
// decoding and descriptions ask the decoder setup for each format. The helpers here fill in the
// header fields and the extra bytes that SamplesPerBlock later reads back.
constexpr uint32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

void putLe16(QByteArray &b, uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void putLe32(QByteArray &b, uint32_t v) {
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}

// The caller must make sure that at + 1 is inside the array.
uint16_t le16(const QByteArray &b, int at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// G.711 stores one byte per sample, so the 8-bit PCM layout fits and only the tag changes.
WaveFormat g711(uint16_t tag, uint32_t rate, uint16_t channels) {
    WaveFormat f = WaveFormat::pcm(rate, 8, channels);
    f.formatTag = tag;
    return f;
}

// Block size of the ADPCM formats: 256 bytes per channel up to 11.025 kHz, doubled for
// each further doubling of the rate, so a block stays about 23 ms long at any rate.
uint16_t adpcmBlockAlign(uint32_t rate, uint16_t channels) {
    // The integer quotient is 0 at 8000 Hz, hence the minimum of 1. At 44100 Hz it is 4, giving
    // 1024 bytes mono and 2048 stereo.
    return uint16_t(256 * channels * std::max<uint32_t>(1, rate / 11025));
}

WaveFormat adpcm(uint16_t tag, uint32_t rate, uint16_t channels, uint32_t samplesPerBlock,
                 uint16_t blockAlign) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = blockAlign;
    f.bitsPerSample = 4;
    // Multiplied in 64 bits before dividing. IMA mono at 8000 Hz has 256-byte blocks of 505
    // samples: 256 * 8000 / 505 = 4055 bytes per second.
    f.avgBytesPerSec = uint32_t(uint64_t(blockAlign) * rate / samplesPerBlock);
    f.extra.clear();
    // The samples per block must be the first extra field, since SamplesPerBlock reads it at
    // offset 0.
    putLe16(f.extra, samplesPerBlock);
    return f;
}

WaveFormat imaAdpcm(uint32_t rate, uint16_t channels) {
    const uint16_t align = adpcmBlockAlign(rate, channels);
    // A 4-byte header per channel holds the first sample; the rest is 2 samples per byte.
    const uint32_t spb = (align - 4u * channels) * 8 / (4u * channels) + 1;
    return adpcm(WaveTag::ImaAdpcm, rate, channels, spb, align);
}

WaveFormat msAdpcm(uint32_t rate, uint16_t channels) {
    const uint16_t align = adpcmBlockAlign(rate, channels);
    // A 7-byte header per channel holds the first two samples.
    const uint32_t spb = (align - 7u * channels) * 8 / (4u * channels) + 2;
    WaveFormat f = adpcm(WaveTag::MsAdpcm, rate, channels, spb, align);
    static constexpr int16_t kCoefficients[7][2] = {
        {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    // The coefficient count and pairs follow the field adpcm() has already written, making 2 + 2 +
    // 7 * 4 = 32 extra bytes.
    putLe16(f.extra, 7);
    for (const auto &pair : kCoefficients) {
        // The cast keeps the two's complement bits of negative values: -256 is stored as 0xFF00.
        putLe16(f.extra, uint16_t(pair[0]));
        putLe16(f.extra, uint16_t(pair[1]));
    }
    return f;
}

WaveFormat gsm610() {
    WaveFormat f;
    f.formatTag = WaveTag::Gsm610;
    f.channels = 1;
    f.samplesPerSec = 8000;
    f.avgBytesPerSec = 1625;  // 65 bytes per 320 samples
    f.blockAlign = 65;
    // Zero, as a compressed sample has no fixed width; DescribeFormat then leaves out the bit
    // count.
    f.bitsPerSample = 0;
    f.extra.clear();
    putLe16(f.extra, 320);
    return f;
}

// MPEGLAYER3WAVEFORMAT. The encoder pads frames the ISO way to hold the bit rate exactly, so
// the flags say so; nBlockSize is the frame length without the padding byte.
WaveFormat mpegLayer3(uint32_t rate, uint16_t channels, uint32_t kbps) {
    WaveFormat f;
    f.formatTag = WaveTag::MpegLayer3;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = kbps * 1000 / 8;
    f.blockAlign = 1;
    f.bitsPerSample = 0;
    // Samples per frame / 8 * 1000: 1152 samples from 32 kHz up give 144000, and 576 below that
    // give 72000. At 44100 Hz and 128 kbit/s the frame length is 417 bytes, rounded down.
    const uint32_t perFrame = rate >= 32000 ? 144000 : 72000;
    f.extra.clear();
    putLe16(f.extra, 1);                      // wID: MPEGLAYER3_ID_MPEG
    putLe32(f.extra, 0);                      // fdwFlags: MPEGLAYER3_FLAG_PADDING_ISO
    putLe16(f.extra, perFrame * kbps / rate); // nBlockSize
    putLe16(f.extra, 1);                      // nFramesPerBlock
    putLe16(f.extra, 1393);                   // nCodecDelay
    return f;
}

// An initializer_list does not own its values; they live here as long as the static table.
struct Mp3Rates {
    uint32_t rate;
    std::initializer_list<uint32_t> kbps;
};

const Mp3Rates kMp3Rates[] = {
    {8000, {8, 16, 24, 32}},         {11025, {16, 24, 32}},
    {16000, {16, 24, 32, 48}},       {22050, {24, 32, 48, 64}},
    {32000, {48, 64, 96, 128}},      {44100, {64, 96, 128, 160, 192}},
    {48000, {64, 96, 128, 160, 192}},
};

QString channelsText(uint16_t channels) {
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return QStringLiteral("Stereo");
    return QStringLiteral("%1 Channels").arg(channels);
}

}  // namespace

QList<FormatTagGroup> RecordableFormatGroups(const std::function<bool(const char *)> &hasEncoder) {
    QList<FormatTagGroup> groups;
    // Adds a group only if its encoder exists. The returned pointer leads into groups and may
    // dangle after the next append, so each list is filled before group() is called again.
    auto group = [&](uint16_t tag, const char *encoder) -> QList<WaveFormat> * {
        if (!hasEncoder(encoder))
            return nullptr;
        groups.append(FormatTagGroup{{tag, FormatTagNameOf(tag)}, {}});
        return &groups.last().formats;
    };
    // Seven rates, two sample sizes and two channel counts make 28 formats.
    if (auto *pcm = group(WaveTag::Pcm, "pcm_s16le"))
        for (uint32_t rate : kRates)
            for (uint16_t bits : {8, 16})
                for (uint16_t channels : {1, 2})
                    pcm->append(WaveFormat::pcm(rate, bits, channels));
    for (auto [tag, encoder] : {std::pair{WaveTag::ALaw, "pcm_alaw"},
                                std::pair{WaveTag::MuLaw, "pcm_mulaw"}})
        if (auto *list = group(tag, encoder))
            for (uint32_t rate : kRates)
                for (uint16_t channels : {1, 2})
                    list->append(g711(tag, rate, channels));
    if (auto *list = group(WaveTag::ImaAdpcm, "adpcm_ima_wav"))
        for (uint32_t rate : kRates)
            for (uint16_t channels : {1, 2})
                list->append(imaAdpcm(rate, channels));
    if (auto *list = group(WaveTag::MsAdpcm, "adpcm_ms"))
        for (uint32_t rate : kRates)
            for (uint16_t channels : {1, 2})
                list->append(msAdpcm(rate, channels));
    if (auto *list = group(WaveTag::Gsm610, "libgsm_ms"))
        list->append(gsm610());
    if (auto *list = group(WaveTag::MpegLayer3, "libmp3lame"))
        for (const Mp3Rates &r : kMp3Rates)
            for (uint16_t channels : {1, 2})
                for (uint32_t kbps : r.kbps)
                    list->append(mpegLayer3(r.rate, channels, kbps));
    return groups;
}

// Returns 0 where no block size is known, including when the extra bytes are too short to hold the
// field. Callers must check for that before dividing.
uint32_t SamplesPerBlock(const WaveFormat &format) {
    switch (format.formatTag) {
    case WaveTag::ImaAdpcm:
    case WaveTag::MsAdpcm:
    case WaveTag::Gsm610:
        return format.extra.size() >= 2 ? le16(format.extra, 0) : 0;
    case WaveTag::MpegLayer3:
        // Must agree with the frame sizes behind perFrame in mpegLayer3().
        return format.samplesPerSec >= 32000 ? 1152 : 576;
    default:
        return 0;
    }
}

CodecManager::CodecManager() {
    // The major version sits above the low 16 bits. Structures may differ between majors, so the
    // loaded libraries must match the headers built against; otherwise m_groups stays empty and
    // nothing is offered.
    m_present = (avcodec_version() >> 16) == LIBAVCODEC_VERSION_MAJOR &&
                (swresample_version() >> 16) == LIBSWRESAMPLE_VERSION_MAJOR &&
                (avutil_version() >> 16) == LIBAVUTIL_VERSION_MAJOR;
    if (m_present)
        m_groups = RecordableFormatGroups(
            [](const char *name) { return avcodec_find_encoder_by_name(name) != nullptr; });
}

bool CodecManager::ACMPresent() const { return m_present; }

QList<FormatTagInfo> CodecManager::formatTags() const {
    QList<FormatTagInfo> tags;
    for (const FormatTagGroup &g : m_groups)
        tags.append(g.tag);
    return tags;
}

QList<WaveFormat> CodecManager::formats(uint16_t tag) const {
    for (const FormatTagGroup &g : m_groups)
        if (g.tag.tag == tag)
            return g.formats;
    return {};
}

bool CodecManager::canRecord(const WaveFormat &format) const {
    // The whole format must equal a listed one; a known tag with another rate or block size is
    // refused.
    return formats(format.formatTag).contains(format);
}

bool CodecManager::canDecode(const WaveFormat &format) const {
    if (!m_present)
        return false;
    const auto setup = ffmpeg::decoderSetupFor(format);
    // Asks for a decoder rather than looking in m_groups, so a format can be playable without
    // being recordable.
    return setup && avcodec_find_decoder(setup->codec) != nullptr;
}

FormatDescription CodecManager::DescribeFormat(const WaveFormat &format) const {
    FormatDescription d;
    if (!m_present)
        return d;
    const auto setup = ffmpeg::decoderSetupFor(format);
    // Without a usable decoder the description stays as default-constructed.
    if (!setup || !avcodec_find_decoder(setup->codec))
        return d;
    const uint16_t tag = format.formatTag;
    // These two tags get fixed names, then the shared name table is tried, and FFmpeg's long codec
    // name is the last resort.
    if (tag == WaveTag::IeeeFloat)
        d.tagName = QStringLiteral("IEEE Float");
    else if (tag == WaveTag::Extensible)
        d.tagName = QStringLiteral("Extensible");
    else if (FormatTagNameOf(tag) != QLatin1String("Unknown"))
        d.tagName = FormatTagNameOf(tag);
    else if (const AVCodecDescriptor *desc = avcodec_descriptor_get(setup->codec))
        d.tagName = QString::fromUtf8(desc->long_name);

    const uint32_t rate = format.samplesPerSec;
    // The remainder is padded to three digits: 22050 becomes "22.050 kHz", where plain digits
    // would read "22.50".
    QString text = QStringLiteral("%1.%2 kHz, ").arg(rate / 1000).arg(rate % 1000, 3, 10, QChar(u'0'));
    if (format.bitsPerSample != 0)
        text += QStringLiteral("%1 Bit, ").arg(format.bitsPerSample);
    text += channelsText(format.channels);
    // Tests the inner tag from the decoder setup, so a format whose own tag is Extensible can
    // still count as uncompressed.
    const bool uncompressed =
        setup->innerTag == WaveTag::Pcm || setup->innerTag == WaveTag::IeeeFloat;
    // Adding 500 rounds to the nearest kbit: 4055 bytes per second are 32440 bits, shown as 32.
    // The 64-bit product cannot overflow.
    if (!uncompressed)
        text += QStringLiteral(", %1 kbit/s").arg((uint64_t(format.avgBytesPerSec) * 8 + 500) / 1000);
    d.details = text;
    return d;
}
