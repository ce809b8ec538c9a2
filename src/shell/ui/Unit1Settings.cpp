// SPDX-License-Identifier: GPL-3.0-or-later
// Settings > File names and Settings > Keep recordings: their menus, and the keeping of the
// recordings folder within its limits while recording.
#include "app/Unit1.h"

#include "log/LogText.h"
#include "platform/Clock.h"
#include "playback/WavePlayer.h"
#include "recording/Retention.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>

namespace {

// The choices offered; a stored value that is none of them is added as a choice of its own.
constexpr const char *kSizeChoices[] = {"1", "5", "10", "50", "100"};
// Kept as texts because they are compared with the stored text; "0", no limit, is added separately
// ahead of them.
constexpr const char *kAgeChoices[] = {"7", "30", "90", "365"};

QString sizeCaption(const QString &gb) {
    return gb == u"0" ? QStringLiteral("No size limit") : QStringLiteral("Under %1 GB").arg(gb);
}
QString ageCaption(const QString &days) {
    return days == u"0" ? QStringLiteral("No age limit") : QStringLiteral("Up to %1 days").arg(days);
}

// The group's item of the stored text; one is added (before `before`) for a text that the
// menu does not offer but that names a limit.
QAction *choiceFor(QMenu *menu, QList<QAction *> &items, QAction *before, const QString &text,
                   QString (*caption)(const QString &), bool usable) {
    // Texts are compared, not numbers: a stored "05" does not match the item "5".
    for (QAction *a : items)
        if (a->data().toString() == text)
            return a;
    // Relies on the "0" item being the first of its group, as BuildSettingsMenus adds it.
    if (!usable)
        return items.first();  // no limit
    auto *a = new QAction(caption(text), menu);
    a->setCheckable(true);
    a->setData(text);
    // With a null `before` Qt appends the action at the end of the menu, which is how an extra age
    // joins the last group.
    menu->insertAction(before, a);
    items.append(a);
    return a;
}

}  // namespace

RecordingNameOptions TForm1::NameOptions() const {
    return RecordingNameOptions::fromTexts(FileNames, FileTimes);
}

// Creates the actions that ApplyFileNames and ApplyKeepRecordings use, so it has to run before the
// settings are loaded.
void TForm1::BuildSettingsMenus() {
    // Both go above Restore Defaults, after its separator's predecessor.
    const QList<QAction *> items = ools1->actions();
    const qsizetype restoreAt = items.indexOf(Restoreprogramdefaults1);
    // With Restore Defaults at index 5, both menus go in before item 4. Each is inserted before
    // the same action, so File names ends up above Keep recordings. When there is nothing above
    // Restore Defaults, they go directly before it.
    QAction *before = restoreAt > 0 ? items.at(restoreAt - 1) : Restoreprogramdefaults1;

    FileNames1 = new QMenu(QStringLiteral("File &names"), ools1);
    ools1->insertMenu(before, FileNames1);
    DatedNames1 = FileNames1->addAction(QStringLiteral("Date and time: 15Dec2026-203012.wav"));
    IsoNames1 = FileNames1->addAction(QStringLiteral("ISO, sorting by time: 2026-12-15_203012.wav"));
    FileNames1->addSeparator();
    UtcNames1 = FileNames1->addAction(QStringLiteral("In &UTC (the time followed by Z; the log in UTC too)"));
    for (QAction *a : {DatedNames1, IsoNames1, UtcNames1})
        a->setCheckable(true);
    bindAction(DatedNames1, &TForm1::FileNames1Click);
    bindAction(IsoNames1, &TForm1::FileNames1Click);
    bindAction(UtcNames1, &TForm1::UtcNames1Click);

    KeepRecordings1 = new QMenu(QStringLiteral("&Keep recordings"), ools1);
    ools1->insertMenu(before, KeepRecordings1);
    // The text kept as the action's data is what the click handlers store and what choiceFor
    // searches for.
    const auto add = [this](QList<QAction *> &group, const QString &text, const QString &caption,
                            void (TForm1::*handler)(QObject *)) {
        QAction *a = KeepRecordings1->addAction(caption);
        a->setCheckable(true);
        a->setData(text);
        group.append(a);
        bindAction(a, handler);
    };
    add(KeepSizeItems, QStringLiteral("0"), sizeCaption(QStringLiteral("0")), &TForm1::KeepSize1Click);
    for (const char *gb : kSizeChoices)
        add(KeepSizeItems, QLatin1String(gb), sizeCaption(QLatin1String(gb)), &TForm1::KeepSize1Click);
    // This separator has to follow the size items directly: ApplyKeepRecordings finds it by their
    // number.
    KeepRecordings1->addSeparator();
    add(KeepAgeItems, QStringLiteral("0"), ageCaption(QStringLiteral("0")), &TForm1::KeepAge1Click);
    for (const char *days : kAgeChoices)
        add(KeepAgeItems, QLatin1String(days), ageCaption(QLatin1String(days)), &TForm1::KeepAge1Click);
}

// Brings the check marks and the log's time mode in line with the stored texts; call it after
// either text changes. The actions are in no exclusive group, so each mark is set here.
void TForm1::ApplyFileNames() {
    const RecordingNameOptions o = NameOptions();
    DatedNames1->setChecked(!o.iso);
    IsoNames1->setChecked(o.iso);
    UtcNames1->setChecked(o.utc);
    Log.UtcTimes = o.utc;
}

void TForm1::ApplyKeepRecordings() {
    const RetentionLimits limits = RetentionLimitsFromTexts(KeepSizeGB, KeepDays);
    // The size items fill the top of the menu, so their count is the separator's index: six items
    // at 0 to 5 put it at 6. An extra size is inserted before it and appended to the list, so the
    // two stay in step.
    QAction *separator = KeepRecordings1->actions().at(KeepSizeItems.size());
    QAction *size =
        choiceFor(KeepRecordings1, KeepSizeItems, separator, KeepSizeGB, sizeCaption, limits.maxBytes > 0);
    QAction *age =
        choiceFor(KeepRecordings1, KeepAgeItems, nullptr, KeepDays, ageCaption, limits.maxAgeDays > 0);
    // Every item is set, not just the chosen one, because a click has already toggled the item
    // that was clicked.
    for (QAction *a : KeepSizeItems)
        a->setChecked(a == size);
    for (QAction *a : KeepAgeItems)
        a->setChecked(a == age);
    // New limits are applied at the next look.
    KeptForFile.clear();
}

void TForm1::FileNames1Click(QObject *Sender) {
    // Any sender other than the ISO item selects the dated names.
    FileNames = Sender == IsoNames1 ? kIsoFileNames : kDatedFileNames;
    ApplyFileNames();
}

void TForm1::UtcNames1Click(QObject *) {
    // Toggles from the parsed option rather than the raw text, so any text that does not parse as
    // UTC switches to UTC.
    FileTimes = NameOptions().utc ? kLocalFileTimes : kUtcFileTimes;
    ApplyFileNames();
    // The log's date and time fields follow at once.
    Timer4Timer(nullptr);
}

namespace {

// Removing recordings is asked for once, when a limit is chosen.
bool confirmKeeping(Dialogs &dialogs, const QString &what) {
    return dialogs.messageBox(
               QStringLiteral(
                   "While recording, Sentrel will remove its own oldest recordings (with their logs) "
                   "from the recordings folder to keep them %1. Other files are never removed.\n\n"
                   "Keep recordings this way?")
                   .arg(what),
               {}, MsgType::Warning, MsgButtons::YesNo)
           == MsgResult::Yes;
}

}  // namespace

void TForm1::KeepSize1Click(QObject *Sender) {
    const QString text = static_cast<QAction *>(Sender)->data().toString();
    // Only a limit that differs from the current one is asked about; choosing "0" or the current
    // choice again goes straight through.
    if (text != u"0" && text != KeepSizeGB
        && !confirmKeeping(*Seams.dialogs, QStringLiteral("under %1 GB in all").arg(text))) {
        // Qt has already toggled the clicked item, so a refusal must set the marks back to the
        // unchanged limit.
        ApplyKeepRecordings();
        return;
    }
    KeepSizeGB = text;
    ApplyKeepRecordings();
}

void TForm1::KeepAge1Click(QObject *Sender) {
    const QString text = static_cast<QAction *>(Sender)->data().toString();
    // Same rule as for the size: lifting the limit or keeping the present one needs no question.
    if (text != u"0" && text != KeepDays
        && !confirmKeeping(*Seams.dialogs, QStringLiteral("no older than %1 days").arg(text))) {
        ApplyKeepRecordings();
        return;
    }
    KeepDays = text;
    ApplyKeepRecordings();
}

// Meant to be called repeatedly while recording; KeptForFile and KeptAt remember the last run so
// that most calls can end early.
void TForm1::KeepRecordingsTick() {
    if (!StopBtn->isEnabled() || !WaveFile1->isOpened())
        return;
    const RetentionLimits limits = RetentionLimitsFromTexts(KeepSizeGB, KeepDays);
    if (!limits.active())
        return;
    const QDateTime now = Seams.clock->now();
    const QString file = WaveFile1->Wave().fileName();
    constexpr qint64 kHourMs = 3600 * 1000;
    // A run at 10:00 holds off the next until 11:00 for the same file. A new file, a clock set
    // back before KeptAt, or a KeptForFile cleared by ApplyKeepRecordings leads to a run at once.
    if (file == KeptForFile && KeptAt.isValid() && KeptAt <= now && KeptAt.msecsTo(now) < kHourMs)
        return;
    // Noted before the run, so a run that throws is not repeated at the next call.
    KeptForFile = file;
    KeptAt = now;
    // Files handed over to be kept: the recording in progress, the log, and whatever the player
    // has loaded.
    QStringList keep{file, ChangeFileExt(LogPath, QStringLiteral(".log"))};
    if (WavePlayer && !WavePlayer->FileName().isEmpty())
        keep.append(WavePlayer->FileName());
    // The folder is taken from the open recording, not from a setting.
    Retention(QFileInfo(file).absolutePath(), limits, keep).run(now);
}
