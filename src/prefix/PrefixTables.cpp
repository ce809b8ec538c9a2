// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefix/PrefixTables.h"

#include "platform/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace {

// Bytes of a line kept before decoding: enough for kPrefixLineCut characters of UTF-8.
constexpr qsizetype kKeepBytes = 4 * kPrefixLineCut;

QString readError(const QString &path, const QString &reason) {
    return QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), reason);
}

// What a table can hold, in bytes of the file: every entry's kept bytes and a CR LF. Reading
// stops there, so a huge file (one without line breaks, say) costs no more than a full list.
constexpr qint64 kReadBudget = qint64(kPrefixEntries) * (kKeepBytes + 2);

// Reads the next line of f into line (its end removed, at most kKeepBytes bytes kept; the
// rest of a longer line is skipped), reading no more than `budget` bytes in all, which it
// lowers by what it reads. False at the end of the file or of the budget.
bool nextLine(QFile &f, const QString &path, QByteArray &line, qint64 &budget) {
    line.clear();
    bool any = false;
    bool whole = true;  // the kept bytes are the whole line
    char buf[4096];
    while (budget > 0 && !f.atEnd()) {
        // readLine stores a terminating zero: room for one byte more than may be read.
        const qint64 n = f.readLine(buf, std::min<qint64>(sizeof buf, budget + 1));
        if (n < 0)
            throw AppError(readError(path, f.errorString()));
        if (n == 0)
            break;
        budget -= n;
        any = true;
        const bool ends = buf[n - 1] == '\n';
        const qsizetype bytes = qsizetype(n) - (ends ? 1 : 0);
        const qsizetype room = kKeepBytes + 1 - line.size();  // one more, for a CR before the LF
        if (bytes > room)
            whole = false;
        line.append(buf, std::min(bytes, std::max<qsizetype>(room, 0)));
        if (ends)
            break;
    }
    if (f.error() != QFileDevice::NoError)
        throw AppError(readError(path, f.errorString()));
    if (whole && line.endsWith('\r'))
        line.chop(1);
    return any;
}

QString decode(const QByteArray &bytes) {
    // Stateful: a character cut in two at the end of a kept long line is not an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);  // an older list in a single-byte encoding
    return text;
}

}  // namespace

PrefixEntries::PrefixEntries() : m_entries(kPrefixEntries) {}

bool PrefixEntries::load(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A pipe or a device would block the window on opening; a folder cannot be read.
    if (!info.isFile())
        throw AppError(readError(path, QStringLiteral("it is not a regular file")));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(readError(path, f.errorString()));
    QByteArray bytes;
    qint64 budget = kReadBudget;
    for (PrefixEntry &e : m_entries) {
        const QString line = nextLine(f, path, bytes, budget) ? decode(bytes) : QString();
        e.line = line.left(kPrefixLineCut);
        for (int k = 1; k <= kPrefixHeads; ++k)
            e.heads[std::size_t(k - 1)] = line.left(k);
    }
    return true;
}

int PrefixEntries::search(const QString &text) const {
    for (int k = 1; k <= kPrefixHeads; ++k) {
        for (int n = 1; n <= kPrefixEntries; ++n) {
            if (m_entries[std::size_t(n - 1)].heads[std::size_t(k - 1)] == text)
                return n;
        }
    }
    return 0;
}

qint32 MeasureListFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<qint32>(f.size());  // kept to its low 32 bits, as a signed number
}

bool ListSizeChanged(QString &storedText, qint32 measured) {
    const QString measuredText = QString::number(measured);
    if (storedText == u"1") {
        storedText = measuredText;
        return false;
    }
    const bool changed = storedText != measuredText;
    storedText = measuredText;
    return changed;
}
