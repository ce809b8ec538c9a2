// Handlers of the recording commands, the gate, the trigger and decay controls and the
// recording displays.
#include "app/Unit1.h"

#include "widgets/TMMSlider.h"

void TForm1::ReadyBtnClick(QObject *) {}
void TForm1::StopBtnClick(QObject *) {}
void TForm1::PauseBtnClick(QObject *) {}
void TForm1::StartInputClick(QObject *) {}
void TForm1::StopInputClick(QObject *) {}

void TForm1::trackbar1Change(QObject *) {
    levelnum->setText(QString::number(trackbar1->position()));
    levelnum->adjustSize();
}

void TForm1::SpinButton1UpClick(QObject *) {}
void TForm1::SpinButton1DownClick(QObject *) {}
void TForm1::Timer1Timer(QObject *) {}
void TForm1::Timer2Timer(QObject *) {}
void TForm1::Timer4Timer(QObject *) {}
void TForm1::SampleTimerTimer(QObject *) {}
void TForm1::DetectSignalTimer(QObject *) {}
void TForm1::StartTime1Timer(QObject *) {}
void TForm1::EndTime1Timer(QObject *) {}
void TForm1::PosTimerTimer(QObject *) {}

void TForm1::StopAndCloseInput() {}
