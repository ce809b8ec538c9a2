// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ConvertCommand.h"

#include "formats/CodecManager.h"
#include "formats/Conversion.h"
#include "formats/FormatByText.h"
#include "platform/AppError.h"
#include "platform/DiskSpace.h"

namespace {

// The text goes out in the locale's 8-bit encoding, by length and not as a format string, so
// percent signs in it are printed as they are.
void print(std::FILE *to, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

}  // namespace

// Works in stages that each end the run with an exit code: codec check, "list", argument checks,
// conversion, log copy. "list" is handled before the target is checked, so it needs no target.
int RunConvertCommand(const QString &source, const QString &target, const QString &formatText,
                      std::FILE *out, std::FILE *err, bool terminal) {
    const CodecManager codecs;
    if (!codecs.ACMPresent()) {
        print(err, QStringLiteral("The codec libraries are missing or of another version: nothing was converted\n"));
        return ConvertExit::Failed;
    }
    if (formatText.trimmed().compare(QStringLiteral("list"), Qt::CaseInsensitive) == 0) {
        for (const FormatTagGroup &g : codecs.formatGroups())
            for (const WaveFormat &f : g.formats)
                print(out, ShortFormatText(f) + u'\t' + ChooserFormatText(codecs, f) + u'\n');
        return ConvertExit::Done;
    }
    if (target.isEmpty()) {
        print(err, QStringLiteral("Usage: Sentrel --convert SOURCE TARGET --format TEXT\n"));
        return ConvertExit::BadArguments;
    }
    QString why;
    const std::optional<WaveFormat> format = FormatFromText(codecs, formatText, &why);
    if (!format) {
        print(err, QStringLiteral("Unknown format: %1 (--format list shows them all)\n").arg(why));
        return ConvertExit::BadArguments;
    }

    SystemDiskSpace disk;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    // Starts below 0 so that the first report, 0 %, differs from it and is printed.
    int shown = -1;
    bool progressOnLine = false;
    if (terminal)
        seams.progress = [&](qint64 done, qint64 total) {
            // A total of 0 counts as 100 % and avoids dividing by zero. 1 of 3 bytes gives 33,
            // rounded down.
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent == shown)
                return;
            shown = percent;
            progressOnLine = true;
            // The carriage return writes over the previous figure. The padding to three places
            // keeps the line at one length from 0 to 100.
            print(err, QStringLiteral("\rConverting %1 %").arg(percent, 3));
            std::fflush(err);
        };
    // Moves off the progress line before other text is printed. Does nothing when no percentage
    // was shown.
    const auto endLine = [&] {
        if (progressOnLine)
            print(err, QStringLiteral("\n"));
        progressOnLine = false;
    };
    // A failing codec step needs no line of its own here: its words are the failure's reason.
    try {
        const bool converted = ConvertFile(source, target, *format, seams);
        endLine();
        // ConvertFile also returns false for absent codecs or an empty target, but both were ruled
        // out above, which leaves a source without audio.
        if (!converted) {
            print(err, QStringLiteral("Nothing was converted: the source holds no audio\n"));
            return ConvertExit::Failed;
        }
    } catch (const ConversionFailure &e) {
        // This handler has to stand before the AppError one: ConversionFailure derives from
        // AppError, and the general handler would print the message without its reason.
        endLine();
        print(err, e.fullText() + u'\n');
        return ConvertExit::Failed;
    } catch (const AppError &e) {
        endLine();
        print(err, e.message() + u'\n');
        return ConvertExit::Failed;
    }
    print(out, QStringLiteral("File Conversion Complete\n"));
    // A log that can't be copied is reported on err, but the exit code stays Done because the
    // audio is already in place.
    const ConversionLog log = CopyConversionLog(source, target);
    if (log.outcome != ConversionLog::NoSourceLog)
        print(log.outcome == ConversionLog::Failed ? err : out, log.text() + u'\n');
    return ConvertExit::Done;
}
