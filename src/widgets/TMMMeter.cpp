// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMMeter.h"

#include <QFont>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
// Draws a needle meter in two layers: a cached pixmap with the scale and caption, and a needle
// painted over it at each repaint. A new level becomes a deflection from 0 to 1, the deflection a
// tip position, and the tip decides whether and where to repaint. m_shownTip and m_tipKnown carry
// the last needle position between setLevelDb and paintEvent. A new size or a changed scale or
// caption drops the pixmap and marks the tip as unknown, so a level change before the next paint
// asks for a full repaint.
constexpr double kHalfSweepDeg = 50.0;  // the scale spans +-50 degrees around upright
} // namespace

TMMMeter::TMMMeter(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TMMMeter::setLevelDb(double db)
{
    if (db == m_levelDb)
        return;
    // Stored before the tip test, so levelDb() is exact even when the needle stays put. The test
    // compares with the last needle asked for, not with the last level, so small steps add up
    // until they show.
    m_levelDb = db;
    const QPointF after = tipAt(deflection());
    if (!m_tipKnown) {  // nothing drawn yet, or all of it is to be drawn again anyway
        m_shownTip = after;
        m_tipKnown = true;
        update();
        return;
    }
    if (std::abs(after.x() - m_shownTip.x()) < 0.5 && std::abs(after.y() - m_shownTip.y()) < 0.5)
        return;
    update(needleBounds(m_shownTip).united(needleBounds(after)));
    m_shownTip = after;
}

QRect TMMMeter::needleBounds(const QPointF &tip) const
{
    // Half the pen plus 3 pixels: 4 at the default width of 2.
    const double margin = m_needleWidth / 2.0 + 3.0;
    // The tip lies above the pivot and may lie left of it, so the rectangle must be normalized
    // before it is widened. Its lower end reaches below the widget and is cut off by rect().
    return QRectF(pivot(), tip).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect() & rect();
}

QPointF TMMMeter::tipAt(double frac) const
{
    const QPointF c = pivot();
    const double rad = radius() - 1;
    const double a = qDegreesToRadians(-kHalfSweepDeg + 2 * kHalfSweepDeg * frac);
    return {c.x() + rad * std::sin(a), c.y() - rad * std::cos(a)};
}

void TMMMeter::faceChanged()
{
    m_face = QPixmap();
    m_tipKnown = false;
    update();
}

void TMMMeter::resizeEvent(QResizeEvent *event)
{
    m_face = QPixmap();
    m_tipKnown = false;
    QWidget::resizeEvent(event);
}

double TMMMeter::deflection() const
{
    if (!(m_levelDb > m_sensitivity))  // also NaN
        return 0.0;
    // The span is m_ticks - 1 dB: from -60 with 71 ticks, 0 dB gives 60 / 70 = 0.857, and +10 dB
    // or more gives 1.
    return std::min((m_levelDb - m_sensitivity) / (m_ticks - 1), 1.0);
}

void TMMMeter::setSensitivity(double db)
{
    // Kept at -1 or lower, so full scale cannot fall on the left end.
    m_sensitivity = std::min(db, -1.0);
    faceChanged();
}

void TMMMeter::setCaption(const QString &text)
{
    m_caption = text;
    faceChanged();
}

void TMMMeter::setScaleColor(const QColor &c)
{
    m_scale = c;
    faceChanged();
}

void TMMMeter::setNeedleWidth(int px)
{
    m_needleWidth = std::max(px, 1);
    m_tipKnown = false;
    update();
}

void TMMMeter::setNeedleColor(const QColor &c)
{
    m_needle = c;
    update();
}

// The pivot sits below the face, as on a panel meter, so the scale can use the full width.
QPointF TMMMeter::pivot() const { return {width() / 2.0, height() + 14.0}; }

double TMMMeter::radius() const { return std::max(height() - 4.0, 4.0); }

void TMMMeter::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels, so a change of the pixel ratio redraws it too.
    if (m_face.isNull() || m_face.size() != size() * dpr) {
        m_face = QPixmap(size() * dpr);
        m_face.setDevicePixelRatio(dpr);
        QPainter f(&m_face);
        drawFace(f);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
    m_shownTip = tipAt(deflection());
    m_tipKnown = true;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(m_needle, m_needleWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot(), tipAt(deflection()));
}

void TMMMeter::drawFace(QPainter &p) const
{
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QPointF c = pivot();
    const double R = radius();
    auto at = [&](double frac, double rad) {
        const double a = qDegreesToRadians(-kHalfSweepDeg + 2 * kHalfSweepDeg * frac);
        return QPointF(c.x() + rad * std::sin(a), c.y() - rad * std::cos(a));
    };

    // Scale: one tick per dB from the sensitivity upwards, longer every few, the dB number
    // (without its sign) above every tenth; the stretch above full scale in red.
    const double zeroFrac = std::min(-m_sensitivity / (m_ticks - 1), 1.0);
    const QRectF arcBox(c.x() - R, c.y() - R, 2 * R, 2 * R);
    const double startDeg = 90 + kHalfSweepDeg;  // Qt counts angles anticlockwise from 3 o'clock
    p.setPen(QPen(m_scale, 1));
    // Qt takes sixteenths of a degree here, and a negative span runs clockwise: from 140 degrees
    // over 85.7 to full scale at 54.3, where the red arc begins.
    p.drawArc(arcBox, int(startDeg * 16), -int(2 * kHalfSweepDeg * zeroFrac * 16));
    p.setPen(QPen(m_overload, 1));
    p.drawArc(arcBox, int((startDeg - 2 * kHalfSweepDeg * zeroFrac) * 16),
              -int(2 * kHalfSweepDeg * (1.0 - zeroFrac) * 16));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(7);
    p.setFont(small);
    for (int i = 0; i < m_ticks; ++i) {
        const double frac = double(i) / (m_ticks - 1);
        const double db = m_sensitivity + i;
        // Full scale itself, tick 60 from -60 dB, keeps the scale colour.
        p.setPen(db > 0 ? m_overload : m_scale);
        const bool big = i % m_enlargeEvery == 0;
        p.drawLine(at(frac, R), at(frac, R + (big ? 4.0 : 2.0)));
        if (i % m_textEvery == 0) {
            const QPointF t = at(frac, R + 9.0);
            p.drawText(QRectF(t.x() - 8, t.y() - 4, 16, 8), Qt::AlignCenter,
                       QString::number(std::abs(int(std::lround(db)))));
        }
    }

    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(9);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(m_captionColor);
    p.drawText(QRectF(0, c.y() - R * 0.45 - 6, width(), 11), Qt::AlignCenter, m_caption);
}
