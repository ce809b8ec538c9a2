// SPDX-License-Identifier: GPL-3.0-or-later
// The jump from a logged burst to its place in the recording, and the log in the text editor.
#include "app/Unit1.h"

#include "platform/AppError.h"
#include "platform/DesktopLauncher.h"
#include "playback/WavePlayer.h"

#include <QFileInfo>

// An empty selection is passed on as -1 instead of returning here, so that JumpToLogItem still
// runs and can tell the user why nothing plays.
void TForm1::LogWinDblClick(QObject *) {
    const QList<LogListItem> selected = LogWin->selectedItems();
    JumpToLogItem(selected.isEmpty() ? -1 : LogWin->row(selected.first()));
}

// Returns true only after Play has returned without an AppError; every other way out shows a
// message first. PlayCallOnly1Click depends on this, since it sets an end position only after a
// true result.
bool TForm1::JumpToLogItem(int n) {
    auto message = [this](const char *text, MsgType type) {
        Seams.dialogs->messageBox(QString::fromLatin1(text), {}, type, MsgButtons::Ok);
    };
    if (Logfilename.isEmpty()) {
        message(kNoLogForJumpText, MsgType::Information);
        return false;
    }
    Logtime.clear();
    const JumpResult r = JumpToEvent(Logfilename, n, StringGrid1);
    // The three results are copied before the outcome is looked at, so a failed jump replaces the
    // values of the previous one too.
    Logtime = r.Logtime;
    GetTimeString = r.GetTimeString;
    DisplayStringCOunt = r.DisplayStringCOunt;
    switch (r.outcome) {
    case JumpOutcome::NoLogFile:
        message(kNoLogForJumpText, MsgType::Information);
        return false;
    case JumpOutcome::IncorrectForm:
        message(kIncorrectDataText, MsgType::Information);
        return false;
    case JumpOutcome::InvalidTime:
        message(kIncorrectDataText, MsgType::Warning);
        return false;
    case JumpOutcome::Play:
        break;
    }
    // An AppError from the player is turned into a warning and false here, so the caller learns of
    // the failure and does not go on as if the call were playing.
    try {
        // The position comes first, so that playback starts at the burst.
        WavePlayer->SetPosition(r.offsetMs);
        WavePlayer->Play();
    } catch (const AppError &) {
        message(kIncorrectDataText, MsgType::Warning);
        return false;
    }
    return true;
}

void TForm1::GetLog() {
    if (Logfilename.isEmpty() || !QFileInfo::exists(Logfilename)) {
        Seams.dialogs->messageBox(QString::fromLatin1(kNoLogForShowText), {}, MsgType::Information, MsgButtons::Ok);
        return;
    }
    // The editor is another program in another folder: it gets the absolute path.
    Seams.desktopLauncher->openTextFile(QFileInfo(Logfilename).absoluteFilePath());
}

void TForm1::ShowLogClick(QObject *) { GetLog(); }

void TForm1::ShowLog1Click(QObject *) { GetLog(); }

void TForm1::OpenLogFileBtnClick(QObject *) {
    const QString path = Seams.dialogs->openFileName(OpenLogfile);
    if (!path.isEmpty())
        Seams.desktopLauncher->openTextFile(QFileInfo(path).absoluteFilePath());
}

void TForm1::OpenLogfile1Click(QObject *Sender) { OpenLogFileBtnClick(Sender); }
