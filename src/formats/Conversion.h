// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File conversion: the audio of a WAV file S written into a new WAV file T in another wave
// format, through the decoder, libswresample (rate, channels, width) and the encoder. The
// new file is made beside T under a temporary name and takes T's place only when it is
// complete, so neither S nor an existing T is ever damaged. No widgets: the window and the
// command line both call it. Runs on the caller's thread; blocks until it is done.
#include "platform/AppError.h"
#include "platform/WaveFormat.h"
#include "recording/StreamEncoder.h"

#include <QString>
#include <functional>

class CodecManager;
class DiskSpace;

// The failure texts of ConvertFile.
inline constexpr const char *kNotValidForConversion = "This format is not valid for conversion";
inline constexpr const char *kUnableToConvert = "Unable to convert wave file";
inline constexpr const char *kConversionCancelled = "Conversion cancelled";

// A failed conversion: message() is one of the texts above, reason() what went wrong in the
// system's or the codec library's words (for a second line under the text).
class ConversionFailure : public AppError {
public:
    ConversionFailure(const char *text, const QString &reason)
        : AppError(QString::fromLatin1(text)), m_reason(reason) {}
    const QString &reason() const { return m_reason; }
    // The text and the reason on two lines (the text alone when there is no reason).
    QString fullText() const { return m_reason.isEmpty() ? message() : message() + u'\n' + m_reason; }

private:
    QString m_reason;
};

// The conversion was stopped on request between two blocks; nothing was changed.
class ConversionCancelled : public AppError {
public:
    ConversionCancelled() : AppError(QString::fromLatin1(kConversionCancelled)) {}
};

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
    // Asked after each block (after `progress`): true stops the conversion there, which
    // then throws ConversionCancelled with S, T and T's folder as they were. May be empty.
    std::function<bool()> cancelRequested;
};

// Source bytes per block: about one second of S, its average bytes per second rounded
// down to whole blocks of S's format, at least one block.
qint64 ConversionBlockBytes(const WaveFormat &source);

// Converts S into T in `format`. Returns false at once, doing nothing, when the codec
// manager is absent, when S is a readable WAV file holding no audio, or when T is empty.
// Throws ConversionFailure kNotValidForConversion when S's format cannot be decoded or
// `format` cannot be written, and kUnableToConvert on any other failure (S missing, not a
// regular file or unreadable, S declaring a rate no sound card has, T being S itself (also
// through a link), T something other than a regular file, a failing codec step, no audio
// decoded from S at all, too little free space before a block: less than the block's
// converted size plus 10240 bytes, a failing write, T not replaceable); ConversionCancelled
// when seams.cancelRequested says so. On every throw the temporary file is gone and an
// existing T is as it was. True when T holds the converted audio.
bool ConvertFile(const QString &S, const QString &T, const WaveFormat &format,
                 const ConversionSeams &seams);

// The activity log of a converted recording: S's log (S's name with the extension .log)
// copied byte for byte to T's log, unless a log of that name is already there, which is
// then left alone. Call after ConvertFile returned true.
struct ConversionLog {
    enum Outcome { NoSourceLog, Copied, TargetExists, Failed };
    Outcome outcome = NoSourceLog;
    QString sourceLog;
    QString targetLog;
    QString reason;  // Failed: the system's words
    // A line for the completion message; empty for NoSourceLog.
    QString text() const;
};
ConversionLog CopyConversionLog(const QString &S, const QString &T);
