// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's list view against a list widget set up as the log window is: the same
// steps (rows added and cleared, rows selected by program, keyboard and mouse, scrolling)
// leave both with the same rows, current row, selection, scroll position and row rectangles,
// and emit the same current-row changes. Then the real window: a right click selects the row
// under the mouse before the context menu opens.
#include "app/Controls.h"
#include "log/ui/LogListView.h"
#include "support/FormFixture.h"

#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString row(int i) {
    return QStringLiteral("16/12/2026, 01:00:%1,  0:%1.000,  0:%1.500,   0:00.500")
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

QStringList rows(int from, int count) {
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << (i % 7 == 0 ? QStringLiteral("Activity: stamp %1 \u20AC").arg(i) : row(i));
    return out;
}

// What a step leaves in a list, and what it said on the way.
struct State {
    int count = 0;
    int current = -1;
    QList<int> selected;
    QStringList texts;
    int scroll = 0;
    QRect currentRect;
    QList<int> rowChanges;
    bool operator==(const State &) const = default;
};

std::ostream &operator<<(std::ostream &os, const State &s) {
    os << "count " << s.count << ", current " << s.current << ", selected [";
    for (int r : s.selected)
        os << r << ' ';
    os << "], scroll " << s.scroll << ", rect " << s.currentRect.y() << ", changes [";
    for (int r : s.rowChanges)
        os << r << ' ';
    return os << ']';
}

template <typename List>
void setUp(List &list) {
    // As the window builds its log list.
    list.setFrameShape(QFrame::NoFrame);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setUniformItemSizes(true);
    list.setItemDelegate(new FixedRowDelegate(12, &list));
    list.resize(270, 98);
    list.show();
}

template <typename List>
State stateOf(List &list, QList<int> &changes) {
    State s;
    s.count = list.count();
    s.current = list.currentRow();
    for (const auto &item : list.selectedItems())
        s.selected << list.row(item);
    for (int i = 0; i < list.count(); ++i)
        s.texts << list.item(i)->text();
    s.scroll = list.verticalScrollBar()->value();
    if (s.current >= 0)
        s.currentRect = list.visualItemRect(list.item(s.current));
    s.rowChanges = changes;
    changes.clear();
    return s;
}

struct Step {
    const char *what;
    // Applied to both lists; the list widget's and the view's calls are spelled the same.
    std::function<void(QListWidget &)> onWidget;
    std::function<void(LogListView &)> onView;
};

#define STEP(what, body)                                                       \
    Step {                                                                     \
        what, [](QListWidget &list) { body; }, [](LogListView &list) { body; } \
    }

template <typename List>
void clickRow(List &list, int n) {
    const QPoint at = list.visualItemRect(list.item(n)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST(LogListView, BehavesAsTheListWidgetItReplaces) {
    QListWidget widget;
    LogListView view;
    setUp(widget);
    setUp(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<int> widgetChanges, viewChanges;
    QObject::connect(&widget, &QListWidget::currentRowChanged, [&](int r) { widgetChanges << r; });
    QObject::connect(&view, &LogListView::currentRowChanged, [&](int r) { viewChanges << r; });

    const Step steps[] = {
        STEP("nothing yet", (void)list),
        STEP("one row", list.addItem(QStringLiteral("No log associated with this file"))),
        STEP("select it", list.setCurrentRow(0)),
        STEP("clear", list.clear()),
        STEP("a log", list.addItems(rows(0, 40))),
        STEP("select a row out of sight", list.setCurrentRow(30)),
        STEP("scroll to it", list.scrollToItem(list.item(30))),
        STEP("select the first", list.setCurrentItem(list.item(0))),
        STEP("scroll to it", list.scrollToItem(list.item(0))),
        STEP("rows appended", list.addItems(rows(40, 5))),
        STEP("select the last and scroll", list.setCurrentRow(44); list.scrollToItem(list.item(44))),
        STEP("select none", list.setCurrentRow(-1)),
        STEP("select again", list.setCurrentRow(3)),
        STEP("selection cleared", list.clearSelection()),
        STEP("down key", QTest::keyClick(&list, Qt::Key_Down)),
        STEP("page down", QTest::keyClick(&list, Qt::Key_PageDown)),
        STEP("end key", QTest::keyClick(&list, Qt::Key_End)),
        STEP("home key", QTest::keyClick(&list, Qt::Key_Home)),
        STEP("click the third row", clickRow(list, 2)),
        STEP("click under the last row",
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 97))),
        STEP("reloaded while a row is selected", list.setCurrentRow(5); list.clear();
             list.addItems(rows(0, 46)); list.setCurrentRow(45); list.scrollToItem(list.item(45))),
        STEP("cleared", list.clear()),
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.onWidget(widget);
        step.onView(view);
        QApplication::processEvents();
        const State expected = stateOf(widget, widgetChanges);
        EXPECT_EQ(stateOf(view, viewChanges), expected);
    }
}

TEST(LogListView, ItemsOutsideTheRowsAreNull) {
    LogListView view;
    view.addItems(rows(0, 3));
    EXPECT_TRUE(view.item(2));
    EXPECT_FALSE(view.item(3));
    EXPECT_FALSE(view.item(-1));
    EXPECT_EQ(view.row(view.item(3)), -1);
    EXPECT_FALSE(view.itemAt(QPoint(5, 500)));
    EXPECT_TRUE(view.selectedItems().isEmpty());
    view.setCurrentRow(1);
    EXPECT_TRUE(view.item(1)->isSelected());
    EXPECT_FALSE(view.item(0)->isSelected());
    EXPECT_EQ(view.currentItem(), view.item(1));
}

// The model tells its users (the calls for F3, the timeline) of every change.
TEST(LogListView, EveryChangeOfTheRowsIsSignalled) {
    LogListView view;
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
    view.addItem(QStringLiteral("a"));
    view.addItems(QStringList{QStringLiteral("b"), QStringLiteral("c")});
    view.addItems(QStringList{});
    EXPECT_EQ(inserted.size(), 2);
    view.clear();
    view.setLines(LogLines::fromStrings({QStringLiteral("d")}));
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 0)).toString(), QStringLiteral("d"));
}

class LogListWindow : public WindowTest<> {};

TEST_F(LogListWindow, ARightClickSelectsTheRowUnderTheMouseForTheContextMenu) {
    w->LogWin->addItems(rows(0, 20));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->LogWin->setCurrentRow(0);
    const QPoint at = w->LogWin->visualItemRect(w->LogWin->item(4)).center();
    // The menu pops up without blocking; it is closed again as soon as it shows.
    bool shown = false;
    QObject::connect(w->LogWinMenu, &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, w->LogWinMenu, &QMenu::close);
    });
    emit w->LogWin->customContextMenuRequested(at);
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->LogWin->currentRow(), 4);
    ASSERT_EQ(w->LogWin->selectedItems().size(), 1);
    EXPECT_EQ(w->LogWin->row(w->LogWin->selectedItems().first()), 4);
}
