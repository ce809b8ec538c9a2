// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMOscope.h"
#include "widgets/TMMBevel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Turns a trace into one half-height per pixel column and draws each as a line mirrored about the
// centre. setTrace compares the new columns with those in m_shown and asks for a repaint of just
// the span that differs; paintEvent draws from m_shown, not from the trace itself. A resize
// empties m_shown, so the next paint or trace computes it again for the new width.
TMMOscope::TMMOscope(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TMMOscope::setTrace(const QVector<float> &samples)
{
    m_trace = samples;
    QVector<int> now = columns();
    if (m_shown.size() != now.size()) {
        m_shown = std::move(now);
        update();
        return;
    }
    // Only the columns whose line changes, from the first to the last of them, as high as
    // the longest line among them before or after.
    int first = -1, last = -1, tallest = 0;
    for (int x = 0; x < now.size(); ++x) {
        if (now[x] == m_shown[x])
            continue;
        if (first < 0)
            first = x;
        last = x;
        // The old height counts as well as the new, or the ends of a shrinking line would stay on
        // screen.
        tallest = std::max({tallest, now[x], m_shown[x]});
    }
    if (first < 0)
        return;
    m_shown = std::move(now);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int cy = inner.top() + inner.height() / 2;
    update(inner.left() + first, cy - tallest, last - first + 1, 2 * tallest + 1);
}

void TMMOscope::setForegroundColor(const QColor &c)
{
    m_fg = c;
    update();
}

void TMMOscope::resizeEvent(QResizeEvent *event)
{
    m_shown.clear();
    QWidget::resizeEvent(event);
}

QVector<int> TMMOscope::columns() const
{
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (inner.width() <= 0 || inner.height() <= 0)
        return {};
    // At 59 pixels high the inner height is 57 and half is 28, so a full line covers 2 * 28 + 1 =
    // 57 rows.
    const int half = std::max((inner.height() - 1) / 2, 0);
    const qsizetype n = m_trace.size();
    QVector<int> out(inner.width(), 0);
    // Each column takes a single sample, without averaging: 380 samples over 190 columns give
    // column 5 sample 10.
    for (int x = 0; x < inner.width(); ++x) {
        float s = 0.0f;
        if (n > 0)
            s = m_trace[std::min<qsizetype>(qsizetype(x) * n / inner.width(), n - 1)];
        out[x] = int(std::lround(std::min(std::fabs(s), 1.0f) * half));
    }
    return out;
}

int TMMOscope::innerWidth() const { return std::max(width() - 2, 0); }

void TMMOscope::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = rect();
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const QRect dirty = event->rect();
    if (!inner.contains(dirty))
        drawLoweredPanel(p, r);
    else
        p.fillRect(dirty, Qt::black);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    // After a resize m_shown is empty, and the stored trace is laid out for the new width here.
    if (m_shown.size() != inner.width())
        m_shown = columns();
    const QVector<int> &m = m_shown;
    const int cy = inner.top() + inner.height() / 2;
    const int from = std::max(0, dirty.left() - inner.left());
    const int to = std::min<int>(int(m.size()), dirty.right() - inner.left() + 1);
    for (int x = from; x < to; ++x)
        p.fillRect(inner.left() + x, cy - m[x], 1, 2 * m[x] + 1, m_fg);
}
