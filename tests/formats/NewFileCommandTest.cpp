// SPDX-License-Identifier: GPL-3.0-or-later
// The new-file command, the format choice and the format texts through the main window,
// with scripted save dialog, overwrite question and format chooser.
#include "support/FormFixture.h"

#include "formats/CodecManager.h"
#include "formats/ui/QtFormatChooser.h"
#include "platform/AppError.h"
#include "playback/WavePlayer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Drives the window's new-file command and the format chooser, and checks the window, the disk and
// the captured format afterwards. Window tests queue scripted replies (file name, overwrite
// answer, chooser result) before the click, because the command takes them while it runs; the
// fakes also record what was asked. The command settles the name first, then asks for a format, so
// a cancelled or failed choice still leaves the new name in place. The later tests leave the
// window out: they run ChooseFormat against a scripted chooser, then the real dialog, both
// directly and through its modal call.
void touch(const QString &path, const QByteArray &bytes = "x") {
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A minimal PCM WAV file, so the file writer can take its name.
QByteArray tinyWav() {
    // The header describes 8000 Hz, 8 bit, mono with 4 data bytes: the RIFF size 0x28 is 40, the
    // 36 header bytes after that field plus the 4 of sound.
    const char h[] = "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x04\0\0\0";
    // The length is passed because the header contains zero bytes, at which a plain C string would
    // end; the -1 drops the literal's own terminator. The value 128 is silence in unsigned 8-bit
    // sound.
    return QByteArray(h, sizeof h - 1) + QByteArray(4, char(128));
}

// Keeps test files in the fixture's own folder, and makes names absolute so they compare equal to
// what the window reports.
class NewFileWindow : public WindowTest<> {
protected:
    QString path(const QString &name) const { return QDir(f.dir.path()).absoluteFilePath(name); }
};

// ---- The three name cases -------------------------------------------------------------

struct NameCase {
    // Also becomes part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char *label;
    const char *typed;          // relative to the test folder
    QList<const char *> exist;  // files present before the command
    const char *file;           // F
    // Whether the overwrite question is expected. In the table it goes together with logRecreated:
    // a fresh name gives neither.
    bool asked;
    bool logRecreated;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then print the label instead of raw bytes.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

// The window fixture already brings the test base class, so only the parameter interface is added
// here.
class NameCases : public NewFileWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCases, ChoosesTheFileAndRecreatesTheLogOnlyWhenOverwriting) {
    const NameCase &c = GetParam();
    for (const char *e : c.exist)
        touch(path(QString::fromLatin1(e)), tinyWav());
    const QString N = path(QString::fromLatin1(c.typed));
    f.dialogs.fileNames.enqueue(N);
    // Queued in the cases without a question too; the message count below tells whether it was
    // asked for.
    f.dialogs.answers.enqueue(MsgResult::Yes);
    w->NewBtn->click();

    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    ASSERT_EQ(f.dialogs.fileDialogs.size(), 1);
    EXPECT_EQ(f.dialogs.fileDialogs[0].title, u"Save Wave File As");
    EXPECT_EQ(f.dialogs.messages.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(f.dialogs.messages[0].text, u"Are you sure you want to overwrite this file?");
        EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Warning);
        EXPECT_EQ(f.dialogs.messages[0].buttons, MsgButtons::YesNo);
    }
    const QString F = path(QString::fromLatin1(c.file));
    EXPECT_EQ(w->FileNameMode, 1);
    // The base name stays as typed, while the recording name F may have gained ".wav".
    EXPECT_EQ(w->ChosenBaseName, N);
    EXPECT_EQ(w->EditRecFilename, F);
    EXPECT_EQ(w->EditRecFilename2->text(), F);
    EXPECT_EQ(w->WaveFile1->Wave().fileName(), F);
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Manual");
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    // The log name comes from the typed name, not from F: "take" gives take.log, and "x.wav" gives
    // x.log although the sound goes to x.wav.wav. No case creates a log beforehand, so finding one
    // means the command made it.
    const QString log = QFileInfo(N).suffix().isEmpty() ? N + QStringLiteral(".log")
                                                         : N.left(N.lastIndexOf(u'.')) + QStringLiteral(".log");
    EXPECT_EQ(QFileInfo::exists(log), c.logRecreated);
}

// A name gains ".wav" even if it ends so already, unless only the typed file itself exists:
// "x.wav" on an empty disk becomes x.wav.wav, but an existing old.wav is taken as it is. With both
// and both.wav present, the one with the extension wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameCases,
    ::testing::Values(NameCase{"NewNameGetsWav", "take", {}, "take.wav", false, false},
                      NameCase{"NewNameWithWavGetsWavTwice", "x.wav", {}, "x.wav.wav", false, false},
                      NameCase{"ExistingWavOfTheName", "take", {"take.wav"}, "take.wav", true, true},
                      NameCase{"ExistingFileTypedInFull", "old.wav", {"old.wav"}, "old.wav", true, true},
                      NameCase{"NameAndNamePlusWavBothExist", "both", {"both", "both.wav"}, "both.wav", true,
                               true}),
    [](const ::testing::TestParamInfo<NameCase> &i) { return std::string(i.param.label); });

// ---- Cancel and decline change nothing but the monitoring ----------------------------------

struct KeepCase {
    const char *label;
    bool cancelDialog;
};
void PrintTo(const KeepCase &c, std::ostream *os) { *os << c.label; }
class KeepCases : public NewFileWindow, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepCases, LeaveModeNameLogAndFormatButStopMonitoring) {
    // The typed name "keep" leads to this file, which brings up the overwrite question. The log
    // gets known text so that emptying or rewriting it would show.
    touch(path(QStringLiteral("keep.wav")), tinyWav());
    touch(path(QStringLiteral("keep.log")), "old log");
    w->StartInput->click();  // monitoring
    // Without monitoring really running, the checks that it was stopped would prove nothing.
    ASSERT_TRUE(w->StopInput);
    const QString before = w->EditRecFilename;
    const WaveFormat format = w->WaveIn1->GetWaveFormat();
    // An empty name queue stands for a cancelled save dialog.
    if (!GetParam().cancelDialog)
        f.dialogs.fileNames.enqueue(path(QStringLiteral("keep")));
    f.dialogs.answers.enqueue(MsgResult::No);
    w->NewBtnClick(w->NewBtn);  // the button itself is disabled while monitoring

    EXPECT_FALSE(w->StopInput);
    EXPECT_FALSE(w->WaveIn1->Opened());
    EXPECT_TRUE(w->StartInput->isEnabled());
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");
    EXPECT_EQ(w->FileNameMode, 0);
    EXPECT_TRUE(w->ChosenBaseName.isEmpty());
    EXPECT_EQ(w->EditRecFilename, before);
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), format);
    // Both ways out come before the format choice.
    EXPECT_TRUE(f.formatChooser.calls.isEmpty());
    QFile log(path(QStringLiteral("keep.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "old log");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepCases,
                         ::testing::Values(KeepCase{"DialogCancelled", true}, KeepCase{"OverwriteDeclined", false}),
                         [](const ::testing::TestParamInfo<KeepCase> &i) { return std::string(i.param.label); });

// ---- The format choice ---------------------------------------------------------------------

WaveFormat imaAdpcm8k() {
    const CodecManager codecs;
    // Takes the first listed entry, so the list must not be empty; the label checked below expects
    // that entry to be 8 kHz mono.
    return codecs.formats(WaveTag::ImaAdpcm).first();
}

TEST_F(NewFileWindow, AcceptedChoiceBecomesTheRecordingFormatAndBlocksMonitoring) {
    const WaveFormat ima = imaAdpcm8k();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("a")));
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, ima});
    w->NewBtn->click();

    ASSERT_EQ(f.formatChooser.calls.size(), 1);
    EXPECT_EQ(f.formatChooser.calls[0].title, u"Select Format");
    EXPECT_EQ(f.formatChooser.calls[0].owner, w);
    // The chooser opens on the format in use before the command.
    EXPECT_EQ(f.formatChooser.calls[0].initial, WaveFormat::pcm(8000, 8, 1));
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), ima);
    EXPECT_EQ(w->ChooserFormat, ima);
    EXPECT_EQ(w->RecordFormat->text(), u"IMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s");
    EXPECT_FALSE(w->StartInput->isEnabled());
    // The PCM properties (and so the stored settings) stay.
    EXPECT_EQ(w->WaveIn1->SampleRate(), 8000);
    EXPECT_EQ(w->WaveIn1->BitLength(), 8);
}

TEST_F(NewFileWindow, CancelledChoiceKeepsNameAndFormatAndLeavesMonitoringAvailable) {
    f.dialogs.fileNames.enqueue(path(QStringLiteral("b")));
    w->NewBtn->click();  // the chooser's queue is empty: cancelled
    EXPECT_EQ(w->FileNameMode, 1);
    EXPECT_EQ(w->EditRecFilename, path(QStringLiteral("b.wav")));
    // Cancelling records the format in use as the choice, whereas a chooser that fails twice
    // leaves this empty.
    EXPECT_EQ(w->ChooserFormat, WaveFormat::pcm(8000, 8, 1));
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), WaveFormat::pcm(8000, 8, 1));
    EXPECT_TRUE(w->StartInput->isEnabled());
}

TEST_F(NewFileWindow, ChooserFailingTwiceShowsItsErrorWithTheNameAlreadySet) {
    f.dialogs.fileNames.enqueue(path(QStringLiteral("c")));
    // Code 7 is neither acceptance nor cancel, so the chooser is asked again. The second failure
    // ends it, and its code 11 is the one reported.
    f.formatChooser.answers.enqueue({7, {}});
    f.formatChooser.answers.enqueue({11, {}});
    w->NewBtn->click();
    EXPECT_EQ(f.formatChooser.calls.size(), 2);
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_EQ(f.dialogs.errors[0], u"acmFormatChoose failed with error 11");
    EXPECT_EQ(w->FileNameMode, 1);
    EXPECT_EQ(w->EditRecFilename, path(QStringLiteral("c.wav")));
    EXPECT_FALSE(w->ChooserFormat.has_value());
}

TEST_F(NewFileWindow, AnExistingFileTheWriterCannotTakeLeavesTheModeAsItWas) {
    touch(path(QStringLiteral("notes.txt")), "not a wave file at all");
    f.dialogs.fileNames.enqueue(path(QStringLiteral("notes.txt")));
    // The question must be answered with yes to get as far as the writer, which then refuses the
    // text file.
    f.dialogs.answers.enqueue(MsgResult::Yes);
    w->NewBtn->click();
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_EQ(w->FileNameMode, 0);
    EXPECT_TRUE(w->ChosenBaseName.isEmpty());
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
}

TEST_F(NewFileWindow, RestoringTheDefaultBeforeRecordingDoesNotAffectTheChosenFormat) {
    const WaveFormat ima = imaAdpcm8k();
    f.dialogs.fileNames.enqueue(path(QStringLiteral("d")));
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, ima});
    w->NewBtn->click();
    // Put out of step with the 8-bit default on purpose, so the check below shows that the restore
    // rewrites the setting.
    w->bitrate = QStringLiteral("b16Bit");
    w->RecordFormatDblClick(w->RecordFormat);
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), WaveFormat::pcm(8000, 8, 1));
    EXPECT_EQ(w->RecordFormat->text(), u"PCM 8.000 kHz, 8 Bit, Mono");
    EXPECT_EQ(w->samplerate, u"8000");
    EXPECT_EQ(w->bitrate, u"b8Bit");
    EXPECT_EQ(w->FileNameMode, 1);
    // The restore changes the active format only. The choice is kept, and Ready applies it again.
    EXPECT_EQ(w->ChooserFormat, ima);

    w->ReadyBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), ima);
    // The device delivers 16-bit PCM although the file format is 4-bit ADPCM.
    EXPECT_EQ(f.capture.format.bitsPerSample, 16);
    EXPECT_EQ(w->Logfilename, path(QStringLiteral("d.log")));
    w->StopBtn->click();
}

TEST_F(NewFileWindow, RestoreFromSixteenBitPcmPutsBackTheDefault) {
    // Moves both properties off the default, so that each has something to be restored.
    w->SetInputBitLength(16);
    w->SetInputSampleRate(44100);
    w->Restoretopcm();
    EXPECT_EQ(w->WaveIn1->GetWaveFormat(), WaveFormat::pcm(8000, 8, 1));
    EXPECT_EQ(w->WaveIn1->SampleRate(), 8000);
    EXPECT_EQ(w->WaveIn1->BitLength(), 8);
    EXPECT_EQ(w->RecordFormat->text(), u"PCM 8.000 kHz, 8 Bit, Mono");
}

TEST_F(NewFileWindow, PlayFormatReadsTheTableNameAndTheStoredBits) {
    touch(path(QStringLiteral("p.wav")), tinyWav());
    w->WavePlayer->SetFileName(path(QStringLiteral("p.wav")));
    w->ShowPlayFormat();
    // The play label gives the rate in plain Hz, unlike the record label with its "8.000 kHz".
    EXPECT_EQ(w->PlayFormat->text(), u"PCM 8000 Hz, 8 Bit, Mono");
    EXPECT_EQ(w->ChannelWord, u"Mono");
}

// ---- The chooser contract and the dialog -----------------------------------------------------

struct ContractCase {
    const char *label;
    // Return codes handed out one per call: 0 accepts, 515 cancels, other values count as
    // failures.
    QList<int> results;
    int calls;
    bool accepted;
    const char *error;  // nullptr: none
};
void PrintTo(const ContractCase &c, std::ostream *os) { *os << c.label; }
class ChooserContract : public ::testing::TestWithParam<ContractCase> {};

class ListChooser final : public FormatChooser {
public:
    QList<int> results;
    int calls = 0;
    int choose(QWidget *, const CodecManager &, const WaveFormat &, const QString &, WaveFormat &chosen) override {
        // Filled in whatever the result, and different from the initial 8000 Hz format, so an
        // accepted value can only have come from here.
        chosen = WaveFormat::pcm(11025, 16, 2);
        // The counter is also the index. Past the end of the list the answer is 0, so a third try
        // after {512, 7} would be accepted and fail the test.
        return results.value(calls++, 0);
    }
};

TEST_P(ChooserContract, AcceptsCancelsOrRetriesOnce) {
    const ContractCase &c = GetParam();
    ListChooser chooser;
    chooser.results = c.results;
    const CodecManager codecs;
    std::optional<WaveFormat> got;
    QString error;
    try {
        got = ChooseFormat(chooser, nullptr, codecs, WaveFormat::pcm(8000, 8, 1), QStringLiteral("t"));
    } catch (const AppError &e) {
        error = e.message();
    }
    EXPECT_EQ(chooser.calls, c.calls);
    EXPECT_EQ(got.has_value(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(*got, WaveFormat::pcm(11025, 16, 2));
    }
    // When nothing was thrown, error is still empty and matches the empty string expected for a
    // null entry.
    EXPECT_EQ(error, c.error ? QString::fromLatin1(c.error) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserContract,
    ::testing::Values(ContractCase{"Accepted", {0}, 1, true, nullptr},
                      ContractCase{"Cancelled", {515}, 1, false, nullptr},
                      ContractCase{"FailedThenAccepted", {512, 0}, 2, true, nullptr},
                      ContractCase{"FailedThenCancelled", {512, 515}, 2, false, nullptr},
                      ContractCase{"FailedTwice", {512, 7}, 2, false, "acmFormatChoose failed with error 7"}),
    [](const ::testing::TestParamInfo<ContractCase> &i) { return std::string(i.param.label); });

TEST(FormatChooserDialog, ListsTagsAndFormatsWithTheInitialPreselected) {
    const CodecManager codecs;
    const WaveFormat initial = WaveFormat::pcm(44100, 16, 2);
    TFormatChooserDialog d(codecs, initial, QStringLiteral("Select Format"));
    EXPECT_EQ(d.windowTitle(), u"Select Format");
    ASSERT_EQ(d.TagBox->count(), codecs.formatTags().size());
    EXPECT_EQ(d.TagBox->currentText(), u"PCM");
    ASSERT_NE(d.SelectedFormat(), nullptr);
    EXPECT_EQ(*d.SelectedFormat(), initial);
    EXPECT_EQ(d.FormatList->currentItem()->text(), u"44.100 kHz, 16 Bit, Stereo");

    // Changing the tag refills the format list and must leave a row selected, so SelectedFormat is
    // not null afterwards.
    d.TagBox->setCurrentIndex(d.TagBox->findText(QStringLiteral("IMA ADPCM")));
    EXPECT_EQ(d.FormatList->count(), codecs.formats(WaveTag::ImaAdpcm).size());
    ASSERT_NE(d.SelectedFormat(), nullptr);
    EXPECT_EQ(d.SelectedFormat()->formatTag, WaveTag::ImaAdpcm);
}

TEST(FormatChooserDialog, ModalChoiceReturnsTheSelectedRowOrCancel) {
    const CodecManager codecs;
    QtFormatChooser chooser;
    WaveFormat chosen;
    auto answer = [](bool ok, int row) {
        // The choose call blocks in the dialog's own event loop, so the reply is scheduled first
        // and fires once the dialog is up. The values are captured by copy because the lambda runs
        // after answer has returned.
        QTimer::singleShot(0, [ok, row] {
            auto *d = qobject_cast<TFormatChooserDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->FormatList->setCurrentRow(row);
            (ok ? d->OkBtn : d->CancelBtn)->click();
        });
    };
    answer(true, 3);
    EXPECT_EQ(chooser.choose(nullptr, codecs, WaveFormat::pcm(8000, 8, 1), QStringLiteral("t"), chosen), 0);
    // Rows follow the codec manager's order; the PCM initial format preselects the PCM list, so
    // row 3 is its fourth entry.
    EXPECT_EQ(chosen, codecs.formats(WaveTag::Pcm)[3]);
    answer(false, 1);
    // A row is selected here as well, yet Cancel decides the result.
    EXPECT_EQ(chooser.choose(nullptr, codecs, WaveFormat::pcm(8000, 8, 1), QStringLiteral("t"), chosen), 515);
}

}  // namespace
