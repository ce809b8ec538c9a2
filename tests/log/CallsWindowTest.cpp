// SPDX-License-Identifier: GPL-3.0-or-later
// Call by call through a recording in the real window, with a sound output driven by the
// test: Enter on a row, the next and previous call, one call alone, the label track and the
// activity timeline.
#include "log/ActivityLog.h"
#include "log/LogCalls.h"
#include "log/ui/TimelineForm.h"
#include "playback/FakePlaybackDevice.h"
#include "playback/PlaybackSignals.h"
#include "playback/WavePlayer.h"
#include "support/FormFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace playbacksignals;

// Drives the call commands of the real window through its buttons, menu items and keys, while a
// fake sound device decides how much audio is heard. The fixture writes a recording and its log
// side by side and opens them, so a row number in the log window is also an index into kItems.
// Tests then compare the bytes the device receives with the matching slice of the same PCM data.
// The later tests check what is derived from the log: the label file written beside the recording,
// and the timeline, whose bars and selection must agree with the log window in both directions.
constexpr int kBytesPerMs = 8;  // 8000 Hz, 8 bits, mono

// Opened without the Text flag, so the CR LF endings reach the file as written on every platform.
// Truncate replaces an earlier file, which lets a test swap the log under an open window. A failed
// ASSERT leaves only this helper; the calling test goes on.
void writeText(const QString &path, const QStringList &lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &l : lines)
        f.write(l.toLatin1() + "\r\n");
}

// The duration column is always 0:01.000, whatever start and finish say. The blanks after the
// commas are part of the row: the label test relies on the one before the time.
QString row(const char *time, const char *start, const char *finish) {
    return QStringLiteral("14/03/2026, %1,  %2,  %3,  0:01.000")
        .arg(QLatin1String(time), QLatin1String(start), QLatin1String(finish));
}

// Items: 0 the first call, 1 a stamp, 2 the second call, 3 the last call. Each call is one
// of the recording's three one-second tones.
const QStringList kItems{row("09:26:53", "0:00.000", "0:01.000"), QStringLiteral("Activity: tower"),
                         row("09:41:10", "0:01.000", "0:02.000"), row("10:05:00", "0:02.000", "0:03.000")};

// Gives each test a fresh window with the recording and its four log rows already loaded, but
// nothing playing.
class CallsWindow : public ::testing::Test {
protected:
    // The order matters: the device is put into the seams before the window is made, and both the
    // recording and its log are on disk before the button click opens them. A fatal failure in
    // here keeps the test body from running.
    void SetUp() override {
        fx.seams.playbackDevice = &device;
        form = &fx.make();
        pcm = toneSteps(WaveFormat::pcm(8000, 8, 1));
        wav = fx.dir.filePath(QStringLiteral("rec.wav"));
        ASSERT_TRUE(writeWave(wav, WaveFormat::pcm(8000, 8, 1), pcm));
        writeText(fx.dir.filePath(QStringLiteral("rec.log")), QStringList{QString::fromLatin1(kLogHeader), QString()} + kItems);
        // The queued name answers the file dialog that the button click is about to open.
        fx.dialogs.fileNames.enqueue(wav);
        form->btnfile->click();
        ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
        // The header and the empty line must not turn into rows, or the item numbers used in all
        // the tests would be shifted.
        ASSERT_EQ(form->LogWin->count(), 4);
    }
    // What the device plays in the next ms, compared with the recording from `fromMs`.
    void expectHeard(qint64 fromMs, qint64 ms = 100) {
        // Playing moves the device on, so two calls in a row hear consecutive stretches. With
        // fromMs 1000 and ms 100 the expected bytes are the 800 from offset 8000.
        EXPECT_EQ(device.play(ms), pcm.mid(fromMs * kBytesPerMs, ms * kBytesPerMs)) << "heard from " << fromMs;
    }
    // Selects the row first, because the double click handler is given only the list. It is called
    // directly, without a mouse event.
    void playRow(int item) {
        form->LogWin->setCurrentRow(item);
        form->LogWinDblClick(form->LogWin);
        ASSERT_TRUE(form->WavePlayer->IsPlaying());
    }
    // An empty result proves that neither a message nor an error box came up, which is why the
    // success cases compare with "".
    QString messages() const {
        QStringList m;
        for (const auto &x : fx.dialogs.messages)
            m << x.text;
        return m.join(u'|') + fx.dialogs.errors.join(u'|');
    }

    // Members are destroyed in reverse order, so the fixture declared below goes before the device
    // it points to.
    FakePlaybackDevice device;  // outlives the window
    FormFixture fx;
    TForm1 *form = nullptr;
    QByteArray pcm;
    QString wav;
};

TEST_F(CallsWindow, EnterOnARowPlaysFromItAsADoubleClickDoes) {
    form->LogWin->setCurrentRow(2);
    QTest::keyClick(form->LogWin, Qt::Key_Return);
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    expectHeard(1000);
    // Up leaves the second call for the stamp at row 1, while playback from the first key press is
    // still going.
    QTest::keyClick(form->LogWin, Qt::Key_Up);
    EXPECT_EQ(form->LogWin->currentRow(), 1);
    QTest::keyClick(form->LogWin, Qt::Key_Enter);  // the keypad's: a stamp line is no event
    // Exactly one message: Enter on the call row above must not have produced one.
    ASSERT_EQ(fx.dialogs.messages.size(), 1);
    EXPECT_EQ(fx.dialogs.messages[0].text, "Unable to use feature due to incorrect data!");
}

TEST_F(CallsWindow, SteppingIsOnlyOfferedWhilePlaying) {
    EXPECT_FALSE(form->NextCall1->isEnabled());
    EXPECT_FALSE(form->PreviousCall1->isEnabled());
    form->btnplay->click();
    EXPECT_TRUE(form->NextCall1->isEnabled());
    EXPECT_TRUE(form->PreviousCall1->isEnabled());
    form->BtnStop->click();
    EXPECT_FALSE(form->NextCall1->isEnabled());
    // The handler is called directly, since a disabled action would not react to trigger() and the
    // handler's own check would go untested.
    form->NextCall1Click(form->NextCall1);  // stopped: nothing starts
    EXPECT_FALSE(form->WavePlayer->IsPlaying());
}

// Positions are counted from the start of the recording, not from the start of the call.
struct StepCase {
    const char *name;
    int fromItem;      // the row played first
    qint64 playedMs;   // heard before the step
    bool next;
    qint64 expectedMs; // where playback goes on
    int selected;      // the row selected afterwards
    // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
    // name and not as raw bytes.
    friend void PrintTo(const StepCase &c, std::ostream *os) { *os << c.name; }
};

class CallSteps : public CallsWindow, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CallSteps, ThroughTheMenuItem) {
    const StepCase &c = GetParam();
    playRow(c.fromItem);
    // Brings the position into the middle of the call: row 3 starts at 2000, so 300 ms later it
    // stands at 2300.
    device.play(c.playedMs);
    (c.next ? form->NextCall1 : form->PreviousCall1)->trigger();
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    EXPECT_EQ(form->WavePlayer->Position(), c.expectedMs);
    EXPECT_EQ(form->LogWin->currentRow(), c.selected);
    // The position alone could be right while old audio is still queued, so the next 100 ms are
    // compared as well.
    expectHeard(c.expectedMs);
    EXPECT_EQ(messages(), "");
}

// Previous goes to the call before the current one, not back to the start of the current one: from
// 2300 in the last call it lands at 1000. Only the first call, with nothing before it, restarts at
// 0. Next at the last call changes nothing, so 2000 + 300 stays 2300.
INSTANTIATE_TEST_SUITE_P(
    Table, CallSteps,
    ::testing::Values(StepCase{"next_from_the_first_skips_the_stamp", 0, 300, true, 1000, 2},
                      StepCase{"next_at_the_last_plays_on", 3, 300, true, 2300, 3},
                      StepCase{"previous_at_the_first_goes_to_its_start", 0, 300, false, 0, 0},
                      StepCase{"previous_from_the_last", 3, 300, false, 1000, 2},
                      StepCase{"previous_from_the_second_to_the_first", 2, 600, false, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The step must neither resume playback nor lose the pause. The second click on Pause resumes, and
// the first sound heard then has to come from 1000, not from the 200 where it was paused.
TEST_F(CallsWindow, PausedSteppingMovesThePausedPlace) {
    playRow(0);
    device.play(200);
    form->BtnPause->click();
    form->NextCall1->trigger();
    EXPECT_TRUE(form->WavePlayer->IsPaused());
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    form->BtnPause->click();
    expectHeard(1000);
}

TEST_F(CallsWindow, TheKeysStepWhenTheWindowHasFocus) {
    form->show();
    form->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key clicks below would do nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    playRow(0);
    QTest::keyClick(form, Qt::Key_F3);
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    QTest::keyClick(form, Qt::Key_F3);
    EXPECT_EQ(form->WavePlayer->Position(), 2000);
    QTest::keyClick(form, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    // F2 acts on the selected row, not on the call being played: playback stands at 1000, yet it
    // must start at 2000 and carry the row's finish, 3000, as its end.
    form->LogWin->setCurrentRow(3);
    QTest::keyClick(form, Qt::Key_F2);
    EXPECT_EQ(form->WavePlayer->Position(), 2000);
    EXPECT_EQ(form->WavePlayer->EndPosition(), 3000);
}

// startMs and endMs are the row's own start and finish; the test turns them into a byte range.
struct AloneCase {
    const char *name;
    int item;
    qint64 startMs, endMs;
    friend void PrintTo(const AloneCase &c, std::ostream *os) { *os << c.name; }
};

class CallAlone : public CallsWindow, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(CallAlone, PlaysToTheRowsFinishAndStops) {
    const AloneCase &c = GetParam();
    form->LogWin->setCurrentRow(c.item);
    form->PlayCallOnly1->trigger();
    ASSERT_TRUE(form->WavePlayer->IsPlaying()) << messages().toStdString();
    // Takes all the audio the player has to give, so a call that ran past its finish would show up
    // as extra bytes. For the second row that is 8000 bytes from offset 8000.
    const QByteArray heard = device.pullAll();
    EXPECT_EQ(heard, pcm.mid(c.startMs * kBytesPerMs, (c.endMs - c.startMs) * kBytesPerMs));
    // The stop is checked only after the device has played out what it was given.
    device.hearAll();
    device.drain();
    EXPECT_FALSE(form->WavePlayer->IsPlaying());
    EXPECT_TRUE(form->btnplay->isEnabled());
    EXPECT_FALSE(form->NextCall1->isEnabled());
    // -1 stands for no end set. If the row's finish stayed behind, a later Play would be cut off
    // there.
    EXPECT_EQ(form->WavePlayer->EndPosition(), -1) << "the next Play goes to the end of the file";
    EXPECT_EQ(messages(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, CallAlone,
                         ::testing::Values(AloneCase{"first_row", 0, 0, 1000}, AloneCase{"second_row", 2, 1000, 2000},
                                           AloneCase{"last_row", 3, 2000, 3000}),
                         [](const auto &info) { return std::string(info.param.name); });

// Two changes of mode: ordinary playback gives way to the first call alone, then a step keeps that
// mode. Had it been lost, pullAll would return 16000 bytes up to the end of the file and not the
// 8000 of the second call.
TEST_F(CallsWindow, ACallAloneWhilePlayingAndItsNextCallAlone) {
    form->btnplay->click();
    device.play(400);
    form->LogWin->setCurrentRow(0);
    form->PlayCallOnly1->trigger();
    device.play(500);
    form->NextCall1->trigger();  // the next call, alone as well
    EXPECT_EQ(form->LogWin->currentRow(), 2);
    EXPECT_EQ(device.pullAll(), pcm.mid(1000 * kBytesPerMs, 1000 * kBytesPerMs));
    device.hearAll();
    device.drain();
    EXPECT_FALSE(form->WavePlayer->IsPlaying());
}

TEST_F(CallsWindow, ACallAloneOnAStampLineSaysTheDataCannotBeUsed) {
    form->LogWin->setCurrentRow(1);
    form->PlayCallOnly1->trigger();
    EXPECT_FALSE(form->WavePlayer->IsPlaying());
    EXPECT_EQ(messages(), "Unable to use feature due to incorrect data!");
}

TEST_F(CallsWindow, TheLogWindowsContextMenuOffersTheCallCommands) {
    // Separators are left out, but the order of the commands counts, as do the ampersands that
    // mark the mnemonics.
    QStringList texts;
    for (QAction *a : form->LogWinMenu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Play This &Call Only", "N&ext Call", "&Previous Call",
                                  "Activity &Timeline", "Export &Labels", "E&xport Calls"}));
    EXPECT_EQ(form->LogWin->contextMenuPolicy(), Qt::CustomContextMenu);
}

// ---- Labels ----

TEST_F(CallsWindow, LabelsAreSavedBesideTheRecordingAndReadBackAsTheLog) {
    form->ExportLabels1->trigger();
    const QString labels = fx.dir.filePath(QStringLiteral("rec.labels.txt"));
    ASSERT_TRUE(QFileInfo::exists(labels)) << messages().toStdString();
    ASSERT_EQ(fx.dialogs.messages.size(), 1);
    EXPECT_TRUE(fx.dialogs.messages[0].text.endsWith(QStringLiteral("rec.labels.txt")));
    QFile f(labels);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file goes back through the label reader, so writer and reader are checked against each
    // other.
    const QVector<TrackLabel> back = ReadLabelTrack(QString::fromUtf8(f.readAll()));
    // Compared with the log's own rows.
    QVector<TrackLabel> fromLog;
    QString stamp;
    for (const QString &line : kItems) {
        if (line.startsWith(QStringLiteral("Activity: "))) {
            // Skips the ten characters of "Activity: ". The stamp is held for the call that
            // follows it, not added to the one before.
            stamp = line.mid(10);
            continue;
        }
        const QStringList f = line.split(u',');
        // f is now the list of fields. f[1] still has its leading blank, which separates date and
        // time, so the second call becomes "14/03/2026 09:41:10 tower".
        fromLog.append({ReadLogOffset(f[2]), ReadLogOffset(f[3]),
                        f[0] + f[1] + (stamp.isEmpty() ? QString() : u' ' + stamp)});
        // Without this the stamp would also be added to the last call, which has none.
        stamp.clear();
    }
    EXPECT_EQ(back, fromLog);
}

TEST_F(CallsWindow, LabelsOfARecordingClosedDuringABurstEndAtItsLength) {
    // Replaces the log after the window has loaded the old one; the labels must come from the new
    // content. The second row stops after its start, with an empty finish.
    writeText(fx.dir.filePath(QStringLiteral("rec.log")),
              {QString::fromLatin1(kLogHeader), QString(), kItems[0], QStringLiteral("14/03/2026, 09:50:00,  0:01.000,  ")});
    form->ExportLabels1->trigger();
    QFile f(fx.dir.filePath(QStringLiteral("rec.labels.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The open row gets the recording's length as its end: 24000 bytes at 8 per millisecond are
    // 3000 ms. Times are seconds with six decimals, fields are separated by tabs.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "0.000000\t1.000000\t14/03/2026 09:26:53\n1.000000\t3.000000\t14/03/2026 09:50:00\n");
}

TEST_F(CallsWindow, LabelsWithoutALogSayThereIsNone) {
    // rec.log still lies in the same folder, so this also shows that the log of another recording
    // is not picked up.
    const QString other = fx.dir.filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(writeWave(other, WaveFormat::pcm(8000, 8, 1), pcm));
    fx.dialogs.fileNames.enqueue(other);
    form->btnfile->click();
    form->ExportLabels1->trigger();
    EXPECT_EQ(messages(), "There is no log file available to use this feature.");
    EXPECT_FALSE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("other.labels.txt"))));
}

// ---- Timeline ----

TEST_F(CallsWindow, TheTimelineDrawsTheCallsAndAClickPlaysOne) {
    form->LogWin->setCurrentRow(0);
    form->Timeline1->trigger();
    ASSERT_NE(form->TimelineForm, nullptr);
    TTimelineView *view = form->TimelineForm->View;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->TimelineForm));
    // The stamp row gets no bar, so four rows give three bars. The hours are 09 with two calls and
    // 10 with one.
    ASSERT_EQ(view->timeline().bars().size(), 3);
    ASSERT_EQ(view->timeline().hours().size(), 2);
    EXPECT_EQ(view->timeline().hours()[0].calls, 2);
    EXPECT_EQ(view->timeline().hours()[1].calls, 1);
    // The row selected before the timeline was opened is taken over.
    EXPECT_EQ(view->selectedItem(), 0);

    // Bars are addressed by row number, so 2 is the second call although it is the second bar of
    // three. The point is used again for the pixel check and for the click beside the bars.
    const QPoint bar = view->barCentre(2);
    QTest::mouseClick(view, Qt::LeftButton, {}, bar);
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    EXPECT_EQ(form->LogWin->currentRow(), 2);
    EXPECT_EQ(view->selectedItem(), 2);
    expectHeard(1000);

    // The selected call is drawn highlighted, the others in the display colour.
    const QImage shot = view->grab().toImage();
    // Yellow for the selected bar, green for the rest; sampled at the centres, away from the
    // edges.
    EXPECT_EQ(shot.pixelColor(bar), QColor(255, 255, 0));
    EXPECT_EQ(shot.pixelColor(view->barCentre(3)), QColor(0, 255, 0));
    // Saves a picture only when the variable names a folder; otherwise the test leaves none.
    const QString shotDir = qEnvironmentVariable("SENTREL_SCREENSHOT_DIR");
    if (!shotDir.isEmpty())
        form->TimelineForm->grab().save(shotDir + QStringLiteral("/timeline.png"));

    // A click beside every bar plays nothing new.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->barStrip().right() - 2, bar.y()));
    EXPECT_EQ(form->LogWin->currentRow(), 2);
    EXPECT_EQ(messages(), "");
}

TEST_F(CallsWindow, TheTimelineFollowsTheLogWindow) {
    form->Timeline1->trigger();
    TTimelineView *view = form->TimelineForm->View;
    // The log window reloaded as after a burst: one more row.
    form->LogWin->clear();
    // Only the list widget changes here, not the log file, so the timeline has to follow the
    // widget. The new call has equal start and finish and must still get a bar, and its 11:30
    // opens a third hour.
    form->LogWin->addItems(kItems + QStringList{row("11:30:00", "0:03.000", "0:03.000")});
    EXPECT_EQ(view->timeline().bars().size(), 4);
    EXPECT_EQ(view->timeline().hours().size(), 3);
    form->LogWin->setCurrentRow(4);
    EXPECT_EQ(view->selectedItem(), 4);
}

// Every text of the hour marks lies inside the view, the last mark's at the right edge too,
// at the width the window opens with and at narrower and wider ones.
TEST_F(CallsWindow, TheTimelinesHourTextsFitInTheView) {
    form->Timeline1->trigger();
    TTimelineView *view = form->TimelineForm->View;
    for (int width : {view->minimumWidth(), 720, 1100}) {
        view->resize(width, view->height());
        // Asked for again after each resize, because the places of the texts depend on the width.
        const QVector<QRect> texts = view->markTextRects();
        // Calls in the hours 09 and 10 need marks at 9, 10 and 11, with a count in each of the two
        // hours between them.
        ASSERT_EQ(texts.size(), 3 + 2) << "a time at each of three marks, a count at each full hour";
        for (const QRect &r : texts)
            EXPECT_TRUE(view->rect().contains(r))
                << "width " << width << ": text at " << r.x() << ".." << r.right();
    }
}

}  // namespace
