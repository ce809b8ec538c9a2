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

// Reads the next line of f into line (its end removed, at most kKeepBytes bytes kept; the
// rest of a longer line is skipped). False at the end of the file.
bool nextLine(QFile &f, const QString &path, QByteArray &line) {
    line.clear();
    bool any = false;
    bool whole = true;  // the kept bytes are the whole line
    char buf[4096];
    while (!f.atEnd()) {
        const qint64 n = f.readLine(buf, sizeof buf);
        if (n < 0)
            throw AppError(readError(path, f.errorString()));
        if (n == 0)
            break;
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
    for (PrefixEntry &e : m_entries) {
        const QString line = nextLine(f, path, bytes) ? decode(bytes) : QString();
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
