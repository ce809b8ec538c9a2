// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window shows and keeps, as lines of "what: value", to tell whether something
// changed it: every control's enabled and visible flags and its text or value, the menu
// items, the status strip, the hidden fields and window variables, the stored settings, the
// recording's and the log's files, the running timers, and what the fake dialogs and the
// launcher were asked. WindowStateChanges() lists the lines that differ. The values are read
// at every audited tick, so they are built cheaply; the names only for a report. Header-only.
#include "app/Unit1.h"
#include "support/FormFixture.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMSlider.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <sys/stat.h>

namespace windowstate {

inline QString flag(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A control's name for the report: its class, its place among the window's controls and its
// hint or text.
inline QString controlName(const QWidget *c, int index) {
    QString hint = c->toolTip();
    if (hint.isEmpty())
        if (auto *l = qobject_cast<const QLabel *>(c))
            hint = l->text();
    return QStringLiteral("%1#%2 (%3)")
        .arg(QString::fromLatin1(c->metaObject()->className()))
        .arg(index)
        .arg(hint.left(40));
}

// What kind of control a class is, in the order the values are read: a class derived from
// two of them reads as the first.
enum class ControlKind { Label, DateTimeEdit, LineEdit, Button, ComboBox, List, Slider, Digit, Level, Meter, Other };

inline ControlKind controlKindOf(const QMetaObject *mo) {
    const std::pair<const QMetaObject *, ControlKind> kinds[] = {
        {&QLabel::staticMetaObject, ControlKind::Label},
        {&QDateTimeEdit::staticMetaObject, ControlKind::DateTimeEdit},
        {&QLineEdit::staticMetaObject, ControlKind::LineEdit},
        {&QAbstractButton::staticMetaObject, ControlKind::Button},
        {&QComboBox::staticMetaObject, ControlKind::ComboBox},
        {&QListWidget::staticMetaObject, ControlKind::List},
        {&TMMSlider::staticMetaObject, ControlKind::Slider},
        {&TMMLEDDigit::staticMetaObject, ControlKind::Digit},
        {&TMMLevel::staticMetaObject, ControlKind::Level},
        {&TMMMeter::staticMetaObject, ControlKind::Meter}};
    for (const auto &[base, kind] : kinds)
        if (mo->inherits(base))
            return kind;
    return ControlKind::Other;
}

// Looked up once per class: the audit reads every control at every audited tick.
inline ControlKind controlKind(const QWidget *c) {
    static QHash<const QMetaObject *, ControlKind> known;
    const QMetaObject *mo = c->metaObject();
    auto it = known.constFind(mo);
    if (it == known.cend())
        it = known.insert(mo, controlKindOf(mo));
    return *it;
}

// `seen`: whether the window can be seen. The level bar and the needle meter show what the
// meters' refresh measured; while the window cannot be seen the refresh sleeps (showing or
// restoring the window wakes it), so what they hold then is not read.
inline QString controlValue(const QWidget *c, bool seen) {
    QString v;
    v.reserve(32);
    v += QLatin1Char(c->isEnabled() ? '1' : '0');
    v += QLatin1Char(c->isHidden() ? '0' : '1');
    v += QLatin1Char(' ');
    switch (controlKind(c)) {
    case ControlKind::Label:
        v += static_cast<const QLabel *>(c)->text();
        break;
    case ControlKind::DateTimeEdit:
        v += static_cast<const QDateTimeEdit *>(c)->dateTime().toString(Qt::ISODateWithMs);
        break;
    case ControlKind::LineEdit:
        v += static_cast<const QLineEdit *>(c)->text();
        break;
    case ControlKind::Button: {
        auto *b = static_cast<const QAbstractButton *>(c);
        v += QLatin1Char(b->isChecked() ? '1' : '0');
        v += b->text();
        break;
    }
    case ControlKind::ComboBox: {
        auto *box = static_cast<const QComboBox *>(c);
        v += QString::number(box->currentIndex());
        v += QLatin1Char(' ');
        v += QString::number(box->count());
        v += QLatin1Char(' ');
        v += box->currentText();
        break;
    }
    case ControlKind::List: {
        auto *list = static_cast<const QListWidget *>(c);
        v += QString::number(list->currentRow());
        for (int i = 0; i < list->count(); ++i) {
            v += QLatin1Char('\n');
            v += list->item(i)->text();
        }
        break;
    }
    case ControlKind::Slider:
        v += QString::number(static_cast<const TMMSlider *>(c)->position());
        break;
    case ControlKind::Digit:
        v += QString::number(static_cast<const TMMLEDDigit *>(c)->value());
        break;
    case ControlKind::Level:
        v += seen ? QString::number(static_cast<const TMMLevel *>(c)->value()) : QStringLiteral("(unseen)");
        break;
    case ControlKind::Meter:
        v += seen ? QString::number(static_cast<const TMMMeter *>(c)->levelDb()) : QStringLiteral("(unseen)");
        break;
    case ControlKind::Other:
        break;
    }
    return v;
}

// The window's controls: those of the client area (the status strip among them) and of the
// toolbar, not the parts that make up a control, such as a list's scroll bars.
inline QList<QWidget *> windowControls(const TForm1 &w) {
    QList<QWidget *> controls = w.ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    controls += w.ToolbarPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return controls;
}

// One look at the file: its size and the millisecond it was last written.
inline QString fileState(const QString &path) {
    if (path.isEmpty())
        return QStringLiteral("(none)");
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("(missing)");
    const qint64 writtenMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QString::number(qint64(st.st_size)) + QStringLiteral(" bytes, written ") + QString::number(writtenMs);
}

}  // namespace windowstate

// The values; with `names`, also what each one is, in the same order.
inline QStringList WindowState(const TForm1 &w, QStringList *names = nullptr) {
    using namespace windowstate;
    QStringList s;
    s.reserve(400);
    auto name = [names](auto &&what) {
        if (names)
            *names << what();
    };
    s << w.windowTitle();
    name([] { return QStringLiteral("title"); });
    s << flag(w.isVisible()) + flag(w.isMinimized());
    name([] { return QStringLiteral("window shown, minimised"); });
    int index = 0;
    const bool seen = w.isVisible() && !w.isMinimized();
    for (const QWidget *c : windowControls(w)) {
        s << controlValue(c, seen);
        name([&] { return controlName(c, index) + QStringLiteral(" enabled, shown, value"); });
        ++index;
    }
    for (const QAction *a : w.findChildren<QAction *>()) {
        s << a->text() + flag(a->isEnabled()) + flag(a->isChecked()) + flag(a->isVisible());
        name([&] { return QStringLiteral("menu %1 (text, enabled, checked, shown)").arg(a->text()); });
    }
    for (int i = 0; i < w.StatusBar1->panelCount(); ++i) {
        s << w.StatusPanel(i);
        name([&] { return QStringLiteral("status panel %1").arg(i); });
    }

    // Hidden fields and window variables.
    const std::pair<const char *, QString> texts[] = {
        {"EditLogging", w.EditLogging},
        {"samplerate", w.samplerate},
        {"bitrate", w.bitrate},
        {"ROS", w.ROS},
        {"FOH", w.FOH},
        {"Datelbl", w.Datelbl},
        {"Timelbl", w.Timelbl},
        {"EditRecFilename", w.EditRecFilename},
        {"Logfilename", w.Logfilename},
        {"ActualRecordTime", w.ActualRecordTime},
        {"DateLbl2", w.DateLbl2},
        {"TimeLbl2", w.TimeLbl2},
        {"ProgramDateLbl", w.ProgramDateLbl},
        {"ProgramTimeLbl", w.ProgramTimeLbl},
        {"filehour", w.filehour},
        {"HoldProgramTimeLbl", w.HoldProgramTimeLbl},
        {"HoldProgramStartTime", w.HoldProgramStartTime},
        {"HoldProgramStartDate", w.HoldProgramStartDate},
        {"HoldProgramDateLbl", w.HoldProgramDateLbl},
        {"HoldProgramEndTime", w.HoldProgramEndTime},
        {"HoldProgramEndDate", w.HoldProgramEndDate},
        {"Logtime", w.Logtime},
        {"GetTimeString", w.GetTimeString},
        {"DisplayStringCOunt", w.DisplayStringCOunt},
        {"PrefixResultBox", w.PrefixResultBox},
        {"MyListResultBox", w.MyListResultBox},
        {"webversion", w.webversion},
        {"LogPath", w.LogPath},
        {"BurstStartText", w.BurstStartText},
        {"BurstFinishText", w.BurstFinishText},
        {"BurstDurationText", w.BurstDurationText},
        {"PendingStamp", w.PendingStamp},
        {"ChannelWord", w.ChannelWord},
        {"DiskWarning", w.DiskWarning},
        {"PreRoll", w.PreRoll},
        {"PreRollLength", w.PreRollLength},
        {"ChosenBaseName", w.ChosenBaseName},
        {"HourlyCountsFrom", w.HourlyCountsFrom.toString(Qt::ISODateWithMs)}};
    for (const auto &[field, value] : texts) {
        s << value;
        name([&] { return QString::fromLatin1(field); });
    }
    const std::pair<const char *, qint64> numbers[] = {
        {"ckBVoiceActivated", w.ckBVoiceActivated},
        {"StopInput", w.StopInput},
        {"ComboBoxDrive", w.ComboBoxDrive},
        {"InputSampleRate", w.InputSampleRate},
        {"InputBitLength", w.InputBitLength},
        {"FormReady", w.FormReady},
        {"FileNameMode", w.FileNameMode},
        {"BurstStartMs", w.BurstStartMs},
        {"BurstEndMs", w.BurstEndMs},
        {"RecordedMs", w.RecordedMs},
        {"LogRowsBefore", w.LogRowsBefore},
        {"SliderDragging", w.SliderDragging},
        {"ShownRecordTime",
         w.ShownRecordTime.hours * 3600 + w.ShownRecordTime.minutes * 60 + w.ShownRecordTime.seconds},
        {"PlayShown", w.PlayShown.PlayShownHours * 3600 + w.PlayShown.PlayShownMinutes * 60
                          + w.PlayShown.PlayShownSeconds},
        {"SeekTimerTag", qint64(w.SeekTimerTag)},
        {"GateOpenedAtMs", w.GateOpenedAtMs},
        {"ExitDone", w.ExitDone}};
    for (const auto &[field, value] : numbers) {
        s << QString::number(value);
        name([&] { return QString::fromLatin1(field); });
    }

    // Stored: the settings, the recording and its log.
    s << fileState(w.Settings.filePath());
    name([] { return QStringLiteral("settings file"); });
    s << fileState(w.EditRecFilename);
    name([] { return QStringLiteral("recording file"); });
    s << fileState(w.LogPath);
    name([] { return QStringLiteral("log file"); });

    // Timers.
    for (const BeatTimer *t : w.findChildren<BeatTimer *>()) {
        s << flag(t->isActive()) + QString::number(t->interval());
        name([&] { return QStringLiteral("timer %1 (running, interval)").arg(t->objectName()); });
    }

    // What the user was shown or what was started for them.
    if (auto *d = dynamic_cast<const ScriptedDialogs *>(w.Seams.dialogs)) {
        s << QString::number(d->messages.size()) + u' ' + QString::number(d->errors.size()) + u' '
                 + QString::number(d->notices.size()) + u' ' + QString::number(d->fileDialogs.size());
        name([] { return QStringLiteral("message, error, notice boxes and file dialogs shown"); });
    }
    if (auto *l = dynamic_cast<const RecordingLauncher *>(w.Seams.desktopLauncher)) {
        s << QString::number(l->documents.size()) + u' ' + QString::number(l->programs.size()) + u' '
                 + QString::number(l->textFiles.size());
        name([] { return QStringLiteral("documents, programs and text files opened"); });
    }
    return s;
}

// What differs between two readings of WindowState, as "what: before -> after".
inline QStringList WindowStateChanges(const QStringList &before, const QStringList &after,
                                      const QStringList &names) {
    QStringList changes;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString b = i < before.size() ? before.at(i) : QString();
        const QString a = i < after.size() ? after.at(i) : QString();
        if (a != b)
            changes << (i < names.size() ? names.at(i) : QStringLiteral("?")) + QStringLiteral(": ") + b
                           + QStringLiteral("  ->  ") + a;
    }
    return changes;
}
