// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard error box for every handler and timer of the windows: an error that a
// handler does not catch ends that handler, its message is shown with an OK button, and
// the program goes on with the next event.
#include "platform/AppError.h"
#include "platform/Dialogs.h"

#include <QObject>
#include <exception>
#include <utility>

template <class F>
void RunGuarded(Dialogs *dialogs, F &&handler) {
    try {
        std::forward<F>(handler)();
    } catch (const AppError &e) {
        dialogs->errorBox(e.message());
    } catch (const std::exception &e) {
        dialogs->errorBox(QString::fromLocal8Bit(e.what()));
    }
}

// Connects a signal of a control to a handler taking the control as its Sender. The
// signal's own arguments are dropped; handlers read the control.
template <class Window, class Control, class Signal>
void BindHandler(Window *window, Dialogs *dialogs, Control *sender, Signal signal,
                 void (Window::*handler)(QObject *)) {
    QObject::connect(sender, signal, window, [window, dialogs, sender, handler] {
        RunGuarded(dialogs, [&] { (window->*handler)(sender); });
    });
}
