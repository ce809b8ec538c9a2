// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMLEDDigit.h"

#include "RenderImage.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QColor kLime(0, 255, 0);
const QColor kTeal(0, 128, 128);
const QColor kBlack(0, 0, 0);

// A field of two digits wired as the window wires them.
struct Field {
    TMMLEDDigit units;
    TMMLEDDigit tens;
    explicit Field(int tensMax)
    {
        tens.setMaxValue(tensMax);
        units.setConnect(&tens);
        units.setCascadeValues(true);
    }
};

struct CascadeCase {
    int tensMax;
    int value;
    int units;
    int tens;
};

void PrintTo(const CascadeCase &c, std::ostream *os) { *os << "max" << c.tensMax << "_value" << c.value; }

class LEDCascadeTest : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(LEDCascadeTest, UnitsDigitSplitsTheValue)
{
    const CascadeCase c = GetParam();
    Field f(c.tensMax);
    f.units.setValue(c.value);
    EXPECT_EQ(f.units.value(), c.units);
    EXPECT_EQ(f.tens.value(), c.tens);
}

INSTANTIATE_TEST_SUITE_P(
    LED, LEDCascadeTest,
    ::testing::Values(CascadeCase{5, 57, 7, 5}, CascadeCase{5, 0, 0, 0}, CascadeCase{5, 9, 9, 0},
                      CascadeCase{5, 10, 0, 1}, CascadeCase{5, 59, 9, 5},
                      CascadeCase{5, 60, 0, 5},   // tens of minutes stop at 5
                      CascadeCase{5, 99, 9, 5}, CascadeCase{9, 99, 9, 9},  // hours: 0-9
                      CascadeCase{9, 123, 3, 9}, CascadeCase{5, -4, 0, 0}),
    [](const auto &info) {
        return "max" + std::to_string(info.param.tensMax) + "_" +
               (info.param.value < 0 ? "minus" + std::to_string(-info.param.value)
                                     : std::to_string(info.param.value));
    });

TEST(LEDDigit, WithoutCascadeTheValueIsClamped)
{
    TMMLEDDigit d;
    d.setMaxValue(5);
    d.setValue(8);
    EXPECT_EQ(d.value(), 5);
    d.setValue(-1);
    EXPECT_EQ(d.value(), 0);
    d.setValue(3);
    d.setMaxValue(2);  // a narrower range pulls the shown digit in
    EXPECT_EQ(d.value(), 2);
}

TEST(LEDDigit, CascadeOffOrUnconnectedKeepsTheTensDigit)
{
    Field f(5);
    f.units.setCascadeValues(false);
    f.units.setValue(57);
    EXPECT_EQ(f.units.value(), 9);
    EXPECT_EQ(f.tens.value(), 0);

    TMMLEDDigit alone;
    alone.setCascadeValues(true);
    alone.setValue(57);
    EXPECT_EQ(alone.value(), 9);
}

TEST(LEDDigit, SizeIs13By20)
{
    TMMLEDDigit d;
    EXPECT_EQ(d.size(), QSize(13, 20));
    EXPECT_EQ(d.litColor(), kLime);
    EXPECT_EQ(d.unlitColor(), kTeal);
}

// Pixels in the middle of segments a (top), d (bottom), g (middle) and b (upper right).
TEST(LEDDigit, PaintsLitAndUnlitSegmentsOnBlack)
{
    TMMLEDDigit d;
    d.setValue(7);  // a, b, c lit; d, e, f, g unlit
    const QImage img = renderImage(d);
    EXPECT_EQ(pixelAt(img, 0, 0), kBlack);
    EXPECT_EQ(pixelAt(img, 6, 1), kLime);    // a
    EXPECT_EQ(pixelAt(img, 11, 5), kLime);   // b
    EXPECT_EQ(pixelAt(img, 11, 14), kLime);  // c
    EXPECT_EQ(pixelAt(img, 6, 18), kTeal);   // d
    EXPECT_EQ(pixelAt(img, 6, 10), kTeal);   // g
    EXPECT_EQ(pixelAt(img, 2, 5), kTeal);    // f

    d.setValue(8);
    const QImage eight = renderImage(d);
    EXPECT_EQ(pixelAt(eight, 6, 18), kLime);
    EXPECT_EQ(pixelAt(eight, 6, 10), kLime);
    EXPECT_EQ(pixelAt(eight, 2, 5), kLime);
}

// On a panel, as in the window: the colon overlaps the edges of the digits on both sides and
// must hide none of their segments, above or below them.
TEST(LEDDigit, ColonDrawsTwoDotsOnlyAndHidesNoNeighbour)
{
    for (bool colonOnTop : {false, true}) {
        QWidget panel;
        panel.resize(40, 20);
        panel.setAutoFillBackground(true);
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, Qt::black);
        panel.setPalette(pal);
        TMMLEDDigit left(&panel), colon(&panel), right(&panel);
        left.move(0, 0);
        colon.move(10, 0);
        right.move(20, 0);
        colon.setColon(true);
        left.setValue(8);
        right.setValue(8);
        if (colonOnTop)
            colon.raise();
        else
            colon.lower();
        const QImage img = renderImage(panel);
        EXPECT_EQ(pixelAt(img, 16, 6), kLime) << colonOnTop;
        EXPECT_EQ(pixelAt(img, 16, 13), kLime) << colonOnTop;
        EXPECT_EQ(pixelAt(img, 11, 5), kLime) << "b of the left digit";
        EXPECT_EQ(pixelAt(img, 22, 5), kLime) << "f of the right digit";
        for (int y = 0; y < 20; ++y)
            for (int x = 13; x < 20; ++x)
                ASSERT_NE(pixelAt(img, x, y), kTeal) << x << "," << y;
    }
}

} // namespace
