// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain slider: a groove and a coloured thumb. Vertical sliders have their maximum at the
// top. changed(int) follows every change of the position, by the user or the program;
// track(int) reports each move while the user drags the thumb with the mouse or moves it
// with the keyboard, trackEnd() the release. UI thread only.
#include <QColor>
#include <QSize>
#include <QWidget>

class TMMSlider : public QWidget {
    Q_OBJECT
public:
    explicit TMMSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }

    // The position is kept within [minValue, maxValue]; changing the range moves it in.
    void setMinValue(int v);
    int minValue() const { return m_min; }
    void setMaxValue(int v);
    int maxValue() const { return m_max; }
    void setPosition(int pos);
    int position() const { return m_position; }

    void setThumbColor(const QColor &c);
    QColor thumbColor() const { return m_thumbColor; }
    // Thumb size in pixels as width x height on screen.
    void setThumbSize(const QSize &s);
    QSize thumbSize() const { return m_thumbSize; }
    // Groove thickness in pixels across the slider.
    void setGrooveWidth(int px);
    int grooveWidth() const { return m_grooveWidth; }

    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void changed(int position);
    void track(int position);
    void trackEnd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRect thumbRect() const;
    int travelPixels() const;
    int positionAt(const QPoint &p) const;
    void userMove(int pos);

    Qt::Orientation m_orientation;
    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    QColor m_thumbColor;
    QSize m_thumbSize;
    int m_grooveWidth = 4;
    bool m_dragging = false;
    bool m_keyTracking = false;
    int m_grabOffset = 0;
};
