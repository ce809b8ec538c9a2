// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/SplitCommand.h"

#include "log/CallExport.h"
#include "platform/AppError.h"
#include "shell/Texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>

namespace {

// Exports the calls of a recording from the command line and reports the outcome as text and an
// exit code. ExportCalls does the work and is handed a callback that redraws a progress line on
// `err`. An AppError becomes a message and the code 1, while any other exception passes through to
// the caller. Texts are flushed as they are written, so the progress line shows although it has no
// line end.
void print(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

int RunSplitCommand(const QString &program, const QString &recording, const QString &folder, std::FILE *out,
                    std::FILE *err, bool terminal) {
    QElapsedTimer clock;
    clock.start();
    // -1 until a bar has been drawn; the code after the export reads it to know whether the bar's
    // line must be ended before other text.
    int shownPercent = -1;
    qint64 drawnAt = 0;
    const auto bar = [&](qint64 done, qint64 total) {
        if (!terminal || total <= 0)
            return true;
        constexpr int kWidth = 30;
        // Both shares are computed in 64 bits and rounded down: 45 of 120 gives 37 percent and 11
        // of the 30 cells.
        const int percent = int(done * 100 / total);
        // A new line at most every 100 ms, or when the share moves on.
        if (percent == shownPercent && clock.elapsed() - drawnAt < 100)
            return true;
        shownPercent = percent;
        drawnAt = clock.elapsed();
        const int filled = int(done * kWidth / total);
        print(err, QStringLiteral("\r[%1%2] %3% ")
                       .arg(QString(filled, u'#'), QString(kWidth - filled, u' '))
                       .arg(percent, 3));
        return true;
    };
    CallExportResult r;
    try {
        r = ExportCalls(recording, folder, QLocale(), bar);
    } catch (const AppError &e) {
        if (shownPercent >= 0)
            print(err, QStringLiteral("\n"));
        print(err, program + QStringLiteral(": ") + e.message() + u'\n');
        return 1;
    }
    if (shownPercent >= 0)
        print(err, QStringLiteral("\n"));
    for (const ExportedCall &e : r.files)
        print(out, QStringLiteral("%1  %2\n").arg(e.fileName, FormatMilliseconds(e.endMs - e.startMs)));
    // Skipped rows only cause a note; the result is still 0.
    if (r.skipped > 0)
        print(err,
              QStringLiteral("%1: %2 row(s) of the log lie outside the recording's audio: no file for them\n")
                  .arg(program)
                  .arg(r.skipped));
    print(out, QStringLiteral("%1: %2 call(s) written, index %3\n")
                   .arg(QDir::toNativeSeparators(folder))
                   .arg(r.files.size())
                   .arg(QDir::toNativeSeparators(r.indexPath)));
    return 0;
}
