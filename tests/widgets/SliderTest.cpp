// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMSlider.h"

#include "RenderImage.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The trigger slider as the window sets it up: vertical, 1..100, 31 x 191, thumb 27 x 8.
class TriggerSlider : public ::testing::Test {
protected:
    TMMSlider slider{Qt::Vertical};
    void SetUp() override
    {
        slider.resize(31, 191);
        // The range is set before the position because setPosition clamps to whatever range holds
        // at that moment.
        slider.setMinValue(1);
        slider.setMaxValue(100);
        slider.setPosition(10);
        slider.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test sends input to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    // Centre of the thumb: the maximum is at the top, 183 pixels of travel for 99 steps.
    QPoint thumbCentre() const
    {
        const int travel = 191 - 8;
        // Adding 49 before dividing by 99 rounds to the nearest pixel. At position 10 this gives
        // (9 * 183 + 49) / 99 = 17, so the top is at 166 and the centre, four pixels lower, at y =
        // 170.
        const int top = travel - ((slider.position() - 1) * travel + 49) / 99;
        return {15, top + 4};
    }
};

TEST_F(TriggerSlider, ChangedOnEveryProgramMoveButNoTracking)
{
    // The spies start after SetUp has run, so its own setPosition(10) is not counted.
    QSignalSpy changed(&slider, &TMMSlider::changed);
    QSignalSpy track(&slider, &TMMSlider::track);
    QSignalSpy end(&slider, &TMMSlider::trackEnd);
    slider.setPosition(42);
    slider.setPosition(42);  // no move, no signal
    slider.setPosition(500); // clamped
    slider.setPosition(-3);
    // Fatal, because the at() calls below need all three entries.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 42);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 100);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 1);
    EXPECT_EQ(track.count(), 0);
    EXPECT_EQ(end.count(), 0);
}

TEST_F(TriggerSlider, NarrowingTheRangeMovesThePositionIn)
{
    slider.setPosition(90);
    QSignalSpy changed(&slider, &TMMSlider::changed);
    slider.setMaxValue(50);
    EXPECT_EQ(slider.position(), 50);
    slider.setMinValue(70);  // above the maximum: the maximum follows
    EXPECT_EQ(slider.minValue(), 70);
    EXPECT_EQ(slider.maxValue(), 70);
    EXPECT_EQ(slider.position(), 70);
    // One signal for each call, 90 to 50 and then 50 to 70, even though the second call moves
    // minimum, maximum and position together.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 70);
}

TEST_F(TriggerSlider, DraggingTheThumbUpRaisesThePositionAndEndsOnRelease)
{
    QSignalSpy changed(&slider, &TMMSlider::changed);
    QSignalSpy track(&slider, &TMMSlider::track);
    QSignalSpy end(&slider, &TMMSlider::trackEnd);
    const QPoint grab = thumbCentre();
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    EXPECT_TRUE(slider.isDragging());
    EXPECT_EQ(slider.position(), 10) << "grabbing the thumb does not move it";
    QTest::mouseMove(&slider, grab - QPoint(0, 40));
    QTest::mouseMove(&slider, grab - QPoint(0, 80));
    EXPECT_EQ(end.count(), 0);
    // Released where the last move ended, so the release itself adds no travel.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, grab - QPoint(0, 80));
    EXPECT_FALSE(slider.isDragging());

    // 80 pixels of 183 over 99 steps: 43 steps up.
    EXPECT_EQ(slider.position(), 10 + 43);
    // Two moves must give at least two signals. The check is fatal because last() needs a
    // non-empty list.
    ASSERT_GE(track.count(), 2);
    EXPECT_EQ(track.last().at(0).toInt(), slider.position());
    EXPECT_EQ(changed.last().at(0).toInt(), slider.position());
    EXPECT_EQ(end.count(), 1);
}

TEST_F(TriggerSlider, DraggingPastTheEndsStopsAtTheRange)
{
    const QPoint grab = thumbCentre();
    QTest::mousePress(&slider, Qt::LeftButton, {}, grab);
    // Both targets lie outside the 191-pixel height; the drag goes on while the button is held,
    // and the position stops at the end of the range.
    QTest::mouseMove(&slider, QPoint(15, -50));
    EXPECT_EQ(slider.position(), 100);
    QTest::mouseMove(&slider, QPoint(15, 400));
    EXPECT_EQ(slider.position(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(15, 400));
    EXPECT_EQ(slider.position(), 1);
}

TEST_F(TriggerSlider, ClickOnTheGrooveBringsTheThumbThere)
{
    QSignalSpy end(&slider, &TMMSlider::trackEnd);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(15, 4));  // top end
    EXPECT_EQ(slider.position(), 100);
    // Centring the thumb on y = 95 puts its top at 91, which is 92 pixels above its lowest place:
    // 92 * 99 / 183 is about 50 steps over the minimum of 1. The tolerance of one leaves room for
    // rounding.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(15, 95));  // the middle
    EXPECT_NEAR(slider.position(), 51, 1);
    EXPECT_EQ(end.count(), 2);
}

TEST_F(TriggerSlider, KeysMoveAndTrackThenEndOnRelease)
{
    QSignalSpy track(&slider, &TMMSlider::track);
    QSignalSpy end(&slider, &TMMSlider::trackEnd);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(slider.position(), 11);
    QTest::keyClick(&slider, Qt::Key_Down);
    QTest::keyClick(&slider, Qt::Key_Down);
    EXPECT_EQ(slider.position(), 9);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    // A page is 9 steps in this range, from 9 to 18.
    EXPECT_EQ(slider.position(), 18);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.position(), 100);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(slider.position(), 100);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(slider.position(), 1);
    // Seven key clicks, counting the Up at the maximum: a key that cannot move the thumb still
    // gives track and trackEnd.
    EXPECT_EQ(track.count(), 7);
    EXPECT_EQ(end.count(), 7);
}

TEST_F(TriggerSlider, DisabledSliderIgnoresTheUser)
{
    slider.setEnabled(false);
    QSignalSpy changed(&slider, &TMMSlider::changed);
    // Either input would take an enabled slider to 100, so a position still at 10 shows that both
    // were ignored.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(15, 4));
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.position(), 10);
    EXPECT_EQ(changed.count(), 0);
    slider.setPosition(20);  // the program still can
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TriggerSlider, ThumbIsPaintedInItsColourAndGreyWhenDisabled)
{
    const QColor red(255, 0, 0);
    slider.setThumbColor(red);
    EXPECT_EQ(slider.thumbColor(), red);
    const QPoint c = thumbCentre();
    EXPECT_EQ(pixelAt(renderImage(slider), c.x(), c.y()), red);
    slider.setPosition(100);
    EXPECT_EQ(pixelAt(renderImage(slider), 15, 4), red);

    slider.setEnabled(false);
    EXPECT_NE(pixelAt(renderImage(slider), 15, 4), red);
    // Disabling changes only the painting; the colour that was set is kept.
    EXPECT_EQ(slider.thumbColor(), red);
}

// The play position: horizontal, 0 .. length in ms, thumb 7 x 15, minimum on the left.
TEST(PlaySlider, DragToTheRightEndReachesTheLength)
{
    TMMSlider slider(Qt::Horizontal);
    slider.resize(347, 17);
    slider.setMaxValue(61000);
    // The test sets no thumb size, so this is the default. The steps below rely on its width: 347
    // - 7 leaves 340 pixels of travel.
    EXPECT_EQ(slider.thumbSize(), QSize(7, 15));
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy track(&slider, &TMMSlider::track);
    QSignalSpy end(&slider, &TMMSlider::trackEnd);
    // x = 3 is the middle of the thumb at the left end, so the press moves nothing.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(slider.position(), 0);
    QTest::mouseMove(&slider, QPoint(3 + 170, 8));
    // 170 pixels is half the travel. One pixel is worth about 179 ms, so 200 allows an error of
    // one pixel.
    EXPECT_NEAR(slider.position(), 30500, 200);
    // This is 343 pixels from the grab point, three more than the travel, so the position has to
    // clamp to the length.
    QTest::mouseMove(&slider, QPoint(346, 8));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(346, 8));
    EXPECT_EQ(slider.position(), 61000);
    EXPECT_EQ(track.last().at(0).toInt(), 61000);
    EXPECT_EQ(end.count(), 1);
}

TEST(VolumeSlider, GrooveAndThumbSizesAreSettable)
{
    TMMSlider slider(Qt::Vertical);
    slider.resize(27, 49);
    slider.setMaxValue(255);
    slider.setThumbSize(QSize(22, 6));
    slider.setGrooveWidth(2);
    slider.setThumbColor(QColor(0, 0, 255));
    slider.setPosition(255);
    const QImage img = renderImage(slider);
    EXPECT_EQ(pixelAt(img, 13, 3), QColor(0, 0, 255));
    slider.setPosition(0);
    // With 49 - 6 = 43 pixels of travel, the thumb at the minimum covers rows 43 to 48, and row 45
    // falls inside it.
    EXPECT_EQ(pixelAt(renderImage(slider), 13, 45), QColor(0, 0, 255));
}

} // namespace
