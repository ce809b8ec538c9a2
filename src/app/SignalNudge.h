// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SignalNudge: calls a function whenever a signal fires that is found by its name, for a seam
// whose change signal is not part of its interface (the real mixer tells of every change of
// its volume; a mixer seam need not). UI thread.
#include <QMetaMethod>
#include <QObject>
#include <functional>

class SignalNudge final : public QObject {
    Q_OBJECT
public:
    SignalNudge(std::function<void()> nudge, QObject *parent) : QObject(parent), m_nudge(std::move(nudge)) {}

    // Connects `sender`'s signal of the normalised signature (such as "volumeChanged()");
    // false when `sender` is null or has no such signal.
    bool listenTo(QObject *sender, const char *signature) {
        if (!sender)
            return false;
        const int index = sender->metaObject()->indexOfSignal(signature);
        if (index < 0)
            return false;
        const QMetaMethod fire = metaObject()->method(metaObject()->indexOfSlot("fire()"));
        return bool(connect(sender, sender->metaObject()->method(index), this, fire));
    }

private Q_SLOTS:
    void fire() { m_nudge(); }

private:
    std::function<void()> m_nudge;
};
