// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/VersionCheck.h"

#include <QStringList>

#include <algorithm>

// Decides whether a published version text is newer than ours. JudgeUpdate parses both texts here
// and hands the numbers to CompareVersions; a text that does not parse ends in Failed, not in a
// guess.
std::optional<QList<int>> ParseVersion(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : trimmed.split(u'.')) {
        // Nine digits reach at most 999999999, which fits an int, so toInt cannot overflow. The
        // empty test refuses "2..0" and "2.".
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        numbers.append(part.toInt());
    }
    return numbers;
}

int CompareVersions(const QList<int> &a, const QList<int> &b) {
    // Running to the longer length makes {2, 0, 1} newer than {2}: the third step compares 1 with
    // 0.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString PublishedVersionText(const QByteArray &published) {
    return QString::fromUtf8(published).trimmed();
}

UpdateVerdict JudgeUpdate(const QString &current, const std::optional<QByteArray> &published) {
    // Upgrade1Click reads one byte more than the limit, so an overlong text arrives as 257 bytes
    // and fails here.
    if (!published || published->size() > kMaxVersionTextBytes)
        return UpdateVerdict::Failed;
    const auto ours = ParseVersion(current);
    const auto theirs = ParseVersion(PublishedVersionText(*published));
    if (!ours || !theirs)
        return UpdateVerdict::Failed;
    // The published version goes first, so 1 means that it is newer; swapping the arguments would
    // reverse the verdicts.
    const int c = CompareVersions(*theirs, *ours);
    if (c == 0)
        return UpdateVerdict::Current;
    // An older published version leaves the check without an answer, as before.
    return c > 0 ? UpdateVerdict::Newer : UpdateVerdict::Failed;
}
