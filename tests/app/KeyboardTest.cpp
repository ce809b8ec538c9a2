// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard through the real windows: every small window answers Return, keypad Enter,
// Space and Escape as a dialog does; a message box raised while the search results stay on
// top comes up above them; the main window's Tab order follows its reading order and the
// controls on black show the focus; after a search the menu's shortcuts work again.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"

#include "app/Controls.h"
#include "app/QtDialogs.h"
#include "desktop/ui/Unit2.h"
#include "formats/CodecManager.h"
#include "formats/ui/ConvertFrm.h"
#include "prefix/ui/PrefixResult.h"
#include "widgets/TMMSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

bool activate(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Sends a key to the control that has the focus in `window`, as the keyboard does.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *focused = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focused, key, modifiers);
}

// ---- The small windows answer the dialog keys -------------------------------------------------

enum class Dialog { About, SearchResults, ConversionComplete };

struct KeyCase {
    const char *name;
    Dialog dialog;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool byOk;  // closed as its OK button closes it (not as its close box does)
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.name;
}

class DialogKeys : public WindowTest<::testing::TestWithParam<KeyCase>> {
protected:
    void TearDown() override {
        about.hide();
        results.hide();
        convert.hide();
        WindowTest::TearDown();
    }

    // Opens the window as the program opens it; returns it.
    QWidget *open(Dialog dialog) {
        switch (dialog) {
        case Dialog::About:
            w->AboutBox = &about;
            w->About2->trigger();
            return &about;
        case Dialog::SearchResults:
            w->PrefixFrm = &results;
            results.Form1 = w;
            w->PrefixTable.load(writeList());
            w->SearchBox->setText(QStringLiteral("G"));
            w->Search->click();
            return &results;
        case Dialog::ConversionComplete: {
            // A real conversion of a short recording into a new file.
            w->ConvertForm = &convert;
            const audiorig::Pcm pcm{8000, 8, 1};
            const QString source = QDir(f.dir.path()).absoluteFilePath(QStringLiteral("night.wav"));
            EXPECT_TRUE(audiorig::writeWav(source, pcm, audiorig::tone(pcm, 440, 500)));
            f.dialogs.fileNames.enqueue(source);
            w->Openwavfile1->trigger();
            f.dialogs.fileNames.enqueue(QDir(f.dir.path()).absoluteFilePath(QStringLiteral("small.wav")));
            const QList<WaveFormat> formats = w->MMACM1->formats(WaveFormat::kPcm);
            EXPECT_FALSE(formats.isEmpty());
            f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, formats.value(0)});
            w->ConvertFile1->trigger();
            EXPECT_TRUE(convert.ConvertBtn->isEnabled()) << "the conversion did not end";
            return &convert;
        }
        }
        return nullptr;
    }
    QString writeList() {
        const QString path = QDir(f.dir.path()).absoluteFilePath(QStringLiteral("prefix.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("G England\n");
        return path;
    }

    TAboutBox about{&f.dialogs, &f.launcher};
    TPrefixFrm results{&f.dialogs};
    TConvertForm convert{&f.dialogs};
};

TEST_P(DialogKeys, TheKeyClosesTheWindow) {
    const KeyCase &c = GetParam();
    QWidget *window = open(c.dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(window->isVisible());
    press(window, c.key, c.modifiers);
    EXPECT_FALSE(window->isVisible()) << c.name;
    if (c.dialog == Dialog::SearchResults) {  // OK empties the search box; the close box does not
        EXPECT_EQ(w->SearchBox->text().isEmpty(), c.byOk);
    }
    if (c.dialog == Dialog::ConversionComplete) {
        EXPECT_TRUE(w->isEnabled()) << "the main window is given back";
    }
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kKeypad = Qt::KeypadModifier;

INSTANTIATE_TEST_SUITE_P(
    Windows, DialogKeys,
    ::testing::Values(KeyCase{"AboutReturn", Dialog::About, Qt::Key_Return, kNone, true},
                      KeyCase{"AboutKeypadEnter", Dialog::About, Qt::Key_Enter, kKeypad, true},
                      KeyCase{"AboutSpace", Dialog::About, Qt::Key_Space, kNone, true},
                      KeyCase{"AboutEscape", Dialog::About, Qt::Key_Escape, kNone, false},
                      KeyCase{"ResultsReturn", Dialog::SearchResults, Qt::Key_Return, kNone, true},
                      KeyCase{"ResultsKeypadEnter", Dialog::SearchResults, Qt::Key_Enter, kKeypad, true},
                      KeyCase{"ResultsSpace", Dialog::SearchResults, Qt::Key_Space, kNone, true},
                      KeyCase{"ResultsEscape", Dialog::SearchResults, Qt::Key_Escape, kNone, false},
                      KeyCase{"ConversionReturn", Dialog::ConversionComplete, Qt::Key_Return, kNone, true},
                      KeyCase{"ConversionKeypadEnter", Dialog::ConversionComplete, Qt::Key_Enter, kKeypad,
                              true},
                      KeyCase{"ConversionSpace", Dialog::ConversionComplete, Qt::Key_Space, kNone, true},
                      KeyCase{"ConversionEscape", Dialog::ConversionComplete, Qt::Key_Escape, kNone, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Return on a read-only text of the about box still presses OK: the text takes no Return.
TEST_F(DialogKeys, ReturnInTheAboutTextPressesOk) {
    open(Dialog::About);
    ASSERT_TRUE(activate(&about));
    about.Comments->setFocus();
    press(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
}

// ---- A message box over the search results ----------------------------------------------------

class BoxOverResults : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
        f.seams.dialogs = &dialogs;  // the real message boxes
        w = &f.make();
        dialogs.setParentWindow(w);
        w->PrefixFrm = &results;
        results.Form1 = w;
        QFile list(QStringLiteral("prefix.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("G England\n");
        list.close();
        w->CreatePrefixFileToLoad();
    }
    void TearDown() override {
        results.hide();
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    FormFixture f;
    QtDialogs dialogs;
    TPrefixFrm results{&dialogs};
    TForm1 *w = nullptr;
    QString m_oldDir;
};

// While the results window (which stays on top) is up, "Nothing entered" and "No match found"
// come up owned by it and on top as well, and Return answers them.
TEST_F(BoxOverResults, TheBoxIsAboveTheResultsAndReturnAnswersIt) {
    ASSERT_TRUE(activate(w));
    w->SearchBox->setText(QStringLiteral("G"));
    w->Search->click();
    ASSERT_TRUE(results.isVisible());
    for (const char *typed : {"", "X"}) {
        SCOPED_TRACE(typed);
        bool seen = false, answered = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            EXPECT_EQ(box->parentWidget(), &results);
            EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            answered = !box->isVisible();
        });
        w->SearchBox->setText(QString::fromLatin1(typed));
        w->Search->click();  // returns once the box is answered
        EXPECT_TRUE(seen);
        EXPECT_TRUE(answered);
    }
    // With the results window closed, boxes belong to the main window again.
    results.hide();
    bool mainOwned = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        mainOwned = box->parentWidget() == w && !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->accept();
    });
    w->SearchBox->clear();
    w->Search->click();
    EXPECT_TRUE(mainOwned);
}

// ---- The main window's Tab order and focus marks ----------------------------------------------

class MainWindowKeys : public WindowTest<> {
protected:
    // The controls that Tab stops at, in chain order from `first` round to it again.
    QList<QWidget *> tabStops(QWidget *first) const {
        QList<QWidget *> stops;
        QWidget *next = first;
        do {
            const bool ours =
                next->parentWidget() == w->ClientArea || next->parentWidget() == w->ToolbarPanel;
            if (ours && (next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(w))
                stops.append(next);
            next = next->nextInFocusChain();
        } while (next != first && stops.size() < 200);
        return stops;
    }
};

TEST_F(MainWindowKeys, TabFollowsTheReadingOrder) {
    const QList<std::pair<QWidget *, const char *>> expected{
        {w->trackbar1, "trigger"},
        {w->StartCheck, "event tick box"},
        {w->ProgramStartTime, "event start time"},
        {w->ProgramStartDate, "event start date"},
        {w->ProgramEndTime, "event finish time"},
        {w->ProgramEndDate, "event finish date"},
        {w->NewBtn, "new file"},
        {w->EditRecFilename2, "record path"},
        {w->ReadyBtn, "Record"},
        {w->StartInput, "Monitor Input"},
        {w->PauseBtn, "Pause"},
        {w->StopBtn, "Close"},
        {w->StampBtn, "Stamp Log"},
        {w->StampTxt, "stamp text"},
        {w->Search, "Search"},
        {w->SearchType, "search type"},
        {w->SearchBox, "search box"},
        {w->EditDecay, "decay"},
        {w->VolAdjust, "volume"},
        {w->btnfile, "open file"},
        {w->EditPlayFilename, "playback path"},
        {w->PlaySlider, "play position"},
        {w->btnback, "rewind"},
        {w->btnplay, "Play"},
        {w->btnforw, "forward"},
        {w->BtnPause, "playback Pause"},
        {w->BtnStop, "Stop"},
        {w->LogWin, "log list"},
        {w->BitBtn1, "Exit"},
    };
    auto nameOf = [&](QWidget *x) -> std::string {
        for (const auto &[widget, name] : expected)
            if (widget == x)
                return name;
        return "unexpected " + std::string(x->metaObject()->className());
    };
    std::vector<std::string> want, got;
    for (const auto &e : expected)
        want.push_back(e.second);
    for (QWidget *x : tabStops(w->trackbar1))
        got.push_back(nameOf(x));
    EXPECT_EQ(got, want);

    // The keyboard goes the same way, and round from Exit to the trigger.
    ASSERT_TRUE(activate(w));
    w->ReadyBtn->setFocus();
    press(w, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), w->StartInput);
    w->BitBtn1->setFocus();
    press(w, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), w->trackbar1);
}

TEST_F(MainWindowKeys, TheControlsOnBlackShowTheFocus) {
    ASSERT_TRUE(activate(w));
    auto *mark = w->findChild<FocusMark *>();
    ASSERT_NE(mark, nullptr);
    for (QWidget *control :
         {static_cast<QWidget *>(w->StartCheck), static_cast<QWidget *>(w->EditRecFilename2),
          static_cast<QWidget *>(w->StampTxt), static_cast<QWidget *>(w->SearchType),
          static_cast<QWidget *>(w->SearchBox), static_cast<QWidget *>(w->EditDecay),
          static_cast<QWidget *>(w->EditPlayFilename), static_cast<QWidget *>(w->LogWin)}) {
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(mark->markedControl(), control);
        EXPECT_TRUE(mark->isVisible());
        EXPECT_EQ(mark->geometry(), control->geometry());
    }
    // Drawn: the log list's black corner turns white while it has the focus.
    const QPoint corner = w->LogWin->geometry().topLeft() + QPoint(0, 20);
    w->LogWin->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w->ClientArea->grab().toImage().pixelColor(corner), QColor(Qt::white));
    w->ReadyBtn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(mark->markedControl(), nullptr);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(w->ClientArea->grab().toImage().pixelColor(corner), QColor(Qt::black));
}

// ---- After a search the menu's shortcuts work -------------------------------------------------

TEST_F(MainWindowKeys, AfterASearchCtrlAOpensAFileWhileTypingItSelects) {
    TPrefixFrm results(&f.dialogs);
    w->PrefixFrm = &results;
    results.Form1 = w;
    QFile list(QStringLiteral("prefix.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("G England\n");
    list.close();
    w->CreatePrefixFileToLoad();
    ASSERT_TRUE(activate(w));

    struct Way {
        const char *name;
        std::function<void()> search;
    };
    const QList<Way> ways{
        {"Search button, found",
         [&] {
             w->SearchBox->setText(QStringLiteral("G"));
             w->Search->click();
         }},
        {"Enter, found",
         [&] {
             w->SearchBox->setFocus();
             QTest::keyClicks(w->SearchBox, QStringLiteral("g"));
             QTest::keyClick(w->SearchBox, Qt::Key_Return);
         }},
        {"Search button, no match",
         [&] {
             w->SearchBox->setText(QStringLiteral("Q"));
             w->Search->click();
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // While typing, Ctrl+A selects the text in the box.
        w->SearchBox->setFocus();
        w->SearchBox->setText(QStringLiteral("VK"));
        const qsizetype dialogsBefore = f.dialogs.fileDialogs.size();
        QTest::keyClick(w->SearchBox, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(w->SearchBox->selectedText(), QStringLiteral("VK"));
        EXPECT_EQ(f.dialogs.fileDialogs.size(), dialogsBefore);

        way.search();
        results.hide();
        ASSERT_TRUE(activate(w));
        EXPECT_EQ(w->focusWidget(), w->Search);
        press(w, Qt::Key_A, Qt::ControlModifier);  // Open Audio file
        EXPECT_EQ(f.dialogs.fileDialogs.size(), dialogsBefore + 1);
    }
}

}  // namespace
