// SPDX-License-Identifier: GPL-3.0-or-later
// Call by call through a recording: Enter on a log row, the next and previous call while a
// file plays, one call played alone, the activity timeline and the log as a label track.
#include "app/Unit1.h"

#include "log/LogText.h"
#include "log/ui/TimelineForm.h"
#include "platform/AppError.h"
#include "playback/WavePlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QSaveFile>

namespace {

// Enter (either key, no modifier but the keypad's) on the log window.
class LogWinKeys final : public QObject {
public:
    LogWinKeys(TForm1 *form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        m_form->Guarded([&] { m_form->LogWinKeyPress(m_form->LogWin, k->key()); });
        return true;
    }

private:
    TForm1 *m_form;
};

}  // namespace

void TForm1::BuildCallCommands() {
    auto item = [&](const QString &caption, const QKeySequence &key, void (TForm1::*handler)(QObject *)) {
        QAction *a = Logging1->addAction(caption);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, a, handler] { Guarded([&] { (this->*handler)(a); }); });
        return a;
    };
    Logging1->addSeparator();
    PlayCallOnly1 = item(QStringLiteral("Play This &Call Only"), QKeySequence(Qt::Key_F2), &TForm1::PlayCallOnly1Click);
    NextCall1 = item(QStringLiteral("N&ext Call"), QKeySequence(Qt::Key_F3), &TForm1::NextCall1Click);
    PreviousCall1 = item(QStringLiteral("&Previous Call"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                         &TForm1::PreviousCall1Click);
    Logging1->addSeparator();
    Timeline1 = item(QStringLiteral("Activity &Timeline"), QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::Timeline1Click);
    ExportLabels1 = item(QStringLiteral("Export &Labels"), QKeySequence(Qt::CTRL | Qt::Key_E),
                         &TForm1::ExportLabels1Click);
    ExportCalls1 = item(QStringLiteral("E&xport Calls"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                        &TForm1::ExportCalls1Click);
    EnableCallStepping(false);

    LogWinMenu = new QMenu(LogWin);
    LogWinMenu->addActions({PlayCallOnly1, NextCall1, PreviousCall1});
    LogWinMenu->addSeparator();
    LogWinMenu->addActions({Timeline1, ExportLabels1, ExportCalls1});
    LogWin->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LogWin, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The row under the mouse becomes the selected one, as a left click would make it.
        if (const LogListItem row = LogWin->itemAt(at))
            LogWin->setCurrentItem(row);
        LogWinMenu->popup(LogWin->viewport()->mapToGlobal(at));
    });
    LogWin->installEventFilter(new LogWinKeys(this));

    // The calls are read from the log window's items once, and again only after a change.
    QAbstractItemModel *rows = LogWin->model();
    const auto forget = [this] {
        LogWinCallsKnown = false;
        LogWinCallStartsKnown = false;
    };
    connect(rows, &QAbstractItemModel::rowsInserted, this, forget);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(rows, &QAbstractItemModel::rowsMoved, this, forget);
    connect(rows, &QAbstractItemModel::modelReset, this, forget);
    connect(rows, &QAbstractItemModel::dataChanged, this, forget);
    connect(rows, &QAbstractItemModel::layoutChanged, this, forget);

    // The timeline follows the log window.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { RefreshTimeline(); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { RefreshTimeline(); });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { RefreshTimeline(); });
    connect(LogWin, &LogListView::currentRowChanged, this, [this](int row) {
        if (TimelineForm)
            TimelineForm->View->setSelectedItem(row);
    });
}

void TForm1::EnableCallStepping(bool on) {
    NextCall1->setEnabled(on);
    PreviousCall1->setEnabled(on);
}

QVector<LogCall> TForm1::LogWinCalls() const {
    if (!LogWinCallsKnown) {
        LogWinCallsCache = CallsOfLog(LogWin->rows()->lines());
        LogWinCallsKnown = true;
    }
    return LogWinCallsCache;
}

QVector<CallStart> TForm1::LogWinCallStarts() const {
    if (!LogWinCallStartsKnown) {
        LogWinCallStartsCache = CallStartsOfLog(LogWin->rows()->lines());
        LogWinCallStartsKnown = true;
    }
    return LogWinCallStartsCache;
}

LogCall TForm1::LogWinCallOf(int item) const {
    return CallOfItem(LogWin->rows()->lines(), item);
}

void TForm1::LogWinKeyPress(QObject *Sender, int) {
    if (LogWin->isEnabled())
        LogWinDblClick(Sender);
}

namespace {
// Moves the playback to a call and selects its row; a call that played alone is followed by
// the next one alone.
void stepTo(TForm1 &w, const QVector<CallStart> &calls, int index) {
    if (index < 0)
        return;
    const LogCall c = w.LogWinCallOf(calls[index].item);
    const bool alone = w.WavePlayer->EndPosition() >= 0;
    w.LogWin->setCurrentRow(c.item);
    w.LogWin->scrollToItem(w.LogWin->item(c.item));
    w.WavePlayer->SetPosition(c.startMs);
    if (alone)
        w.WavePlayer->SetEndPosition(CallEndMs(c, w.WavePlayer->LengthMs()));
}
}  // namespace

void TForm1::NextCall1Click(QObject *) {
    if (WavePlayer->state() == TMMWavePlayer::State::Stopped)
        return;
    const QVector<CallStart> calls = LogWinCallStarts();
    stepTo(*this, calls, NextCallStart(calls, WavePlayer->Position()));
}

void TForm1::PreviousCall1Click(QObject *) {
    if (WavePlayer->state() == TMMWavePlayer::State::Stopped)
        return;
    const QVector<CallStart> calls = LogWinCallStarts();
    stepTo(*this, calls, PreviousCallStart(calls, WavePlayer->Position()));
}

void TForm1::PlayCallOnly1Click(QObject *) {
    if (!LogWin->isEnabled())
        return;  // a recording is in progress
    const QList<LogListItem> selected = LogWin->selectedItems();
    const int n = selected.isEmpty() ? -1 : LogWin->row(selected.first());
    if (!JumpToLogItem(n))
        return;
    if (const LogCall c = LogWinCallOf(n); c.item == n)
        WavePlayer->SetEndPosition(CallEndMs(c, WavePlayer->LengthMs()));
}

void TForm1::RefreshTimeline() {
    if (!TimelineForm)
        return;
    // A row without finish is the burst that runs on to the end of the recording: the
    // recording in progress, or the file in the player.
    const bool recording = !LogWin->isEnabled();
    const qint64 length = recording ? RecordedMs : WavePlayer->LengthMs();
    ActivityTimeline timeline;
    timeline.setCalls(LogWinCalls(), QLocale(), length);
    TimelineForm->View->setTimeline(timeline);
    TimelineForm->View->setSelectedItem(LogWin->currentRow());
}

void TForm1::Timeline1Click(QObject *) {
    if (!TimelineForm) {
        TimelineForm = new TTimelineForm(this);
        TimelineForm->View->onBarClicked = [this](int item) {
            Guarded([&] {
                LogWin->setCurrentRow(item);
                LogWin->scrollToItem(LogWin->item(item));
                LogWinKeyPress(TimelineForm->View, Qt::Key_Return);
            });
        };
    }
    RefreshTimeline();
    TimelineForm->show();
    TimelineForm->raise();
}

void TForm1::ExportLabels1Click(QObject *) {
    if (Logfilename.isEmpty() || !QFileInfo::exists(Logfilename)) {
        Seams.dialogs->messageBox(QString::fromLatin1(kNoLogForJumpText), {}, MsgType::Information, MsgButtons::Ok);
        return;
    }
    const QVector<LogCall> calls = CallsOfLog(LogWindowItems(Logfilename));
    // The length of the recording ends a row without finish when the player holds it.
    const bool playerHoldsIt = WavePlayer->HasFile()
        && ChangeFileExt(WavePlayer->FileName(), QStringLiteral(".log")) == QFileInfo(Logfilename).absoluteFilePath();
    const qint64 length = playerHoldsIt ? WavePlayer->LengthMs() : RecordedMs;
    const QString path = LabelTrackPathFor(Logfilename);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(LabelTrackText(calls, length).toUtf8()) < 0 || !f.commit())
        throw AppError(QStringLiteral("The labels could not be written to \"%1\": %2").arg(path, f.errorString()));
    Seams.dialogs->messageBox(QStringLiteral("Labels saved to %1").arg(QDir::toNativeSeparators(path)), {},
                              MsgType::Information, MsgButtons::Ok);
}
