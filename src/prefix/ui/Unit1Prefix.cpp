// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the prefix lists and their search.
#include "app/Unit1.h"

#include "desktop/DesktopSettings.h"
#include "platform/DesktopLauncher.h"
#include "prefix/ui/PrefixResult.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

namespace {

const QString kPrefixFile = QStringLiteral("prefix.txt");
const QString kMyListFile = QStringLiteral("mylist.txt");
const QString kAmateur = QStringLiteral("Amateur");
const QString kMyList = QStringLiteral("My List");
const QString kNoMatch = QStringLiteral("No match found");
const QString kNothingEntered = QStringLiteral("Nothing entered");

}  // namespace

// ---- Loading and the size checks --------------------------------------------------------
// Both open the lists by their bare names, that is in the current working directory.

void TForm1::CreatePrefixFileToLoad() { PrefixTable.load(kPrefixFile); }

void TForm1::CreateAirPrefixFileToLoad() { MyListTable.load(kMyListFile); }

void TForm1::BuildListsWatch() {
    ListsWatch = std::make_unique<ListFilesWatch>(QStringList{kPrefixFile, kMyListFile},
                                                  [this] { Heart->nudge(Timer5); });
}

// Each check watches the lists before it measures them (ListFilesWatch), so that the
// running window can skip the checks until the watch reports a change.
void TForm1::PrefixSizeCheckTimer(QObject *) {
    ListsWatch->watch();
    if (ListSizeChanged(PrefixResultBox, MeasureListFile(kPrefixFile)))
        CreatePrefixFileToLoad();
}

void TForm1::MyListSizeCheckTimer(QObject *) {
    ListsWatch->watch();
    if (ListSizeChanged(MyListResultBox, MeasureListFile(kMyListFile)))
        CreateAirPrefixFileToLoad();
}

// ---- Search -----------------------------------------------------------------------------

void TForm1::SearchList(const PrefixEntries &Table) {
    const int entry = Table.search(SearchBox->text());
    if (entry > 0)
        ShowSearchResult(Table, entry);
    else
        ReportNoMatch();
}

void TForm1::ShowSearchResult(const PrefixEntries &Table, int Entry) {
    if (!PrefixFrm)
        return;
    PrefixFrm->show();
    PrefixFrm->textbox->setPlainText(Table.entry(Entry).line);
}

void TForm1::ReportNoMatch() {
    Seams.dialogs->messageBox(kNoMatch, {}, MsgType::Information, MsgButtons::Ok);
    SearchBox->setFocus();
    SearchBox->clear();
}

void TForm1::SearchClick(QObject *) {
    const QString text = SearchBox->text();
    if (text == u"//" || text == u" ") {
        SearchBox->clear();
        Seams.dialogs->messageBox(kNoMatch, {}, MsgType::Information, MsgButtons::Ok);
        SearchBox->setFocus();
        return;
    }
    if (text.isEmpty()) {
        Seams.dialogs->messageBox(kNothingEntered, {}, MsgType::Information, MsgButtons::Ok);
        SearchBox->setFocus();
        return;
    }
    const QString type = SearchType->currentText();
    if (type == kAmateur)
        SearchList(PrefixTable);
    else if (type == kMyList)
        SearchList(MyListTable);
    else
        return;
    SearchDone();
}

// Once a search has run, found or not, the focus leaves the search box for the Search
// button: there the menu's shortcuts work again (in a text box Ctrl+X and Ctrl+A cut and
// select instead of running Exit and Open). While the user types, the box keeps its keys.
void TForm1::SearchDone() {
    Search->setFocus(Qt::OtherFocusReason);
}

void TForm1::SearchBoxKeyPress(QObject *, QChar &Key) {
    if (Key != QChar(13))
        return;
    const QString text = SearchBox->text();
    if (text == u"//" || text == u" ") {
        Key = QChar();
        SearchBox->clear();
        Seams.dialogs->messageBox(kNoMatch, {}, MsgType::Information, MsgButtons::Ok);
        SearchBox->setFocus();
        return;
    }
    if (text.isEmpty()) {
        Key = QChar();
        Seams.dialogs->messageBox(kNothingEntered, {}, MsgType::Information, MsgButtons::Ok);
        SearchBox->setFocus();
        return;
    }
    const QString type = SearchType->currentText();
    if (type == kAmateur)
        SearchList(PrefixTable);
    else if (type == kMyList)
        SearchList(MyListTable);
    else
        return;  // the Enter key goes on as usual
    Key = QChar();
    SearchBox->clear();
    SearchDone();
}

void TForm1::SearchTypeClick(QObject *) { SearchBox->setFocus(); }

void TForm1::SearchTypeKeyUp(QObject *, int &, Qt::KeyboardModifiers) {
    const QString type = SearchType->currentText();
    if (type == kAmateur || type == kMyList)
        return;
    SearchType->setEditText(kAmateur);
    SearchBox->setFocus();
}

// ---- Editing a list ---------------------------------------------------------------------
// The edit commands open the list in the folder the program was started from.

void TForm1::AmateurList1Click(QObject *) {
    const QString path = QDir(StartupDir).filePath(kPrefixFile);
    if (QFileInfo(path).isFile()) {
        OpenList(path);
        return;
    }
    Seams.dialogs->messageBox(QStringLiteral("Cannot find the prefix.txt Prefix file. Check to see if the file "
                                             "exists, it may have been moved or deleted!"),
                              {}, MsgType::Warning, MsgButtons::Ok);
}

void TForm1::edithamClick(QObject *Sender) { AmateurList1Click(Sender); }

// The list in the text editor, or a message saying which program is missing.
void TForm1::OpenList(const QString &path) {
    if (const QString missing = Seams.desktopLauncher->missingTextOpener(); !missing.isEmpty()) {
        Seams.dialogs->messageBox(
            MissingProgramText(missing, QStringLiteral("it opens the list in the text editor")), {},
            MsgType::Warning, MsgButtons::Ok);
        return;
    }
    Seams.desktopLauncher->openTextFile(path);
}

void TForm1::MyList2Click(QObject *) {
    const QString path = QDir(StartupDir).filePath(kMyListFile);
    if (QFileInfo(path).isFile()) {
        OpenList(path);
        return;
    }
    Seams.dialogs->messageBox(QStringLiteral("Cannot find the mylist.txt file. Check to see if the file exists, "
                                             "it may have been moved or deleted!"),
                              {}, MsgType::Warning, MsgButtons::Ok);
}

void TForm1::editmylistClick(QObject *Sender) { MyList2Click(Sender); }
