// Handlers of the new-file command, the record format and the conversion.
#include "app/Unit1.h"

void TForm1::Open1Click(QObject *) {}
void TForm1::NewBtnClick(QObject *) {}
void TForm1::RecordFormatDblClick(QObject *) {}
void TForm1::SpeedButton3Click(QObject *) {}
void TForm1::ShowRecordFormat() {}

void TForm1::ApplyChooserFormatToInput() {}
