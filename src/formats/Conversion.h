#pragma once
// File conversion: the audio of a WAV file S written into a new WAV file T in another wave
// format, through the decoder, libswresample (rate, channels, width) and the encoder. The
// new file is made beside T under a temporary name and takes T's place only when it is
// complete, so neither S nor an existing T is ever damaged. No widgets: the window and the
// command line both call it. Runs on the caller's thread; blocks until it is done.
#include "platform/WaveFormat.h"
#include "recording/StreamEncoder.h"

#include <QString>
#include <functional>

class CodecManager;
class DiskSpace;

// The failure texts of ConvertFile.
inline constexpr const char *kNotValidForConversion = "This format is not valid for conversion";
inline constexpr const char *kUnableToConvert = "Unable to convert wave file";

struct ConversionSeams {
    // The codec manager; nothing is converted without one that is present. Not owned.
    const CodecManager *codecs = nullptr;
    // Free space of T's drive, asked before each block is written. Required. Not owned.
    const DiskSpace *disk = nullptr;
    // Makes the encoder of the target format; empty: the codec manager's own.
    StreamEncoderFactory encoderFactory;
    // Called once before the first block (0) and after each block: bytes of S's audio
    // converted so far and in all. The window repaints here.
    std::function<void(qint64 doneBytes, qint64 totalBytes)> progress;
    // A failing step of the codec stream (decoder, resampler, encoder) is shown through this
    // with the codec's own message before the conversion fails; may be empty.
    std::function<void(const QString &message)> codecError;
};

// Source bytes per block: about one second of S, its average bytes per second rounded
// down to whole blocks of S's format, at least one block.
qint64 ConversionBlockBytes(const WaveFormat &source);

// Converts S into T in `format`. Returns false at once, doing nothing, when the codec
// manager is absent, when S is a readable WAV file holding no audio, or when T is empty.
// Throws AppError kNotValidForConversion when S's format cannot be decoded or `format`
// cannot be written, and kUnableToConvert on any other failure (S missing or unreadable, a
// failing codec step, too little free space before a block: less than the block's converted
// size plus 10240 bytes, a failing write, T not replaceable); then the temporary file is
// gone and an existing T is as it was. True when T holds the converted audio.
bool ConvertFile(const QString &S, const QString &T, const WaveFormat &format,
                 const ConversionSeams &seams);
