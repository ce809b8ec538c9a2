// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion command through the main window and the conversion window, with scripted
// save dialog, overwrite question, format chooser and disk space: the three name cases and
// their completion texts, the ways out before anything is converted, the failures, and the
// next recording, which no conversion may change.
#include "formats/BadSources.h"
#include "support/AudioRig.h"
#include "support/FormFixture.h"

#include "formats/CodecManager.h"
#include "formats/ui/ConvertFrm.h"
#include "playback/WavePlayer.h"
#include "recording/WaveReader.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>
#include <unistd.h>

namespace {

// Drives the convert command inside the test process, with its questions answered from queues. A
// test queues names, answers and formats, takes snapshots of the folder, the playback side or the
// settings of the next recording, triggers the command and compares again. The queues have to be
// filled first, because the command runs to its end within that one call. It returns with the
// conversion window still open if a conversion was started, so the outcome can be checked before
// OK or the close box gives the main window back.
const QString kWaiting = QStringLiteral("Converting file.........please wait");

// An empty list gives a default WaveFormat, since first() may not be called on one.
WaveFormat recordable(const CodecManager &codecs, uint16_t tag) {
    const QList<WaveFormat> list = codecs.formats(tag);
    return list.isEmpty() ? WaveFormat{} : list.first();  // 8 kHz mono
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empty when the file cannot be opened; otherwise whatever readWaveInfo() makes of it.
std::optional<WaveInfo> waveInfo(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readWaveInfo(f);
}

class ConvertWindow : public ::testing::Test {
protected:
    // The order matters: the conversion window is attached before any command runs, and the source
    // and its log are on disk before the open command, which also sets the log name the tests look
    // at. The final check makes sure the scripted file name was really taken.
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
        w = &f.make();
        w->ConvertForm = &convertForm;
        const audiorig::Pcm pcm{8000, 8, 1};
        ASSERT_TRUE(audiorig::writeWav(source, pcm, audiorig::tone(pcm, 440, 2500)));
        QFile log(path(QStringLiteral("night.log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("Date,Time,Start,Finish,Duration\r\n\r\n14/03/2026,09:30:00,0:00.000,0:01.000,0:01.000\r\n");
        log.close();
        f.dialogs.fileNames.enqueue(source);
        w->Openwavfile1->trigger();
        ASSERT_EQ(w->EditPlayFilename->text(), source);
    }
    void TearDown() override {
        // The main window holds a pointer to convertForm, and members are destroyed in reverse
        // order, convertForm before f. The main window is therefore destroyed here, while
        // convertForm still exists. The working directory is left before f and its folder go.
        convertForm.hide();
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    QString path(const QString &name) const { return QDir(f.dir.path()).absoluteFilePath(name); }
    QStringList files() const {
        // Hidden files are included so that a temporary file with a leading dot would be noticed.
        // The second sort gives the same order as the sort() on the expected lists, whereas
        // entryList() ignores case by default.
        QStringList names = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    // What the next recording takes from the new-file command, and the playback window.
    struct Kept {
        QString recFile, chosenBase, recordFormat;
        int mode;
        WaveFormat input;
        std::optional<WaveFormat> chooser;
        // Compares all the fields; two empty optionals count as equal.
        friend bool operator==(const Kept &, const Kept &) = default;
    };
    Kept kept() const {
        // The values follow the order of the fields in Kept. A field added there but not here
        // would be default-initialised in both snapshots, and a change to it would go unnoticed.
        return {w->EditRecFilename, w->ChosenBaseName, w->RecordFormat->text(), w->FileNameMode,
                w->WaveIn1->GetWaveFormat(), w->ChooserFormat};
    }
    struct Playback {
        QString edit, player, format, size, length, log;
        QStringList logRows;
        friend bool operator==(const Playback &, const Playback &) = default;
    };
    Playback playback() const {
        QStringList rows;
        for (int i = 0; i < w->LogWin->count(); ++i)
            rows << w->LogWin->item(i)->text();
        // Filled by position, like Kept, and to be extended together with the struct.
        return {w->EditPlayFilename->text(), w->WavePlayer->FileName(), w->PlayFormat->text(),
                w->PlaySizeLbl->text(), w->FileLength->text(), w->Logfilename, rows};
    }

    // The next recording: a chosen name and GSM 6.10.
    void chooseNextRecording() {
        // Goes through the real new-file command, so the state that must survive is one the
        // program produced itself. The recorded messages and chooser calls are cleared afterwards,
        // because the tests count only those of the conversion.
        f.dialogs.fileNames.enqueue(path(QStringLiteral("next")));
        f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, recordable(*w->MMACM1, WaveTag::Gsm610)});
        w->Open1->trigger();
        ASSERT_EQ(w->FileNameMode, 1);
        f.dialogs.messages.clear();
        f.formatChooser.calls.clear();
    }

    FormFixture f;
    // Declared after f, whose dialogs it uses, and so destroyed before it.
    TConvertForm convertForm{&f.dialogs};
    TForm1 *w = nullptr;
    // path() reads f.dir, so this has to come after f.
    const QString source = path(QStringLiteral("night.wav"));

private:
    QString m_oldDir;
};

// ---- Every way through the command -------------------------------------------------------------

struct Case {
    const char *label;
    const char *typed;            // nullptr: the save dialog is cancelled
    QList<const char *> existing; // files there before (old contents)
    MsgResult answer;             // to the overwrite question
    bool chooserAccepts;
    // Whether the overwrite question must appear. The answer is queued in any case, so this is
    // checked by counting messages.
    bool asked;
    const char *target;           // nullptr: nothing converted
    int leadingSpaces;            // of the completion text
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }

class Command : public ConvertWindow, public ::testing::WithParamInterface<Case> {};

TEST_P(Command, ConvertsOrLeavesEverythingAndNeverTouchesTheNextRecording) {
    const Case &c = GetParam();
    chooseNextRecording();
    for (const char *e : c.existing) {
        QFile old(path(QString::fromLatin1(e)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old take");
    }
    const QStringList filesBefore = files();
    const Kept recordingBefore = kept();
    const Playback playbackBefore = playback();
    const WaveFormat ima = recordable(*w->MMACM1, WaveTag::ImaAdpcm);
    // With no name queued, the save dialog comes back cancelled; the chooser is cancelled in the
    // same way below.
    if (c.typed) {
        f.dialogs.fileNames.enqueue(path(QString::fromLatin1(c.typed)));
    }
    f.dialogs.answers.enqueue(c.answer);
    if (c.chooserAccepts)
        f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, ima});

    w->ConvertFile1->trigger();

    EXPECT_EQ(f.dialogs.errors, QStringList());
    // last(), because the dialogs for opening the source and naming the next recording were
    // recorded before this one.
    EXPECT_EQ(f.dialogs.fileDialogs.last().title, u"Save Wave File As");
    ASSERT_EQ(f.dialogs.messages.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(f.dialogs.messages[0].text, u"Are you sure you want to overwrite this file?");
    }
    // Checked here with the conversion window still open, and again after OK, since closing it
    // changes state as well.
    EXPECT_EQ(kept(), recordingBefore);

    // The three ways out before converting: no conversion window, the main window usable, and old
    // files intact even where overwriting was already agreed to.
    if (!c.target) {
        EXPECT_EQ(playback(), playbackBefore);
        EXPECT_FALSE(convertForm.isVisible());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(files(), filesBefore);
        for (const char *e : c.existing) {
            QFile old(path(QString::fromLatin1(e)));
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old take");
        }
        return;
    }
    ASSERT_EQ(f.formatChooser.calls.size(), 1);
    EXPECT_EQ(f.formatChooser.calls[0].title, u"Convert Wave file to....");
    // The chooser starts from the recording input's format, not from the format of the source.
    EXPECT_EQ(f.formatChooser.calls[0].initial, recordingBefore.input);

    const QString T = path(QString::fromLatin1(c.target));
    const std::optional<WaveInfo> written = waveInfo(T);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->format, ima);
    // The playback window shows T; the log window is empty, its log name still the source's.
    EXPECT_EQ(w->EditPlayFilename->text(), T);
    EXPECT_EQ(w->WavePlayer->FileName(), T);
    EXPECT_EQ(w->PlayFormat->text(), u"IMA ADPCM 8000 Hz, 4 Bit, Mono");
    // 2.5 s at 8000 Hz are 20000 samples, or 39.6 blocks. The last block is filled up: 40 × 505 =
    // 20200 samples, which play for 2.525 s.
    EXPECT_EQ(w->FileLength->text(), u"0:02.525");  // whole blocks of 505 samples
    // The main window is disabled at this point, so isEnabled() would be false for all its
    // children. isEnabledTo(w) leaves the state of w itself out.
    EXPECT_TRUE(w->btnplay->isEnabledTo(w));
    EXPECT_EQ(w->LogWin->count(), 0);
    EXPECT_EQ(w->Logfilename, path(QStringLiteral("night.log")));
    // The conversion window: complete, waiting for OK; the main window waits for it.
    EXPECT_TRUE(convertForm.isVisible());
    EXPECT_EQ(convertForm.ConvertLbl->text(), QString(c.leadingSpaces, u' ') + QStringLiteral("File Conversion Complete    "));
    EXPECT_TRUE(convertForm.ConvertBtn->isEnabled());
    EXPECT_EQ(convertForm.ConvertProgress->value(), 1000);
    EXPECT_FALSE(w->isEnabled());

    convertForm.ConvertBtn->click();
    EXPECT_FALSE(convertForm.isVisible());
    EXPECT_TRUE(w->isEnabled());
    // OK also resets the window, so that the next conversion does not start with the old text, a
    // full bar or an enabled OK.
    EXPECT_EQ(convertForm.ConvertLbl->text(), kWaiting);
    EXPECT_FALSE(convertForm.ConvertBtn->isEnabled());
    EXPECT_EQ(convertForm.ConvertProgress->value(), 0);
    EXPECT_EQ(kept(), recordingBefore);
    // No temporary file left beside T; the source's log copied beside it.
    QStringList expected = filesBefore;
    // An overwritten target is already in the list and must not be counted twice.
    if (!expected.contains(QFileInfo(T).fileName()))
        expected << QFileInfo(T).fileName();
    // completeBaseName() drops only the last extension: fresh.wav.wav gives fresh.wav.log.
    const QString targetLog = QFileInfo(T).completeBaseName() + QStringLiteral(".log");
    if (!expected.contains(targetLog))
        expected << targetLog;
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(fileBytes(path(targetLog)), fileBytes(path(QStringLiteral("night.log"))));
}

// The naming rule the cases follow: a name that exists as typed is taken as it is, and any other
// gets .wav added. So small.wav stays small.wav when it exists, but fresh.wav becomes
// fresh.wav.wav when it does not. The number of leading spaces tells the three apart: 3 for a new
// file, 4 for an existing name as typed, 5 for an existing name after adding .wav. The labels
// become test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Command,
    ::testing::Values(
        Case{"NewName", "small", {}, MsgResult::No, true, false, "small.wav", 3},
        Case{"NamePlusWavExists", "small", {"small.wav"}, MsgResult::Yes, true, true, "small.wav", 5},
        Case{"NameAsTypedExists", "small.wav", {"small.wav"}, MsgResult::Yes, true, true, "small.wav", 4},
        Case{"TypedWithWavForANewFile", "fresh.wav", {}, MsgResult::No, true, false, "fresh.wav.wav", 3},
        Case{"SaveDialogCancelled", nullptr, {}, MsgResult::No, true, false, nullptr, 0},
        Case{"OverwriteDeclined", "small", {"small.wav"}, MsgResult::No, true, true, nullptr, 0},
        Case{"ChooserCancelled", "small", {"small.wav"}, MsgResult::Yes, false, true, nullptr, 0}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.label); });

// ---- Nothing converted, or a failure: the window says so and gives the main window back ------

struct Unconverted {
    const char *label;
    bool emptySource;
    // What the scripted disk reports as free; -1 means that it cannot be told.
    qint64 freeBytes;
    const char *text;
};
void PrintTo(const Unconverted &c, std::ostream *os) { *os << c.label; }

class NotConverted : public ConvertWindow, public ::testing::WithParamInterface<Unconverted> {};

TEST_P(NotConverted, ShowsWhyKeepsThePlaybackOnTheSourceAndOffersOk) {
    const Unconverted &c = GetParam();
    // Replaces the source with a valid file that holds no samples and opens it again, so that the
    // playback side shows the new state before the snapshot is taken.
    if (c.emptySource) {
        const audiorig::Pcm pcm{8000, 8, 1};
        ASSERT_TRUE(audiorig::writeWav(source, pcm, {}));
        f.dialogs.fileNames.enqueue(source);
        w->Openwavfile1->trigger();
    }
    f.diskSpace.free = c.freeBytes;
    QFile old(path(QStringLiteral("small.wav")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old take");
    old.close();
    const Playback before = playback();
    const QStringList filesBefore = files();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("small")));
    f.dialogs.answers.enqueue(MsgResult::Yes);
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, recordable(*w->MMACM1, WaveTag::ImaAdpcm)});

    // Enters by the toolbar button's handler, where the other tests use the menu item.
    w->SpeedButton3Click(w->SpeedButton3);

    EXPECT_EQ(f.dialogs.errors, QStringList());
    EXPECT_EQ(playback(), before);
    EXPECT_EQ(files(), filesBefore);
    // Opens the path afresh, so this reads whatever file now bears the name. Yes was answered to
    // the overwrite question, yet the old contents must survive a conversion that yields nothing.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old take");
    EXPECT_TRUE(convertForm.isVisible());
    EXPECT_EQ(convertForm.ConvertLbl->text(), QLatin1String(c.text));
    ASSERT_TRUE(convertForm.ConvertBtn->isEnabled());
    EXPECT_FALSE(w->isEnabled());

    // The close box gives the main window back as OK does.
    convertForm.close();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(convertForm.ConvertLbl->text(), kWaiting);
    EXPECT_FALSE(convertForm.ConvertBtn->isEnabled());
}

// 10LL << 30 is 10 GiB, ample space; without the LL the shift would overflow an int. 10240 bytes
// are too few for the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotConverted,
    ::testing::Values(Unconverted{"SourceWithoutAudio", true, 10LL << 30, "Nothing was converted"},
                      Unconverted{"DiskFull", false, 10240, "Unable to convert wave file"},
                      Unconverted{"DiskSpaceUnknown", false, -1, "Unable to convert wave file"}),
    [](const ::testing::TestParamInfo<Unconverted> &i) { return std::string(i.param.label); });

// While the conversion runs the close box does nothing: the main window must not come back
// in the middle of it.
TEST_F(ConvertWindow, CloseBoxIsRefusedWhileConverting) {
    // Sets by hand the state a running conversion has, without converting anything: main window
    // disabled, MainWindow known, Converting true. The same close() is refused first and obeyed
    // once the flag is cleared.
    w->setEnabled(false);
    convertForm.MainWindow = w;
    convertForm.Converting = true;
    convertForm.show();
    convertForm.close();
    EXPECT_TRUE(convertForm.isVisible());
    EXPECT_FALSE(w->isEnabled());
    convertForm.Converting = false;
    convertForm.close();
    EXPECT_FALSE(convertForm.isVisible());
    EXPECT_TRUE(w->isEnabled());
}

// The menu item is there whenever the toolbar's convert button is.
TEST_F(ConvertWindow, MenuItemFollowsTheConvertButton) {
    // Enabled because SetUp has opened a file.
    ASSERT_TRUE(w->SpeedButton3->isEnabled());
    EXPECT_TRUE(w->ConvertFile1->isEnabled());
    const QList<QAction *> items = w->fILE1->actions();
    // The item stands directly below the one that opens a wave file.
    EXPECT_EQ(items.indexOf(w->ConvertFile1), items.indexOf(w->Openwavfile1) + 1);
    w->Disablecomps();
    EXPECT_FALSE(w->ConvertFile1->isEnabled());
    w->Enablecomps();
    EXPECT_TRUE(w->ConvertFile1->isEnabled());
}

// ---- Failures: the reason under the text, the bar empty, everything as it was --------------

struct Failing {
    const char *label;
    bool mp3Garbage;  // the source: a valid MPEG Layer-3 record over random bytes
    qint64 freeBytes;
    const char *reason;
};
void PrintTo(const Failing &c, std::ostream *os) {
    *os << c.label;
}

class FailureReasons : public ConvertWindow, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailureReasons, SayWhyUnderTheTextAndChangeNothing) {
    const Failing &c = GetParam();
    QString S = source;
    if (c.mp3Garbage) {
        S = path(QStringLiteral("mp3garb.wav"));
        ASSERT_TRUE(badsources::writeMp3Garbage(S));
        f.dialogs.fileNames.enqueue(S);
        w->Openwavfile1->trigger();
        // The header is valid, so opening must succeed; only the decoding during the conversion is
        // to fail.
        ASSERT_EQ(w->EditPlayFilename->text(), S);
    }
    f.diskSpace.free = c.freeBytes;
    QFile old(path(QStringLiteral("small.wav")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old take");
    old.close();
    const auto before = badsources::folderState(f.dir.path());
    const Playback playbackBefore = playback();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("small")));
    f.dialogs.answers.enqueue(MsgResult::Yes);
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, WaveFormat::pcm(8000, 16, 1)});
    // The bar is back at 0 when the command returns, so its movement can only be seen by listening
    // while it runs.
    int highest = 0;
    QObject::connect(convertForm.ConvertProgress, &QProgressBar::valueChanged,
                     [&](int v) { highest = std::max(highest, v); });

    w->ConvertFile1->trigger();

    EXPECT_EQ(f.dialogs.errors, QStringList());
    // The failure is shown in the conversion window, with no error box and no further message.
    EXPECT_EQ(f.dialogs.messages.size(), 1);  // the overwrite question, answered Yes
    EXPECT_EQ(badsources::folderState(f.dir.path()), before);
    EXPECT_EQ(playback(), playbackBefore);
    EXPECT_TRUE(convertForm.isVisible());
    EXPECT_EQ(convertForm.ConvertLbl->text(), u"Unable to convert wave file");
    EXPECT_TRUE(convertForm.ConvertReason->isVisibleTo(&convertForm));
    EXPECT_TRUE(convertForm.ConvertReason->text().contains(QLatin1String(c.reason)))
        << convertForm.ConvertReason->text().toStdString();
    // The reason takes up room above the bar, which must not overlap it.
    EXPECT_GE(convertForm.ConvertProgress->y(), convertForm.ConvertReason->geometry().bottom());
    if (c.mp3Garbage) {
        EXPECT_GT(highest, 0) << "the bar moved while the blocks went by";
    }
    EXPECT_EQ(convertForm.ConvertProgress->value(), 0);
    EXPECT_TRUE(convertForm.ConvertBtn->isEnabled());
    EXPECT_FALSE(convertForm.CancelBtn->isEnabled());

    convertForm.ConvertBtn->click();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(convertForm.ConvertReason->isVisibleTo(&convertForm));
    // The room made for the reason is given back on closing: window size and OK button are as they
    // were designed, so the next conversion starts from the plain layout.
    EXPECT_EQ(convertForm.size(), QSize(249, 87));
    EXPECT_EQ(convertForm.ConvertBtn->geometry(), QRect(88, 56, 75, 25));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReasons,
    ::testing::Values(Failing{"UndecodableSource", true, 10LL << 30, "no audio could be decoded"},
                      Failing{"DiskFull", false, 10240, "Not enough free space on the disk"},
                      Failing{"DiskSpaceUnknown", false, -1, "The free space of the disk cannot be read"}),
    [](const ::testing::TestParamInfo<Failing> &i) { return std::string(i.param.label); });

// ---- The file being converted is never the target -----------------------------------------

struct OntoItself {
    const char *label;
    const char *typed;
    const char *link;  // made before: "hard" or "soft" link to the source under the typed name
};
void PrintTo(const OntoItself &c, std::ostream *os) {
    *os << c.label;
}

class SameTarget : public ConvertWindow, public ::testing::WithParamInterface<OntoItself> {};

TEST_P(SameTarget, IsRefusedBeforeAnyQuestion) {
    const OntoItself &c = GetParam();
    // Each link gives the source a second name; the cases without one type the source's own name,
    // where "night" becomes night.wav by the rule for new names.
    if (c.link) {
        const QString link = path(QString::fromLatin1(c.typed));
        // The QByteArray makes this a comparison of contents; two const char pointers would be
        // compared by address.
        if (QByteArray(c.link) == "hard") {
            ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::link(source, link));
        }
    }
    const auto before = badsources::folderState(f.dir.path());
    const Playback playbackBefore = playback();
    f.dialogs.fileNames.enqueue(path(QString::fromLatin1(c.typed)));
    // Both answers are queued although neither question may come up. Were the check missing, the
    // conversion would go ahead and the counts and the folder state below would show it.
    f.dialogs.answers.enqueue(MsgResult::Yes);
    f.formatChooser.answers.enqueue(
        {FormatChoiceResult::Accepted, recordable(*w->MMACM1, WaveTag::ImaAdpcm)});

    w->ConvertFile1->trigger();

    // This refusal comes before the conversion window opens, so it is reported in an error box:
    // the usual headline, a line break, then the reason.
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(QStringLiteral("Unable to convert wave file\n")));
    EXPECT_TRUE(f.dialogs.errors[0].contains(QStringLiteral("is the file being converted")))
        << f.dialogs.errors[0].toStdString();
    EXPECT_EQ(f.dialogs.messages.size(), 0) << "no overwrite question";
    EXPECT_EQ(f.formatChooser.calls.size(), 0);
    EXPECT_EQ(badsources::folderState(f.dir.path()), before);
    EXPECT_EQ(playback(), playbackBefore);
    EXPECT_FALSE(convertForm.isVisible());
    EXPECT_TRUE(w->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, SameTarget,
                         ::testing::Values(OntoItself{"OwnNameWithoutExtension", "night", nullptr},
                                           OntoItself{"OwnNameAsItIs", "night.wav", nullptr},
                                           OntoItself{"HardLink", "twin.wav", "hard"},
                                           OntoItself{"SymbolicLink", "alias.wav", "soft"}),
                         [](const ::testing::TestParamInfo<OntoItself> &i) {
                             return std::string(i.param.label);
                         });

// ---- Cancel: stops between blocks and leaves the target and the folder as they were --------

class Cancel : public ConvertWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(Cancel, StopsBetweenBlocksAndChangesNothing) {
    const bool byCloseBox = GetParam();
    const audiorig::Pcm pcm{8000, 8, 1};
    // 20000 ms in 20 blocks makes one second a block. The bar runs to 1000, so each block adds 50
    // and two blocks bring it to 100.
    ASSERT_TRUE(audiorig::writeWav(source, pcm, audiorig::tone(pcm, 440, 20000)));  // 20 blocks
    f.dialogs.fileNames.enqueue(source);
    w->Openwavfile1->trigger();
    QFile old(path(QStringLiteral("small.wav")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old take");
    old.close();
    const auto before = badsources::folderState(f.dir.path());
    const Playback playbackBefore = playback();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("small")));
    f.dialogs.answers.enqueue(MsgResult::Yes);
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, recordable(*w->MMACM1, WaveTag::Gsm610)});
    // The user cancels once two blocks of twenty are done.
    int highest = 0;
    bool cancelEnabled = false;
    // Runs inside the conversion, as the bar is set, which is how a single-threaded test can press
    // a button in the middle of it. Acting only on 100 presses it once.
    QObject::connect(convertForm.ConvertProgress, &QProgressBar::valueChanged, [&](int v) {
        highest = std::max(highest, v);
        if (v != 100)
            return;
        // Noted now, because by the time the command returns the two buttons have changed places:
        // OK enabled, Cancel disabled.
        cancelEnabled = convertForm.CancelBtn->isEnabled() && !convertForm.ConvertBtn->isEnabled();
        if (byCloseBox)
            convertForm.close();
        else
            convertForm.CancelBtn->click();
    });

    w->ConvertFile1->trigger();

    EXPECT_TRUE(cancelEnabled);
    // A third block would have set the bar to 150.
    EXPECT_EQ(highest, 100) << "no block after the one during which Cancel was pressed";
    EXPECT_EQ(f.dialogs.errors, QStringList());
    EXPECT_EQ(badsources::folderState(f.dir.path()), before);
    EXPECT_EQ(playback(), playbackBefore);
    // Even when the close box was used the window stays, now showing the outcome; it takes a
    // further OK to leave it.
    EXPECT_TRUE(convertForm.isVisible());
    EXPECT_EQ(convertForm.ConvertLbl->text(), u"Conversion cancelled");
    EXPECT_EQ(convertForm.ConvertProgress->value(), 0);
    EXPECT_TRUE(convertForm.ConvertBtn->isEnabled());
    EXPECT_FALSE(convertForm.CancelBtn->isEnabled());
    EXPECT_FALSE(w->isEnabled());

    convertForm.ConvertBtn->click();
    EXPECT_FALSE(convertForm.isVisible());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(convertForm.ConvertLbl->text(), kWaiting);
}

// false presses the Cancel button, true uses the close box.
INSTANTIATE_TEST_SUITE_P(Ways, Cancel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "CloseBox" : "CancelButton");
                         });

// ---- The log beside the target -----------------------------------------------------------

TEST_F(ConvertWindow, ALogAlreadyBesideTheTargetIsLeftAloneAndTheUserTold) {
    // Only the log exists, not small.wav, so no overwrite question comes and no answer is queued
    // for one.
    QFile theirs(path(QStringLiteral("small.log")));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("their own notes");
    theirs.close();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("small")));
    f.formatChooser.answers.enqueue(
        {FormatChoiceResult::Accepted, recordable(*w->MMACM1, WaveTag::ImaAdpcm)});

    w->ConvertFile1->trigger();

    EXPECT_EQ(f.dialogs.errors, QStringList());
    EXPECT_EQ(convertForm.ConvertLbl->text(), QStringLiteral("   File Conversion Complete    "));
    // The line that gives the reason for a failure carries this notice after a success, below the
    // completion text and with the bar full.
    EXPECT_EQ(convertForm.ConvertReason->text(), u"small.log already exists and was left as it was");
    EXPECT_TRUE(convertForm.ConvertReason->isVisibleTo(&convertForm));
    EXPECT_EQ(convertForm.ConvertProgress->value(), 1000);
    EXPECT_EQ(fileBytes(path(QStringLiteral("small.log"))), "their own notes");
    EXPECT_TRUE(waveInfo(path(QStringLiteral("small.wav"))));
}

}  // namespace
