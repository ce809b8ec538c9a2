// Handlers of the new-file command, the record format and the conversion.
#include "app/Unit1.h"

#include "formats/CodecManager.h"
#include "formats/FormatChooser.h"
#include "formats/FormatTexts.h"
#include "formats/InputEncoder.h"
#include "playback/WavePlayer.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString kOverwriteQuestion = QStringLiteral("Are you sure you want to overwrite this file?");

void setCaption(QLabel *l, const QString &text) {
    l->setText(text);
    l->adjustSize();
}

}  // namespace

void TForm1::BuildFormatStage() {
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
    // 1.
    StopInputClick(Sender);
    // 2, 3.
    const QString N = Seams.dialogs->saveFileName(SaveDialog1);
    if (N.isEmpty())
        return;
    // 4.
    QString F;
    bool overwrite = false;
    const QString withExtension = N + QStringLiteral(".wav");
    if (QFileInfo::exists(withExtension)) {
        if (Seams.dialogs->messageBox(kOverwriteQuestion, {}, MsgType::Warning, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        F = withExtension;
        overwrite = true;
    } else if (QFileInfo::exists(N)) {
        if (Seams.dialogs->messageBox(kOverwriteQuestion, {}, MsgType::Warning, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        F = N;
        overwrite = true;
    } else {
        F = withExtension;
    }
    // 6 (first part). The file writer takes the name before the mode changes: a file it
    // cannot take (an existing file that is not a readable WAV file) then leaves the mode
    // and the previous name as they were, instead of a Manual mode that would record into
    // the previous file.
    WaveFile1->Wave().setFileName(F);
    // 5.
    FileNameMode = 1;
    ChosenBaseName = N;
    // 6.
    ReadyBtn->setEnabled(true);
    EditRecFilename = F;
    EditRecFilename2->setText(F);
    SetStatusPanel(1, QStringLiteral("Mode: Manual"));
    // 7.
    if (overwrite)
        RecreateOverwriteLogfile();
    // 8.
    if (!MMACM1->ACMPresent() || !Seams.formatChooser)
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
    // 1. The input's own PCM properties follow a PCM format.
    WaveIn1->SetWaveFormat(WaveFormat::pcm(8000, 8, 1));
    // 2.
    samplerate = QStringLiteral("8000");
    if (bitrate == u"b16Bit")
        bitrate = QStringLiteral("b8Bit");
    // 3.
    UpdateFormatString();
}

void TForm1::ShowRecordFormat() {
    setCaption(RecordFormat, ShowRecordFormatText(&WaveIn1->GetWaveFormat(), MMACM1.get(), QLocale()));
}

void TForm1::UpdateFormatString() {
    setCaption(RecordFormat, UpdateFormatStringText(&WaveIn1->GetWaveFormat(), MMACM1.get(), QLocale()));
}

void TForm1::ShowPlayFormat() {
    const TMMWave &wave = WavePlayer->Wave();
    const PlayFormatText text = ShowPlayFormatText(wave.isValid() ? &wave.format() : nullptr, ChannelWord);
    ChannelWord = text.channelWord;
    setCaption(PlayFormat, text.text);
}

void TForm1::SpeedButton3Click(QObject *) {}
