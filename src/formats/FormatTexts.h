// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of wave formats: the fixed tag-name table, the format details built without a codec
// manager, the playback format text and the recording format text. Pure functions; a missing
// format is passed as nullptr.
#include "platform/WaveFormat.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>

class CodecManager;

struct FormatTagName {
    uint16_t tag;
    const char *name;
};

// The fixed table, in lookup order: the first row with the tag wins (0x0011 is "IMA ADPCM").
extern const FormatTagName FormatTagNames[];
extern const int FormatTagNameCount;

// Name of a tag from the table; "Unknown" for a tag not in it and for a missing format.
QString FormatTagNameOf(uint16_t tag);
QString FormatTagNameOf(const WaveFormat *format);

// The decimal and list separators of the user's regional settings.
struct FormatSeparators {
    QChar decimal = u'.';
    QChar list = u',';
};

// The locale's decimal point, and its list separator: ';' where the decimal point is a comma
// (the list separator of those locales), ',' otherwise. "." and "," when the locale has none.
FormatSeparators SeparatorsOf(const QLocale &locale);

// "8.000 kHz, 8 Bit, Mono": rate in kHz with three decimals, the bit figure
// (avgBytesPerSec * 8 / samplesPerSec / channels, integer divisions), the channel word or
// "<n> Channels". "Unknown" for a missing format.
QString FallbackFormatDetails(const WaveFormat *format, FormatSeparators separators);
QString FallbackFormatDetails(const WaveFormat *format, const QLocale &locale);

// The playback format text and the channel word it leaves behind.
struct PlayFormatText {
    QString text;         // "PCM 8000 Hz, 8 Bit, Mono"
    QString channelWord;  // the new ChannelWord
};

// previousChannelWord is kept for a file of more than two channels.
PlayFormatText ShowPlayFormatText(const WaveFormat *format, const QString &previousChannelWord);

// The recording format text: tag name, a space, the details. With a codec manager that is
// present its names and descriptions come first, the table and FallbackFormatDetails stand in
// where it has none; codecs may be nullptr (no codec manager).
QString ShowRecordFormatText(const WaveFormat *format, const CodecManager *codecs,
                             const QLocale &locale);

// The same text, or "Unknown Format" when the input has no format at all.
QString UpdateFormatStringText(const WaveFormat *format, const CodecManager *codecs,
                               const QLocale &locale);
