// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recordable format named by text, for the command line. Two spellings are taken:
//
//  - the chooser's text: the tag name, a space and the codec manager's details, as the
//    recording format line shows it, e.g. "IMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s";
//    the ", <n> kbit/s" ending may be left out when the rest names one format
//    ("IMA ADPCM 8.000 kHz, 4 Bit, Mono");
//  - the short form: a codec word, then any of a rate in Hz, "8bit"/"16bit", "mono"/"stereo"
//    and "<n>kbps", separated by commas, e.g. "ima,8000,mono" or "mp3,22050,stereo,32kbps".
//    Codec words: pcm, alaw, mulaw, ima, msadpcm, gsm, mp3. A field left out takes the value
//    of the first format of that codec (in the chooser's order) that fits the others.
//
// Both are compared without regard to case or runs of blanks.
#include "platform/WaveFormat.h"

#include <QString>
#include <optional>

class CodecManager;

// The chooser's text of a format ("<tag name> <details>").
QString ChooserFormatText(const CodecManager &codecs, const WaveFormat &format);
// The full short form of a recordable format, e.g. "pcm,8000,8bit,mono", "mp3,8000,mono,16kbps".
QString ShortFormatText(const WaveFormat &format);

// The recordable format the text names; nothing when it names none or several, with the
// reason in *why (when given).
std::optional<WaveFormat> FormatFromText(const CodecManager &codecs, const QString &text,
                                         QString *why = nullptr);
