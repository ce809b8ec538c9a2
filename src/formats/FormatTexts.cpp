// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/FormatTexts.h"

#include "formats/CodecManager.h"

// Builds the display texts of wave formats from a fixed table of tag names and from the numbers in
// the format itself. The recording text prefers the codec manager's wording and falls back,
// separately for name and details, on the table and the computed details. The playback text uses
// only the table and the format's fields. No state is kept here: the one value that outlives a
// call, the channel word, is passed in and returned by the caller's hand.
const FormatTagName FormatTagNames[] = {
    {0x0000, "Unknown"},
    {0x0001, "PCM"},
    {0x020C, "PCM 32"},
    {0x0002, "Microsoft ADPCM"},
    {0x0003, "Mediavision's ADPCM"},
    {0x0005, "IBM CVSD"},
    {0x0006, "CCITT A-Law"},
    {0x0007, "CCITT mu-Law"},
    {0x0010, "OKI ADPCM"},
    {0x0011, "IMA ADPCM"},
    {0x0011, "DVI ADPCM"},
    {0x0012, "Mediaspace's ADPCM"},
    {0x0013, "Sierra's ADPCM"},
    {0x0014, "CCITT G.723 ADPCM"},
    {0x0015, "Digisound DIGISTD"},
    {0x0016, "Digisound DIGIFIX"},
    {0x0017, "Dialogic OKI ADPCM"},
    {0x0020, "Yamaha ADPCM"},
    {0x0021, "Sonarc"},
    {0x0022, "DSP Group's Truespeech"},
    {0x0023, "Echo SC1"},
    {0x0024, "Audiofile AF36"},
    {0x0025, "Audio Processing Technology"},
    {0x0026, "Audiofile AF10"},
    {0x0030, "Dolby AC2"},
    {0x0209, "Dolby AC2"},
    {0x0031, "GSM 6.10"},
    {0x0033, "Antex ADPCME"},
    {0x0039, "CS IMA ADPCM"},
    {0x0040, "CCITT G.721 ADPCM"},
    {0x0050, "MPEG 1"},
    {0x0055, "MPEG Layer-3"},
    {0x0200, "Creative's ADPCM"},
    {0x1001, "Olivetti's ADPCM"},
    {0x0204, "CDI-C"},
    {0x0205, "CDI-B"},
    {0x0206, "Antex-DVI-OKI ADPCME"},
    {0xFFFF, "*DEVELOPMENT ONLY TAG*"},
};
// Computed beside the table because the header declares the array without a size, so other units
// cannot take its sizeof.
const int FormatTagNameCount = int(sizeof FormatTagNames / sizeof FormatTagNames[0]);

QString FormatTagNameOf(uint16_t tag) {
    for (int i = 0; i < FormatTagNameCount; ++i)
        if (FormatTagNames[i].tag == tag)
            return QString::fromLatin1(FormatTagNames[i].name);
    return QStringLiteral("Unknown");
}

QString FormatTagNameOf(const WaveFormat *format) {
    return format ? FormatTagNameOf(format->formatTag) : QStringLiteral("Unknown");
}

FormatSeparators SeparatorsOf(const QLocale &locale) {
    FormatSeparators s;
    const QString point = locale.decimalPoint();
    // A decimal point that is not exactly one character does not fit the QChar, so the default '.'
    // stays.
    if (point.size() == 1)
        s.decimal = point.at(0);
    // Keeps the two separators distinct: with a decimal comma the details read "8,000 kHz; 8 Bit;
    // Mono".
    s.list = s.decimal == u',' ? QChar(u';') : QChar(u',');
    return s;
}

QString FallbackFormatDetails(const WaveFormat *format, FormatSeparators separators) {
    if (!format)
        return QStringLiteral("Unknown");
    const uint32_t rate = format->samplesPerSec;
    // A record with no rate or no channels would divide by zero; its bit figure reads 0.
    qint64 bits = 0;
    // Widened to 64 bits before multiplying. For 4055 bytes/s at 8000 Hz mono, 32440 / 8000 / 1
    // gives 4; for 176400 bytes/s at 44100 Hz stereo, 32 / 2 gives 16.
    if (rate != 0 && format->channels != 0)
        bits = qint64(format->avgBytesPerSec) * 8 / rate / format->channels;
    QString channels;
    if (format->channels == 1)
        channels = QStringLiteral("Mono");
    else if (format->channels == 2)
        channels = QStringLiteral("Stereo");
    else
        channels = QStringLiteral("%1 Channels").arg(format->channels);
    // The remainder is padded to three digits, otherwise 8050 Hz would read "8.50" and not
    // "8.050".
    return QStringLiteral("%1%2%3 kHz%4 %5 Bit%6 %7")
        .arg(rate / 1000)
        .arg(separators.decimal)
        .arg(rate % 1000, 3, 10, QChar(u'0'))
        .arg(separators.list)
        .arg(bits)
        .arg(separators.list)
        .arg(channels);
}

QString FallbackFormatDetails(const WaveFormat *format, const QLocale &locale) {
    return FallbackFormatDetails(format, SeparatorsOf(locale));
}

PlayFormatText ShowPlayFormatText(const WaveFormat *format, const QString &previousChannelWord) {
    PlayFormatText out;
    out.channelWord = previousChannelWord;
    // A missing format and a channel count of 0 both count as mono. Above two channels neither
    // branch runs, and the word passed in stays.
    if (!format || format->channels <= 1)
        out.channelWord = QStringLiteral("Mono");
    else if (format->channels == 2)
        out.channelWord = QStringLiteral("Stereo");
    // With no format the text becomes "Unknown 11025 Hz, 0 Bit, Mono".
    const uint32_t rate = format ? format->samplesPerSec : 11025;
    const unsigned bits = format ? format->bitsPerSample : 0;
    out.text = QStringLiteral("%1 %2 Hz, %3 Bit, %4")
                   .arg(FormatTagNameOf(format))
                   .arg(rate)
                   .arg(bits)
                   .arg(out.channelWord);
    return out;
}

QString ShowRecordFormatText(const WaveFormat *format, const CodecManager *codecs,
                             const QLocale &locale) {
    QString name = FormatTagNameOf(format);
    QString details = FallbackFormatDetails(format, locale);
    // Both fallbacks are already in place, so a description that lacks one part replaces only the
    // other.
    if (format && codecs && codecs->ACMPresent()) {
        const FormatDescription d = codecs->DescribeFormat(*format);
        if (d.tagName)
            name = *d.tagName;
        if (d.details)
            details = *d.details;
    }
    return name + u' ' + details;
}

QString UpdateFormatStringText(const WaveFormat *format, const CodecManager *codecs,
                               const QLocale &locale) {
    // Tested here because ShowRecordFormatText would give "Unknown Unknown" for a missing format.
    if (!format)
        return QStringLiteral("Unknown Format");
    return ShowRecordFormatText(format, codecs, locale);
}
