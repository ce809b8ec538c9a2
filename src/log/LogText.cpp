// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogText.h"

#include <QFile>
#include <array>
#include <sys/stat.h>

namespace {
// Characters of the bytes 0x80 to 0x9F; the unassigned ones keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// ASCII and 0xA0 to 0xFF keep their value. Anything else is looked up in kHigh, where the index
// plus 0x80 is the byte: the euro sign U+20AC stands at index 0 and gives 0x80.
char encodeChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}
}  // namespace

QByteArray EncodeLogText(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    // UCS-4 joins a surrogate pair into one value, so a character beyond 0xFFFF costs a single
    // '?', not two.
    for (char32_t c : text.toUcs4())
        out.append(encodeChar(c));
    return out;
}

QString DecodeLogText(const QByteArray &bytes) { return DecodeLogText(bytes.constData(), bytes.size()); }

QString DecodeLogText(const char *bytes, qsizetype size) {
    QString out = QString::fromLatin1(bytes, size);
    // Latin-1 has already given each byte the character of its own value; only 0x80 to 0x9F need
    // the table: 0x93 reads index 19, U+201C.
    for (QChar &c : out)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(kHigh[c.unicode() - 0x80]);
    return out;
}

QString ChangeFileExt(const QString &path, const QString &ext) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "a.b/rec" has its dot at 1 and its slash at
    // 3, so `ext` is appended.
    if (dot < 0 || dot < slash)
        return path + ext;
    return path.left(dot) + ext;
}

bool LogFileExists(const QString &path) {
    if (path.isEmpty())
        return false;
    // One look: it is asked several times for every row written.
    struct stat st {};
    // stat() follows links, so a dangling link counts as absent, as does a path that cannot be
    // looked up.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

QStringList SplitLogLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        lines.append(text.mid(start, i - start));
        // CR and then LF are skipped in one pass, so CR LF ends one line, while "a\n\nb" still
        // yields an empty line between a and b.
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
        start = i;
    }
    return lines;
}
