// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text-to-number conversion of the window's fields. A text that is no integer throws
// AppError; the handler that asked ends and the standard error box shows the message.
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <limits>

// Decimal text with optional leading blanks and sign, within the 32-bit signed range.
// Throws AppError "'<text>' is not a valid integer value" for anything else.
int StrToInt(const QString &text);

// A length, size or count held in 32 bits, as the window's fields, labels and sliders and
// the recorder's millisecond counts hold it: below 0 gives 0, above the 32-bit range its
// largest value.
constexpr qint32 ClampToInt32(qint64 v) {
    return static_cast<qint32>(std::clamp<qint64>(v, 0, std::numeric_limits<qint32>::max()));
}
