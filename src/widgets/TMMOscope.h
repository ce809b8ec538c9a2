// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Oscilloscope in mirrored lines: each column draws a vertical line from the centre up and
// down by the magnitude of its sample, lime on black, in a lowered bevel. It only paints; the
// trace comes from TScopeTrace.
#include "widgets/DisplayColours.h"
#include <QColor>
#include <QVector>
#include <QWidget>

class TMMOscope : public QWidget {
    Q_OBJECT
public:
    explicit TMMOscope(QWidget *parent = nullptr);

    // Samples in -1..1, oldest first; spread over the inner width. Empty: a flat centre line.
    void setTrace(const QVector<float> &samples);
    const QVector<float> &trace() const { return m_trace; }

    void setForegroundColor(const QColor &c);
    QColor foregroundColor() const { return m_fg; }

    // Columns inside the bevel: how many samples a trace needs to fill the widget.
    int innerWidth() const;

    QSize sizeHint() const override { return {192, 59}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The half-heights of the columns for the trace at the current size.
    QVector<int> columns() const;

    QVector<float> m_trace;
    // The columns last asked to be drawn, for repainting only those that change; empty: all
    // of the widget is to be drawn again.
    QVector<int> m_shown;
    QColor m_fg = kLime;
};
