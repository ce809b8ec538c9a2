// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMLevel.h"
#include "widgets/TMMBevel.h"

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
    if (litSpots() != lit)  // the bar shows spots, not the value
        update();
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

void TMMLevel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    drawLoweredPanel(p, r);

    const QRect inner = r.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    const int lit = litSpots();
    const int spots = spotCount();
    for (int i = 0; i < spots; ++i) {
        const int y = inner.bottom() - i * (kSpot + kGap);
        p.fillRect(inner.left(), y - kSpot + 1, inner.width(), kSpot, i < lit ? m_bar : m_inactive);
    }
}
