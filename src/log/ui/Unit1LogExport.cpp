// SPDX-License-Identifier: GPL-3.0-or-later
// Export Calls: every call of the recording in the Playback area into a WAV file of its own,
// in a folder the user picks, with the index calls.csv (log/CallExport.h). A bar shows how
// far it has got on a long recording; Cancel takes away what was written.
#include "app/Unit1.h"

#include "log/CallExport.h"
#include "log/LogText.h"
#include "playback/WavePlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>

void TForm1::ExportCalls1Click(QObject *) {
    const QString recording = WavePlayer->HasFile() ? WavePlayer->FileName() : QString();
    if (recording.isEmpty() || !LogFileExists(LogBesideRecording(recording))) {
        Seams.dialogs->messageBox(QString::fromLatin1(kNoRecordingForExportText), {}, MsgType::Information,
                                  MsgButtons::Ok);
        return;
    }
    const QString folder = Seams.dialogs->existingFolder(
        {QStringLiteral("Export Calls to Folder"), {}, QFileInfo(recording).absolutePath()});
    if (folder.isEmpty())
        return;

    QProgressDialog progress(QStringLiteral("Exporting calls of %1...").arg(QFileInfo(recording).fileName()),
                             QStringLiteral("Cancel"), 0, 1000, this);
    progress.setWindowTitle(QStringLiteral("Export Calls"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);  // shown only when the export takes a while
    progress.setAutoReset(false);
    progress.setValue(0);
    const CallExportResult r =
        ExportCalls(recording, folder, QLocale(), [&progress](qint64 done, qint64 total) {
            progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
            return !progress.wasCanceled();
        });
    progress.close();
    if (r.cancelled) {
        Seams.dialogs->messageBox(QStringLiteral("Export cancelled: no file was kept."), {},
                                  MsgType::Information, MsgButtons::Ok);
        return;
    }
    QString text = QStringLiteral("%1 call(s) saved to %2, listed in %3.")
                       .arg(r.files.size())
                       .arg(QDir::toNativeSeparators(folder), QFileInfo(r.indexPath).fileName());
    if (r.skipped > 0)
        text += QStringLiteral("\n%1 row(s) of the log lie outside the recording's audio and have no file.")
                    .arg(r.skipped);
    Seams.dialogs->messageBox(text, {}, MsgType::Information, MsgButtons::Ok);
}
