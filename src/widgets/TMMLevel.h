// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Vertical level bar: the value 0..100 lights spots from the bottom, 1-pixel spots with
// 1-pixel gaps (95 spots at the designed 33 x 191 with its 1-pixel lowered bevel), lime lit
// spots, black unlit ones. It only paints; the value comes from the level model.
#include "widgets/DisplayColours.h"
#include <QColor>
#include <QWidget>

class TMMLevel : public QWidget {
    Q_OBJECT
public:
    explicit TMMLevel(QWidget *parent = nullptr);

    // 0..100; values outside are clamped.
    void setValue(int value);
    int value() const { return m_value; }

    void setBarColor(const QColor &c);
    QColor barColor() const { return m_bar; }
    void setInactiveColor(const QColor &c);
    QColor inactiveColor() const { return m_inactive; }

    // Spots the bar has at its current height.
    int spotCount() const;
    // Spots lit for the current value.
    int litSpots() const;

    QSize sizeHint() const override { return {33, 191}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The rows of spots from..to-1 (0 = the bottom one), gaps between them included.
    QRect spotRows(int from, int to) const;

    int m_value = 0;
    QColor m_bar = kLime;
    QColor m_inactive{0, 0, 0};
};
