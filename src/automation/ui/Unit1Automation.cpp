// Handlers of the programmed event, record on start-up and the new file every hour.
#include "app/Unit1.h"

void TForm1::StartCheckClick(QObject *) {}
void TForm1::StopBtn2Click(QObject *) {}
void TForm1::ProgramStartTimerTimer(QObject *) {}
void TForm1::ProgramEndTimerTimer(QObject *) {}
void TForm1::RecordonStartup1Click(QObject *) {}
void TForm1::CreatenewFileeveryHour1Click(QObject *) {}
void TForm1::OnHourTimer(QObject *) {}
void TForm1::OnHour2Timer(QObject *) {}
