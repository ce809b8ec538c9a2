// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/FfmpegVoxCodecs.h"

#include "formats/CodecManager.h"
#include "formats/FormatByText.h"
#include "formats/InputEncoder.h"
#include "formats/SoundFileReader.h"

namespace {

// Forwards each call to a SoundFileReader that it owns, so the caller needs to know only VoxInput.
class ReaderInput final : public VoxInput {
public:
    ReaderInput(const QString &path, const PcmFormat &out) : m_reader(path, out) {}
    QByteArray read() override { return m_reader.read(); }
    qint64 durationMs() const override { return m_reader.durationMs(); }
    double progress() const override { return m_reader.progress(); }

private:
    SoundFileReader m_reader;
};

}  // namespace

// One CodecManager is made per object and serves both formatFromText and formatList.
FfmpegVoxCodecs::FfmpegVoxCodecs() : m_codecs(std::make_unique<CodecManager>()) {}

// Defined here because the header only declares CodecManager, and unique_ptr needs the complete
// type to delete it.
FfmpegVoxCodecs::~FfmpegVoxCodecs() = default;

std::optional<WaveFormat> FfmpegVoxCodecs::formatFromText(const QString &text, QString *why) {
    return FormatFromText(*m_codecs, text, why);
}

// One line per format, in group order: the short text, a tab, then the chooser's text.
QStringList FfmpegVoxCodecs::formatList() {
    QStringList lines;
    for (const FormatTagGroup &g : m_codecs->formatGroups())
        for (const WaveFormat &f : g.formats)
            lines.append(ShortFormatText(f) + u'\t' + ChooserFormatText(*m_codecs, f));
    return lines;
}

// Builds a factory for this one call; m_codecs takes no part.
std::unique_ptr<StreamEncoder> FfmpegVoxCodecs::encoder(const WaveFormat &format) {
    return CodecStreamEncoderFactory()(format);
}

std::unique_ptr<VoxInput> FfmpegVoxCodecs::openInput(const QString &path, const PcmFormat &out) {
    return std::make_unique<ReaderInput>(path, out);
}
