// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the new-file command, the record format and the conversion.
#include "app/Unit1.h"

#include "formats/CodecManager.h"
#include "formats/Conversion.h"
#include "formats/FormatChooser.h"
#include "formats/FormatTexts.h"
#include "formats/InputEncoder.h"
#include "formats/ui/ConvertFrm.h"
#include "playback/WavePlayer.h"
#include "shell/NumberText.h"
#include "shell/RegularFile.h"
#include "shell/Texts.h"
#include "widgets/TMMSlider.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

const QString kOverwriteQuestion = QStringLiteral("Are you sure you want to overwrite this file?");
// Shown in the conversion window when ConvertFile wrote nothing without an error.
const QString kNothingConverted = QStringLiteral("Nothing was converted");

// How the file for a typed name N was found: N + ".wav" exists, N exists, or neither.
enum class NameCase { WavExists, TypedExists, New };

struct SaveName {
    QString file;
    NameCase found;
};

// The file a typed name stands for.
SaveName TypedNameFile(const QString &N) {
    const QString withExtension = N + QStringLiteral(".wav");
    if (QFileInfo::exists(withExtension))
        return {withExtension, NameCase::WavExists};
    if (QFileInfo::exists(N))
        return {N, NameCase::TypedExists};
    return {withExtension, NameCase::New};
}

// Asks before an existing file is used; nothing when the user declines.
std::optional<SaveName> ConfirmedName(Dialogs &dialogs, const SaveName &name) {
    if (name.found == NameCase::New)
        return name;
    if (dialogs.messageBox(kOverwriteQuestion, {}, MsgType::Warning, MsgButtons::YesNo) == MsgResult::Yes)
        return name;
    return std::nullopt;
}

// The file a typed name stands for, asking before an existing one is used; nothing when
// the user declines.
std::optional<SaveName> FileForTypedName(Dialogs &dialogs, const QString &N) {
    return ConfirmedName(dialogs, TypedNameFile(N));
}

// The menu item takes the enabled state that the toolbar button is given.
class FollowEnabled final : public QObject {
public:
    FollowEnabled(QWidget *button, QAction *action) : QObject(button), m_action(action) {
        button->installEventFilter(this);
        m_action->setEnabled(!button->testAttribute(Qt::WA_ForceDisabled));
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::EnabledChange)
            m_action->setEnabled(!static_cast<QWidget *>(watched)->testAttribute(Qt::WA_ForceDisabled));
        return false;
    }

private:
    QAction *m_action;
};

}  // namespace

void TForm1::BuildFormatStage() {
    // The conversion command in the File menu, after "Open Audio file".
    ConvertFile1 = new QAction(QStringLiteral("Con&vert Audio file..."), this);
    ConvertFile1->setToolTip(SpeedButton3->toolTip());
    const QList<QAction *> fileItems = fILE1->actions();
    const qsizetype after = fileItems.indexOf(Openwavfile1);
    fILE1->insertAction(after >= 0 && after + 1 < fileItems.size() ? fileItems[after + 1] : nullptr, ConvertFile1);
    new FollowEnabled(SpeedButton3, ConvertFile1);
    bindAction(ConvertFile1, &TForm1::ConvertFile1Click);

    MMACM1 = std::make_unique<CodecManager>();
    if (!MMACM1->ACMPresent())
        Seams.dialogs->messageBox(
            QStringLiteral("The Audio Compression Manager (ACM) is not installed on this system. Most features "
                           "of this application will not be available."),
            {}, MsgType::Information, MsgButtons::Ok);
    WaveIn1->EncoderFactory = CodecStreamEncoderFactory();
    // The displays measure PCM: a compressed recording reaches them decoded, in the layout
    // the input decodes to.
    auto toDisplays = std::move(WaveFile1->Output);
    WaveFile1->Output = [this, toDisplays](const QByteArray &b) {
        if (toDisplays)
            toDisplays(WaveIn1->DisplayPcm(b));
    };
    auto opened = std::move(WaveIn1->OnOpen);
    WaveIn1->OnOpen = [this, opened] {
        if (opened)
            opened();
        const PcmFormat f = WaveIn1->DisplayFormat();
        MMConnector1->Open(f.sampleRate, f.bitsPerSample, f.channels);
    };
}

void TForm1::Open1Click(QObject *Sender) { NewBtnClick(Sender); }

void TForm1::NewBtnClick(QObject *Sender) {
    StopInputClick(Sender);
    const QString N = Seams.dialogs->saveFileName(SaveDialog1);
    if (N.isEmpty())
        return;
    const std::optional<SaveName> name = FileForTypedName(*Seams.dialogs, N);
    if (!name)
        return;
    const QString F = name->file;
    const bool overwrite = name->found != NameCase::New;
    // 6 (first part). The file writer takes the name before the mode changes: a file it
    // cannot take (an existing file that is not a readable WAV file) then leaves the mode
    // and the previous name as they were, instead of a Manual mode that would record into
    // the previous file.
    WaveFile1->Wave().setFileName(F);
    FileNameMode = 1;
    ChosenBaseName = N;
    ReadyBtn->setEnabled(true);
    EditRecFilename = F;
    EditRecFilename2->setText(F);
    SetStatusPanel(1, QStringLiteral("Mode: Manual"));
    if (overwrite)
        RecreateOverwriteLogfile();
    if (!MMACM1->ACMPresent())
        return;
    const WaveFormat current = WaveIn1->GetWaveFormat();
    const std::optional<WaveFormat> chosen =
        ChooseFormat(*Seams.formatChooser, this, *MMACM1, current, QStringLiteral("Select Format"));
    ChooserFormat = chosen.value_or(current);
    if (chosen) {
        WaveIn1->SetWaveFormat(*chosen);
        ShowRecordFormat();
        StartInput->setText(QStringLiteral("Monitor Input"));
        StartInput->setEnabled(false);
    }
}

void TForm1::ApplyChooserFormatToInput() {
    if (ChooserFormat)
        WaveIn1->SetWaveFormat(*ChooserFormat);
}

void TForm1::RecordFormatDblClick(QObject *) { Restoretopcm(); }

void TForm1::Restoretopcm() {
    // The input's own PCM properties follow a PCM format.
    WaveIn1->SetWaveFormat(WaveFormat::pcm(8000, 8, 1));
    samplerate = QStringLiteral("8000");
    if (bitrate == u"b16Bit")
        bitrate = QStringLiteral("b8Bit");
    UpdateFormatString();
}

void TForm1::ShowRecordFormat() {
    SetCaption(RecordFormat, ShowRecordFormatText(&WaveIn1->GetWaveFormat(), MMACM1.get(), QLocale()));
}

void TForm1::UpdateFormatString() {
    SetCaption(RecordFormat, UpdateFormatStringText(&WaveIn1->GetWaveFormat(), MMACM1.get(), QLocale()));
}

void TForm1::ShowPlayFormat() {
    const TMMWave &wave = WavePlayer->Wave();
    const PlayFormatText text = ShowPlayFormatText(wave.isValid() ? &wave.format() : nullptr, ChannelWord);
    ChannelWord = text.channelWord;
    SetCaption(PlayFormat, text.text);
}

// ---- Conversion ------------------------------------------------------------------------------

void TForm1::SpeedButton3Click(QObject *Sender) {
    BtnStopClick(Sender);
    convert();
}

void TForm1::ConvertFile1Click(QObject *Sender) {
    BtnStopClick(Sender);
    convert();
}

void TForm1::convert() {
    const QString S = EditPlayFilename->text();
    const QString N = Seams.dialogs->saveFileName(SaveDialog1);
    if (N.isEmpty())
        return;
    // The file being converted is never the target: refused before any question.
    const SaveName typed = TypedNameFile(N);
    if (SameFile(S, typed.file))
        throw AppError(
            QString::fromLatin1(kUnableToConvert) + u'\n'
            + QStringLiteral("%1 is the file being converted; a file is never converted onto itself. "
                             "Choose another name.")
                  .arg(typed.file));
    const std::optional<SaveName> name = ConfirmedName(*Seams.dialogs, typed);
    if (!name)
        return;
    const QString T = name->file;
    const int leadingSpaces = name->found == NameCase::WavExists ? 5 : name->found == NameCase::TypedExists ? 4 : 3;
    const QString C = QString(leadingSpaces, u' ') + QStringLiteral("File Conversion Complete    ");
    // The chooser offers the recordable formats; the choice is for this conversion only.
    if (!MMACM1->ACMPresent())
        return;
    const std::optional<WaveFormat> format = ChooseFormat(*Seams.formatChooser, this, *MMACM1,
                                                          WaveIn1->GetWaveFormat(),
                                                          QStringLiteral("Convert Wave file to...."));
    if (!format)
        return;
    EditPlayFilename->setText(T);
    setEnabled(false);
    if (ConvertForm) {
        ConvertForm->MainWindow = this;
        ConvertForm->BeginConversion();
        ConvertForm->show();
    }
    // A failure, or nothing written, leaves the playback window on S and the conversion
    // window saying so with its OK button, which gives the main window back.
    ConversionSeams seams;
    seams.codecs = MMACM1.get();
    seams.disk = Seams.diskSpace;
    if (ConvertForm)
        seams.progress = [this](qint64 done, qint64 total) { ConvertForm->ShowProgress(done, total); };
    seams.codecError = [this](const QString &message) {
        Seams.dialogs->messageBox(message, {}, MsgType::Error, MsgButtons::Ok);
    };
    if (ConvertForm)
        seams.cancelRequested = [this] { return ConvertForm->CancelRequested; };
    QString outcome = C;
    QString reason;  // the second line: why it failed, or what became of the log
    try {
        if (ConvertFile(S, T, *format, seams)) {
            ShowConvertedFile(T);  // 9.
            reason = CopyConversionLog(S, T).text();
        } else {
            outcome = kNothingConverted;
        }
    } catch (const ConversionFailure &e) {
        outcome = e.message();
        reason = e.reason();
    } catch (const AppError &e) {
        outcome = e.message();
    }
    if (outcome != C)
        EditPlayFilename->setText(S);
    if (ConvertForm)
        ConvertForm->EndConversion(outcome, reason, outcome != C);
    else
        setEnabled(true);
    if (outcome == C)
        LogWin->clear();
}

void TForm1::ShowConvertedFile(const QString &path) {
    const QDateTime modified = FileModifiedDate(path);
    SetCaption(PlayDateLbl, QLocale().toString(modified.date(), QStringLiteral("dd MMM yyyy")));
    SetCaption(RecordTimelbl, modified.time().toString(QStringLiteral("HH:mm:ss")));
    LoadPlayFile(path);
}
