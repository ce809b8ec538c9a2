#pragma once
// Text-to-number conversion of the window's fields. A text that is no integer throws
// AppError; the handler that asked ends and the standard error box shows the message.
#include <QString>

// Decimal text with optional leading blanks and sign, within the 32-bit signed range.
// Throws AppError "'<text>' is not a valid integer value" for anything else.
int StrToInt(const QString &text);
