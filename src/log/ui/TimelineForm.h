// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The activity timeline window: the calls of the open recording's log drawn along the wall
// clock as bars, with a mark and the number of calls at every hour; the selected call is
// highlighted, and a click on a bar asks for that call to be played.
#include "log/ActivityTimeline.h"

#include <QFont>
#include <QRect>
#include <QVector>
#include <QWidget>
#include <functional>

class TTimelineView : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget *parent = nullptr);
    void setTimeline(const ActivityTimeline &timeline);
    void setSelectedItem(int item);
    const ActivityTimeline &timeline() const { return m_timeline; }
    int selectedItem() const { return m_selected; }
    // The strip the bars are drawn in, in the view's coordinates.
    QRect barStrip() const;
    // The point at the middle of the bar of log window item `item`; (-1, -1) when it has none.
    QPoint barCentre(int item) const;
    static constexpr int kMinBarWidth = 3;
    // Where the texts of the hour marks (the time, and the call count of each full hour) are
    // drawn, in the view's coordinates, mark by mark. A text that would pass the right edge
    // is drawn to the left of its mark.
    QVector<QRect> markTextRects() const;

    std::function<void(int item)> onBarClicked;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct MarkText {
        QString text;
        QRect rect;    // its bounding box
        int baseline;  // where it is drawn
    };
    QFont markFont() const;
    QVector<MarkText> markTexts() const;

    ActivityTimeline m_timeline;
    int m_selected = -1;
};

class TTimelineForm : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineForm(QWidget *parent = nullptr);
    TTimelineView *View;
};
