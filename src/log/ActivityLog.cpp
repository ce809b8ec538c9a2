// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ActivityLog.h"

#include "log/LogReading.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "shell/RegularFile.h"
#include "shell/Texts.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Writes the activity log in pieces: BurstStart appends the beginning of a row, and BurstEnd
// appends the finish and duration that complete it. Both go through append, which keeps bytes it
// could not write in m_unwritten and puts them before the next text for the same path. Stamps and
// notices wait for a point where they can stand on lines of their own. While m_eventDepth is above
// zero, look answers from its last reading of a path, so code that makes the file anew has to call
// forgetLook.
constexpr char kLineEnd[] = "\r\n";

AppError logError(const QString &path, const QString &reason) {
    return AppError(QStringLiteral("The activity log \"%1\" could not be written: %2")
                        .arg(path, reason));
}
}  // namespace

// BurstStart and BurstEnd put a log failure in `error`, so the caller can use the other fields
// before turning it into an exception here.
void BurstStartResult::raiseIfFailed() const {
    if (!error.isEmpty())
        throw AppError(error);
}

void BurstEndResult::raiseIfFailed() const {
    if (!error.isEmpty())
        throw AppError(error);
}

void ActivityLog::CreateLogFile() {
    // LogPath takes the .log name before the file is made, so it stays changed even when creation
    // throws.
    LogPath = ChangeFileExt(LogPath, QStringLiteral(".log"));
    createWithHeader(kLogHeader);
}

void ActivityLog::RecreateOverwriteLogfile(const QString &chosenName) {
    LogPath = ChangeFileExt(chosenName, QStringLiteral(".log"));
    createWithHeader(kOverwriteLogHeader);
}

void ActivityLog::createWithHeader(const char *header) {
    // Text kept for this file that continues a line of the old content has nothing to
    // continue in the new file; a kept row start is still written after the new header.
    if (m_unwrittenPath == LogPath && !m_unwrittenStartsLine)
        m_unwritten.clear();
    // With the held descriptor dropped, the next append opens the log by its path again.
    m_held.close();
    forgetLook();  // the file is made now
    QFile f;
    const QString reason =
        OpenRegularFile(f, LogPath, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!reason.isEmpty())
        throw logError(LogPath, reason);
    // The two line ends leave an empty line under the header, and they also make RowInProgress
    // report a fresh log as having no open row.
    const QByteArray text = QByteArray(header) + (UtcTimes ? kUtcHeaderNote : "") + kLineEnd + kLineEnd;
    qint64 done = 0;
    while (done < text.size()) {
        const qint64 n = f.write(text.constData() + done, text.size() - done);
        if (n <= 0)
            throw logError(LogPath, f.errorString());
        done += n;
    }
}

// Pieces for the same path join up, and the first one decides whether the whole starts a line.
// Text for another path replaces what was waiting.
void ActivityLog::keep(const QString &path, const QByteArray &text, bool startsLine) {
    if (m_unwritten.isEmpty() || m_unwrittenPath != path) {
        m_unwritten.clear();
        m_unwrittenPath = path;
        m_unwrittenStartsLine = startsLine;
    }
    m_unwritten += text;
}

void ActivityLog::append(const QString &path, const QByteArray &text, bool startsLine) {
    if (!m_unwritten.isEmpty() && m_unwrittenPath != path) {
        // A new log has begun while the previous one still waits for the end of a row:
        // one more try to complete it there; the previous log is not written after that.
        const QString old = m_unwrittenPath;
        // Moved out before the nested call, which then finds nothing waiting and cannot recurse
        // further. If that call fails, its own keep stores the rest again, and the second clear
        // drops it.
        const QByteArray pending = m_unwritten;
        m_unwritten.clear();
        try {
            append(old, pending, m_unwrittenStartsLine);
        } catch (const AppError &) {
        }
        m_unwritten.clear();
    }
    QByteArray data = text;
    bool dataStartsLine = startsLine;
    if (!m_unwritten.isEmpty()) {
        // The older text goes first, so its flag describes the joined data: a kept row start
        // followed by a finish still starts a line.
        data = m_unwritten + text;
        dataStartsLine = m_unwrittenStartsLine;
        m_unwritten.clear();
    }
    QFile opened;
    int fd = heldFor(path) ? m_held.fd : -1;
    if (fd < 0) {
        // ExistingOnly: appending never creates a log; only the creators do.
        const QString reason = OpenRegularFile(
            opened, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered);
        if (!reason.isEmpty()) {
            keep(path, data, dataStartsLine);
            throw logError(path, reason);
        }
        fd = opened.handle();
        struct stat st {};
        if (HoldOpen && ::fstat(fd, &st) == 0) {  // what the path must still name
            // The QFile closes its own descriptor on return, so a duplicate is held; it shares the
            // append mode of the original, and close-on-exec keeps it out of programs started
            // later. A failed duplication gives -1, which heldFor treats as nothing held.
            m_held.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            m_held.path = path;
            m_held.device = quint64(st.st_dev);
            m_held.inode = quint64(st.st_ino);
        }
    }
    // A write may take only part of the data, so the loop goes on from `done`; an interrupted call
    // is simply repeated.
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The text a QFile gives for a failed write.
            const QString why = qt_error_string(n < 0 ? errno : ENOSPC);
            m_held.close();  // the next write opens the log afresh
            // Only the unwritten tail is kept. If 25 of 40 bytes went out, the last 15 wait and no
            // longer count as starting a line, because the file already holds what comes before
            // them.
            keep(path, data.mid(done), done == 0 && dataStartsLine);
            throw logError(path, why);
        }
        done += n;
    }
}

void ActivityLog::HeldLog::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    path.clear();
}

// Device and inode are compared because a log deleted or renamed and then made again has the same
// path but is another file; writing to the old descriptor would miss it.
bool ActivityLog::heldFor(const QString &path) {
    if (m_held.fd < 0)
        return false;
    if (path == m_held.path) {
        const PathLook &now = look(path);
        if (now.regular && now.device == m_held.device && now.inode == m_held.inode)
            return true;
    }
    m_held.close();
    return false;
}

const ActivityLog::PathLook &ActivityLog::look(const QString &path) const {
    if (m_eventDepth > 0 && m_lookValid && m_look.path == path)
        return m_look;
    struct stat st {};
    // An empty path counts as not found, and stat follows symbolic links, so the result describes
    // the link's target.
    const bool found = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    m_look.path = path;
    m_look.found = found;
    m_look.folder = found && S_ISDIR(st.st_mode);
    m_look.regular = found && S_ISREG(st.st_mode);
    m_look.device = found ? quint64(st.st_dev) : 0;
    m_look.inode = found ? quint64(st.st_ino) : 0;
    // Outside an event the reading is not reused, so the next call asks the file system again.
    m_lookValid = m_eventDepth > 0;
    return m_look;
}

bool ActivityLog::logExists(const QString &path) const {
    const PathLook &l = look(path);
    // A folder of that name does not count as a log; anything else found there does.
    return l.found && !l.folder;
}

QByteArray ActivityLog::startHalf(const QString &dateText, const QString &timeText) const {
    QString text;
    if (!PendingStamp.isEmpty())
        text = QLatin1String(kStampPrefix) + PendingStamp + QLatin1String(kLineEnd);
    for (const QString &notice : pendingNotices())
        text += QLatin1String(kStampPrefix) + notice + QLatin1String(kLineEnd);
    // For date D, time T and start text S this gives "D, T,  S,  " with no line end. finishHalf
    // adds "F," and durationHalf adds three spaces, the duration and the line end that closes the
    // row.
    text += dateText + u',' + u' ' + timeText + u',' + QStringLiteral("  ") + BurstStartText +
            u',' + QStringLiteral("  ");
    return EncodeLogText(text);
}

QByteArray ActivityLog::finishHalf() const { return EncodeLogText(BurstFinishText + u','); }

QByteArray ActivityLog::durationHalf() const {
    return EncodeLogText(QStringLiteral("   ") + BurstDurationText + QLatin1String(kLineEnd));
}

// Returns whether a stamp went with the row. Without a log it returns false and leaves the stamp
// and notices pending; if append throws, they have already moved into the text it keeps.
bool ActivityLog::TransferstartLogDataToFile(const QString &dateText, const QString &timeText) {
    const EventScope event(*this);
    if (!logExists(LogPath))
        return false;
    LogPath = ChangeFileExt(LogPath, QStringLiteral(".log"));
    const bool stamp = !PendingStamp.isEmpty();
    const QByteArray text = startHalf(dateText, timeText);
    // The stamp goes with its row: once handed to the writer it is no longer pending, even
    // when the write has to be completed later.
    PendingStamp.clear();
    takeNotices();
    append(LogPath, text, true);
    return stamp;
}

void ActivityLog::TransferendLogDataToFile() {
    const EventScope event(*this);
    if (!logExists(LogPath))
        return;
    // The row is completed in the log itself, never in a file of another extension.
    append(ChangeFileExt(LogPath, QStringLiteral(".log")), finishHalf(), false);
}

void ActivityLog::TransferDurationLogDataToFile(int logWinCount) {
    const EventScope event(*this);
    if (!logExists(LogPath))
        return;
    LogRowsBefore = logWinCount;
    append(ChangeFileExt(LogPath, QStringLiteral(".log")), durationHalf(), false);
}

QStringList ActivityLog::pendingNotices() const {
    const QString log = ChangeFileExt(LogPath, QStringLiteral(".log"));
    QStringList out;
    for (const Notice &n : m_notices)
        if (n.logPath == log)
            out << n.text;
    return out;
}

QStringList ActivityLog::takeNotices() {
    const QStringList out = pendingNotices();
    // Notices meant for other logs are dropped here too, not only the ones returned.
    m_notices.clear();
    return out;
}

void ActivityLog::AddNotice(const QString &text) {
    const EventScope event(*this);
    const QString log = ChangeFileExt(LogPath, QStringLiteral(".log"));
    m_notices.removeIf([&](const Notice &n) { return n.logPath != log; });
    // A notice written into an unfinished row would split it, so it is queued until the next row
    // start or FlushNotices.
    if (logExists(LogPath) && !RowInProgress()) {
        append(log, EncodeLogText(QLatin1String(kStampPrefix) + text + QLatin1String(kLineEnd)), true);
        return;
    }
    m_notices.append({log, text});
}

void ActivityLog::FlushNotices() {
    const EventScope event(*this);
    const QStringList waiting = pendingNotices();
    if (waiting.isEmpty() || !logExists(LogPath) || RowInProgress())
        return;
    QString text;
    for (const QString &notice : waiting)
        text += QLatin1String(kStampPrefix) + notice + QLatin1String(kLineEnd);
    // Taken before the write because append keeps the text itself on failure; notices still queued
    // would then be written twice.
    takeNotices();
    append(ChangeFileExt(LogPath, QStringLiteral(".log")), EncodeLogText(text), true);
}

BurstStartResult ActivityLog::BurstStart(const QString &dateText, const QString &timeText,
                                         const QString &actualRecordTime, qint32 recordedMs) {
    const EventScope event(*this);
    BurstStartResult r;
    bool created = true;
    if (!logExists(LogPath)) {
        try {
            CreateLogFile();
        } catch (const AppError &e) {
            r.error = e.message();
            created = false;
        }
    }
    BurstStartText = actualRecordTime.left(kBurstTextMaxLength);
    const bool hadStamp = !PendingStamp.isEmpty();
    if (created) {
        try {
            TransferstartLogDataToFile(dateText, timeText);
        } catch (const AppError &e) {
            r.error = e.message();
        }
    } else {
        // No log could be made: the row start waits for the next write to this log, which
        // creates it again first.
        keep(LogPath, startHalf(dateText, timeText), true);
        PendingStamp.clear();
        takeNotices();
    }
    // True once the stamp has left PendingStamp, which includes a row that is only kept for a
    // later write.
    r.stampWritten = hadStamp && PendingStamp.isEmpty();
    r.enableShowLog = logExists(LogPath);
    // Stored even after a log failure, since BurstEnd measures the duration from it.
    BurstStartMs = recordedMs;
    return r;
}

BurstEndResult ActivityLog::BurstEnd(const QString &actualRecordTime, qint32 recordedMs,
                                     int logWinCount, bool readBack) {
    const EventScope event(*this);
    BurstEndResult r;
    bool created = true;
    if (!logExists(LogPath)) {
        try {
            CreateLogFile();
        } catch (const AppError &e) {
            r.error = e.message();
            created = false;
        }
    }
    BurstFinishText = actualRecordTime.left(kBurstTextMaxLength);
    BurstEndMs = recordedMs;
    // Widening before the subtraction keeps it from overflowing; a start of 1500 and an end of
    // 4000 give 2500.
    BurstDurationText = FormatMilliseconds(qint64(BurstEndMs) - qint64(BurstStartMs));
    // Both halves read the text members, so they are built after those are set.
    const QByteArray finishText = finishHalf();
    const QByteArray durationText = durationHalf();
    if (created) {
        // The finish and the duration in one write, as the two steps would leave them.
        if (logExists(LogPath)) {
            LogRowsBefore = logWinCount;
            try {
                append(ChangeFileExt(LogPath, QStringLiteral(".log")), finishText + durationText, false);
            } catch (const AppError &e) {
                r.error = e.message();
            }
        }
    } else {
        // One report per event: the rest of the row waits with the finish.
        keep(LogPath, finishText, false);
        // CreateLogFile had already given LogPath its .log name when it failed, so both calls use
        // one path and the duration joins the finish; a different path would discard the finish.
        keep(ChangeFileExt(LogPath, QStringLiteral(".log")), durationText, false);
        LogRowsBefore = logWinCount;
    }
    LogPath = ChangeFileExt(LogPath, QStringLiteral(".log"));
    // The log is read back only if nothing failed before, so the first error is the one reported.
    if (r.error.isEmpty() && readBack) {
        try {
            r.items = LogWindowLines(LogPath);
            r.reloaded = true;
            r.selected = LogRowsBefore;
        } catch (const AppError &e) {
            r.error = e.message();
        }
    }
    return r;
}

bool ActivityLog::RowInProgress() const {
    const EventScope event(*this);
    if (!logExists(LogPath))
        return false;
    QFile f;
    if (!OpenRegularFile(f, ChangeFileExt(LogPath, QStringLiteral(".log")), QIODevice::ReadOnly).isEmpty())
        return false;
    const qint64 size = f.size();
    // A log shorter than a line end, like one that is absent or cannot be opened, counts as having
    // no open row.
    if (size < 2 || !f.seek(size - 2))
        return false;
    // The row is open until durationHalf writes its line end, so a log ending in "S,  " gives
    // true.
    return f.read(2) != QByteArray(kLineEnd);
}

bool ActivityLog::StampBtnClick(const QString &stampTxt) {
    if (stampTxt.isEmpty())
        return false;
    // A second stamp before the next row replaces the first; an empty one is refused above and
    // leaves the pending stamp alone.
    PendingStamp = stampTxt;
    return true;
}
