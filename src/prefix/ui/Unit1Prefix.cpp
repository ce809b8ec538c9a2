// Handlers of the prefix lists and their search.
#include "app/Unit1.h"

void TForm1::AmateurList1Click(QObject *) {}
void TForm1::edithamClick(QObject *Sender) { AmateurList1Click(Sender); }
void TForm1::MyList2Click(QObject *) {}
void TForm1::editmylistClick(QObject *Sender) { MyList2Click(Sender); }
void TForm1::SearchClick(QObject *) {}
void TForm1::SearchTypeClick(QObject *) {}
void TForm1::SearchTypeKeyUp(QObject *, int &, Qt::KeyboardModifiers) {}
void TForm1::SearchBoxKeyPress(QObject *, QChar &) {}
void TForm1::PrefixSizeCheckTimer(QObject *) {}
void TForm1::MyListSizeCheckTimer(QObject *) {}
void TForm1::CreatePrefixFileToLoad() {}
void TForm1::CreateAirPrefixFileToLoad() {}
