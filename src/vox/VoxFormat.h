#pragma once
// The recording format named on sentrel-vox's command line, in the short form: words
// separated by commas, "pcm" then any of a rate in Hz (8000..100000), "8bit"/"16bit" and
// "mono"/"stereo", e.g. "pcm,22050,16bit,mono". A field left out keeps the default
// (8000 Hz, 8 bit, mono). Case and blanks do not matter.
#include "platform/WaveFormat.h"

#include <QString>
#include <optional>

std::optional<WaveFormat> VoxFormatFromText(const QString &text, QString *why = nullptr);
