// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the logging switch and the stamp, and the log's part of a burst: the writes at
// its start and end and the reload of the log window.
#include "app/Unit1.h"

#include "log/LogText.h"
#include "shell/Texts.h"

// ---- The log writers ------------------------------------------------------------------------

void TForm1::CreateLogFile() { Log.CreateLogFile(); }

void TForm1::RecreateOverwriteLogfile() { Log.RecreateOverwriteLogfile(ChosenBaseName); }

void TForm1::TransferstartLogDataToFile() {
    if (!LogFileExists(LogPath))
        return;
    if (Log.TransferstartLogDataToFile(DateLbl2, TimeLbl2))
        StampTxt->clear();
    StampBtn->setEnabled(true);
}

void TForm1::TransferendLogDataToFile() { Log.TransferendLogDataToFile(); }

void TForm1::TransferDurationLogDataToFile() { Log.TransferDurationLogDataToFile(LogWin->count()); }

// ---- Burst start and end ----------------------------------------------------------------------

void TForm1::BurstStart() {
    // With pre-roll the row starts where the burst's pre-roll does, so that playing the row
    // plays the whole transmission.
    const std::optional<qint32> preRollStart = PreRollBurstStartMs();
    const BurstStartResult r =
        preRollStart ? Log.BurstStart(DateLbl2, TimeLbl2, FormatMilliseconds(*preRollStart), *preRollStart)
                     : Log.BurstStart(DateLbl2, TimeLbl2, ActualRecordTime, RecordedMs);
    if (r.stampWritten)
        StampTxt->clear();
    // The stamp has gone with this row (or waits with it for the disk): a new one may be given.
    StampBtn->setEnabled(true);
    if (r.enableShowLog) {
        ShowLog->setEnabled(true);
        ShowLog1->setEnabled(true);
    }
    if (!r.error.isEmpty()) {
        // The detector's own hand-over, done here because the error ends the timer handler:
        // the next tick waits for the burst's end instead of failing on the same start again.
        DetectSignal->stop();
        StartTime1->stop();
        if (!EndTime1->isActive())
            EndTime1->start();
    }
    r.raiseIfFailed();
}

void TForm1::BurstEnd() {
    const BurstEndResult r = Log.BurstEnd(ActualRecordTime, RecordedMs, LogWin->count());
    if (r.reloaded) {
        LogWin->setLines(r.items);
        // The first line this burst added: its "Activity: " line, else its row.
        if (r.selected >= 0 && r.selected < LogWin->count()) {
            LogWin->setCurrentRow(r.selected);
            LogWin->scrollToItem(LogWin->item(r.selected));
        }
    }
    if (!r.error.isEmpty()) {
        DetectSignal->stop();
        EndTime1->stop();
        if (!StartTime1->isActive())
            StartTime1->start();
    }
    r.raiseIfFailed();
}

// ---- Stamps ---------------------------------------------------------------------------------

void TForm1::StampBtnClick(QObject *) {
    // Enter in the stamp box comes here too: while a stamp waits, it is not replaced.
    if (!StampBtn->isEnabled())
        return;
    if (Log.StampBtnClick(StampTxt->text()))
        StampBtn->setEnabled(false);
}

void TForm1::StampTxtKeyPress(QObject *Sender, QChar &Key) {
    if (Key != QChar(13))
        return;
    Key = QChar();
    StampBtnClick(Sender);
}

// ---- Logging on and off -----------------------------------------------------------------------

void TForm1::On1Click(QObject *) {
    if (!Off1->isChecked())
        return;
    SetStatusPanel(2, QStringLiteral("Logging: On"));
    Off1->setChecked(false);
    On1->setChecked(true);
    EditLogging = QStringLiteral("1");
    StampTxt->setEnabled(true);
    // A stamp given before logging was turned off still waits: one stamp at a time.
    StampBtn->setEnabled(PendingStamp.isEmpty());
}

void TForm1::Off1Click(QObject *) {
    if (!On1->isChecked())
        return;
    SetStatusPanel(2, QStringLiteral("Logging: Off"));
    On1->setChecked(false);
    Off1->setChecked(true);
    EditLogging = QStringLiteral("0");
    StampBtn->setEnabled(false);
    StampTxt->setEnabled(false);
}
