// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a recordings folder within limits: the recordings that the program made there
// (files named as RecordingBaseOf recognises: the recording, its log and its label file,
// which go together) are removed oldest first until those that are left are under a total
// size and none is older than a number of days. Nothing else is ever removed: no file of
// another name, nothing in a subfolder, no symbolic link or other file that is not a
// regular file, and no recording one of whose files is protected (the file being recorded
// or the one the player has open). Each removal is written to "retention.log" in the
// folder: date and time, file name, size in bytes and why.
//
// The limits count the program's own recordings only: files of other names neither count
// nor go. Widget-free; the caller passes the time (ordinarily its clock's). Blocking file
// system calls; UI thread of whoever calls.
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

struct RetentionLimits {
    qint64 maxBytes = 0;  // the recordings' total size may not exceed this; 0: no size limit
    int maxAgeDays = 0;   // a recording last written longer ago than this goes; 0: no age limit
    bool active() const { return maxBytes > 0 || maxAgeDays > 0; }
};

// The limits from the stored texts: a size in GB (1 GB = 2^30 bytes; a decimal fraction
// is allowed) and a number of days. Texts that are not positive numbers mean no limit.
RetentionLimits RetentionLimitsFromTexts(const QString &sizeGB, const QString &days);

struct RetentionRemoval {
    QString path;  // absolute path of the removed file
    qint64 bytes = 0;
    QString reason;  // "older than 30 days", "recordings over 10 GB"
};

inline const QString kRetentionLogName = QStringLiteral("retention.log");

class Retention {
public:
    // `protectedPaths`: files that must stay, with their recordings (compared as canonical
    // paths; a path that does not exist protects nothing). `locale`: whose month names the
    // dated names may carry.
    Retention(QString folder, RetentionLimits limits, QStringList protectedPaths, QLocale locale = QLocale());

    // What a run at `now` would remove, oldest recording first.
    QList<RetentionRemoval> plan(const QDateTime &now) const;
    // Removes what plan(now) names and writes each removal to the folder's retention.log.
    // Returns the files that were removed; a file that could not be removed is left, its
    // failure written to the log, and the run goes on.
    QList<RetentionRemoval> run(const QDateTime &now) const;

private:
    QString m_folder;
    RetentionLimits m_limits;
    QSet<QString> m_protected;
    QLocale m_locale;
};
