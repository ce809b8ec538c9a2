// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMLevel.h"
#include "widgets/TMMBevel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kBevel = 1;
constexpr int kSpot = 1;
constexpr int kGap = 1;
} // namespace

TMMLevel::TMMLevel(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TMMLevel::setValue(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    const int lit = litSpots();
    m_value = value;
    const int now = litSpots();
    if (now != lit)  // the bar shows spots, not the value; only the spots that turn change
        update(spotRows(std::min(lit, now), std::max(lit, now)));
}

QRect TMMLevel::spotRows(int from, int to) const
{
    const QRect inner = rect().adjusted(kBevel, kBevel, -kBevel, -kBevel);
    const int bottom = inner.bottom() - from * (kSpot + kGap);
    const int top = inner.bottom() - (to - 1) * (kSpot + kGap) - kSpot + 1;
    return QRect(inner.left(), top, inner.width(), bottom - top + 1);
}

void TMMLevel::setBarColor(const QColor &c)
{
    m_bar = c;
    update();
}

void TMMLevel::setInactiveColor(const QColor &c)
{
    m_inactive = c;
    update();
}

int TMMLevel::spotCount() const
{
    const int inner = height() - 2 * kBevel;
    return inner > 0 ? (inner + kGap) / (kSpot + kGap) : 0;
}

int TMMLevel::litSpots() const
{
    // Rounded to nearest; at 95 spots this gives back exactly the step the value came from.
    return (m_value * spotCount() + 50) / 100;
}

void TMMLevel::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = rect();
    const QRect inner = r.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    const QRect dirty = event->rect();
    if (!inner.contains(dirty))
        drawLoweredPanel(p, r);
    else
        p.fillRect(dirty, Qt::black);  // the ground of the spots and their gaps

    const int lit = litSpots();
    const int spots = spotCount();
    // Only the spots in the rows to be painted.
    const int first = std::max(0, (inner.bottom() - dirty.bottom()) / (kSpot + kGap));
    const int last = std::min(spots, (inner.bottom() - dirty.top()) / (kSpot + kGap) + 1);
    for (int i = first; i < last; ++i) {
        const int y = inner.bottom() - i * (kSpot + kGap);
        p.fillRect(inner.left(), y - kSpot + 1, inner.width(), kSpot, i < lit ? m_bar : m_inactive);
    }
}
