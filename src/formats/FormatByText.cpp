// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/FormatByText.h"

#include "formats/CodecManager.h"

#include <QList>
#include <QStringList>

namespace {

// Turns text into a recordable format and formats back into text. FormatFromText first compares
// the input with the chooser's text of each format the codec manager lists, with and without the
// bit-rate ending, and hands it to fromShortForm only when none of these match. ShortFormatText
// writes the comma-separated form that fromShortForm reads, so both rely on the same word table
// and the same bit-rate rounding. Nothing is kept between calls; the format lists are asked for
// afresh each time.
struct CodecWord {
    uint16_t tag;
    const char *word;
};

constexpr CodecWord kCodecWords[] = {
    {WaveTag::Pcm, "pcm"},         {WaveTag::ALaw, "alaw"},       {WaveTag::MuLaw, "mulaw"},
    {WaveTag::ImaAdpcm, "ima"},    {WaveTag::MsAdpcm, "msadpcm"}, {WaveTag::Gsm610, "gsm"},
    {WaveTag::MpegLayer3, "mp3"},
};

// Trims the ends, turns each run of blanks into one space and folds case, so both sides of a
// comparison must pass through here.
QString normalised(const QString &text) { return text.simplified().toCaseFolded(); }

// Rounds to the nearest thousand bits: 4055 bytes/s gives (32440 + 500) / 1000 = 32. The product
// is 64-bit so that a large byte rate cannot wrap.
uint32_t kbps(const WaveFormat &f) { return uint32_t((uint64_t(f.avgBytesPerSec) * 8 + 500) / 1000); }

QList<WaveFormat> allFormats(const CodecManager &codecs) {
    QList<WaveFormat> all;
    for (const FormatTagGroup &g : codecs.formatGroups())
        all += g.formats;
    return all;
}

// The chooser's text without its ", <n> kbit/s" ending (the whole text when it has none).
QString withoutBitRate(const QString &text) {
    const qsizetype comma = text.lastIndexOf(QStringLiteral(", "));
    if (comma < 0 || !text.endsWith(QStringLiteral(" kbit/s")))
        return text;
    return text.left(comma);
}

// Returns the first format of the named codec that meets every given field. An unknown codec word
// leaves *why untouched, which tells FormatFromText to use its general message; later failures
// give their own reason.
std::optional<WaveFormat> fromShortForm(const CodecManager &codecs, const QString &text, QString *why) {
    // Removing the blanks makes "ima, 8000, mono" equal to "ima,8000,mono", and empty parts are
    // dropped, so a doubled or trailing comma does no harm.
    const QStringList fields = normalised(text).remove(u' ').split(u',', Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return std::nullopt;
    std::optional<uint16_t> tag;
    for (const CodecWord &c : kCodecWords)
        if (fields[0] == QLatin1String(c.word))
            tag = c.tag;
    if (!tag)
        return std::nullopt;
    // An unset value means the field was not given and restricts nothing. When a field is
    // repeated, the last one counts.
    std::optional<uint32_t> rate, rateKbps;
    std::optional<uint16_t> bits, channels;
    // A number with the given ending; nothing when the field is not one.
    const auto number = [](const QString &field, QLatin1StringView ending) -> std::optional<uint32_t> {
        if (!field.endsWith(ending))
            return std::nullopt;
        // The whole remainder must be digits: "32kbps" gives 32, while "kbps" alone or "8000hz"
        // gives nothing.
        bool ok = false;
        const uint32_t n = field.chopped(ending.size()).toUInt(&ok);
        return ok ? std::optional<uint32_t>(n) : std::nullopt;
    };
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString &f = fields[i];
        if (f == u"mono") {
            channels = 1;
        } else if (f == u"stereo") {
            channels = 2;
        } else if (auto k = number(f, QLatin1StringView("kbps"))) {
            rateKbps = k;
        } else if (auto b = number(f, QLatin1StringView("bit"))) {
            bits = uint16_t(*b);
        } else if (auto r = number(f, QLatin1StringView(""))) {
            rate = r;
        } else {
            if (why)
                *why = QStringLiteral("\"%1\" is no rate, width, channel word or bit rate").arg(f);
            return std::nullopt;
        }
    }
    for (const WaveFormat &f : codecs.formats(*tag)) {
        if ((rate && f.samplesPerSec != *rate) || (channels && f.channels != *channels) ||
            (rateKbps && kbps(f) != *rateKbps) || (bits && f.bitsPerSample != *bits))
            continue;
        return f;
    }
    if (why)
        *why = QStringLiteral("no recordable format fits \"%1\"").arg(text);
    return std::nullopt;
}

}  // namespace

// Missing details leave a trailing space, which normalised() removes before FormatFromText
// compares.
QString ChooserFormatText(const CodecManager &codecs, const WaveFormat &format) {
    const FormatDescription d = codecs.DescribeFormat(format);
    return d.tagName.value_or(QStringLiteral("Unknown")) + u' ' + d.details.value_or(QString());
}

QString ShortFormatText(const WaveFormat &format) {
    QString word;
    for (const CodecWord &c : kCodecWords)
        if (c.tag == format.formatTag)
            word = QLatin1String(c.word);
    QStringList fields{word, QString::number(format.samplesPerSec)};
    if (format.isPcm())
        fields << QStringLiteral("%1bit").arg(format.bitsPerSample);
    fields << (format.channels == 1 ? QStringLiteral("mono") : format.channels == 2 ? QStringLiteral("stereo")
                                                                                    : QString::number(format.channels));
    // MPEG Layer-3 formats can share rate and channels and differ only in bit rate, so 2000
    // bytes/s adds "16kbps" to tell them apart.
    if (format.formatTag == WaveTag::MpegLayer3)
        fields << QStringLiteral("%1kbps").arg(kbps(format));
    return fields.join(u',');
}

std::optional<WaveFormat> FormatFromText(const CodecManager &codecs, const QString &text, QString *why) {
    if (why)
        why->clear();
    const QString wanted = normalised(text);
    QList<WaveFormat> shortMatches;
    for (const WaveFormat &f : allFormats(codecs)) {
        const QString full = ChooserFormatText(codecs, f);
        if (normalised(full) == wanted)
            return f;
        // Matches are collected, not returned, because a later format may still equal the full
        // text, and that match wins over shortened ones.
        if (normalised(withoutBitRate(full)) == wanted)
            shortMatches.append(f);
    }
    if (shortMatches.size() == 1)
        return shortMatches.first();
    if (shortMatches.size() > 1) {
        if (why)
            *why = QStringLiteral("\"%1\" fits %2 formats; add the bit rate").arg(text).arg(shortMatches.size());
        return std::nullopt;
    }
    // Kept apart from *why so that an empty reason can be told from a specific one, and so that
    // *why stays empty on success.
    QString reason;
    if (auto f = fromShortForm(codecs, text, &reason))
        return f;
    if (why)
        *why = reason.isEmpty() ? QStringLiteral("\"%1\" names no recordable format").arg(text) : reason;
    return std::nullopt;
}
