// Handlers of the desktop tools, help, web site, update check and the about box.
#include "app/Unit1.h"

void TForm1::Recording1Click(QObject *) {}
void TForm1::SpeedButton2Click(QObject *Sender) { Recording1Click(Sender); }
void TForm1::Playback1Click(QObject *) {}
void TForm1::SpeedButton1Click(QObject *Sender) { Playback1Click(Sender); }
void TForm1::PlaybackFile1Click(QObject *) {}
void TForm1::SpeedButton4Click(QObject *Sender) { PlaybackFile1Click(Sender); }
void TForm1::Help1Click(QObject *) {}
void TForm1::Upgrade1Click(QObject *) {}
void TForm1::VisitSentrelWebsite1Click(QObject *) {}
void TForm1::About2Click(QObject *) {}
