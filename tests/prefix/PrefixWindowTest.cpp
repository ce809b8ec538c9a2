// SPDX-License-Identifier: GPL-3.0-or-later
// The prefix lists in the main window: loading at start-up from the working folder, Search
// and Enter with their messages, the search type box, the results window, the size checks
// on Timer5's tick, and the edit commands.
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include "prefix/ui/PrefixResult.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Only a guard against hanging: every wait below is for its condition.
constexpr int kHangGuardMs = 30000;

const QString kNoMatch = QStringLiteral("No match found");
const QString kNothingEntered = QStringLiteral("Nothing entered");

// True only if the file opened and took all the bytes. Truncating matters to the size checks: the
// new size must be that of `bytes`, with no tail of a longer earlier file. The file is closed on
// return, so a tick fired next measures the full size.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives each test a main window and a results window over lists in a temporary folder. A test
// calls make() first, which writes the lists and builds both windows, and then drives the controls
// or fires Timer5. Dialogs and launched programs are read back from the records in f.
class PrefixWindow : public ::testing::Test {
protected:
    // The lists are looked up by bare name in the working folder, so the folder has to be set
    // before make() builds the window. The working folder belongs to the whole process, hence the
    // saved path.
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    }
    // The results window goes first because it points at the form through Form1. Both are gone
    // before the folder changes back, so no size check can run against the original folder, and
    // the process has left the temporary folder before f is destroyed.
    void TearDown() override {
        results.reset();
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    // Builds the window with the lists given (none: the file is not there).
    void make(const QByteArray &prefix, const QByteArray &mylist = {}) {
        // Null and empty differ here. A null array, also the default for mylist, writes no file,
        // while "" writes a file of zero bytes.
        if (!prefix.isNull()) {
            ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), prefix));
        }
        if (!mylist.isNull()) {
            ASSERT_TRUE(writeFile(QStringLiteral("mylist.txt"), mylist));
        }
        // Building the form loads the lists, so the files must already be written.
        w = &f.make();
        // The two windows are joined by hand in both directions: the form shows results through
        // PrefixFrm, and the results window empties the form's search box through Form1. The
        // fixture keeps ownership of the results window.
        results = std::make_unique<TPrefixFrm>(&f.dialogs);
        w->PrefixFrm = results.get();
        results->Form1 = w;
        // A list that is absent at start-up must not raise an error, so this holds for tests that
        // leave a file out as well.
        ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    }
    // Runs one tick of the timer on demand, so a test decides what the files hold at each size
    // check and need not wait.
    static void fire(BeatTimer *t) { WindowTimers::fire(t); }
    // The text the results window shows, or "" when it is hidden.
    QString shown() const { return results->isVisible() ? results->textbox->toPlainText() : QString(); }
    // Only the texts, in the order shown, so a test can compare the whole sequence and also notice
    // an extra message.
    QStringList messages() const {
        QStringList m;
        for (const auto &msg : f.dialogs.messages)
            m << msg.text;
        return m;
    }
    // Types a search and presses the Search button; returns the line shown.
    QString search(const QString &text, const QString &type = QStringLiteral("Amateur")) {
        // Hidden first so that a line left from an earlier search cannot pass for the result of
        // this one; shown() then stays empty unless this search brings the window up.
        results->hide();
        w->SearchType->setEditText(type);
        w->SearchBox->setText(text);
        w->Search->click();
        return shown();
    }

    FormFixture f;
    // Borrowed: the form is owned by f and is gone once TearDown resets it.
    TForm1 *w = nullptr;
    std::unique_ptr<TPrefixFrm> results;
    QString m_oldDir;
};

// The same text VK finds a different line for each search type, which shows that the two files
// fill separate tables.
TEST_F(PrefixWindow, StartUpLoadsBothListsFromTheWorkingFolder) {
    make("G Britain\nVK Australia\n", "VK2ABC Sydney net\n");
    EXPECT_EQ(search(QStringLiteral("VK")), QStringLiteral("VK Australia"));
    EXPECT_EQ(w->SearchBox->text(), QStringLiteral("VK")) << "a found text stays after Search";
    EXPECT_EQ(search(QStringLiteral("VK"), QStringLiteral("My List")), QStringLiteral("VK2ABC Sydney net"));
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST_F(PrefixWindow, ShippedListsFindAPrefixAndNeverTheirExplanation) {
    const QString data = QStringLiteral(SENTREL_SOURCE_DIR "/data/");
    // Here the source folder is compiled in. The shipped files are only read; make() writes copies
    // of them into the temporary folder.
    QFile a(data + QStringLiteral("prefix.txt")), b(data + QStringLiteral("mylist.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    make(a.readAll(), b.readAll());
    EXPECT_TRUE(search(QStringLiteral("JH")).startsWith(QStringLiteral("JH   Japan")));
    EXPECT_TRUE(search(QStringLiteral("3DN")).startsWith(QStringLiteral("3DN  Fiji")));
    // The first line of each list explains it; a search box in capitals cannot reach it.
    const QString explanation[] = {QString::fromUtf8(a.seek(0) ? a.readLine().trimmed() : QByteArray()),
                                   QString::fromUtf8(b.seek(0) ? b.readLine().trimmed() : QByteArray())};
    // The lower-case first letter is what keeps the explanation out of reach, since the comparison
    // respects case and the box turns typed letters into capitals.
    ASSERT_TRUE(explanation[0].at(0).isLower() && explanation[1].at(0).isLower());
    for (const QString &type : {QStringLiteral("Amateur"), QStringLiteral("My List")}) {
        for (const QString &line : explanation) {
            // Eight is the longest text that can match, so these lengths cover every beginning by
            // which a line can be found.
            for (int k = 1; k <= 8; ++k) {
                // keyClicks adds to what is in the box, and a search that found a line leaves its
                // text there.
                w->SearchBox->clear();
                QTest::keyClicks(w->SearchBox, line.left(k));  // the box makes capitals of it
                w->SearchType->setEditText(type);
                results->hide();
                w->Search->click();
                EXPECT_NE(shown(), line) << line.left(k).toStdString() << " in " << type.toStdString();
            }
        }
    }
}

// One search from the main window and everything it may leave behind. Both shownLine and message
// are empty when the command does nothing at all.
struct MessageCase {
    const char *name;
    QString type;
    QString text;
    bool enter;            // Enter in the search box rather than the Search button
    QString shownLine;     // "" when no result is shown
    QString message;       // "" when none
    QString boxAfter;      // SearchBox afterwards
    bool keyConsumed;      // Enter only
};

std::ostream &operator<<(std::ostream &os, const MessageCase &c) { return os << c.name; }

// PrefixWindow already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class PrefixSearchCommand : public PrefixWindow, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PrefixSearchCommand, MessagesResultAndSearchBox) {
    const MessageCase &c = GetParam();
    make("G Britain\n  two spaces\n", "W1AW Newington\n");
    w->SearchType->setEditText(c.type);
    w->SearchBox->setText(c.text);
    // 13 is the carriage return that Enter sends. The handler takes the character by reference and
    // sets it to null to swallow the key, so it is called directly here, where the variable can be
    // examined afterwards.
    QChar key(13);
    if (c.enter)
        w->SearchBoxKeyPress(w->SearchBox, key);
    else
        w->SearchClick(w->Search);
    EXPECT_EQ(shown(), c.shownLine);
    EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // Both texts are plain information with a single OK button, whichever way the search was
    // started.
    for (const auto &m : f.dialogs.messages) {
        EXPECT_EQ(m.type, MsgType::Information);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(w->SearchBox->text(), c.boxAfter);
    if (c.enter) {
        EXPECT_EQ(key.isNull(), c.keyConsumed);
    }
}

const QString kAm = QStringLiteral("Amateur");
const QString kMy = QStringLiteral("My List");

// A hit by the button keeps the text in the box, while a hit by Enter empties it; a miss or an
// empty box leaves it empty either way. Enter is swallowed whenever a search or a message results.
// A single space gives no match although the second line begins with one, but two spaces find that
// line. The type is compared in full and by case, so "my list" does nothing. "G BRITAIN" has nine
// characters, one more than can match.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixSearchCommand,
    ::testing::Values(
        MessageCase{"Found", kAm, QStringLiteral("G"), false, QStringLiteral("G Britain"), {}, QStringLiteral("G"), false},
        MessageCase{"FoundByEnterEmptiesTheBox", kAm, QStringLiteral("G"), true, QStringLiteral("G Britain"), {}, {}, true},
        MessageCase{"FoundInMyList", kMy, QStringLiteral("W1"), false, QStringLiteral("W1AW Newington"), {}, QStringLiteral("W1"), false},
        MessageCase{"NoMatchEmptiesTheBox", kAm, QStringLiteral("ZZ"), false, {}, kNoMatch, {}, false},
        MessageCase{"NoMatchByEnter", kAm, QStringLiteral("ZZ"), true, {}, kNoMatch, {}, true},
        MessageCase{"NineCharacters", kAm, QStringLiteral("G BRITAIN"), false, {}, kNoMatch, {}, false},
        MessageCase{"TwoSlashes", kAm, QStringLiteral("//"), false, {}, kNoMatch, {}, false},
        MessageCase{"TwoSlashesByEnter", kAm, QStringLiteral("//"), true, {}, kNoMatch, {}, true},
        MessageCase{"OneSpace", kAm, QStringLiteral(" "), false, {}, kNoMatch, {}, false},
        MessageCase{"TwoSpacesAreSearched", kAm, QStringLiteral("  "), false, QStringLiteral("  two spaces"), {}, QStringLiteral("  "), false},
        MessageCase{"Empty", kAm, {}, false, {}, kNothingEntered, {}, false},
        MessageCase{"EmptyByEnter", kAm, {}, true, {}, kNothingEntered, {}, true},
        // Any other text in the search type box: nothing happens, and Enter goes on.
        MessageCase{"OtherSearchType", QStringLiteral("Amateu"), QStringLiteral("G"), false, {}, {}, QStringLiteral("G"), false},
        MessageCase{"OtherSearchTypeByEnter", QStringLiteral("my list"), QStringLiteral("G"), true, {}, {}, QStringLiteral("G"), false},
        // The checks of the text come before the search type.
        MessageCase{"EmptyWithOtherSearchType", QStringLiteral("x"), {}, false, {}, kNothingEntered, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Goes through real key events, unlike the cases above that call the handler. The typed g must be
// a capital before Enter, or it would not find "G Britain".
TEST_F(PrefixWindow, EnterInTheSearchBoxSearchesAndOtherKeysType) {
    make("G Britain\n");
    w->SearchBox->setFocus();
    QTest::keyClicks(w->SearchBox, QStringLiteral("g"));
    EXPECT_EQ(w->SearchBox->text(), QStringLiteral("G"));
    QTest::keyClick(w->SearchBox, Qt::Key_Return);
    EXPECT_EQ(shown(), QStringLiteral("G Britain"));
    EXPECT_EQ(w->SearchBox->text(), QString());
}

// Clicks the button directly because the search() helper hides the results window first. Here the
// window is still open at the second search, and its text must be replaced, not added to.
TEST_F(PrefixWindow, ASecondSearchReplacesTheShownLine) {
    make("G Britain\nF France\n");
    w->SearchBox->setText(QStringLiteral("G"));
    w->Search->click();
    w->SearchBox->setText(QStringLiteral("F"));
    w->Search->click();
    EXPECT_EQ(shown(), QStringLiteral("F France"));
}

// Only the two exact names survive a key release. A partly typed "My Lis" and an empty box both
// fall back to Amateur.
TEST_F(PrefixWindow, SearchTypeKeyUpResetsAnUnknownTypeToAmateur) {
    make("G Britain\n");
    for (const auto &[typed, after] : {std::pair{QStringLiteral("My List"), QStringLiteral("My List")},
                                       std::pair{QStringLiteral("Amateur"), QStringLiteral("Amateur")},
                                       std::pair{QStringLiteral("My Lis"), QStringLiteral("Amateur")},
                                       std::pair{QString(), QStringLiteral("Amateur")}}) {
        w->SearchType->setEditText(typed);
        int key = Qt::Key_A;
        w->SearchTypeKeyUp(w->SearchType, key, Qt::NoModifier);
        EXPECT_EQ(w->SearchType->currentText(), after) << typed.toStdString();
    }
}

TEST_F(PrefixWindow, ResultsWindowOkEmptiesTheSearchBoxAndTheCloseBoxDoesNot) {
    make("G Britain\n");
    w->SearchBox->setText(QStringLiteral("G"));
    w->Search->click();
    ASSERT_TRUE(results->isVisible());
    // Closing by the window's own box leaves the text, which the next click relies on to search
    // for G again without setting it.
    results->close();
    EXPECT_EQ(w->SearchBox->text(), QStringLiteral("G"));
    w->Search->click();
    ASSERT_TRUE(results->isVisible());
    results->BitBtn1->click();
    EXPECT_FALSE(results->isVisible());
    EXPECT_EQ(w->SearchBox->text(), QString());
}

// ---- Size checks ----------------------------------------------------------------------

TEST_F(PrefixWindow, AnEditThatChangesTheSizeIsLoadedOnTheNextTickOneThatKeepsItIsNot) {
    make("AA first\n", "MM first\n");
    fire(w->Timer5);  // the first check only measures
    EXPECT_EQ(w->PrefixResultBox, QStringLiteral("9"));
    EXPECT_EQ(w->MyListResultBox, QStringLiteral("9"));

    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "AA second\n"));
    ASSERT_TRUE(writeFile(QStringLiteral("mylist.txt"), "MM second\n"));
    // Both files went from 9 to 10 bytes, and a single tick has to reload both.
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("AA")), QStringLiteral("AA second"));
    EXPECT_EQ(search(QStringLiteral("MM"), QStringLiteral("My List")), QStringLiteral("MM second"));

    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "AA fourth\n"));  // same size
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("AA")), QStringLiteral("AA second")) << "a same-size edit is not seen";
    // "AA fifth!!" and its newline make 11 bytes against the stored 10, so this edit is seen where
    // the one before was not.
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "AA fifth!!\n"));
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("AA")), QStringLiteral("AA fifth!!"));
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
}

// The one size check test that lets the timer run by itself. It shows that the timer is really
// started and connected, which firing it by hand cannot.
TEST_F(PrefixWindow, TheRunningWindowReloadsAnEditedListByItself) {
    make("AA first\n");
    // The first check measures the file; only a later size tells an edit.
    ASSERT_TRUE(runEventsUntil([&] { return w->PrefixResultBox == QStringLiteral("9"); }, kHangGuardMs));
    // Written only after the 9 is stored. An edit made before the first check would be taken as
    // the starting size and not loaded.
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "AA second edit\n"));
    QElapsedTimer t;
    t.start();
    // The condition repeats the whole search on each try. Until the reload it finds "AA first", so
    // the wait ends only when the new line is in the table.
    EXPECT_TRUE(runEventsUntil([&] { return search(QStringLiteral("AA")) == QStringLiteral("AA second edit"); },
                               kHangGuardMs));
    // The time is printed for information; nothing but the hang guard limits it.
    std::printf("reloaded %lld ms after the edit\n", static_cast<long long>(t.elapsed()));
}

// A stored "1" also means that nothing was measured yet, so a real one-byte file looks like a
// first check on every tick.
TEST_F(PrefixWindow, AOneByteListIsNeverReloadedAndItsNextSizeIsOnlyMeasured) {
    make("G");
    for (int i = 0; i < 3; ++i) {
        fire(w->Timer5);
        EXPECT_EQ(w->PrefixResultBox, QStringLiteral("1"));
    }
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "GX new\n"));
    // The file grew from 1 to 7 bytes, but the stored "1" makes this tick a first check: it stores
    // 7 and leaves the old table in use.
    fire(w->Timer5);
    EXPECT_EQ(w->PrefixResultBox, QStringLiteral("7"));
    EXPECT_EQ(search(QStringLiteral("GX")), QString()) << "measured, not loaded";
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "GX newer\n"));
    // Now 7 is stored and 9 is measured, an ordinary change, so the list is loaded.
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("GX")), QStringLiteral("GX newer"));
}

TEST_F(PrefixWindow, AMissingListIsLoadedAsSoonAsItExists) {
    make(QByteArray());
    EXPECT_EQ(search(QStringLiteral("G")), QString());
    EXPECT_EQ(messages(), QStringList{kNoMatch});
    // This tick stores -1 for the missing file. Without it the new file would meet a first check
    // and would only be measured.
    fire(w->Timer5);
    EXPECT_EQ(w->PrefixResultBox, QStringLiteral("-1"));
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "G Britain\n"));
    // 10 bytes against the stored -1 counts as a change, so the list is loaded on this tick.
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("G")), QStringLiteral("G Britain"));
}

// Size checks and reloads follow the current working folder, not the one the window started in.
TEST_F(PrefixWindow, AfterTheWorkingFolderChangesTheListsAreLookedForThere) {
    make("G Britain\n");
    fire(w->Timer5);
    QTemporaryDir other;
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    // The size goes from 10 to -1, which asks for a reload; the load finds no file and keeps the
    // old entries.
    fire(w->Timer5);  // not there: the loaded table stays
    EXPECT_EQ(w->PrefixResultBox, QStringLiteral("-1"));
    EXPECT_EQ(search(QStringLiteral("G")), QStringLiteral("G Britain"));
    ASSERT_TRUE(writeFile(other.filePath(QStringLiteral("prefix.txt")), "F France\n"));
    fire(w->Timer5);
    EXPECT_EQ(search(QStringLiteral("F")), QStringLiteral("F France"));
    EXPECT_EQ(search(QStringLiteral("G")), QString());
    // Leaves the second folder before `other` is destroyed at the end of the test and removes it.
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
}

// ---- Edit commands --------------------------------------------------------------------

TEST_F(PrefixWindow, EditCommandsOpenTheListsOfTheStartUpFolder) {
    make("G Britain\n", "W1AW\n");
    // Read back rather than taken from f.dir, since currentPath() can spell the same folder
    // differently, for example with symbolic links resolved.
    const QString startup = QDir::currentPath();
    QTemporaryDir other;
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    // Each list has a menu item and a button, so each path is expected twice.
    w->AmateurList1->trigger();
    w->editham->click();
    w->MyList2->trigger();
    w->editmylist->click();
    const QString prefix = QDir(startup).filePath(QStringLiteral("prefix.txt"));
    const QString mylist = QDir(startup).filePath(QStringLiteral("mylist.txt"));
    // A list may be opened as a document or handed to a program as its last argument, and both
    // count. The joined list is compared in order, documents first, so the four commands must
    // agree on one way to match.
    EXPECT_EQ(f.launcher.documents + [&] {
        QStringList l;
        for (const QStringList &p : f.launcher.programs)
            l << p.last();
        return l;
    }(), (QStringList{prefix, prefix, mylist, mylist}));
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    // Moves out of `other` before its destructor removes it.
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
}

TEST_F(PrefixWindow, EditCommandsOnMissingListsWarnAndCreateNothing) {
    // Neither file is written: prefix is passed as null and mylist defaults to null.
    make(QByteArray());
    w->AmateurList1->trigger();
    w->editmylist->click();
    // An assertion, not an expectation, because the next checks index both messages.
    ASSERT_EQ(f.dialogs.messages.size(), 2);
    EXPECT_EQ(f.dialogs.messages[0].text,
              QStringLiteral("Cannot find the prefix.txt Prefix file. Check to see if the file exists, it may have "
                             "been moved or deleted!"));
    EXPECT_EQ(f.dialogs.messages[1].text,
              QStringLiteral("Cannot find the mylist.txt file. Check to see if the file exists, it may have been "
                             "moved or deleted!"));
    for (const auto &m : f.dialogs.messages) {
        EXPECT_EQ(m.type, MsgType::Warning);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    EXPECT_TRUE(f.launcher.documents.isEmpty());
    EXPECT_TRUE(f.launcher.programs.isEmpty());
    // The working folder is still the start-up folder here, so the bare names point to where an
    // edit command would have created the lists.
    EXPECT_FALSE(QFile::exists(QStringLiteral("prefix.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("mylist.txt")));
}

}  // namespace
