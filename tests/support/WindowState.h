// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window shows and keeps, as lines of "what: value", to tell whether something
// changed it: every control's enabled and visible flags and its text or value, the menu
// items, the status strip, the hidden fields and window variables, the stored settings, the
// recording's and the log's files, the running timers, and what the fake dialogs and the
// launcher were asked. WindowStateChanges() lists the lines that differ. Header-only.
#include "app/Unit1.h"
#include "support/FormFixture.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMSlider.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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

inline QString controlValue(const QWidget *c) {
    QStringList v{QStringLiteral("enabled=") + flag(c->isEnabled()),
                  QStringLiteral("shown=") + flag(!c->isHidden())};
    if (auto *l = qobject_cast<const QLabel *>(c))
        v << QStringLiteral("text=") + l->text();
    else if (auto *e = qobject_cast<const QDateTimeEdit *>(c))
        v << QStringLiteral("value=") + e->dateTime().toString(Qt::ISODateWithMs);
    else if (auto *e = qobject_cast<const QLineEdit *>(c))
        v << QStringLiteral("text=") + e->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(c))
        v << QStringLiteral("text=") + b->text() << QStringLiteral("checked=") + flag(b->isChecked());
    else if (auto *box = qobject_cast<const QComboBox *>(c))
        v << QStringLiteral("index=%1 text=%2 count=%3")
                 .arg(box->currentIndex())
                 .arg(box->currentText())
                 .arg(box->count());
    else if (auto *list = qobject_cast<const QListWidget *>(c)) {
        v << QStringLiteral("row=%1").arg(list->currentRow());
        for (int i = 0; i < list->count(); ++i)
            v << list->item(i)->text();
    } else if (auto *s = dynamic_cast<const TMMSlider *>(c))
        v << QStringLiteral("position=%1").arg(s->position());
    else if (auto *d = dynamic_cast<const TMMLEDDigit *>(c))
        v << QStringLiteral("value=%1").arg(d->value());
    else if (auto *l = dynamic_cast<const TMMLevel *>(c))
        v << QStringLiteral("value=%1").arg(l->value());
    else if (auto *m = dynamic_cast<const TMMMeter *>(c))
        v << QStringLiteral("level=%1").arg(m->levelDb());
    return v.join(u' ');
}

inline QString fileState(const QString &path) {
    if (path.isEmpty())
        return QStringLiteral("(none)");
    QFile f(path);
    if (!f.exists())
        return QStringLiteral("(missing)");
    return QStringLiteral("%1 bytes").arg(QFileInfo(path).size());
}

inline QString textOf(const QString &path) {
    QFile f(path);
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace windowstate

inline QStringList WindowState(const TForm1 &w) {
    using namespace windowstate;
    QStringList s;
    s << QStringLiteral("title: ") + w.windowTitle();
    s << QStringLiteral("window: shown=%1 minimised=%2").arg(flag(w.isVisible()), flag(w.isMinimized()));
    int index = 0;
    for (const QWidget *c : w.findChildren<QWidget *>())
        s << controlName(c, index++) + QStringLiteral(": ") + controlValue(c);
    for (const QAction *a : w.findChildren<QAction *>())
        s << QStringLiteral("menu %1: enabled=%2 checked=%3 shown=%4")
                 .arg(a->text(), flag(a->isEnabled()), flag(a->isChecked()), flag(a->isVisible()));
    for (int i = 0; i < w.StatusBar1->panelCount(); ++i)
        s << QStringLiteral("status panel %1: ").arg(i) + w.StatusPanel(i);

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
    for (const auto &[name, value] : texts)
        s << QString::fromLatin1(name) + QStringLiteral(": ") + value;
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
    for (const auto &[name, value] : numbers)
        s << QString::fromLatin1(name) + QStringLiteral(": ") + QString::number(value);

    // Stored: the settings, the recording and its log.
    s << QStringLiteral("settings: ") + textOf(w.Settings.filePath());
    s << QStringLiteral("recording file: ") + fileState(w.EditRecFilename);
    s << QStringLiteral("log file: ") + textOf(w.LogPath);

    // Timers.
    for (const BeatTimer *t : w.findChildren<BeatTimer *>())
        s << QStringLiteral("timer %1: running=%2 interval=%3")
                 .arg(t->objectName(), flag(t->isActive()))
                 .arg(t->interval());
    if (w.MMConnector1)
        s << QStringLiteral("timer meters' refresh: running=")
                 + flag(w.MMConnector1->RefreshTimer().isActive());

    // What the user was shown or what was started for them.
    if (auto *d = dynamic_cast<const ScriptedDialogs *>(w.Seams.dialogs)) {
        s << QStringLiteral("message boxes: %1").arg(d->messages.size());
        s << QStringLiteral("error boxes: ") + d->errors.join(u'|');
        s << QStringLiteral("notice boxes: ") + d->notices.join(u'|');
        s << QStringLiteral("file dialogs: %1").arg(d->fileDialogs.size());
    }
    if (auto *l = dynamic_cast<const RecordingLauncher *>(w.Seams.desktopLauncher))
        s << QStringLiteral("launched: %1 %2 %3")
                 .arg(l->documents.size())
                 .arg(l->programs.size())
                 .arg(l->textFiles.size());
    return s;
}

// The lines of `after` that differ from `before`, as "before -> after".
inline QStringList WindowStateChanges(const QStringList &before, const QStringList &after) {
    QStringList changes;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString b = i < before.size() ? before.at(i) : QString();
        const QString a = i < after.size() ? after.at(i) : QString();
        if (a != b)
            changes << b + QStringLiteral("  ->  ") + a;
    }
    return changes;
}
