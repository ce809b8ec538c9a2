// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one exception type of the program. Handlers do not catch it: it ends the current
// handler and the window shows its message in the standard error box, then the program
// goes on with the next event.
#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
