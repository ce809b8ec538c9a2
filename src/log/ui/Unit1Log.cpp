// Handlers of the logging switch, the stamp and the log window.
#include "app/Unit1.h"

void TForm1::On1Click(QObject *) {}
void TForm1::Off1Click(QObject *) {}
void TForm1::ShowLog1Click(QObject *) {}
void TForm1::ShowLogClick(QObject *) {}
void TForm1::OpenLogfile1Click(QObject *) {}
void TForm1::OpenLogFileBtnClick(QObject *) {}
void TForm1::StampBtnClick(QObject *) {}
void TForm1::StampTxtKeyPress(QObject *, QChar &) {}
void TForm1::LogWinDblClick(QObject *) {}
