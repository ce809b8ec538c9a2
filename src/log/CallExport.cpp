// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/CallExport.h"

#include "log/ActivityTimeline.h"
#include "log/LogReading.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "recording/Wave.h"
#include "recording/WaveReader.h"
#include "recording/WaveUnits.h"
#include "shell/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Cuts the calls named in a recording's activity log out of its WAV file, one file per call, and
// writes a CSV index of them. ExportCalls first plans everything from the log and the audio:
// CallAudioSpan turns times into byte ranges, with MpegFrameStarts supplying the frame borders for
// MPEG audio. Only then does it touch the folder, claiming free names and copying the bytes
// unchanged. An Undo object records each file and folder made and removes them on any error or
// cancel, until the finished index makes it keep them.
constexpr uint16_t kTagMpeg = 0x0050;
constexpr uint16_t kTagMpegLayer3 = 0x0055;
constexpr qint64 kCopyChunk = 256 * 1024;
// Names tried for one stem before giving up: far beyond any real folder.
constexpr int kMaxSuffix = 100000;

bool isMpeg(const WaveFormat &f) {
    return f.formatTag == kTagMpeg || f.formatTag == kTagMpegLayer3;
}

// The length of the Layer III frame whose header starts at `h` (4 bytes), 0 when it is none.
qint64 layer3FrameLength(const unsigned char *h) {
    // A header opens with eleven set bits: the whole first byte and the top three of the second.
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return 0;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int kMpeg1Kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const qint64 kbps = mpeg1 ? kMpeg1Kbps[bitrateIndex] : kMpeg2Kbps[bitrateIndex];
    // The table holds the MPEG 1 rates; version 2 halves them and 2.5 quarters them, so 44100
    // becomes 22050 or 11025.
    const qint64 rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const qint64 padding = (h[2] >> 1) & 1;
    // MPEG 1 at 128 kbps and 44100 Hz gives 144000 * 128 / 44100 = 417 after integer division, or
    // 418 with the padding byte.
    return (mpeg1 ? 144000 : 72000) * kbps / rate + padding;
}

// Fields of the index are quoted when they hold a comma, a quote or a line end.
QString csvField(const QString &text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled: the text a "b", c is written as "a ""b"", c".
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// What an export has put into the folder, taken away again unless it is kept.
class Undo {
public:
    ~Undo() {
        if (m_kept)
            return;
        // Files go before folders, because rmdir removes only an empty folder. A made folder that
        // has meanwhile received something else therefore stays.
        for (const QString &path : m_files)
            QFile::remove(path);
        for (const QString &folder : m_madeFolders)
            QDir().rmdir(folder);
    }
    // Makes the folder and those above it that are missing; false when it cannot.
    bool makeFolder(const QString &path) {
        QStringList missing;  // deepest first
        // The missing levels are noted before mkpath runs, since afterwards they could not be told
        // from folders that were there already. For /a/b/c with only /a present the list is
        // /a/b/c, /a/b, which is the order in which they can be removed.
        for (QFileInfo at(QDir::cleanPath(path)); !at.exists() && !at.isSymLink();
             at = QFileInfo(at.absolutePath())) {
            missing << at.absoluteFilePath();
            if (at.isRoot() || at.absolutePath() == at.absoluteFilePath())
                break;
        }
        const bool made = QDir().mkpath(path);
        // Noted even when mkpath failed, as it may have made some of the upper levels before
        // stopping.
        m_madeFolders << missing;
        return made;
    }
    void add(const QString &path) { m_files << path; }
    void keep() { m_kept = true; }

private:
    QStringList m_files;
    QStringList m_madeFolders;  // deepest first
    bool m_kept = false;
};

// Creates `stem.ext`, else `stem-2.ext`, `stem-3.ext`... in the folder: the first name that
// nothing has (not even a dangling link); never opens an existing file.
QString claimFreeName(const QDir &folder, const QString &stem, const QString &ext, Undo &undo) {
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString name = n == 1 ? stem + ext : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(ext);
        const QString path = folder.filePath(name);
        const QFileInfo there(path);
        if (there.exists() || there.isSymLink())
            continue;
        QFile f(path);
        // NewOnly makes the test for an existing file and the creation one step, so a file that
        // appears after the check above is not overwritten. The empty file left behind holds the
        // name until the caller fills it, and undo knows of it from this moment.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            undo.add(path);
            return path;
        }
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            continue;  // made by someone else just now
        throw AppError(QStringLiteral("%1: cannot write into this folder: %2")
                           .arg(QDir::toNativeSeparators(folder.path()), f.errorString()));
    }
    throw AppError(
        QStringLiteral("%1: no free name for %2").arg(QDir::toNativeSeparators(folder.path()), stem + ext));
}

QString secondsText(qint64 ms) {
    // The remainder is padded to three digits: 65007 ms gives 65.007, not 65.7.
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

}  // namespace

QString LogBesideRecording(const QString &recordingPath) {
    return ChangeFileExt(recordingPath, QStringLiteral(".log"));
}

// Calls that began in the same second get the same stem here; claimFreeName tells them apart with
// its suffix. The fallback uses the call's number, so 7 gives call-007.
QString CallFileStem(const LogCall &call, int number, const QLocale &locale) {
    const QDateTime at = ReadLogWallClock(call.date, call.time, locale);
    if (at.isValid())
        return at.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    return QStringLiteral("call-%1").arg(number, 3, 10, QLatin1Char('0'));
}

AudioSpan CallAudioSpan(const WaveFormat &format, qint64 dataSize, qint64 startMs, qint64 endMs,
                        const QVector<qint64> &frameStarts) {
    // The byte where a moment lies, as the recorder counts bytes and milliseconds.
    const auto byteAt = [&](qint64 ms) {
        return waveunits::mulDivRound(waveunits::msToSamples(std::max<qint64>(0, ms), format),
                                      format.avgBytesPerSec, format.samplesPerSec);
    };
    // Both ends are held within the data, and the end is never before the begin, so a call with a
    // finish earlier than its start gives an empty range before rounding.
    qint64 begin = std::clamp<qint64>(byteAt(startMs), 0, dataSize);
    qint64 end = std::clamp<qint64>(byteAt(std::max(startMs, endMs)), begin, dataSize);
    if (isMpeg(format) && !frameStarts.isEmpty()) {
        // The frame holding the start to the first frame at or after the end.
        auto at = std::upper_bound(frameStarts.begin(), frameStarts.end(), begin);
        // With frames at 0, 417, 835 and 1253, a range of 500 to 900 becomes 417 to 1253. A begin
        // ahead of the first frame takes the data from byte 0, including whatever precedes that
        // frame.
        begin = at == frameStarts.begin() ? 0 : *(at - 1);
        auto after = std::lower_bound(frameStarts.begin(), frameStarts.end(), end);
        end = after == frameStarts.end() ? dataSize : *after;
        // Start and end fell on the same frame start, as in 417 to 417: take that one frame, up to
        // 835.
        if (end <= begin && after != frameStarts.end() && after + 1 != frameStarts.end())
            end = *(after + 1);
    } else if (format.blockAlign > 1) {
        const qint64 block = format.blockAlign;
        // Widened to whole blocks, so no sample is split between channels or bytes: with blocks of
        // 4, 10 to 21 becomes 8 to 24. An incomplete block at the end of the data is left out.
        begin = begin / block * block;
        end = std::min(dataSize / block * block, (end + block - 1) / block * block);
    }
    return {begin, std::max(begin, std::min(end, dataSize))};
}

QVector<qint64> MpegFrameStarts(QIODevice &device, qint64 offset, qint64 size) {
    QVector<qint64> starts;
    QByteArray window;
    qint64 windowAt = 0;  // offset (from `offset`) of window[0]
    qint64 pos = 0;
    // Gives a pointer to `count` bytes at `at`, or null at the end of the data or on a failed
    // read, which ends the scan. The pointer holds only until the next call, which may replace the
    // window.
    const auto bytesAt = [&](qint64 at, qint64 count) -> const unsigned char * {
        if (at + count > size)
            return nullptr;
        // Also reloads when a header straddles the window's end; the new window begins at the
        // header itself, so its four bytes are together.
        if (at < windowAt || at + count > windowAt + window.size()) {
            if (!device.seek(offset + at))
                return nullptr;
            window = device.read(std::min<qint64>(kCopyChunk, size - at));
            windowAt = at;
            if (window.size() < count)
                return nullptr;
        }
        return reinterpret_cast<const unsigned char *>(window.constData() + (at - windowAt));
    };
    while (const unsigned char *h = bytesAt(pos, 4)) {
        const qint64 length = layer3FrameLength(h);
        if (length < 4) {
            ++pos;  // no frame here: look for the next header
            continue;
        }
        starts.append(pos);
        // Jumps over the frame's body, so bytes in the audio that look like a header are not taken
        // for one.
        pos += length;
    }
    return starts;
}

CallExportResult ExportCalls(const QString &recordingPath, const QString &folderPath, const QLocale &locale,
                             const CallExportProgress &progress) {
    // The recording and its log.
    QFile source;
    // All checks and the whole plan come before the folder is touched, so an error up to there
    // leaves the disk as it was.
    const QString why = OpenRegularFile(source, recordingPath, QIODevice::ReadOnly);
    if (!why.isEmpty())
        throw AppError(QStringLiteral("%1: %2").arg(recordingPath, why));
    const std::optional<WaveInfo> wave = readWaveInfo(source);
    if (!wave)
        throw AppError(QStringLiteral("%1: not a readable WAV file").arg(recordingPath));
    const QString logPath = LogBesideRecording(recordingPath);
    if (!LogFileExists(logPath))
        throw AppError(QStringLiteral("%1: no activity log beside the recording (%2)")
                           .arg(recordingPath, QFileInfo(logPath).fileName()));
    const QVector<LogCall> calls = CallsOfLog(LogWindowItems(logPath));
    if (calls.isEmpty())
        throw AppError(QStringLiteral("%1: the log has no calls").arg(logPath));

    const WaveFormat &format = wave->format;
    const qint64 lengthMs = waveunits::samplesToMs(wave->sampleCount, format);
    // Scanned once for all calls; for other formats the list stays empty and CallAudioSpan rounds
    // to blocks.
    const QVector<qint64> frames =
        isMpeg(format) ? MpegFrameStarts(source, wave->dataOffset, wave->dataSize) : QVector<qint64>();
    struct Planned {
        LogCall call;
        int number;
        qint64 endMs;
        AudioSpan span;
    };
    QVector<Planned> plan;
    CallExportResult result;
    qint64 total = 0;
    for (int i = 0; i < calls.size(); ++i) {
        const LogCall &c = calls[i];
        // Cuts the end to the recording but not below the start. In 60000 ms of audio, a call from
        // 58000 to 63000 ends at 60000; one from 70000 to 72000 ends at 70000 and is skipped
        // below.
        const qint64 endMs = std::min(CallEndMs(c, lengthMs), std::max(c.startMs, lengthMs));
        const AudioSpan span = CallAudioSpan(format, wave->dataSize, c.startMs, endMs, frames);
        if (c.startMs >= lengthMs || span.end <= span.begin) {
            ++result.skipped;
            continue;
        }
        // The number is the call's place in the log, skipped calls included, so call-003 is the
        // log's third call even when the second was left out.
        plan.append({c, i + 1, endMs, span});
        // Adds up the rounded ranges, the same bytes the copy loop counts, so `done` ends exactly
        // at `total`.
        total += span.end - span.begin;
    }
    if (plan.isEmpty())
        throw AppError(
            QStringLiteral("%1: none of the log's %2 call(s) lies within the recording's %3 ms of audio")
                .arg(logPath)
                .arg(calls.size())
                .arg(lengthMs));

    // The folder.
    Undo undo;
    // Every throw or return from here on runs undo's destructor. It is declared before `out` and
    // `index`, so these are destroyed first and the files are removed afterwards.
    const QFileInfo folderInfo(folderPath);
    if (folderInfo.exists() && !folderInfo.isDir())
        throw AppError(QStringLiteral("%1: is not a folder").arg(folderPath));
    if (!folderInfo.exists()) {
        if (!undo.makeFolder(folderInfo.absoluteFilePath()))
            throw AppError(QStringLiteral("%1: the folder cannot be made").arg(folderPath));
    }
    const QDir folder(folderInfo.absoluteFilePath());

    // The calls.
    qint64 done = 0;
    QByteArray buffer;
    for (const Planned &p : plan) {
        const QString path =
            claimFreeName(folder, CallFileStem(p.call, p.number, locale), QStringLiteral(".wav"), undo);
        TMMWave out;
        try {
            out.create(path, format);
        } catch (const AppError &e) {
            throw AppError(QStringLiteral("%1: %2").arg(path, e.message()));
        }
        for (qint64 at = p.span.begin; at < p.span.end;) {
            // Copies in pieces of at most 256 KiB: a range of 600 KiB takes 256, 256 and 88, with
            // a progress report after each.
            const qint64 count = std::min(kCopyChunk, p.span.end - at);
            if (!source.seek(wave->dataOffset + at))
                throw AppError(QStringLiteral("%1: %2").arg(recordingPath, source.errorString()));
            buffer = source.read(count);
            if (buffer.size() != count)
                throw AppError(QStringLiteral("%1: the audio could not be read: %2")
                                   .arg(recordingPath, source.errorString()));
            if (out.write(buffer) != count)
                throw AppError(QStringLiteral("%1: %2").arg(path, out.writeError()));
            at += count;
            done += count;
            // Returning false from progress cancels, even after the last piece. The list of files
            // is emptied because none of them will remain.
            if (progress && !progress(done, total)) {
                result.cancelled = true;
                result.files.clear();
                return result;  // `undo` takes away what was written
            }
        }
        out.close();
        // Asked again after close, so that an error left by finishing the file is reported too,
        // not just those of the single writes.
        if (!out.writeError().isEmpty())
            throw AppError(QStringLiteral("%1: %2").arg(path, out.writeError()));
        // The times are the call's own, with the end cut to the recording; the byte count is that
        // of the rounded range and may cover slightly more.
        result.files.append(
            {QFileInfo(path).fileName(), p.call, p.call.startMs, p.endMs, p.span.end - p.span.begin});
    }

    // The index.
    result.indexPath =
        claimFreeName(folder, QString::fromLatin1(kCallIndexStem), QStringLiteral(".csv"), undo);
    QString text = QString::fromLatin1(kCallIndexHeader) + QStringLiteral("\r\n");
    // Built after the copying, so the rows carry the names really claimed, suffixes included.
    for (const ExportedCall &e : result.files) {
        const QDateTime at = ReadLogWallClock(e.call.date, e.call.time, locale);
        // An unreadable date or time goes into the index as the log has it, so the row is not
        // lost.
        const QString date = at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd")) : e.call.date;
        const QString time = at.isValid() ? at.toString(QStringLiteral("HH:mm:ss")) : e.call.time;
        text += QStringList{csvField(e.fileName), csvField(date), csvField(time),
                            secondsText(e.endMs - e.startMs), csvField(e.call.stamp)}
                    .join(u',')
                + QStringLiteral("\r\n");
    }
    QFile index(result.indexPath);
    const QByteArray bytes = text.toUtf8();
    // ExistingOnly opens the empty file claimed above and fails if it has gone, instead of making
    // a new one. The flush brings out write errors while undo can still take everything back.
    if (!index.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) || index.write(bytes) != bytes.size()
        || !index.flush())
        throw AppError(QStringLiteral("%1: %2").arg(result.indexPath, index.errorString()));
    index.close();
    if (index.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("%1: %2").arg(result.indexPath, index.errorString()));
    // Last step: only with the index closed without error do the files and folders stay.
    undo.keep();
    return result;
}
