// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/Retention.h"

#include "recording/RecordingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prunes a recordings folder in two stages: plan() decides from a fresh directory listing what
// should go, and run() carries that plan out file by file and appends each outcome to the log.
// plan() gathers files into one group per base name, sorts the groups by age and applies the age
// limit before the size limit, so a recording is planned for removal as a whole or not at all.
// Neither call keeps anything for the next one; the protected paths are resolved once, in the
// constructor.
struct Member {
    QString path;
    qint64 bytes = 0;
};

// One recording: the files of one base name.
struct Recording {
    QString base;
    QList<Member> files;
    qint64 bytes = 0;
    QDateTime lastWritten;  // the newest modification time of its files
    bool isProtected = false;
};

// A regular file that is no link, by lstat; its size and modification time.
bool plainFile(const QString &path, qint64 &bytes, QDateTime &modified) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    bytes = st.st_size;
    modified =
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return true;
}

// Six significant digits without trailing zeros: 10 * 2^30 bytes give "10 GB" and 1.5 * 2^30 give
// "1.5 GB".
QString gbText(qint64 bytes) {
    const double gb = double(bytes) / double(1LL << 30);
    return QString::number(gb, 'g', 6) + QStringLiteral(" GB");
}

}  // namespace

RetentionLimits RetentionLimitsFromTexts(const QString &sizeGB, const QString &days) {
    RetentionLimits limits;
    bool ok = false;
    const double gb = sizeGB.trimmed().toDouble(&ok);
    // The upper bound keeps the product near 1.07e18 at most, within qint64, and also turns away
    // infinity. A tiny size such as 1e-10 GB comes to 0.1 bytes and would truncate to 0, which
    // means no limit, so it is raised to 1.
    if (ok && gb > 0 && gb < 1e9)
        limits.maxBytes = std::max<qint64>(1, qint64(gb * double(1LL << 30)));
    const int d = days.trimmed().toInt(&ok);
    if (ok && d > 0)
        limits.maxAgeDays = d;
    return limits;
}

Retention::Retention(QString folder, RetentionLimits limits, QStringList protectedPaths, QLocale locale)
    : m_folder(std::move(folder)), m_limits(limits), m_locale(std::move(locale)) {
    for (const QString &p : protectedPaths) {
        const QString canonical = QFileInfo(p).canonicalFilePath();
        if (!canonical.isEmpty())
            m_protected.insert(canonical);
    }
}

QList<RetentionRemoval> Retention::plan(const QDateTime &now) const {
    if (!m_limits.active())
        return {};
    const QDir dir(m_folder);
    const RecordingNamePattern ours(m_locale);
    QMap<QString, Recording> byBase;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString base = ours.baseOf(name);
        if (base.isEmpty())
            continue;
        const QString path = dir.absoluteFilePath(name);
        qint64 bytes = 0;
        QDateTime modified;
        // The entry is made before the file is examined, so that a link can mark its recording as
        // protected even when it is the first or only file of that name.
        Recording &r = byBase[base];
        r.base = base;
        // A link or anything but a regular file under one of our names: the recording is
        // not touched at all.
        if (!plainFile(path, bytes, modified)) {
            r.isProtected = true;
            continue;
        }
        // Both sides are canonical, so a protected file still matches when the folder is reached
        // through a symbolic link.
        if (m_protected.contains(QFileInfo(path).canonicalFilePath()))
            r.isProtected = true;
        r.files.append({path, bytes});
        r.bytes += bytes;
        if (!r.lastWritten.isValid() || modified > r.lastWritten)
            r.lastWritten = modified;
    }
    QList<Recording> recordings = byBase.values();
    // Oldest first; the base name breaks ties, so equal times give the same order on every run.
    std::stable_sort(recordings.begin(), recordings.end(), [](const Recording &a, const Recording &b) {
        if (a.lastWritten != b.lastWritten)
            return a.lastWritten < b.lastWritten;
        return a.base < b.base;
    });
    // Protected recordings count towards the total too. With a limit of 10 GB, 4 GB protected and
    // three others of 3 GB, the total is 13; removing the oldest of the three leaves 10, which is
    // within the limit.
    qint64 total = 0;
    for (const Recording &r : recordings)
        total += r.bytes;

    QList<RetentionRemoval> removals;
    // Lowers the total as well, so the size limit below sees what the age limit has already freed.
    const auto remove = [&](const Recording &r, const QString &reason) {
        for (const Member &m : r.files)
            removals.append({m.path, m.bytes, reason});
        total -= r.bytes;
    };
    QList<Recording> kept;
    if (m_limits.maxAgeDays > 0) {
        // A recording last written exactly at this moment stays, as the comparison is strict.
        const QDateTime oldest = now.addDays(-m_limits.maxAgeDays);
        const QString reason = QStringLiteral("older than %1 days").arg(m_limits.maxAgeDays);
        for (const Recording &r : recordings) {
            if (!r.isProtected && r.lastWritten.isValid() && r.lastWritten < oldest)
                remove(r, reason);
            else
                kept.append(r);
        }
    } else {
        kept = recordings;
    }
    if (m_limits.maxBytes > 0) {
        const QString reason = QStringLiteral("recordings over %1").arg(gbText(m_limits.maxBytes));
        // A protected recording is passed over and the loop goes on to newer ones, so the total
        // can still be above the limit at the end.
        for (const Recording &r : kept) {
            if (total <= m_limits.maxBytes)
                break;
            if (!r.isProtected)
                remove(r, reason);
        }
    }
    return removals;
}

QList<RetentionRemoval> Retention::run(const QDateTime &now) const {
    const QList<RetentionRemoval> planned = plan(now);
    if (planned.isEmpty())
        return {};
    QList<RetentionRemoval> done;
    QByteArray logText;
    const QString stamp = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const RetentionRemoval &r : planned) {
        // Looked at again just before: a file replaced by a link since the plan stays.
        qint64 bytes = 0;
        QDateTime modified;
        QString outcome = r.reason;
        // On failure plainFile leaves bytes at 0, and that is the size the log line then shows.
        if (!plainFile(r.path, bytes, modified)) {
            outcome = QStringLiteral("kept: no longer a regular file");
        } else if (::unlink(QFile::encodeName(r.path).constData()) != 0) {
            outcome = QStringLiteral("not removed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            done.append({r.path, bytes, r.reason});
        }
        logText += QStringLiteral("%1,%2,%3,%4\n")
                       .arg(stamp, QFileInfo(r.path).fileName())
                       .arg(bytes)
                       .arg(outcome)
                       .toUtf8();
    }
    // The log is appended in one write; a folder where it cannot be written still had its
    // removals (the caller learns of them from the result).
    // Only a regular file or none is written: never through a link.
    const QString logPath = QDir(m_folder).filePath(kRetentionLogName);
    struct stat st {};
    // lstat also finds a link whose target is missing, which opening for append would otherwise
    // follow and create.
    const int found = ::lstat(QFile::encodeName(logPath).constData(), &st);
    if ((found != 0 && errno == ENOENT) || (found == 0 && S_ISREG(st.st_mode))) {
        QFile log(logPath);
        if (log.open(QIODevice::Append | QIODevice::WriteOnly))
            log.write(logText);
    }
    return done;
}
