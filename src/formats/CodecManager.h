// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The codec manager: which wave formats can be recorded and decoded, and how they are named.
// It stands on libavcodec, which this header does not show. One object per window, used on
// the thread that made it.
#include "platform/WaveFormat.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Wave format tags the codec manager knows by name.
namespace WaveTag {
constexpr uint16_t Pcm = 0x0001;
constexpr uint16_t MsAdpcm = 0x0002;
constexpr uint16_t IeeeFloat = 0x0003;
constexpr uint16_t ALaw = 0x0006;
constexpr uint16_t MuLaw = 0x0007;
constexpr uint16_t ImaAdpcm = 0x0011;
constexpr uint16_t Gsm610 = 0x0031;
constexpr uint16_t Mpeg = 0x0050;
constexpr uint16_t MpegLayer3 = 0x0055;
constexpr uint16_t Extensible = 0xFFFE;
}  // namespace WaveTag

struct FormatTagInfo {
    uint16_t tag = 0;
    QString name;
    friend bool operator==(const FormatTagInfo &, const FormatTagInfo &) = default;
};

// The formats of one tag that the sound input can record.
struct FormatTagGroup {
    FormatTagInfo tag;
    QList<WaveFormat> formats;
};

// What the codec manager says about a format; either part may be unavailable.
struct FormatDescription {
    std::optional<QString> tagName;
    std::optional<QString> details;
};

// The recordable formats as wave format records, grouped by tag in this order: PCM, A-Law,
// mu-Law, IMA ADPCM, Microsoft ADPCM, GSM 6.10, MPEG Layer-3. A group whose encoder is
// missing (hasEncoder(name) false, names as libavcodec spells them) is left out.
QList<FormatTagGroup> RecordableFormatGroups(const std::function<bool(const char *)> &hasEncoder);

// Samples per block of a block-coded format (IMA ADPCM, Microsoft ADPCM, GSM 6.10) from its
// extra bytes; 0 when the record carries none. For MPEG Layer-3, 1152 at 32 kHz and above,
// 576 below.
uint32_t SamplesPerBlock(const WaveFormat &format);

class CodecManager {
public:
    CodecManager();

    // True when libavcodec and libswresample load and are the versions this program was
    // built for; without them nothing below offers or describes a format.
    bool ACMPresent() const;

    // The tags of the recordable formats with their names, and the formats of one tag.
    QList<FormatTagInfo> formatTags() const;
    QList<WaveFormat> formats(uint16_t tag) const;
    const QList<FormatTagGroup> &formatGroups() const { return m_groups; }

    // True when the format is one of the recordable formats (all fields and extra bytes).
    bool canRecord(const WaveFormat &format) const;
    // True when FormatDecoder can decode a stream in this format.
    bool canDecode(const WaveFormat &format) const;

    // Tag name and details in this codec manager's words:
    //   PCM and IEEE float: "44.100 kHz, 16 Bit, Stereo"
    //   other formats:      "8.000 kHz, 4 Bit, Mono, 32 kbit/s" (bits left out when the
    //                       record's bits per sample is 0, as for GSM 6.10 and MPEG Layer-3)
    // Three or more channels read "<n> Channels". Both parts are unavailable for a record
    // the codec manager cannot decode (unknown tag, no rate, no channels).
    FormatDescription DescribeFormat(const WaveFormat &format) const;

private:
    bool m_present = false;
    QList<FormatTagGroup> m_groups;
};
