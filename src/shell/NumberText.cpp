// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/NumberText.h"

#include "platform/AppError.h"

#include <limits>

// Converts in one pass over the text, and digits that do not run to its very end make it throw.
int StrToInt(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    qint64 value = 0;
    // Negative numbers reach one further: "-2147483648" passes, "2147483648" does not.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Stopping here leaves i short of n, so an overflow ends in the throw below.
        if (value > limit)
            break;
    }
    // The second test catches "" and "-".
    if (i != n || i == firstDigit)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<int>(negative ? -value : value);
}
