// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMOscope.h"
#include "widgets/TMMBevel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TMMOscope::TMMOscope(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TMMOscope::setTrace(const QVector<float> &samples)
{
    m_trace = samples;
    update();
}

void TMMOscope::setForegroundColor(const QColor &c)
{
    m_fg = c;
    update();
}

int TMMOscope::innerWidth() const { return std::max(width() - 2, 0); }

void TMMOscope::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    drawLoweredPanel(p, r);

    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    const int cy = inner.top() + inner.height() / 2;
    const int half = std::max((inner.height() - 1) / 2, 0);
    const qsizetype n = m_trace.size();
    for (int x = 0; x < inner.width(); ++x) {
        float s = 0.0f;
        if (n > 0)
            s = m_trace[std::min<qsizetype>(qsizetype(x) * n / inner.width(), n - 1)];
        const int m = int(std::lround(std::min(std::fabs(s), 1.0f) * half));
        p.fillRect(inner.left() + x, cy - m, 1, 2 * m + 1, m_fg);
    }
}
