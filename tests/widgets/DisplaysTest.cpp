// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"

#include "RenderImage.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

const QColor kLime(0, 255, 0);
const QColor kBlack(0, 0, 0);

// --- Level bar at its designed size: 33 x 191 with a 1-pixel bevel, 95 spots.

class LevelBar : public ::testing::Test {
protected:
    TMMLevel bar;
    void SetUp() override { bar.resize(33, 191); }
    // Row of spot i counted from the bottom.
    static int spotRow(int i) { return 189 - 2 * i; }
};

TEST_F(LevelBar, Has95Spots)
{
    EXPECT_EQ(bar.spotCount(), 95);
}

TEST_F(LevelBar, AtRestEverythingIsBlackInsideALoweredBevel)
{
    const QImage img = renderImage(bar);
    for (int y = 1; y < 190; ++y)
        ASSERT_EQ(pixelAt(img, 16, y), kBlack) << y;
    EXPECT_EQ(pixelAt(img, 16, 0), QColor(128, 128, 128));  // shadow on top
    EXPECT_EQ(pixelAt(img, 16, 190), QColor(255, 255, 255)); // highlight below
}

// Each value the level model can produce lights exactly the step it came from.
TEST_F(LevelBar, ValueLightsItsStepsWithGapsBetween)
{
    for (int c = 0; c <= 95; ++c) {
        const int value = c == 0 ? 0 : int(std::nearbyint(c * 100.0 / 95.0));
        bar.setValue(value);
        ASSERT_EQ(bar.litSpots(), c) << "value " << value;
    }
    bar.setValue(51);  // step 48
    const QImage img = renderImage(bar);
    EXPECT_EQ(pixelAt(img, 16, spotRow(0)), kLime);
    EXPECT_EQ(pixelAt(img, 1, spotRow(47)), kLime);
    EXPECT_EQ(pixelAt(img, 31, spotRow(47)), kLime);
    EXPECT_EQ(pixelAt(img, 16, spotRow(47) - 1), kBlack);  // gap
    EXPECT_EQ(pixelAt(img, 16, spotRow(48)), kBlack);      // first unlit spot
    bar.setValue(100);
    EXPECT_EQ(pixelAt(renderImage(bar), 16, spotRow(94)), kLime);
}

TEST_F(LevelBar, ValueIsClamped)
{
    bar.setValue(250);
    EXPECT_EQ(bar.value(), 100);
    bar.setValue(-1);
    EXPECT_EQ(bar.value(), 0);
}

// --- Needle meter.

TEST(NeedleMeter, DeflectionSpansSensitivityToFullScale)
{
    TMMMeter m;
    EXPECT_EQ(m.scaleTicks(), 71);
    EXPECT_EQ(m.caption(), "dB Signal");
    m.setLevelDb(-60);
    EXPECT_DOUBLE_EQ(m.deflection(), 0.0);
    m.setLevelDb(-90);
    EXPECT_DOUBLE_EQ(m.deflection(), 0.0);
    m.setLevelDb(-30);  // one tick per dB, 70 ticks of sweep
    EXPECT_DOUBLE_EQ(m.deflection(), 30.0 / 70.0);
    m.setLevelDb(0);
    EXPECT_DOUBLE_EQ(m.deflection(), 60.0 / 70.0);
    m.setLevelDb(25);
    EXPECT_DOUBLE_EQ(m.deflection(), 1.0);
    m.setLevelDb(std::nan(""));
    EXPECT_DOUBLE_EQ(m.deflection(), 0.0);
}

// The needle is the only white thing on the face; find where it points.
int whitePixelsRightOfCentre(const QImage &img, int y)
{
    int n = 0;
    for (int x = img.width() / 2 + 4; x < img.width(); ++x)
        n += img.pixelColor(x, y).lightness() > 200 && img.pixelColor(x, y).red() > 200;
    return n;
}

TEST(NeedleMeter, PaintsBlackFaceLimeScaleAndTheNeedle)
{
    TMMMeter m;
    m.resize(117, 59);
    m.setLevelDb(-60);
    const QImage rest = renderImage(m);
    EXPECT_EQ(pixelAt(rest, 1, 1), kBlack);
    int lime = 0;
    for (int y = 0; y < rest.height(); ++y)
        for (int x = 0; x < rest.width(); ++x)
            lime += pixelAt(rest, x, y).green() > 200 && pixelAt(rest, x, y).red() < 60;
    EXPECT_GT(lime, 100) << "scale not drawn";

    const int y = int(m.pivot().y() - m.radius() * 0.5);
    EXPECT_EQ(whitePixelsRightOfCentre(rest, y), 0) << "needle at rest must lie left";
    m.setLevelDb(0);
    EXPECT_GT(whitePixelsRightOfCentre(renderImage(m), y), 0);
}

// Level changes repaint the meter only when the needle moves on screen, and the kept face
// follows changes of the scale and caption.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST(NeedleMeter, RepaintsWhenTheNeedleMovesAndRedrawsAChangedFace)
{
    TMMMeter m;
    m.resize(117, 59);
    m.setLevelDb(-30);
    m.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    m.installEventFilter(&counter);
    struct Case {
        double db;
        bool repaints;
    };
    for (const Case &c : {Case{-30.001, false}, Case{-29.0, true}, Case{-29.05, false}, Case{-60.0, true}}) {
        counter.paints = 0;
        m.setLevelDb(c.db);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repaints) << c.db;
        EXPECT_DOUBLE_EQ(m.levelDb(), c.db);
    }

    m.setCaption(QStringLiteral("VU"));
    m.setSensitivity(-40);
    TMMMeter fresh;
    fresh.resize(117, 59);
    fresh.setCaption(QStringLiteral("VU"));
    fresh.setSensitivity(-40);
    fresh.setLevelDb(-60.0);
    EXPECT_EQ(renderImage(m), renderImage(fresh));
}

// --- Oscilloscope.

TEST(Oscilloscope, FlatLineAtRestAndMirroredColumnsForATrace)
{
    TMMOscope o;
    o.resize(192, 59);
    ASSERT_EQ(o.innerWidth(), 190);
    const QImage rest = renderImage(o);
    const int cy = 1 + 57 / 2;
    EXPECT_EQ(pixelAt(rest, 50, cy), kLime);
    EXPECT_EQ(pixelAt(rest, 50, cy - 5), kBlack);
    EXPECT_EQ(pixelAt(rest, 50, cy + 5), kBlack);
    EXPECT_EQ(pixelAt(rest, 50, 0), QColor(128, 128, 128));

    QVector<float> trace(190, 0.0f);
    trace[49] = 0.5f;   // column 50 (inside the 1-pixel bevel)
    trace[99] = -1.0f;  // column 100: negative draws the same mirrored line
    o.setTrace(trace);
    const QImage img = renderImage(o);
    for (int dy : {-14, -7, 7, 14})
        EXPECT_EQ(pixelAt(img, 50, cy + dy), kLime) << dy;
    EXPECT_EQ(pixelAt(img, 50, cy - 20), kBlack);
    EXPECT_EQ(pixelAt(img, 100, 1), kLime);
    EXPECT_EQ(pixelAt(img, 100, 57), kLime);
    EXPECT_EQ(pixelAt(img, 150, cy - 3), kBlack);
}

} // namespace
