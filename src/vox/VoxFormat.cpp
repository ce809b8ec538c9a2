/*
 * Reads a comma-separated format text from left to right over a set of defaults, so that a later
 * word of the same kind replaces an earlier one. The result is a PCM format, or nothing with the
 * reason in `why` when the caller passed one.
 */
#include "vox/VoxFormat.h"

#include <QStringList>

std::optional<WaveFormat> VoxFormatFromText(const QString &text, QString *why) {
    const auto refuse = [why](const QString &reason) -> std::optional<WaveFormat> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QStringList words = text.toLower().split(u',');
    if (words.isEmpty() || words.first().trimmed() != u"pcm")
        return refuse(QStringLiteral("\"%1\" names no recording format; formats are written like "
                                     "\"pcm,8000,8bit,mono\"")
                          .arg(text));
    uint32_t rate = 8000;
    uint16_t bits = 8;
    uint16_t channels = 1;
    for (qsizetype i = 1; i < words.size(); ++i) {
        // Inner blanks go too, so "16 bit" counts as "16bit". An empty word, as after the comma in
        // "pcm,", matches nothing and is refused.
        const QString w = words[i].simplified().remove(u' ');
        bool isNumber = false;
        const int n = w.toInt(&isNumber);
        if (isNumber) {
            // Any bare number is taken as a rate, so "pcm,16" is refused as 16 Hz.
            if (n < 8000 || n > 100000)
                return refuse(QStringLiteral("the rate %1 Hz is outside 8000..100000").arg(n));
            rate = uint32_t(n);
        } else if (w == u"8bit" || w == u"16bit") {
            bits = w == u"8bit" ? 8 : 16;
        } else if (w == u"mono" || w == u"stereo") {
            channels = w == u"mono" ? 1 : 2;
        } else {
            return refuse(QStringLiteral("\"%1\" in \"%2\" is no rate, width or channel word").arg(words[i].trimmed(), text));
        }
    }
    return WaveFormat::pcm(rate, bits, channels);
}
