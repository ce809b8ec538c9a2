// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writers of the activity log: the comma-separated file beside each recording with one row
// per burst of activity. The file is opened, appended and closed within every write, so it
// is complete on disk between writes and other programs can read it at any time.
//
// The object holds the log variables of the main window under their usual names; the
// window owns one and reads and writes those members directly (the gate refreshes
// BurstFinishText, the record command sets LogPath, the stamp command sets PendingStamp).
// UI thread only.
//
// Failures: the single-step writers throw AppError. The two burst sequences never throw:
// they finish every step that does not need the disk, keep the text they could not append,
// and return the error so the window reports it once for that burst event and hands its
// timers over as usual. Kept text is written first by the next write to the same log, so a
// row whose write failed is completed later instead of being lost or merged with the next.
#include "log/LogLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>

// The two header lines: written on the first burst of a recording (54 characters), and when
// the new-file command overwrites a recording (61 characters).
inline constexpr char kLogHeader[] = "Date,       Time,      Start,     Finish,     Duration";
inline constexpr char kOverwriteLogHeader[] =
    "Date,         Time,        Start,       Finish,      Duration";
// Added to the header line of a log whose dates and times are in UTC.
inline constexpr char kUtcHeaderNote[] = ",   times in UTC";
inline constexpr char kStampPrefix[] = "Activity: ";
inline constexpr int kBurstTextMaxLength = 20;

// What the window updates after a burst start.
struct BurstStartResult {
    bool stampWritten = false;  // empty StampTxt (PendingStamp is already empty); enable StampBtn
    bool enableShowLog = false; // a log exists for the recording: enable ShowLog and ShowLog1
    QString error;              // empty on success; else the text to report once
    // Throws AppError(error) when the event failed; call it after updating the window.
    void raiseIfFailed() const;
};

// What the window updates after a burst end.
struct BurstEndResult {
    bool reloaded = false;  // LogWin is to be replaced by `items`
    LogLines items;         // the log's lines after the header and the empty line
    int selected = -1;      // item to select (LogRowsBefore); may be past the end: select none
    QString error;
    void raiseIfFailed() const;
};

class ActivityLog {
public:
    // Path of the current recording's log; without extension, with the recording's
    // extension or already ending in ".log"; the writers turn it into the ".log" path.
    QString LogPath;
    QString BurstStartText;    // recorded-time text at the start of the burst (<= 20 chars)
    QString BurstFinishText;   // recorded-time text at its end (<= 20 chars)
    qint32 BurstStartMs = 0;   // RecordedMs at the start
    qint32 BurstEndMs = 0;     // RecordedMs at the end
    QString BurstDurationText; // FormatMilliseconds(BurstEndMs - BurstStartMs)
    QString PendingStamp;      // stamp waiting for the next burst; empty when none
    qint32 LogRowsBefore = 0;  // LogWin's item count just before a row was completed
    // The rows' dates and times are in UTC: the header line of a log made from now on says so.
    bool UtcTimes = false;
    // The log is appended to through one handle while its path still names the same regular
    // file (looked at before every write), instead of being opened for every write. Only for
    // a writer that lives no longer than its recording, such as sentrel-vox's gate: the
    // handle stays open until the log changes or the object goes, and an open file keeps a
    // removable disk from being unmounted.
    bool HoldOpen = false;

    // LogPath := LogPath with ".log"; creates or truncates that file with the 54-character
    // header and an empty line. Throws AppError.
    void CreateLogFile();
    // LogPath := chosenName with ".log"; creates or truncates it with the 61-character
    // header and an empty line. Throws AppError.
    void RecreateOverwriteLogfile(const QString &chosenName);
    // Unless no file exists at LogPath: LogPath := its ".log" path; appends the stamp line
    // (when a stamp is pending, which is then emptied) and the first half of a row.
    // Returns whether a stamp was written. Throws AppError.
    bool TransferstartLogDataToFile(const QString &dateText, const QString &timeText);
    // Unless no file exists at LogPath: appends BurstFinishText and ",". Throws AppError.
    void TransferendLogDataToFile();
    // Unless no file exists at LogPath: appends three blanks, BurstDurationText and the line
    // end; LogRowsBefore := logWinCount. Throws AppError.
    void TransferDurationLogDataToFile(int logWinCount);

    // The whole burst start: creates the log when none exists, takes the start text (cut to
    // 20) and offset, writes the stamp line and the first half of the row.
    // dateText, timeText: DateLbl2 and TimeLbl2; actualRecordTime: ActualRecordTime's
    // caption; recordedMs: RecordedMs.
    BurstStartResult BurstStart(const QString &dateText, const QString &timeText,
                                const QString &actualRecordTime, qint32 recordedMs);
    // The whole burst end: takes the finish text (cut to 20) and offset, the duration, writes
    // the second half of the row and reads the log back for LogWin.
    // logWinCount: the number of items in LogWin now. Without a log window to reload
    // (readBack false) the log is not read back and `reloaded` stays false.
    BurstEndResult BurstEnd(const QString &actualRecordTime, qint32 recordedMs, int logWinCount,
                            bool readBack = true);

    // A notice of the program's own about the recording at LogPath (sound that could not be
    // kept): written at once as an "Activity: " line when that log exists and no row is in
    // progress, else before the next burst's row of the same log (after any stamp), or by
    // FlushNotices once that row is complete. A notice still waiting when the recording
    // changes is dropped with it. Throws AppError.
    void AddNotice(const QString &text);
    // Writes the notices waiting for the log at LogPath now, when it exists and no row is in
    // progress (a recording closed during a burst, once its row is finished). Throws AppError.
    void FlushNotices();
    // Notices waiting for the next row of the log at LogPath.
    QStringList pendingNotices() const;

    // The stamp command: false (nothing changes) for an empty text; else PendingStamp :=
    // stampTxt and true (the window disables StampBtn).
    bool StampBtnClick(const QString &stampTxt);

    // True when the log at LogPath ends in the first half of a row: a burst has begun and
    // its end has not been written.
    bool RowInProgress() const;

    // Bytes kept back after a failed write, waiting for the next write to the same log.
    qsizetype unwrittenBytes() const { return m_unwritten.size(); }

private:
    void createWithHeader(const char *header);
    struct Notice {
        QString logPath;  // the ".log" path it belongs to
        QString text;
    };
    QList<Notice> m_notices;
    // Takes the notices of the current log out of waiting (and drops those of other logs).
    QStringList takeNotices();
    // Appends the kept text of this log, then `text`; on failure keeps whatever was not
    // written and throws.
    void append(const QString &path, const QByteArray &text, bool startsLine);
    void keep(const QString &path, const QByteArray &text, bool startsLine);
    QByteArray startHalf(const QString &dateText, const QString &timeText) const;
    QByteArray finishHalf() const;    // BurstFinishText and ","
    QByteArray durationHalf() const;  // three blanks, BurstDurationText and the line end

    // The held handle (HoldOpen) of the log at `path`, the file it was opened on; a move of
    // the log takes it along.
    struct HeldLog {
        int fd = -1;
        QString path;
        quint64 device = 0, inode = 0;
        HeldLog() = default;
        HeldLog(const HeldLog &) = delete;
        HeldLog &operator=(const HeldLog &) = delete;
        HeldLog(HeldLog &&other) noexcept { *this = std::move(other); }
        HeldLog &operator=(HeldLog &&other) noexcept {
            if (this != &other) {
                close();
                fd = std::exchange(other.fd, -1);
                path = std::move(other.path);
                device = other.device;
                inode = other.inode;
            }
            return *this;
        }
        ~HeldLog() { close(); }
        void close();
    };
    // Whether the held handle is the log at `path` still; closes it when not.
    bool heldFor(const QString &path);
    HeldLog m_held;

    // One look at the disk per path for each burst event or notice: nothing else can happen
    // to the file within one call, which otherwise asks whether the log exists and whether it
    // is the held file up to five times. Outside an event every question looks again.
    struct PathLook {
        QString path;
        bool found = false, folder = false, regular = false;
        quint64 device = 0, inode = 0;
    };
    const PathLook &look(const QString &path) const;
    bool logExists(const QString &path) const;  // as LogFileExists
    void forgetLook() const { m_lookValid = false; }
    class EventScope {
    public:
        explicit EventScope(const ActivityLog &log) : m_log(log) { ++m_log.m_eventDepth; }
        ~EventScope() {
            if (--m_log.m_eventDepth == 0)
                m_log.forgetLook();
        }
        EventScope(const EventScope &) = delete;
        EventScope &operator=(const EventScope &) = delete;

    private:
        const ActivityLog &m_log;
    };
    mutable PathLook m_look;
    mutable bool m_lookValid = false;
    mutable int m_eventDepth = 0;

    QString m_unwrittenPath;
    QByteArray m_unwritten;
    bool m_unwrittenStartsLine = false;
};
