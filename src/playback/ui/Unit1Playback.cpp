// Handlers of opening a file for playback, the transport, winding and the output volume.
#include "app/Unit1.h"

void TForm1::Openwavfile1Click(QObject *) {}
void TForm1::btnfileClick(QObject *) {}
void TForm1::btnPlayClick(QObject *) {}
void TForm1::BtnPauseClick(QObject *) {}
void TForm1::BtnStopClick(QObject *) {}
void TForm1::btnForwMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::btnForwMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::BtnBackMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::BtnBackMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TForm1::PlaySliderChange(QObject *) {}
void TForm1::PlaySliderTrack(QObject *) {}
void TForm1::PlaySliderTrackEnd(QObject *) {}
void TForm1::TimerTimer(QObject *) {}
void TForm1::SeekTimerTimer(QObject *) {}
void TForm1::VolAdjustChange(QObject *) {}
void TForm1::Timer5Timer(QObject *) {}
void TForm1::EditRecFilename2MouseMove(QObject *, Qt::KeyboardModifiers, int, int) {}
void TForm1::EditPlayFilenameMouseMove(QObject *, Qt::KeyboardModifiers, int, int) {}
