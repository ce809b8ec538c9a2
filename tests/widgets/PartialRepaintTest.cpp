// SPDX-License-Identifier: GPL-3.0-or-later
// The displays repaint only what a change touches: what the window holds after a run of
// changes, each painted as the display asked (a part of it, or nothing), is pixel for pixel
// what a fresh display shows when painted whole at the last value. The window's picture is
// read back from its backing store (the offscreen platform's grab), not painted anew.
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVector>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Counts the paint events of a widget and the area they asked for.
class PaintCounter : public QObject {
public:
    int paints = 0;
    qint64 area = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// A display in a window of its own, at its designed size.
template <typename W>
class Shown {
public:
    explicit Shown(QSize size) {
        display = new W(&window);
        display->setGeometry(QRect(QPoint(4, 4), size));
        window.resize(size + QSize(8, 8));
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        settle();
        display->installEventFilter(&counter);
    }
    // Delivers the pending repaints, as the event loop does.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The display's pixels as the window holds them.
    QImage held() const {
        const QPixmap all = window.screen()->grabWindow(window.winId());
        return all.toImage().copy(display->geometry()).convertToFormat(QImage::Format_RGB32);
    }
    QWidget window;
    W *display;
    PaintCounter counter;
    bool exposed = false;
};

// The display painted whole, fresh.
template <typename W>
QImage whole(const std::function<void(W &)> &set, QSize size) {
    W fresh;
    fresh.resize(size);
    set(fresh);
    return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QVector<float> wave(int n, double amplitude, double phase) {
    QVector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = float(amplitude * std::sin(i * 0.21 + phase));
    return v;
}

TEST(PartialRepaint, MeterShowsEachLevelAsAWholePaintWould) {
    const QSize size(117, 59);
    Shown<TMMMeter> s(size);
    ASSERT_TRUE(s.exposed);
    // Up and down the scale, into the red, under the left end, and back: every step moves
    // the needle's tip by more than half a pixel.
    for (double db : {-60.0, -45.3, -12.0, 3.7, 10.0, 20.0, -59.0, -80.0, -30.25, -29.0, 0.0}) {
        s.display->setLevelDb(db);
        Shown<TMMMeter>::settle();
        EXPECT_EQ(s.held(), whole<TMMMeter>([db](TMMMeter &m) { m.setLevelDb(db); }, size)) << db;
    }
    EXPECT_LT(s.counter.area, qint64(11) * size.width() * size.height()) << "the needle, not the face";
}

TEST(PartialRepaint, LevelBarShowsEachValueAsAWholePaintWould) {
    const QSize size(33, 191);
    Shown<TMMLevel> s(size);
    ASSERT_TRUE(s.exposed);
    for (int v : {0, 1, 2, 50, 49, 100, 99, 3, 0, 77}) {
        s.display->setValue(v);
        Shown<TMMLevel>::settle();
        EXPECT_EQ(s.held(), whole<TMMLevel>([v](TMMLevel &l) { l.setValue(v); }, size)) << v;
    }
}

TEST(PartialRepaint, OscilloscopeShowsEachTraceAsAWholePaintWould) {
    const QSize size(192, 59);
    Shown<TMMOscope> s(size);
    ASSERT_TRUE(s.exposed);
    const int n = s.display->innerWidth();
    QVector<float> partly = wave(n, 0.5, 0.0);
    for (int i = 60; i < 90; ++i)
        partly[i] = 0.9f;
    const QVector<QVector<float>> traces{
        wave(n, 0.3, 0.0), wave(n, 0.3, 0.0),     wave(n, 1.0, 1.0),       partly,
        QVector<float>(),  wave(n / 3, 0.7, 2.0), QVector<float>(n, 0.0f), wave(n, 2.0, 0.5)};
    for (qsizetype i = 0; i < traces.size(); ++i) {
        const QVector<float> trace = traces[i];
        s.display->setTrace(trace);
        Shown<TMMOscope>::settle();
        EXPECT_EQ(s.held(), whole<TMMOscope>([trace](TMMOscope &o) { o.setTrace(trace); }, size)) << i;
    }
}

TEST(PartialRepaint, LedDigitShowsEachValueAsAWholePaintWould) {
    Shown<TMMLEDDigit> s(QSize(13, 20));
    ASSERT_TRUE(s.exposed);
    for (int v : {8, 1, 0, 7, 7, 9}) {
        s.display->setValue(v);
        Shown<TMMLEDDigit>::settle();
        EXPECT_EQ(s.held(), whole<TMMLEDDigit>([v](TMMLEDDigit &d) { d.setValue(v); }, QSize(13, 20))) << v;
    }
}

// A change that moves no pixel asks for no paint at all.
TEST(PartialRepaint, ChangesThatMoveNoPixelPaintNothing) {
    Shown<TMMMeter> meter(QSize(117, 59));
    Shown<TMMLevel> bar(QSize(33, 191));
    Shown<TMMOscope> scope(QSize(192, 59));
    Shown<TMMLEDDigit> digit(QSize(13, 20));
    ASSERT_TRUE(meter.exposed && bar.exposed && scope.exposed && digit.exposed);
    meter.display->setLevelDb(-75.0);
    bar.display->setValue(50);
    scope.display->setTrace(QVector<float>(scope.display->innerWidth(), 0.5f));
    digit.display->setValue(4);
    Shown<TMMMeter>::settle();
    const int before[] = {meter.counter.paints, bar.counter.paints, scope.counter.paints,
                          digit.counter.paints};

    meter.display->setLevelDb(-90.0);  // all under the left end
    meter.display->setLevelDb(-60.0);
    meter.display->setLevelDb(-59.99);  // the tip moves by a hundredth of a pixel
    bar.display->setValue(51);          // 50 and 51 light the same 48 spots of 95
    bar.display->setValue(50);
    // The same half-height in every column: the same trace, a slightly louder one, and one
    // of fewer samples spread over the width.
    scope.display->setTrace(QVector<float>(scope.display->innerWidth(), 0.5f));
    scope.display->setTrace(QVector<float>(scope.display->innerWidth(), -0.501f));
    scope.display->setTrace(QVector<float>(7, 0.5f));
    digit.display->setValue(4);
    Shown<TMMMeter>::settle();
    EXPECT_EQ(meter.counter.paints, before[0]);
    EXPECT_EQ(bar.counter.paints, before[1]);
    EXPECT_EQ(scope.counter.paints, before[2]);
    EXPECT_EQ(digit.counter.paints, before[3]);
}

}  // namespace
