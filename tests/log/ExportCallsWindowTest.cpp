// SPDX-License-Identifier: GPL-3.0-or-later
// Logging > Export Calls in the real window: the recording in the Playback area cut into one
// file per logged call, in the folder chosen in the folder dialog.
#include "log/ActivityLog.h"
#include "log/CallExport.h"
#include "support/AudioRig.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

namespace {

// Exports the calls of a logged recording from the real window and checks the files on disk, the
// messages and the dialogs that were opened. The fixture prepares a recording, its log and an
// empty target folder, but leaves opening the recording to each test, as one of them needs a
// window without it. Answers for both the file dialog and the folder dialog wait in one queue, so
// they have to be queued in the order the dialogs appear. The exported audio is compared byte for
// byte with slices of the generated data.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The search starts behind the 12-byte RIFF/WAVE header, and the 8 skipped bytes are the chunk's
// id and size. The result runs to the end of the file, so anything written after the audio would
// make a comparison fail. An unreadable file or a missing chunk gives an empty array.
QByteArray dataChunk(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = f.readAll();
    const qsizetype at = file.indexOf("data", 12);
    return at < 0 ? QByteArray() : file.mid(at + 8);
}

// The target folder is apart from the recording, so listing it shows nothing but what an export
// wrote.
class ExportCallsWindow : public WindowTest<> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The fixed seed gives the same bytes in every run, and noise makes a slice cut at a wrong
        // offset differ from the expected one.
        std::mt19937 gen(3);
        // Three seconds of 8-bit mono, thus 8 bytes for each millisecond.
        pcm.resize(8000 * 3);
        for (char &c : pcm)
            c = char(gen() & 0xff);
        wav = f.dir.filePath(QStringLiteral("rec.wav"));
        ASSERT_TRUE(audiorig::writeWav(wav, audiorig::Pcm{8000, 8, 1}, pcm));
        // Three calls with a stamp after the first. The last row breaks off after its start,
        // without finish, duration or line end.
        writeBytes(f.dir.filePath(QStringLiteral("rec.log")),
                   QByteArray(kLogHeader) + "\r\n\r\n"
                       + "15/12/2026, 20:30:12,  0:00.250,  0:01.000,   0:00.750\r\n" + "Activity: relay\r\n"
                       + "15/12/2026, 20:31:40,  0:01.500,  0:02.000,   0:00.500\r\n"
                       + "15/12/2026, 20:45:03,  0:02.500,  ");
        folder = f.dir.filePath(QStringLiteral("calls"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void openRecording() {
        f.dialogs.fileNames.enqueue(wav);
        w->btnfile->click();
        ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    }
    // Looks only at the entries of the Logging menu itself and compares the whole caption,
    // ampersand included; nullptr when there is no such entry.
    QAction *menuItem(const QString &caption) const {
        for (QAction *a : w->Logging1->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Sorted by name so that the result can be compared with a fixed list; the digits of the call
    // files come before calls.csv.
    QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QByteArray pcm;
    QString wav, folder;
};

TEST_F(ExportCallsWindow, TheLoggingMenuItemWritesEveryCallIntoTheChosenFolder) {
    openRecording();
    QAction *item = menuItem(QStringLiteral("E&xport Calls"));
    ASSERT_NE(item, nullptr);
    // Ties the entry a user sees to the member that the other tests trigger directly.
    ASSERT_EQ(item, w->ExportCalls1);
    f.dialogs.fileNames.enqueue(folder);
    // Opening the recording has already used a dialog, so the count is taken after that.
    const int dialogsBefore = f.dialogs.fileDialogs.size();
    item->trigger();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    // The folder dialog starts at the recording's folder.
    ASSERT_EQ(f.dialogs.fileDialogs.size(), dialogsBefore + 1);
    // Compared as QDir objects, so a different spelling of the same folder does not fail the test.
    EXPECT_EQ(QDir(f.dialogs.fileDialogs.last().directory), QDir(f.dir.path()));

    EXPECT_EQ(folderEntries(),
              (QStringList{QStringLiteral("2026-12-15_203012.wav"), QStringLiteral("2026-12-15_203140.wav"),
                           QStringLiteral("2026-12-15_204503.wav"), QStringLiteral("calls.csv")}));
    // From 0:00.250 to 0:01.000: 250 * 8 = 2000 bytes in, 750 * 8 = 6000 bytes long.
    EXPECT_TRUE(dataChunk(QDir(folder).filePath(QStringLiteral("2026-12-15_203012.wav")))
                == pcm.mid(2000, 6000));
    // From 0:01.500 to 0:02.000: offset 12000, length 4000. The stamp line between the two rows
    // yields no file.
    EXPECT_TRUE(dataChunk(QDir(folder).filePath(QStringLiteral("2026-12-15_203140.wav")))
                == pcm.mid(12000, 4000));
    // The row without finish runs to the end of the recording.
    EXPECT_TRUE(dataChunk(QDir(folder).filePath(QStringLiteral("2026-12-15_204503.wav"))) == pcm.mid(20000));
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(
        f.dialogs.messages[0].text,
        QStringLiteral("3 call(s) saved to %1, listed in calls.csv.").arg(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Information);

    // Again into the same folder: the first export's files stay, the new ones take suffixes.
    f.dialogs.fileNames.enqueue(folder);
    w->ExportCalls1->trigger();
    // Two exports of three calls and one list each; a smaller number would mean that files were
    // overwritten.
    EXPECT_EQ(folderEntries().size(), 8);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("2026-12-15_203012-2.wav"))));
    EXPECT_TRUE(f.dialogs.messages.last().text.endsWith(QStringLiteral("listed in calls-2.csv.")));
}

TEST_F(ExportCallsWindow, ACancelledFolderDialogWritesNothing) {
    openRecording();
    // The queue is empty because openRecording() has used up its only entry.
    w->ExportCalls1->trigger();  // no folder queued: the dialog is cancelled
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
}

TEST_F(ExportCallsWindow, WithoutARecordingWithALogItSaysSoAndAsksForNoFolder) {
    // Messages are cleared at each use so that the count of one holds every time, and the dialog
    // count is taken afresh because opening a recording between the uses adds to it.
    const auto expectRefused = [&] {
        const int dialogsBefore = f.dialogs.fileDialogs.size();
        f.dialogs.messages.clear();
        w->ExportCalls1->trigger();
        ASSERT_EQ(f.dialogs.messages.size(), 1);
        EXPECT_EQ(f.dialogs.messages[0].text, QString::fromLatin1(kNoRecordingForExportText));
        EXPECT_EQ(f.dialogs.fileDialogs.size(), dialogsBefore);
    };
    expectRefused();  // nothing in the Playback area
    const QString other = f.dir.filePath(QStringLiteral("other.wav"));
    // The same audio under another name, with rec.log still next to it: that log must not be used
    // for this recording.
    ASSERT_TRUE(audiorig::writeWav(other, audiorig::Pcm{8000, 8, 1}, pcm));
    f.dialogs.fileNames.enqueue(other);
    w->btnfile->click();
    expectRefused();  // a recording without a log
    EXPECT_TRUE(folderEntries().isEmpty());
}

// An unreadable export (here a folder that is a file) ends in the standard error box.
TEST_F(ExportCallsWindow, AFailureShowsTheErrorBoxWithTheReason) {
    openRecording();
    const QString file = f.dir.filePath(QStringLiteral("afile"));
    // The chosen path exists but is a plain file, so the export fails after the dialog was
    // answered.
    writeBytes(file, "x");
    f.dialogs.fileNames.enqueue(file);
    w->ExportCalls1->trigger();
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    // Only the reason is looked for, as the box may put other text around it.
    EXPECT_TRUE(f.dialogs.errors[0].contains(QStringLiteral("afile: is not a folder")))
        << f.dialogs.errors[0].toStdString();
}

TEST_F(ExportCallsWindow, ItsShortcutReachesItAndNoOtherItemHasIt) {
    EXPECT_EQ(w->ExportCalls1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // Maps each shortcut to the caption of the action that has it.
    QMap<QString, QString> owners;
    for (QAction *a : w->findChildren<QAction *>()) {
        // Actions without a shortcut would all share the empty key and be reported as clashes.
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString();
        // Actions with the same caption may share a key; only different captions count as a
        // conflict.
        if (owners.contains(key) && owners[key] != a->text())
            ADD_FAILURE() << key.toStdString() << " is both " << owners[key].toStdString() << " and "
                          << a->text().toStdString();
        owners[key] = a->text();
    }
    openRecording();
    w->show();
    w->activateWindow();
    // The shortcut is sent as a real key press and reaches the action only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    f.dialogs.fileNames.enqueue(folder);
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // Three calls and calls.csv, so the key ran the whole export.
    EXPECT_EQ(folderEntries().size(), 4);
}

}  // namespace
