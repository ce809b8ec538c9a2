// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ui/TimelineForm.h"

#include "widgets/DisplayColours.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Paints the calls of a log as bars on a strip of clock time and turns a left click on a bar into
// a callback with that call's item number. The setters store their value and request a repaint.
// Painting, hit testing and the position queries work out their geometry afresh from barStrip()
// and the timeline, so a resize leaves nothing stale. They share kMinBarWidth and must go on doing
// so, or clicks would miss what is drawn. The form is just a window around the view.
const QColor kDimLime(0, 128, 0);
const QColor kHighlight(255, 255, 0);
constexpr int kMargin = 12;
constexpr int kTextRows = 34;  // hour text and call counts above the strip
constexpr int kStripHeight = 40;
}  // namespace

TTimelineView::TTimelineView(QWidget *parent) : QWidget(parent) {
    // paintEvent() does not fill the background; the black comes from this automatic fill with the
    // palette's Window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, kLime);
    setPalette(p);
    // The height is 34 + 40 + 24 + 16 = 114: the last 16 make room for the footer, whose baseline
    // lies 18 below the strip's bottom.
    setMinimumSize(480, kTextRows + kStripHeight + 2 * kMargin + 16);
    setToolTip(QStringLiteral("Click on a call to play it"));
}

void TTimelineView::setTimeline(const ActivityTimeline &timeline) {
    m_timeline = timeline;
    update();
}

void TTimelineView::setSelectedItem(int item) {
    m_selected = item;
    update();
}

QRect TTimelineView::barStrip() const {
    // At least one pixel wide, so that the time scale never gets a zero or negative width.
    return QRect(kMargin, kMargin + kTextRows, std::max(1, width() - 2 * kMargin), kStripHeight);
}

QPoint TTimelineView::barCentre(int item) const {
    const QRect strip = barStrip();
    for (const TimelineBar &b : m_timeline.bars())
        if (b.item == item) {
            const double x0 = m_timeline.xOf(b.begin, strip.width());
            // Widened as in paintEvent(): a bar from 100 to 100.4 ends at 103, and its centre is
            // at 101.
            const double x1 = std::max(m_timeline.xOf(b.end, strip.width()), x0 + kMinBarWidth);
            return QPoint(strip.left() + int((x0 + x1) / 2), strip.center().y());
        }
    return QPoint(-1, -1);
}

QFont TTimelineView::markFont() const {
    QFont small = font();
    // pointSizeF() is -1 for a font sized in pixels; the floor of 6 covers that as well as very
    // small fonts.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    return small;
}

QVector<TTimelineView::MarkText> TTimelineView::markTexts() const {
    QVector<MarkText> texts;
    const QRect strip = barStrip();
    const QFontMetrics metrics(markFont());
    const QVector<TimelineHour> &hours = m_timeline.hours();
    const auto place = [&](int x, int baseline, const QString &text) {
        const int w = metrics.horizontalAdvance(text);
        int left = x + 2;
        // In a view 480 wide, a text of 30 at mark 468 would end at 500, past 478, so it starts at
        // 436 instead.
        if (left + w > width() - 2)
            left = x - 2 - w;  // the last mark stands at the right edge
        left = std::max(0, left);
        texts.append({text, QRect(left, baseline - metrics.ascent(), w, metrics.height()), baseline});
    };
    // One step more than there are hours: three hours give four marks, the last at the span's end
    // with a time but no call count. Without hours there are no marks.
    for (int i = 0; i <= hours.size() && !hours.isEmpty(); ++i) {
        const QDateTime at = i < hours.size() ? hours[i].hour : m_timeline.spanEnd();
        const int x = strip.left() + int(m_timeline.xOf(at, strip.width()));
        place(x, kMargin + 12, at.time().toString(QStringLiteral("HH:mm")));
        if (i < hours.size())
            place(x, kMargin + 27,
                  hours[i].calls == 1 ? QStringLiteral("1 call")
                                      : QStringLiteral("%1 calls").arg(hours[i].calls));
    }
    return texts;
}

QVector<QRect> TTimelineView::markTextRects() const {
    QVector<QRect> rects;
    for (const MarkText &t : markTexts())
        rects.append(t.rect);
    return rects;
}

void TTimelineView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect strip = barStrip();
    p.setPen(kDimLime);
    // An outline one pixel wide is drawn one pixel beyond the rectangle's size, so it is shrunk to
    // stay within the strip.
    p.drawRect(strip.adjusted(0, 0, -1, -1));
    p.setFont(markFont());
    const QVector<TimelineHour> &hours = m_timeline.hours();
    p.setPen(kDimLime);
    // Must step through the same marks as markTexts(), or lines and texts would part.
    for (int i = 0; i <= hours.size() && !hours.isEmpty(); ++i) {
        const QDateTime at = i < hours.size() ? hours[i].hour : m_timeline.spanEnd();
        const int x = strip.left() + int(m_timeline.xOf(at, strip.width()));
        p.drawLine(x, strip.top() - 4, x, strip.bottom() + 4);
    }
    p.setPen(kLime);
    for (const MarkText &t : markTexts())
        p.drawText(QPoint(t.rect.left(), t.baseline), t.text);
    const QVector<TimelineBar> &bars = m_timeline.bars();
    for (const TimelineBar &b : bars) {
        const double x0 = m_timeline.xOf(b.begin, strip.width());
        const double x1 = std::max(m_timeline.xOf(b.end, strip.width()), x0 + kMinBarWidth);
        const QRectF r(strip.left() + x0, strip.top() + 4, x1 - x0, strip.height() - 8);
        // The selection is matched by log item, not by bar index; an item without a bar highlights
        // nothing.
        p.fillRect(r, b.item == m_selected ? kHighlight : kLime);
    }
    p.setPen(kLime);
    QString footer;
    if (bars.isEmpty())
        footer = QStringLiteral("No calls in the log");
    else
        footer = QStringLiteral("%1 calls from %2 to %3")
                     .arg(bars.size())
                     .arg(m_timeline.spanStart().toString(QStringLiteral("dd MMM yyyy HH:mm")),
                          m_timeline.spanEnd().toString(QStringLiteral("dd MMM yyyy HH:mm")));
    if (m_timeline.unplaced() > 0)
        footer += QStringLiteral(" (%1 without a readable date)").arg(m_timeline.unplaced());
    p.drawText(QPoint(kMargin, strip.bottom() + 18), footer);
}

void TTimelineView::mousePressEvent(QMouseEvent *event) {
    const QRect strip = barStrip();
    const QPoint at = event->position().toPoint();
    // The strip's full height accepts clicks, including the 4 pixels above and below the bars.
    if (event->button() != Qt::LeftButton || at.y() < strip.top() || at.y() > strip.bottom())
        return;
    // Bar positions count from the strip's left edge, so the margin is taken off first.
    const int i = m_timeline.barAt(at.x() - strip.left(), strip.width(), kMinBarWidth);
    // Calling an empty std::function would throw, so a view without a handler ignores the click.
    if (i >= 0 && onBarClicked)
        onBarClicked(m_timeline.bars()[i].item);
}

// Qt::Window makes this a window of its own even with a parent, which still owns it.
TTimelineForm::TTimelineForm(QWidget *parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Activity Timeline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    View = new TTimelineView(this);
    layout->addWidget(View);
    resize(720, View->minimumHeight());
}
